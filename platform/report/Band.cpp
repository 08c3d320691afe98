/*
 * Implements a band's ownership of its elements. New text elements take the report's base font,
 * elements are removed by identity, and lookup by name returns the first match. The band's width
 * and its elements' rightmost edge serve layout; the band type names serve messages.
 */
#include "Band.h"

#include <algorithm>

#include "Report.h"

namespace report {

const char* bandTypeName(BandType type) {
    switch (type) {
        case BandType::Title: return "title";
        case BandType::PageHeader: return "page header";
        case BandType::ColumnHeader: return "column header";
        case BandType::Detail: return "detail";
        case BandType::PageFooter: return "page footer";
        case BandType::Summary: return "summary";
    }
    return "?";
}

Band::Band(Report& report, BandType type, std::string name, int height)
    : height(height), report_(report), type_(type), name_(std::move(name)) {}

int Band::width() const { return report_.bandWidth(); }

void Band::adopt(std::unique_ptr<Element> element) {
    // The report font is copied at adoption time, so changing report.font later does not reach
    // elements already added.
    if (auto* text = dynamic_cast<TextElement*>(element.get())) text->font = report_.font;
    elements_.push_back(std::move(element));
}

void Band::remove(const Element& element) {
    auto it =
        std::find_if(elements_.begin(), elements_.end(), [&](const auto& e) { return e.get() == &element; });
    // An element belonging to another band, or already removed, raises a usage error.
    if (it == elements_.end())
        db::throwUsage("The element " + element.name() + " is not on the band " + name_ + ".");
    elements_.erase(it);
}

// The first element with the name wins, so a later duplicate cannot be found by name.
Element* Band::find(std::string_view name) const {
    for (const auto& e : elements_)
        if (e->name() == name) return e.get();
    return nullptr;
}

int Band::rightmostEdge() const {
    int edge = 0;
    // For example, elements spanning 10..110 and 50..300 give 300.
    for (const auto& e : elements_) edge = std::max(edge, e->right());
    return edge;
}

}  // namespace report
