// Another connection's changes folded into the rows read: no statement runs here; the caller
// read the changed rows by key.

#include "Dataset.h"
#include "Error.h"
#include "RowCodec.h"

namespace db {

// Returns the visible position, deleted rows skipped, of the first row whose field equals value; a
// null cell never matches. Returns -1 when the dataset is inactive, the field is out of range or
// nothing matches.
int Dataset::findRow(int field, const Variant& value) const {
    if (!active() || field < 0 || field >= fieldCount()) return -1;
    int visible = 0;
    for (const Row& r : rows_) {
        if (r.status == RowStatus::Deleted) continue;
        const Variant v = codec::valueAt(r.data(), field);
        if (!v.isNull() && v == value) return visible;
        ++visible;
    }
    return -1;
}

// The physical index of a visible row that may be refreshed; -1 when it may not.
long Dataset::refreshable(int index) const {
    if (!active() || index < 0) return -1;
    long physical = -1;
    int visible = -1;
    // With no deleted rows, visible and physical positions are equal, so no scan is needed.
    if (deleted_ == 0) {
        physical = index < static_cast<long>(rows_.size()) ? index : -1;
    } else {
        // Counts non-deleted rows up to index: with rows Unchanged, Deleted, Unchanged, index 1
        // gives physical 2.
        for (long i = 0; i < static_cast<long>(rows_.size()) && visible < index; ++i)
            if (rows_[i].status != RowStatus::Deleted && ++visible == index) physical = i;
    }
    // Only a row with no pending change may be refreshed, so a row carrying a change is never
    // overwritten.
    if (physical < 0 || rows_[physical].status != RowStatus::Unchanged) return -1;
    if (physical == cur_ && editing()) return -1;
    return physical;
}

bool Dataset::replaceRow(int index, const std::vector<Variant>& values) {
    const long i = refreshable(index);
    if (i < 0) return false;
    std::vector<Variant> row = values;
    // A short list is padded with null values and a long one is cut to the field count.
    row.resize(defs_.size());
    rows_[i].read = arena_.store(codec::encodeRow(row));
    // The current record's buffered values are marked stale so they are read again from the new
    // data.
    if (i == cur_) bufferValid_ = false;
    notify(DatasetEvent::RowsChanged);
    return true;
}

void Dataset::addRow(const std::vector<Variant>& values) {
    checkActive();
    std::vector<Variant> row = values;
    row.resize(defs_.size());
    Row added;
    added.read = arena_.store(codec::encodeRow(row));
    rows_.push_back(std::move(added));
    // With no current record, the new row becomes current and bof and eof are cleared.
    if (cur_ < 0) {
        setCursor(static_cast<long>(rows_.size()) - 1);
        bof_ = eof_ = false;
    }
    notify(DatasetEvent::RowsChanged);
}

bool Dataset::dropRow(int index) {
    const long i = refreshable(index);
    if (i < 0) return false;
    const bool wasCurrent = cur_ == i;
    rows_.erase(rows_.begin() + i);
    // Physical positions after the removed row move down by one, for the insert position and the
    // cursor alike.
    if (insertedAt_ > i) --insertedAt_;
    if (cur_ > i) {
        --cur_;
    } else if (wasCurrent) {
        // The current record went: the next one becomes current, else the one before.
        long next = i < static_cast<long>(rows_.size()) && rows_[i].status != RowStatus::Deleted
                        ? i
                        : nextVisible(i - 1, 1);
        setCursor(next >= 0 ? next : nextVisible(static_cast<long>(rows_.size()), -1));
        // With no visible row left, the cursor is -1 and both bof and eof are set.
        eof_ = bof_ = cur_ < 0;
    }
    bufferValid_ = false;
    notify(DatasetEvent::RowsChanged);
    if (wasCurrent) notify(DatasetEvent::Scrolled);
    return true;
}

}  // namespace db
