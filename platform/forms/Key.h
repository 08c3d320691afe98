#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace forms {

// Virtual-key codes as the desktop numbers them; letters and digits are their upper-case
// character codes.
namespace vk {
inline constexpr int Back = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, PageUp = 33, PageDown = 34,
                     End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46,
                     F1 = 112, F3 = 114, F4 = 115, F9 = 120, F12 = 123;
}

enum Modifier : unsigned { NoModifier = 0, Shift = 1, Ctrl = 2, Alt = 4 };

// A key as pressed: its code and the modifiers held. Also the shortcut of a menu item.
struct KeyStroke {
    int code = 0;  // 0: no key (a handler swallowed it)
    unsigned modifiers = NoModifier;

    constexpr bool operator==(const KeyStroke&) const = default;
    bool empty() const { return code == 0; }
    // "Ctrl+Del", "Alt+Enter", "Esc", "F3", "Ins", "Ctrl+F".
    std::string text() const;
    // Reads the form text() writes (also "Escape", "Insert", "Delete", "Return"); nullopt when unknown.
    static std::optional<KeyStroke> parse(std::string_view text);
};

// The character a key stroke types (Enter gives '\r', Escape 27, Backspace 8); 0 when it types none.
char32_t keyChar(const KeyStroke& key);

}  // namespace forms
