/*
 * Defines the colour, font, alignment and frame values shared by elements and primitives; colours
 * and fonts compare by value.
 */
#pragma once

#include <cstdint>
#include <string>

namespace report {

// An RGB colour.
struct Color {
    std::uint8_t red = 0, green = 0, blue = 0;
    // Equal only when all three channels match.
    constexpr bool operator==(const Color&) const = default;
};

namespace colors {
inline constexpr Color Black{0, 0, 0};
inline constexpr Color White{255, 255, 255};
inline constexpr Color Silver{192, 192, 192};
inline constexpr Color Gray{128, 128, 128};
inline constexpr Color Navy{0, 0, 128};
}  // namespace colors

struct Font {
    std::string family = "Arial";
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    Color color = colors::Black;
    bool operator==(const Font&) const = default;
};

enum class Alignment { Left, Center, Right };

// Lines drawn along the edges of an element or a band.
struct Frame {
    bool top = false, bottom = false, left = false, right = false;
    Color color = colors::Black;
    int width = 1;  // pixels
    // True when at least one edge is drawn.
    bool any() const { return top || bottom || left || right; }
    // Sets only the four edge flags, so the colour and width keep their defaults of black and one
    // pixel.
    static Frame all() { return Frame{true, true, true, true}; }
};

}  // namespace report
