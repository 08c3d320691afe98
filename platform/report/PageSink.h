#pragma once

#include <string>
#include <vector>

#include "Page.h"
#include "PageSetup.h"

namespace report {

struct DocumentInfo {
    std::string title;
    PageSetup page;
    int pageCount = 0;  // 0 when not counted beforehand
};

// Receives the pages of a run one by one, as soon as each is complete, so a long report is
// never held whole. A page is only valid during the call.
class PageSink {
  public:
    virtual ~PageSink() = default;
    virtual void beginDocument(const DocumentInfo& info) = 0;
    virtual void addPage(const Page& page) = 0;
    virtual void endDocument() = 0;
};

// Keeps every page: for tests and small documents.
class PageCollector : public PageSink {
  public:
    void beginDocument(const DocumentInfo& info) override {
        info_ = info;
        pages_.clear();
    }
    void addPage(const Page& page) override { pages_.push_back(page); }
    void endDocument() override {}

    const DocumentInfo& info() const { return info_; }
    const std::vector<Page>& pages() const { return pages_; }

  private:
    DocumentInfo info_;
    std::vector<Page> pages_;
};

}  // namespace report
