#include "Paginator.h"

#include <algorithm>

#include "BandLayout.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

namespace report {

namespace {

// Puts the dataset's cursor back where the user left it, also when printing fails. Grids over
// the dataset are not told of the walk over the records.
class CursorKeeper {
  public:
    explicit CursorKeeper(db::Dataset* dataset)
        : dataset_(dataset), position_(dataset ? dataset->recNo() : -1) {
        if (dataset_) dataset_->disableControls();
    }
    ~CursorKeeper() {
        if (!dataset_) return;
        try {
            if (position_ >= 0 && dataset_->active()) dataset_->moveTo(position_);
        } catch (...) {  // never throw from a destructor; the report itself is done
        }
        dataset_->enableControls();
    }
    CursorKeeper(const CursorKeeper&) = delete;
    CursorKeeper& operator=(const CursorKeeper&) = delete;

  private:
    db::Dataset* dataset_;
    int position_;
};

// The highest cut at or above `limit` that splits no atomic item.
int chooseCut(const LaidOutBand& band, int limit) {
    int cut = limit;
    for (bool moved = true; moved && cut > 0;) {
        moved = false;
        for (const auto& item : band.items) {
            if (item.atomic && item.top < cut && item.bottom > cut) {
                cut = item.top;
                moved = true;
            }
        }
    }
    return cut;
}

// Clips a fill or a vertical line to the rows [from, to).
void clipRows(Primitive& primitive, int from, int to) {
    if (auto* fill = std::get_if<Fill>(&primitive)) {
        int top = std::max(fill->box.y, from), bottom = std::min(fill->box.bottom(), to);
        fill->box.y = top;
        fill->box.height = bottom - top;
    } else if (auto* line = std::get_if<Line>(&primitive)) {
        line->y1 = std::clamp(line->y1, from, to);
        line->y2 = std::clamp(line->y2, from, to);
    }
}

// One pass over the report.
class Run {
  public:
    Run(Report& report, const BandLayout& layout, PageSink* sink, PrintContext context)
        : report_(report), layout_(layout), sink_(sink), context_(context) {}

    int execute() {
        db::Dataset* dataset = report_.dataset;
        bool hasRecords = false;
        if (dataset) {
            dataset->first();
            hasRecords = !dataset->eof();
        }
        if (!hasRecords && !report_.printIfEmpty) return 0;
        if (sink_) sink_->beginDocument(DocumentInfo{report_.title, report_.page, context_.pageCount});
        startPage();
        if (Band* detail = report_.band(BandType::Detail); detail && hasRecords)
            for (; !dataset->eof(); dataset->next()) printFlowing(detail);
        printFlowing(report_.band(BandType::Summary));
        finishPage(true);
        if (sink_) sink_->endDocument();
        return context_.pageNumber;
    }

  private:
    bool wantsToPrint(Band* band) {
        if (!band || !band->enabled) return false;
        bool print = true;
        if (band->beforePrint) band->beforePrint(*band, print);
        return print;
    }

    void startPage() {
        page_.number = ++context_.pageNumber;
        page_.primitives.clear();
        y_ = 0;
        footer_.items.clear();
        footer_.height = 0;
        // The footer is laid out first: the space it takes is known before the body fills up.
        if (wantsToPrint(report_.band(BandType::PageFooter)))
            layout_.layOut(*report_.band(BandType::PageFooter), context_, footer_);
        footerTop_ = report_.page.printableHeight() - footer_.height;

        int repeated = 0;
        if (page_.number > 1 || report_.pageHeaderOnFirstPage) repeated += printFixed(BandType::PageHeader);
        if (page_.number == 1) printFixed(BandType::Title);
        repeated += printFixed(BandType::ColumnHeader);
        bodyTop_ = y_;
        nextPageRoom_ = footerTop_ - repeated;
        if (footerTop_ <= bodyTop_)
            db::throwUsage("The report's page has no room left between its headers and its footer.");
    }

    void finishPage(bool last) {
        if (!last || report_.pageFooterOnLastPage) place(footer_, footerTop_);
        if (sink_) sink_->addPage(page_);
    }

    void newPage() {
        finishPage(false);
        startPage();
    }

    // Headers: placed whole where they fall. They have a buffer of their own, since they are
    // laid out when a flowing band breaks to a new page while its rest waits in scratch_.
    int printFixed(BandType type) {
        Band* band = report_.band(type);
        if (!wantsToPrint(band)) return 0;
        layout_.layOut(*band, context_, header_);
        int height = header_.height;
        place(header_, y_);
        y_ += height;
        return height;
    }

    // Detail and summary: moved to the next page when they do not fit; split across pages
    // when taller than a page.
    void printFlowing(Band* band) {
        if (!wantsToPrint(band)) return;
        layout_.layOut(*band, context_, scratch_);
        for (;;) {
            int room = footerTop_ - y_;
            if (scratch_.height <= room) {
                place(scratch_, y_);
                y_ += scratch_.height;
                return;
            }
            bool freshPage = y_ == bodyTop_;
            if (!freshPage && scratch_.height <= nextPageRoom_) {
                newPage();
                continue;
            }
            int cut = chooseCut(scratch_, room);
            if (cut <= 0) {
                if (!freshPage) {
                    newPage();
                    continue;
                }
                cut = room;  // an item taller than the page: printed where it starts
            }
            placeUpTo(cut);
            newPage();
        }
    }

    // Places the part of the band above `cut` and keeps the rest, moved up, for the next page.
    void placeUpTo(int cut) {
        rest_.items.clear();
        rest_.height = scratch_.height - cut;
        for (auto& item : scratch_.items) {
            if (item.atomic ? item.top < cut : item.bottom <= cut) {
                translate(item.primitive, 0, y_);
                page_.primitives.push_back(std::move(item.primitive));
                continue;
            }
            if (!item.atomic && item.top < cut) {
                Primitive above = item.primitive;
                clipRows(above, item.top, cut);
                translate(above, 0, y_);
                page_.primitives.push_back(std::move(above));
                clipRows(item.primitive, cut, item.bottom);
                item.top = cut;
            }
            translate(item.primitive, 0, -cut);
            rest_.items.push_back(
                {std::move(item.primitive), item.top - cut, item.bottom - cut, item.atomic});
        }
        y_ += cut;
        std::swap(scratch_, rest_);
    }

    void place(LaidOutBand& band, int top) {
        for (auto& item : band.items) {
            translate(item.primitive, 0, top);
            page_.primitives.push_back(std::move(item.primitive));
        }
        band.items.clear();
    }

    Report& report_;
    const BandLayout& layout_;
    PageSink* sink_;
    PrintContext context_;
    Page page_;
    LaidOutBand footer_, header_, scratch_, rest_;
    int y_ = 0, footerTop_ = 0, bodyTop_ = 0, nextPageRoom_ = 0;
};

}  // namespace

int paginate(Report& report, const TextMeasurer& measurer, PageSink& sink, db::DateTime printTime) {
    if (report.beforePrint) report.beforePrint(report);
    db::Dataset* dataset = report.dataset;
    if (dataset && !dataset->active()) dataset->open();
    CursorKeeper keeper(dataset);
    BandLayout layout(measurer);
    layout.bind(report);

    PrintContext context;
    context.printTime = printTime;
    if (report.needsPageCount()) context.pageCount = Run(report, layout, nullptr, context).execute();
    return Run(report, layout, &sink, context).execute();
}

}  // namespace report
