#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Style.h"

namespace db {
class Field;
}

namespace report {

// Something placed on a band, at a position relative to the band's top-left corner, in pixels.
class Element {
  public:
    enum class Kind { Label, DataText, SystemData, Shape, Image };

    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    int right() const { return left + width; }
    int bottom() const { return top + height; }

    int left = 0, top = 0, width = 65, height = 17;
    bool enabled = true;
    int tag = 0;  // free for the report's own bookkeeping
    Frame frame;

  protected:
    Element(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

  private:
    Kind kind_;
    std::string name_;
};

// What every element that prints text shares.
class TextElement : public Element {
  public:
    Font font;
    Alignment alignment = Alignment::Left;
    // Positioned against the band's edge given by the alignment instead of at `left`.
    bool alignToBand = false;
    // Width follows the text (a single line); otherwise the text is clipped to the box.
    bool autoSize = false;
    bool transparent = true;  // when false the box is filled with `color`
    Color color = colors::White;
    bool wordWrap = false;  // breaks lines at the box's width, clipped to its height
    // Wraps like wordWrap and grows downwards to show every line, pushing the band taller;
    // a band that grows past the page continues on the next one.
    bool stretch = false;

  protected:
    using Element::Element;
};

// Fixed text.
class Label : public TextElement {
  public:
    explicit Label(std::string name) : TextElement(Kind::Label, std::move(name)) {}
    std::string caption;
};

// The display text of a field of the report's dataset, for the record being printed.
class DataText : public TextElement {
  public:
    explicit DataText(std::string name) : TextElement(Kind::DataText, std::move(name)) {}
    std::string fieldName;
    // Overrides the field's own display text (formats, translations of codes).
    std::function<std::string(const db::Field&)> displayText;
};

// Data the engine knows while printing.
enum class SystemDataKind {
    Date,         // "dd/mm/yyyy" of the run
    Time,         // "hh:nn:ss" of the run
    DateTime,     // both
    PageNumber,   // "1"
    PageCount,    // the number of pages (laying out twice)
    PageOfPages,  // pageOfPagesFormat filled in (laying out twice)
};

class SystemData : public TextElement {
  public:
    explicit SystemData(std::string name) : TextElement(Kind::SystemData, std::move(name)) {}
    SystemDataKind data = SystemDataKind::DateTime;
    std::string text;  // printed before the value
    std::string pageOfPagesFormat = "{page} / {pages}";
    bool needsPageCount() const {
        return data == SystemDataKind::PageCount || data == SystemDataKind::PageOfPages;
    }
};

enum class ShapeKind { HorizontalLine, VerticalLine, Rectangle };

// A line across the middle of its box, or a rectangle on the box.
class Shape : public Element {
  public:
    explicit Shape(std::string name) : Element(Kind::Shape, std::move(name)) {}
    ShapeKind shape = ShapeKind::HorizontalLine;
    Color penColor = colors::Black;
    int penWidth = 1;
    std::optional<Color> fill;  // rectangles only
};

using ImageBytes = std::vector<std::uint8_t>;

// A picture in an encoded format the renderer decodes (PNG, BMP, JPEG).
class Image : public Element {
  public:
    explicit Image(std::string name) : Element(Kind::Image, std::move(name)) {}

    void setPicture(ImageBytes bytes);
    void clear() { picture_.reset(); }
    bool empty() const { return !picture_ || picture_->empty(); }
    // Shared with the pages printed, so a logo on every page is held once.
    const std::shared_ptr<const ImageBytes>& picture() const { return picture_; }

    bool stretch = false;  // scaled to the box; otherwise drawn at its size, clipped to the box
    bool center = false;   // centred in the box when not stretched

  private:
    std::shared_ptr<const ImageBytes> picture_;
};

}  // namespace report
