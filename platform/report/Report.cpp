/*
 * Keeps a report's bands and looks them up by type or name, or finds an element by name, by
 * scanning the bands in the order they were added.
 */
#include "Report.h"

#include "platform/db/Error.h"

namespace report {

Band& Report::addBand(BandType type, std::string name, int height) {
    // Refusing a second band of a type is what lets band(type) return the first match as the only
    // one.
    if (band(type)) db::throwUsage("The report already has a " + std::string(bandTypeName(type)) + " band.");
    bands_.push_back(std::make_unique<Band>(*this, type, std::move(name), height));
    return *bands_.back();
}

Band* Report::band(BandType type) const {
    for (const auto& b : bands_)
        if (b->type() == type) return b.get();
    return nullptr;
}

Band* Report::findBand(std::string_view name) const {
    for (const auto& b : bands_)
        if (b->name() == name) return b.get();
    return nullptr;
}

Element* Report::findElement(std::string_view name) const {
    for (const auto& b : bands_)
        if (Element* e = b->find(name)) return e;
    return nullptr;
}

bool Report::needsPageCount() const {
    for (const auto& b : bands_) {
        if (!b->enabled) continue;
        for (const auto& e : b->elements()) {
            auto* data = dynamic_cast<const SystemData*>(e.get());
            // Only an enabled element in an enabled band counts, and the first one found ends the
            // search.
            if (data && data->enabled && data->needsPageCount()) return true;
        }
    }
    return false;
}

}  // namespace report
