/*
 * Turns a band and its elements into a LaidOutBand: a list of placed primitives (lines, fills,
 * text runs, pictures), each with its top, bottom and a flag, plus the band's final height. bind
 * must run for the report before layOut so that DataText elements find their fields. Stretching
 * text can make the band taller. The band's own fill is added first and resized at the end, and
 * its frame is added last.
 */
#include "BandLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Report.h"
#include "TextWrap.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"

namespace report {

namespace {

void addLine(LaidOutBand& out, int x1, int y1, int x2, int y2, Color color, int width) {
    bool horizontal = y1 == y2;
    // The flag is set for horizontal lines, text runs and pictures, and cleared for vertical lines
    // and fills.
    out.items.push_back({Line{x1, y1, x2, y2, color, width}, std::min(y1, y2), std::max(y1, y2), horizontal});
}

void addFrame(LaidOutBand& out, const Rect& box, const Frame& frame) {
    if (!frame.any()) return;
    // Each side of the frame is a separate line, so any subset of sides can be drawn.
    if (frame.top) addLine(out, box.x, box.y, box.right(), box.y, frame.color, frame.width);
    if (frame.left) addLine(out, box.x, box.y, box.x, box.bottom(), frame.color, frame.width);
    if (frame.right) addLine(out, box.right(), box.y, box.right(), box.bottom(), frame.color, frame.width);
    if (frame.bottom) addLine(out, box.x, box.bottom(), box.right(), box.bottom(), frame.color, frame.width);
}

void addFill(LaidOutBand& out, const Rect& box, Color color) {
    out.items.push_back({Fill{box, color}, box.y, box.bottom(), false});
}

// Band 600 and width 200 give 200 when centred and 400 when right-aligned; an element wider than
// the band gets a negative left edge.
int alignedLeft(Alignment alignment, int bandWidth, int width) {
    switch (alignment) {
        case Alignment::Left: return 0;
        case Alignment::Center: return (bandWidth - width) / 2;
        case Alignment::Right: return bandWidth - width;
    }
    return 0;
}

std::string twoDigits(int value) {
    char buffer[8];
    // Pads to two digits: 7 becomes "07".
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

std::string timeText(db::DateTime time) {
    int h = 0, m = 0, s = 0, ms = 0;
    // Milliseconds are decoded but not printed.
    time.decodeTime(h, m, s, ms);
    return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
}

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again. For example, "Page {page} of {pages}" with page 3 of 10 gives "Page 3 of
    // 10", because "{page}" does not match inside "{pages}".
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

std::string fieldDisplayText(const db::Field& field) {
    // Binary fields print the word (BLOB), or nothing when null, rather than their bytes.
    if (field.isBlob()) return field.isNull() ? std::string() : std::string("(BLOB)");
    return field.asString();
}

std::string systemDataText(const SystemData& element, const PrintContext& context) {
    switch (element.data) {
        // Dates and times all come from the one print time in the context, so they agree across
        // pages.
        case SystemDataKind::Date: return context.printTime.toDateString();
        case SystemDataKind::Time: return timeText(context.printTime);
        case SystemDataKind::DateTime:
            return context.printTime.toDateString() + " " + timeText(context.printTime);
        case SystemDataKind::PageNumber: return std::to_string(context.pageNumber);
        case SystemDataKind::PageCount: return std::to_string(context.pageCount);
        case SystemDataKind::PageOfPages: {
            std::string text = element.pageOfPagesFormat;
            replaceAll(text, "{page}", std::to_string(context.pageNumber));
            replaceAll(text, "{pages}", std::to_string(context.pageCount));
            return text;
        }
    }
    return {};
}

// Resolves each DataText field name against the report's dataset once, and raises a usage error
// for a name the dataset lacks. Without a dataset nothing is bound, and such elements print empty.
void BandLayout::bind(const Report& report) {
    fields_.clear();
    for (const auto& band : report.bands()) {
        for (const auto& element : band->elements()) {
            auto* data = dynamic_cast<const DataText*>(element.get());
            if (!data || !report.dataset) continue;
            const db::Field* field = report.dataset->findField(data->fieldName);
            if (!field)
                db::throwUsage("The report element " + data->name() + " prints the field " + data->fieldName +
                               ", which its dataset does not have.");
            fields_[data] = field;
        }
    }
}

std::string BandLayout::textOf(const TextElement& element, const PrintContext& context) const {
    switch (element.kind()) {
        case Element::Kind::Label: return static_cast<const Label&>(element).caption;
        case Element::Kind::DataText: {
            const auto& data = static_cast<const DataText&>(element);
            auto it = fields_.find(&data);
            if (it == fields_.end()) return {};  // no dataset: nothing to print
            // An element's own displayText hook replaces the default formatting of the field.
            return data.displayText ? data.displayText(*it->second) : fieldDisplayText(*it->second);
        }
        case Element::Kind::SystemData: {
            const auto& system = static_cast<const SystemData&>(element);
            // The element's fixed text is printed before the system value, as in "Page: 3".
            return system.text + systemDataText(system, context);
        }
        default: return {};
    }
}

// Returns how far the element grew below its design height.
int BandLayout::layOutText(const TextElement& element, int bandWidth, const PrintContext& context,
                           LaidOutBand& out) const {
    std::string text = textOf(element, context);
    // Stretching implies wrapping, since only wrapped text can grow downwards.
    const bool wrap = element.wordWrap || element.stretch;
    Rect box{element.left, element.top, element.width, element.height};
    std::vector<std::string> lines;
    // Wrapped text breaks at the box width; otherwise only explicit line breaks split it, and text
    // without them stays a single line.
    if (wrap)
        lines = wrapText(text, box.width, element.font, measurer_);
    else if (hasLineBreak(text))
        lines = splitLines(text);
    else
        lines.push_back(std::move(text));

    const double lineHeight = measurer_.lineHeight(element.font);
    const int runHeight = static_cast<int>(std::ceil(lineHeight));
    // Lines sit at rounded multiples of the line height, and the last one takes a full run. For
    // example, line height 13.6 with 3 lines gives lround(27.2) = 27, plus ceil(13.6) = 14, so 41.
    const int textHeight =
        static_cast<int>(std::lround(lineHeight * static_cast<double>(lines.size() - 1))) + runHeight;
    // Auto-size without wrapping fits the width to the widest line and never shrinks the height.
    if (element.autoSize && !wrap) {
        double widest = 0;
        for (const auto& line : lines) widest = std::max(widest, measurer_.textWidth(element.font, line));
        box.width = static_cast<int>(std::ceil(widest));
        box.height = std::max(box.height, textHeight);
    }
    if (element.stretch) box.height = std::max(box.height, textHeight);
    // Alignment to the band uses the final width, after auto-size.
    if (element.alignToBand) box.x = alignedLeft(element.alignment, bandWidth, box.width);

    if (!element.transparent) addFill(out, box, element.color);
    for (size_t i = 0; i < lines.size(); ++i) {
        int top = box.y + static_cast<int>(std::lround(lineHeight * static_cast<double>(i)));
        // Lines starting at or below the box's bottom are dropped, but the first line is always
        // kept.
        if (i > 0 && top >= box.bottom()) break;  // clipped by the box
        // Empty lines still take their space but produce no run.
        if (lines[i].empty()) continue;
        // A run is clipped when it reaches past the box's bottom, or when it is wider than the
        // box; an auto-sized box already fits its widest line.
        bool clip = top + runHeight > box.bottom() ||
                    (!element.autoSize && measurer_.textWidth(element.font, lines[i]) > box.width);
        TextRun run{Rect{box.x, top, box.width, runHeight}, std::move(lines[i]), element.font,
                    element.alignment, clip};
        out.items.push_back({std::move(run), top, top + runHeight, true});
    }
    addFrame(out, box, element.frame);
    // Only stretching grows the band: height 20 stretched to 41 reports 21. Growth from auto-size
    // stays inside the band.
    return element.stretch ? box.height - element.height : 0;
}

void BandLayout::layOutShape(const Shape& shape, LaidOutBand& out) const {
    Rect box{shape.left, shape.top, shape.width, shape.height};
    switch (shape.shape) {
        case ShapeKind::HorizontalLine: {
            // Lines are centred in their box: top 10 and height 5 give y 12.
            int y = box.y + box.height / 2;
            addLine(out, box.x, y, box.right(), y, shape.penColor, shape.penWidth);
            break;
        }
        case ShapeKind::VerticalLine: {
            int x = box.x + box.width / 2;
            addLine(out, x, box.y, x, box.bottom(), shape.penColor, shape.penWidth);
            break;
        }
        case ShapeKind::Rectangle:
            if (shape.fill) addFill(out, box, *shape.fill);
            addFrame(out, box, Frame{true, true, true, true, shape.penColor, shape.penWidth});
            break;
    }
}

void BandLayout::layOut(const Band& band, const PrintContext& context, LaidOutBand& out) const {
    // The output is rebuilt from empty on every call.
    out.items.clear();
    const int bandWidth = band.width();
    // The band's own fill goes first, under its elements; its height is known at the end.
    if (!band.transparent) addFill(out, Rect{0, 0, bandWidth, band.height}, band.color);
    int growth = 0;
    for (const auto& element : band.elements()) {
        if (!element->enabled) continue;
        switch (element->kind()) {
            case Element::Kind::Label:
            case Element::Kind::DataText:
            case Element::Kind::SystemData:
                // The band grows by the largest growth of any element; the other elements keep
                // their design positions.
                growth = std::max(
                    growth, layOutText(static_cast<const TextElement&>(*element), bandWidth, context, out));
                break;
            case Element::Kind::Shape: layOutShape(static_cast<const Shape&>(*element), out); break;
            case Element::Kind::Image: {
                const auto& image = static_cast<const Image&>(*element);
                Rect box{image.left, image.top, image.width, image.height};
                // An image without a picture still gets its frame.
                if (!image.empty())
                    out.items.push_back({Picture{box, image.picture(), image.stretch, image.center}, box.y,
                                         box.bottom(), true});
                addFrame(out, box, image.frame);
                break;
            }
        }
    }
    out.height = band.height + growth;
    if (!band.transparent) {
        // When the band is not transparent, its fill is the first item, added above; it is
        // stretched to the final height here.
        auto& fill = std::get<Fill>(out.items.front().primitive);
        fill.box.height = out.height;
        out.items.front().bottom = out.height;
    }
    // The band's frame is added last, so it sits over the elements and spans the grown height.
    addFrame(out, Rect{0, 0, bandWidth, out.height}, band.frame);
}

}  // namespace report
