/*
 * Value types shared by the forms model and the renderer: colours, alignments, font style, number
 * separators, cursors, dialog results and message kinds. A Color is one small comparable value
 * that holds either its own RGB channels or a system colour tag. The tag is left for the renderer
 * to resolve. The colors namespace gives ready constexpr values of both sorts.
 */
#pragma once

#include <cstdint>
#include <string>

namespace forms {

// A colour: an RGB value or one of the desktop's system colours, which the renderer resolves.
class Color {
  public:
    // Rgb marks a colour that carries its own red, green and blue; every other value names a
    // system colour built with all channels at zero.
    enum class System : std::uint8_t {
        Rgb,
        Default,
        Window,
        WindowText,
        ButtonFace,
        Menu,
        Highlight,
        HighlightText
    };

    // A default-built colour is System::Default with zero channels, so it compares equal to
    // colors::Default.
    constexpr Color() = default;
    // The private constructor casts each channel to std::uint8_t, so a channel is stored as one
    // byte.
    static constexpr Color rgb(int r, int g, int b) { return Color(System::Rgb, r, g, b); }
    // The channels are fixed at zero, so the tag alone tells system colours apart.
    static constexpr Color system(System s) { return Color(s, 0, 0, 0); }

    constexpr bool isRgb() const { return system_ == System::Rgb; }
    constexpr bool isDefault() const { return system_ == System::Default; }
    constexpr System systemColor() const { return system_; }
    constexpr int red() const { return r_; }
    constexpr int green() const { return g_; }
    constexpr int blue() const { return b_; }
    // Defaulted equality compares the tag and all three channels. Two system colours of the same
    // tag always compare equal, and an RGB colour never equals a system one.
    constexpr bool operator==(const Color&) const = default;

  private:
    constexpr Color(System s, int r, int g, int b)
        : system_(s),
          r_(static_cast<std::uint8_t>(r)),
          g_(static_cast<std::uint8_t>(g)),
          b_(static_cast<std::uint8_t>(b)) {}
    // The defaults make the no-argument constructor yield the Default system colour.
    System system_ = System::Default;
    std::uint8_t r_ = 0, g_ = 0, b_ = 0;
};

namespace colors {
inline constexpr Color Default = Color::system(Color::System::Default);
inline constexpr Color Window = Color::system(Color::System::Window);
inline constexpr Color WindowText = Color::system(Color::System::WindowText);
inline constexpr Color ButtonFace = Color::system(Color::System::ButtonFace);
inline constexpr Color Menu = Color::system(Color::System::Menu);
inline constexpr Color Highlight = Color::system(Color::System::Highlight);
inline constexpr Color HighlightText = Color::system(Color::System::HighlightText);
inline constexpr Color White = Color::rgb(255, 255, 255);
inline constexpr Color Black = Color::rgb(0, 0, 0);
inline constexpr Color Navy = Color::rgb(0, 0, 128);
inline constexpr Color Silver = Color::rgb(192, 192, 192);
inline constexpr Color Gray = Color::rgb(128, 128, 128);
inline constexpr Color Red = Color::rgb(255, 0, 0);
inline constexpr Color Green = Color::rgb(0, 128, 0);
inline constexpr Color Blue = Color::rgb(0, 0, 255);
inline constexpr Color Purple = Color::rgb(128, 0, 128);
}  // namespace colors

// Placement of a control inside its parent.
enum class Align { None, Top, Bottom, Left, Right, Client };
enum class Alignment { Left, Center, Right };

struct FontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    constexpr bool operator==(const FontStyle&) const = default;
};

// The workstation's number separators, as its regional settings write numbers.
struct NumberSeparators {
    std::string decimal = ".";
    std::string thousands = ",";
};

// No: the action is refused here (a value that takes no typing); IBeam: text can be typed.
enum class Cursor { Default, Hourglass, HandPoint, No, IBeam };

// Each result has an explicit number, so it converts to and from the same integer wherever it is
// stored or passed as an int.
enum class ModalResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
enum class CloseAction { None, Hide, Free, Minimize };

enum class MessageKind { Error, Warning, Information, Confirmation };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

enum class BorderStyle { Sizeable, Single, Dialog, None };
enum class FormPosition { Designed, ScreenCenter };

const char* modalResultName(ModalResult r);
const char* messageKindName(MessageKind k);

}  // namespace forms
