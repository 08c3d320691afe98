#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Band.h"
#include "PageSetup.h"
#include "Style.h"

namespace db {
class Dataset;
}

namespace report {

// A banded report: the page, at most one band of each type, and the dataset whose records
// the detail band prints. Laid out by paginate() (Paginator.h).
class Report {
  public:
    Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    PageSetup page;
    Font font;          // base font of the text elements added from now on
    std::string title;  // of the document: preview window, PDF metadata
    // Not owned. None, or an empty one, prints no detail band. A closed one is opened.
    db::Dataset* dataset = nullptr;
    bool printIfEmpty = true;  // one page of headers and footer when there are no records
    bool pageHeaderOnFirstPage = true;
    bool pageFooterOnLastPage = true;
    // Runs once per print run, before anything is laid out.
    std::function<void(Report&)> beforePrint;

    // Each type at most once; raises for a second band of a type.
    Band& addBand(BandType type, std::string name, int height);
    Band* band(BandType type) const;
    Band* findBand(std::string_view name) const;
    Element* findElement(std::string_view name) const;
    const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }

    int bandWidth() const { return page.printableWidth(); }
    // Whether an enabled element prints the number of pages, which takes a counting pass.
    bool needsPageCount() const;

  private:
    std::vector<std::unique_ptr<Band>> bands_;
};

}  // namespace report
