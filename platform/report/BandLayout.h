#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Band.h"
#include "Page.h"
#include "TextMeasurer.h"
#include "platform/db/DateTime.h"

namespace db {
class Field;
}

namespace report {

class Report;

// What system data and page-dependent elements read while a band prints.
struct PrintContext {
    int pageNumber = 0;
    int pageCount = 0;  // 0 while not known
    db::DateTime printTime;
};

// One primitive of a laid-out band, with its vertical extent from the band's top. Atomic items
// (text lines, pictures, horizontal lines) move whole to the next page when a band is split;
// the others (fills, vertical lines) are cut in two.
struct PlacedItem {
    Primitive primitive;
    int top = 0, bottom = 0;
    bool atomic = true;
};

// A band as printed once: its height (grown by stretching text) and its primitives at offsets
// from the band's top-left corner.
struct LaidOutBand {
    int height = 0;
    std::vector<PlacedItem> items;
};

// Lays out one band for the current record and page.
class BandLayout {
  public:
    explicit BandLayout(const TextMeasurer& measurer) : measurer_(measurer) {}

    // Binds the data elements of every band to the fields of the report's dataset (open).
    // Raises for a field the dataset does not have.
    void bind(const Report& report);
    void layOut(const Band& band, const PrintContext& context, LaidOutBand& out) const;

    // The text an element prints now.
    std::string textOf(const TextElement& element, const PrintContext& context) const;

  private:
    int layOutText(const TextElement& element, int bandWidth, const PrintContext& context,
                   LaidOutBand& out) const;
    void layOutShape(const Shape& shape, LaidOutBand& out) const;

    const TextMeasurer& measurer_;
    std::unordered_map<const DataText*, const db::Field*> fields_;
};

// The display text of a field: its value as text; "(BLOB)" for binary data.
std::string fieldDisplayText(const db::Field& field);
// The text of a system data element's value (without its prefix).
std::string systemDataText(const SystemData& element, const PrintContext& context);

}  // namespace report
