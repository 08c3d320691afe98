/*
 * Converts key strokes to and from their text form and to the character they type. A table lists
 * the named keys, with the preferred name of each code first. parse strips leading modifier words
 * and hands the remaining name to codeOf, which tries the table, then a single letter or digit,
 * then F1 to F12. text writes modifiers in the fixed order Ctrl, Shift, Alt, so "Shift+ctrl+a"
 * parses to a stroke whose text is "Ctrl+Shift+A".
 */
#include "platform/forms/Key.h"

#include <array>
#include <cctype>
#include <utility>

#include "platform/db/Text.h"

namespace forms {

namespace {

struct KeyName {
    int code;
    const char* name;
};

// The first name of a code is the one text() writes.
constexpr std::array<KeyName, 20> kNames{
    {{vk::Back, "Backspace"}, {vk::Tab, "Tab"},       {vk::Return, "Enter"},  {vk::Return, "Return"},
     {vk::Escape, "Esc"},     {vk::Escape, "Escape"}, {vk::Space, "Space"},   {vk::PageUp, "PgUp"},
     {vk::PageDown, "PgDn"},  {vk::End, "End"},       {vk::Home, "Home"},     {vk::Left, "Left"},
     {vk::Up, "Up"},          {vk::Right, "Right"},   {vk::Down, "Down"},     {vk::Insert, "Ins"},
     {vk::Insert, "Insert"},  {vk::Delete, "Del"},    {vk::Delete, "Delete"}, {0, ""}}};

bool sameText(std::string_view a, std::string_view b) { return db::equalsNoCase(a, b); }

std::optional<int> codeOf(std::string_view name) {
    // The zero-code last entry is skipped, so nothing can match it.
    for (const auto& k : kNames)
        if (k.code && sameText(name, k.name)) return k.code;
    // A single letter or digit is its own upper-case code: "f" gives 'F'.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    // "F3" gives n = 3 and so vk::F1 + 2. "F0", "F13" and "Fx" give nullopt. A lone "F" was
    // already taken as a letter above.
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (char c : name.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12) return vk::F1 + n - 1;
    }
    return std::nullopt;
}

}  // namespace

std::string KeyStroke::text() const {
    std::string out;
    if (modifiers & Ctrl) out += "Ctrl+";
    if (modifiers & Shift) out += "Shift+";
    if (modifiers & Alt) out += "Alt+";
    for (const auto& k : kNames)
        if (k.code == code && code) return out + k.name;
    if (code >= vk::F1 && code <= vk::F12) return out + "F" + std::to_string(code - vk::F1 + 1);
    // Other printable ASCII codes are written as the character itself, so 65 gives "A". Anything
    // else is written as "#" and the number, which parse cannot read back.
    if (code > 32 && code < 127) return out + static_cast<char>(code);
    return out + "#" + std::to_string(code);
}

std::optional<KeyStroke> KeyStroke::parse(std::string_view text) {
    KeyStroke key;
    for (;;) {
        size_t plus = text.find('+');
        // A plus that ends the text is not a separator, so "Ctrl+" is looked up whole as a key
        // name and fails.
        if (plus == std::string_view::npos || plus + 1 == text.size()) break;
        std::string_view mod = text.substr(0, plus);
        // Modifier words ignore case and may repeat: "ctrl+Ctrl+X" equals "Ctrl+X".
        if (sameText(mod, "Ctrl"))
            key.modifiers |= Ctrl;
        else if (sameText(mod, "Shift"))
            key.modifiers |= Shift;
        else if (sameText(mod, "Alt"))
            key.modifiers |= Alt;
        else
            return std::nullopt;
        text.remove_prefix(plus + 1);
    }
    auto code = codeOf(text);
    if (!code) return std::nullopt;
    key.code = *code;
    return key;
}

char32_t keyChar(const KeyStroke& key) {
    // Ctrl and Alt strokes type nothing. Keys handled nowhere below, such as Tab or the arrows,
    // also give 0.
    if (key.modifiers & (Ctrl | Alt)) return 0;
    switch (key.code) {
        case vk::Return: return U'\r';
        case vk::Escape: return 27;
        case vk::Back: return 8;
        case vk::Space: return U' ';
        default: break;
    }
    if (key.code >= '0' && key.code <= '9') return static_cast<char32_t>(key.code);
    // Shift chooses case only for letters: A without Shift gives 65 - 65 + 97, which is 'a'.
    // Digits type the same either way.
    if (key.code >= 'A' && key.code <= 'Z')
        return static_cast<char32_t>((key.modifiers & Shift) ? key.code : key.code - 'A' + 'a');
    return 0;
}

}  // namespace forms
