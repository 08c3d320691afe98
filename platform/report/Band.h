#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Elements.h"
#include "platform/db/Error.h"

namespace report {

class Report;

// Title: once, at the top of the first page. Page header and footer: on every page (see the
// report's options). Column header: under the page header on every page. Detail: once per
// record of the report's dataset. Summary: once, after the last record.
enum class BandType { Title, PageHeader, ColumnHeader, Detail, PageFooter, Summary };

const char* bandTypeName(BandType type);

class Band {
  public:
    Band(Report& report, BandType type, std::string name, int height);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    Report& report() const { return report_; }
    BandType type() const { return type_; }
    const std::string& name() const { return name_; }
    // The printable width of the report's page: bands span it.
    int width() const;

    int height;
    bool enabled = true;
    bool transparent = true;  // when false the band is filled with `color`
    Color color = colors::White;
    Frame frame;
    // Runs each time the band is about to print; clearing `print` skips it this time.
    std::function<void(Band& band, bool& print)> beforePrint;

    // A new element owned by the band; text elements start with the report's base font.
    template <class T>
    T& add(std::string name) {
        auto element = std::make_unique<T>(std::move(name));
        T& ref = *element;
        adopt(std::move(element));
        return ref;
    }
    // The same, placed at once (pixels, relative to the band).
    template <class T>
    T& add(std::string name, int left, int top, int width, int height) {
        T& e = add<T>(std::move(name));
        e.left = left;
        e.top = top;
        e.width = width;
        e.height = height;
        return e;
    }
    // Frees the element; references to it become invalid.
    void remove(const Element& element);

    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    Element* find(std::string_view name) const;
    template <class T>
    T& get(std::string_view name) const {
        auto* element = dynamic_cast<T*>(find(name));
        if (!element)
            db::throwUsage("The band " + name_ + " has no element " + std::string(name) +
                           " of the kind asked for.");
        return *element;
    }
    // The largest left + width of the band's elements, 0 when it has none.
    int rightmostEdge() const;

  private:
    void adopt(std::unique_ptr<Element> element);

    Report& report_;
    BandType type_;
    std::string name_;
    std::vector<std::unique_ptr<Element>> elements_;
};

}  // namespace report
