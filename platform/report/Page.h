#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Elements.h"
#include "Style.h"

namespace report {

// Positions are whole pixels at 96 per inch from the top-left corner of the printable area
// (inside the margins).
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator==(const Rect&) const = default;
};

// One line of text in its box, aligned horizontally, top at the box's top.
struct TextRun {
    Rect box;
    std::string text;  // UTF-8
    Font font;
    Alignment alignment = Alignment::Left;
    bool clip = false;  // the text is wider or taller than the box
};

struct Line {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Color color = colors::Black;
    int width = 1;
};

struct Fill {
    Rect box;
    Color color = colors::White;
};

struct Picture {
    Rect box;
    std::shared_ptr<const ImageBytes> data;
    bool stretch = false;
    bool center = false;
};

using Primitive = std::variant<TextRun, Line, Fill, Picture>;

// A laid-out page, drawn in order.
struct Page {
    int number = 0;
    std::vector<Primitive> primitives;
};

void translate(Primitive& primitive, int dx, int dy);

}  // namespace report
