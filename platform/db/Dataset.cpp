/*
 * Dataset keeps the rows read from its source in rows_: each row holds its values as read, packed
 * in the arena, and after a cached post also its changed values. A Deleted row stays in place but
 * nextVisible skips it, so visible indexes differ from physical ones while deleted_ > 0. Rows are
 * fetched one at a time by fetchOne as navigation needs them. Edits go through buffer_, a decoded
 * copy of the current row; post either writes at once through applyRow or stores the buffer in the
 * row for applyUpdates, commitUpdates or cancelUpdates to settle.
 */
#include "Dataset.h"

#include <algorithm>

#include "Error.h"
#include "RowCodec.h"
#include "Text.h"

namespace db {

const char* stateName(DatasetState state) {
    switch (state) {
        case DatasetState::Inactive: return "Inactive";
        case DatasetState::Browse: return "Browse";
        case DatasetState::Edit: return "Edit";
        case DatasetState::Insert: return "Insert";
    }
    return "?";
}

// Names are compared uppercased. OLD_NAME gives the value as read only when NAME is a field;
// otherwise the whole name is tried as a field, so a field literally called OLD_X is still found.
// Indexes past the end of a vector give an empty value.
Variant RowValues::lookup(std::string_view parameterName) const {
    std::string name = upperAscii(parameterName);
    auto index = [&](std::string_view n) -> int {
        for (int i = 0; i < static_cast<int>(dataset_.fieldDefs().size()); ++i)
            if (equalsNoCase(dataset_.fieldDefs()[i].name, n)) return i;
        return -1;
    };
    if (name.rfind("OLD_", 0) == 0) {
        int i = index(std::string_view(name).substr(4));
        if (i >= 0) return i < static_cast<int>(original_.size()) ? original_[i] : Variant();
    }
    int i = index(name);
    if (i >= 0) return i < static_cast<int>(current_.size()) ? current_[i] : Variant();
    throw Error(ErrorKind::Usage, "Parameter " + name + " of the update statement matches no field");
}

Dataset::Dataset() = default;

Dataset::~Dataset() {
    // Observers are moved out first, so one that removes itself in datasetDestroyed does not
    // change the list being walked.
    auto observers = std::move(observers_);
    for (DatasetObserver* o : observers) o->datasetDestroyed(*this);
}

void Dataset::checkActive() const {
    if (!active()) throw Error(ErrorKind::Usage, "Cannot perform this operation on a closed dataset");
}

void Dataset::notify(DatasetEvent e, int field) {
    if (controlsDisabled_ > 0 || observers_.empty()) return;
    // Walks a copy because an observer may add or remove observers while it handles the event.
    auto copy = observers_;
    for (DatasetObserver* o : copy) o->datasetEvent(*this, e, field);
}

void Dataset::enableControls() {
    // Only the call that brings the count back to zero refreshes observers; an extra enable at
    // zero does nothing.
    if (controlsDisabled_ > 0 && --controlsDisabled_ == 0) {
        notify(DatasetEvent::RowsChanged);
        notify(DatasetEvent::Scrolled);
    }
}

void Dataset::addObserver(DatasetObserver* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void Dataset::removeObserver(DatasetObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Dataset::setState(DatasetState s) {
    if (state_ == s) return;
    state_ = s;
    notify(DatasetEvent::StateChanged);
}

void Dataset::open() {
    if (active()) return;
    defs_.clear();
    fields_.clear();
    rows_.clear();
    arena_.reset();
    deleted_ = 0;
    // On failure the source is closed with its own error swallowed, and the first exception is
    // rethrown with the dataset still Inactive.
    try {
        arena_.usePool(rowBlockPool());
        openSource(defs_);
    } catch (...) {
        defs_.clear();
        try {
            closeSource();
        } catch (...) {
        }
        throw;
    }
    for (int i = 0; i < static_cast<int>(defs_.size()); ++i)
        fields_.push_back(std::make_unique<Field>(*this, i, defs_[i]));
    blobModified_.assign(defs_.size(), false);
    fetchedAll_ = false;
    state_ = DatasetState::Browse;
    // Only the first row is read here; later rows come as navigation or fetchUpTo asks for them.
    fetchOne();
    setCursor(rows_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = rows_.empty();
    notify(DatasetEvent::Opened);
    run(afterOpen);
}

void Dataset::close() {
    if (!active()) return;
    run(beforeClose);
    state_ = DatasetState::Inactive;
    closeSource();
    rows_.clear();
    arena_.reset();
    fields_.clear();
    deleted_ = 0;
    cur_ = -1;
    eof_ = bof_ = true;
    fetchedAll_ = true;
    bufferValid_ = false;
    insertedAt_ = -1;
    notify(DatasetEvent::Closed);
    run(afterClose);
}

bool Dataset::fetchOne() {
    if (fetchedAll_) return false;
    scratch_.clear();
    bool more = false;
    try {
        // A throwing fetch marks the source done, so later navigation does not call fetchRow
        // again. scratch_ is reused for each row, and its bytes are copied into the arena, of
        // which the Row keeps a view.
        more = fetchRow(scratch_);
    } catch (...) {
        fetchedAll_ = true;
        throw;
    }
    if (!more) {
        fetchedAll_ = true;
        return false;
    }
    rows_.emplace_back();
    rows_.back().read = arena_.store(scratch_);
    return true;
}

void Dataset::readAll() {
    while (fetchOne()) {
    }
}

void Dataset::fetchUpTo(int count) {
    while (fetchedCount() < count && fetchOne()) {
    }
}

int Dataset::fetchedCount() const { return static_cast<int>(rows_.size() - deleted_); }

// Steps from `from` by `step`, skipping Deleted rows. Going forward past the end, it fetches one
// more row; going backward from beyond the end, it clamps to the last row. Returns -1 below zero
// or when the source is done. Example: for rows A, B (deleted) and C, from=0 and step=1 give 2.
long Dataset::nextVisible(long from, int step) {
    long i = from + step;
    for (;;) {
        if (i < 0) return -1;
        if (i >= static_cast<long>(rows_.size())) {
            if (step < 0) {
                i = static_cast<long>(rows_.size()) - 1;
                continue;
            }
            if (!fetchOne()) return -1;
        }
        if (rows_[i].status != RowStatus::Deleted) return i;
        i += step;
    }
}

long Dataset::physicalIndex(int visible) {
    if (visible < 0) return -1;
    // With no Deleted rows, visible and physical indexes coincide, so only visible+1 rows need
    // fetching; otherwise visible rows are counted one by one from the start.
    if (deleted_ == 0) {
        fetchUpTo(visible + 1);
        return visible < static_cast<long>(rows_.size()) ? visible : -1;
    }
    long i = -1;
    for (int n = 0; n <= visible; ++n)
        if ((i = nextVisible(i, 1)) < 0) return -1;
    return i;
}

void Dataset::setCursor(long physical) {
    cur_ = physical;
    // Any move invalidates buffer_, so the next read decodes the new row.
    bufferValid_ = false;
}

void Dataset::checkBrowseMode() {
    checkActive();
    // Moving while editing posts the edit first; if the post raises, the cursor does not move.
    if (editing()) post();
}

void Dataset::first() {
    checkBrowseMode();
    setCursor(nextVisible(-1, 1));
    bof_ = true;
    eof_ = cur_ < 0;
    notify(DatasetEvent::Scrolled);
    run(afterScroll);
}

void Dataset::next() {
    checkBrowseMode();
    long i = cur_ < 0 ? -1 : nextVisible(cur_, 1);
    // At the end, eof turns true without moving or running afterScroll.
    if (i < 0) {
        eof_ = true;
        return;
    }
    setCursor(i);
    bof_ = eof_ = false;
    notify(DatasetEvent::Scrolled);
    run(afterScroll);
}

void Dataset::prior() {
    checkBrowseMode();
    long i = cur_ < 0 ? -1 : nextVisible(cur_, -1);
    if (i < 0) {
        bof_ = true;
        return;
    }
    setCursor(i);
    bof_ = eof_ = false;
    notify(DatasetEvent::Scrolled);
    run(afterScroll);
}

void Dataset::last() {
    checkBrowseMode();
    // Reads everything, so the row found is the source's last visible row.
    readAll();
    setCursor(nextVisible(static_cast<long>(rows_.size()), -1));
    eof_ = true;
    bof_ = cur_ < 0;
    notify(DatasetEvent::Scrolled);
    run(afterScroll);
}

bool Dataset::isEmpty() { return !active() || nextVisible(-1, 1) < 0; }

int Dataset::recordCount() {
    if (!active()) return 0;
    readAll();
    return fetchedCount();
}

int Dataset::recNo() const {
    if (cur_ < 0) return -1;
    if (deleted_ == 0) return static_cast<int>(cur_);
    int n = 0;
    for (long i = 0; i < cur_; ++i)
        if (rows_[i].status != RowStatus::Deleted) ++n;
    return n;
}

void Dataset::moveTo(int index) {
    checkBrowseMode();
    // A negative index counts as 0, and an index past the end falls back to the last visible row.
    // Example: with 5 visible rows, moveTo(9) lands on row 4 with eof false.
    long i = physicalIndex(std::max(index, 0));
    if (i < 0) i = nextVisible(static_cast<long>(rows_.size()), -1);
    setCursor(i);
    bof_ = cur_ < 0 || index <= 0;
    eof_ = cur_ < 0;
    notify(DatasetEvent::Scrolled);
    run(afterScroll);
}

bool Dataset::locate(std::string_view fieldName, const Variant& value) {
    checkBrowseMode();
    int f = fieldByName(fieldName).index();
    std::vector<Variant> values;
    // Decodes each visible row in full from the first, fetching as it goes, and compares one field
    // with Variant's ==.
    for (long i = nextVisible(-1, 1); i >= 0; i = nextVisible(i, 1)) {
        codec::decodeRow(rows_[i].data(), values);
        if (f < static_cast<int>(values.size()) && values[f] == value) {
            setCursor(i);
            bof_ = eof_ = false;
            notify(DatasetEvent::Scrolled);
            run(afterScroll);
            return true;
        }
    }
    return false;
}

void Dataset::fieldIndexError() const {
    // checkActive runs first, so a closed dataset reports that rather than a bad index.
    checkActive();
    throw Error(ErrorKind::Usage, "Field index out of range");
}

Field* Dataset::findField(std::string_view name) {
    for (auto& f : fields_)
        if (equalsNoCase(f->name(), name)) return f.get();
    return nullptr;
}

Field& Dataset::fieldByName(std::string_view name) {
    if (Field* f = findField(name)) return *f;
    throw Error(ErrorKind::Usage, "Field '" + std::string(name) + "' not found");
}

void Dataset::loadBuffer() const {
    if (bufferValid_) return;
    if (cur_ >= 0)
        codec::decodeRow(rows_[cur_].data(), buffer_);
    else
        buffer_.clear();
    // Padding to the field count gives a short packed row, or no current row, a cell for every
    // field.
    buffer_.resize(defs_.size());
    bufferValid_ = true;
}

Variant Dataset::originalValue(int field) const {
    // A row being inserted, or posted as an insert, has nothing as read; otherwise the read bytes
    // are decoded afresh, ignoring any cached change.
    if (cur_ < 0 || state_ == DatasetState::Insert) return Variant();
    const Row& r = rows_[cur_];
    if (r.status == RowStatus::Inserted) return Variant();
    std::vector<Variant> values;
    codec::decodeRow(r.read, values);
    return field < static_cast<int>(values.size()) ? values[field] : Variant();
}

void Dataset::setCurrentValue(int field, Variant value) {
    if (!editing()) throw Error(ErrorKind::Usage, "Dataset not in edit or insert mode");
    loadBuffer();
    buffer_.at(field) = std::move(value);
    // The blob flag lasts until the next post, cancel, edit or insert.
    if (defs_[field].kind == FieldKind::Blob) blobModified_[field] = true;
    notify(DatasetEvent::FieldChanged, field);
}

bool Dataset::blobModified(int field) const {
    return field >= 0 && field < static_cast<int>(blobModified_.size()) && blobModified_[field];
}

void Dataset::insert() {
    checkBrowseMode();
    run(beforeInsert);
    // The new row goes before the current one, or at the end when there is none; its read view
    // stays empty. insertedAt_ records the position for cancel and the cache checks.
    long pos = cur_ < 0 ? static_cast<long>(rows_.size()) : cur_;
    Row row;
    row.status = RowStatus::Inserted;
    rows_.insert(rows_.begin() + pos, std::move(row));
    insertedAt_ = pos;
    cur_ = pos;
    buffer_.assign(defs_.size(), Variant());
    bufferValid_ = true;
    blobModified_.assign(defs_.size(), false);
    bof_ = eof_ = false;
    setState(DatasetState::Insert);
    notify(DatasetEvent::RowsChanged);
    run(afterInsert);
}

void Dataset::append() {
    checkBrowseMode();
    // Reads the whole source first, so the new row lands after the last row rather than before
    // rows still unfetched.
    readAll();
    setCursor(-1);
    insert();
}

void Dataset::edit() {
    checkActive();
    if (editing()) return;
    if (cur_ < 0) {
        insert();
        return;
    }
    run(beforeEdit);
    loadBuffer();
    blobModified_.assign(defs_.size(), false);
    setState(DatasetState::Edit);
    run(afterEdit);
}

void Dataset::storeBuffer() {
    Row& r = rows_[cur_];
    // Only an Unchanged row becomes Modified; an Inserted row stays Inserted, so applyUpdates
    // still inserts it.
    if (state_ == DatasetState::Edit && r.status == RowStatus::Unchanged) r.status = RowStatus::Modified;
    r.changed = std::make_unique<std::string>(codec::encodeRow(buffer_));
}

void Dataset::applyNow(UpdateKind kind, long physical) {
    // A delete takes the row's stored values as current, and the others take buffer_. Values as
    // read are decoded except for an insert, and both lists are padded to the field count.
    std::vector<Variant> current, original;
    if (kind == UpdateKind::Delete)
        codec::decodeRow(rows_[physical].data(), current);
    else
        current = buffer_;
    const Row& r = rows_[physical];
    if (kind != UpdateKind::Insert) codec::decodeRow(r.read, original);
    current.resize(defs_.size());
    original.resize(defs_.size());
    RowValues values(*this, current, original);
    atomically([&] { applyRow(kind, values); });
}

void Dataset::post() {
    checkActive();
    if (!editing()) throw Error(ErrorKind::Usage, "Dataset not in edit or insert mode");
    if (controlsDisabled_ == 0) notify(DatasetEvent::UpdateRecord);
    run(beforePost);
    loadBuffer();
    // Without cached updates the row is written now and its new values become the row as read. If
    // applyRow raises, the dataset stays in its edit state with the buffer intact.
    if (!cachedUpdates) {
        applyNow(state_ == DatasetState::Insert ? UpdateKind::Insert : UpdateKind::Modify, cur_);
        Row& r = rows_[cur_];
        r.read = arena_.store(codec::encodeRow(buffer_));
        r.changed.reset();
        r.status = RowStatus::Unchanged;
    } else {
        storeBuffer();
    }
    insertedAt_ = -1;
    blobModified_.assign(defs_.size(), false);
    setState(DatasetState::Browse);
    notify(DatasetEvent::RowsChanged);
    run(afterPost);
}

void Dataset::cancel() {
    if (!editing()) return;
    run(beforeCancel);
    // Cancelling an insert erases the placeholder row and lands on the row that followed it, or on
    // the last visible row when it was at the end.
    if (state_ == DatasetState::Insert) {
        long pos = insertedAt_;
        rows_.erase(rows_.begin() + pos);
        insertedAt_ = -1;
        long i = nextVisible(pos - 1, 1);
        setCursor(i >= 0 ? i : nextVisible(static_cast<long>(rows_.size()), -1));
    }
    // For an edit, dropping the buffer discards the typed values; the row's stored bytes were
    // never touched.
    bufferValid_ = false;
    blobModified_.assign(defs_.size(), false);
    eof_ = bof_ = cur_ < 0;
    setState(DatasetState::Browse);
    notify(DatasetEvent::RowsChanged);
    run(afterCancel);
}

void Dataset::remove() {
    checkActive();
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (cur_ < 0) throw Error(ErrorKind::Usage, "Cannot delete: the dataset is empty");
    run(beforeDelete);
    long pos = cur_;
    // Deleting while editing drops the edit without posting it.
    if (state_ == DatasetState::Edit) {
        bufferValid_ = false;
        setState(DatasetState::Browse);
    }
    Row& r = rows_[pos];
    // An applied delete, or a cached delete of a never-applied insert, erases the row and steps
    // pos back, so nextVisible(pos, 1) lands on the row that followed. Other cached deletes keep
    // the row marked Deleted for applyUpdates.
    if (!cachedUpdates) {
        applyNow(UpdateKind::Delete, pos);
        rows_.erase(rows_.begin() + pos);
        --pos;
    } else if (r.status == RowStatus::Inserted) {
        rows_.erase(rows_.begin() + pos);
        --pos;
    } else {
        r.status = RowStatus::Deleted;
        ++deleted_;
    }
    long i = nextVisible(pos, 1);
    setCursor(i >= 0 ? i : nextVisible(static_cast<long>(rows_.size()), -1));
    // eof is set when no row followed, even though the cursor then sits on the last visible row.
    eof_ = cur_ < 0 || i < 0;
    bof_ = cur_ < 0;
    notify(DatasetEvent::RowsChanged);
    run(afterDelete);
}

bool Dataset::updatesPending() const {
    for (long i = 0; i < static_cast<long>(rows_.size()); ++i) {
        if (rows_[i].status == RowStatus::Unchanged) continue;
        // A record being inserted enters the cache when it is posted.
        if (state_ == DatasetState::Insert && i == insertedAt_) continue;
        return true;
    }
    return false;
}

bool Dataset::currentIsNew() const {
    if (state_ == DatasetState::Insert) return true;
    return cur_ >= 0 && cur_ < static_cast<long>(rows_.size()) && rows_[cur_].status == RowStatus::Inserted;
}

void Dataset::applyRow(UpdateKind, const RowValues&) {
    throw Error(ErrorKind::Usage, "The dataset has no update object to write its changes");
}

void Dataset::atomically(const std::function<void()>& body) { body(); }

void Dataset::applyUpdates() {
    checkActive();
    if (editing()) post();
    if (!updatesPending()) return;
    // Every non-Unchanged row is written in physical order inside one atomically call. Rows keep
    // their statuses and changes until commitUpdates or cancelUpdates.
    atomically([&] {
        std::vector<Variant> current, original;
        for (const Row& r : rows_) {
            if (r.status == RowStatus::Unchanged) continue;
            codec::decodeRow(r.data(), current);
            current.resize(defs_.size());
            original.clear();
            if (r.status != RowStatus::Inserted) codec::decodeRow(r.read, original);
            original.resize(defs_.size());
            UpdateKind kind = r.status == RowStatus::Inserted  ? UpdateKind::Insert
                              : r.status == RowStatus::Deleted ? UpdateKind::Delete
                                                               : UpdateKind::Modify;
            applyRow(kind, RowValues(*this, current, original));
        }
    });
}

// Rebuilds rows_ without Deleted rows and stores each changed value in the arena as the new read
// view; the row being inserted keeps its status. cur_ and insertedAt_ are remapped to the new
// positions. Example: rows A, B (deleted) and C with the cursor on C (2) become A and C with the
// cursor at 1; a cursor on a deleted row becomes -1.
void Dataset::commitUpdates() {
    if (!active()) return;
    long newCur = -1, kept = 0;
    std::vector<Row> rows;
    rows.reserve(rows_.size() - deleted_);
    for (long i = 0; i < static_cast<long>(rows_.size()); ++i) {
        Row& r = rows_[i];
        if (r.status == RowStatus::Deleted) continue;
        if (i == cur_) newCur = kept;
        if (!(state_ == DatasetState::Insert && i == insertedAt_)) {
            if (r.changed) r.read = arena_.store(*r.changed);  // the applied values are now as read
            r.changed.reset();
            r.status = RowStatus::Unchanged;
        } else {
            insertedAt_ = kept;
        }
        rows.push_back(std::move(r));
        ++kept;
    }
    rows_ = std::move(rows);
    deleted_ = 0;
    cur_ = newCur;
    notify(DatasetEvent::RowsChanged);
}

// Cancels any edit, drops inserted rows, and clears every change and Deleted mark. The cursor
// keeps its visible number, clamped to the new row count, not its record.
void Dataset::cancelUpdates() {
    if (!active()) return;
    cancel();
    long curVisible = recNo();
    std::vector<Row> rows;
    rows.reserve(rows_.size());
    for (Row& r : rows_) {
        if (r.status == RowStatus::Inserted) continue;
        r.changed.reset();
        r.status = RowStatus::Unchanged;
        rows.push_back(std::move(r));
    }
    rows_ = std::move(rows);
    deleted_ = 0;
    if (rows_.empty())
        setCursor(-1);
    else
        setCursor(std::min<long>(std::max<long>(curVisible, 0), static_cast<long>(rows_.size()) - 1));
    eof_ = bof_ = cur_ < 0;
    notify(DatasetEvent::RowsChanged);
}

void Dataset::rowValues(int index, std::vector<Variant>& out) {
    long i = physicalIndex(index);
    if (i < 0) throw Error(ErrorKind::Usage, "Row index out of range");
    // Under the cursor while editing, the values come from buffer_, so values typed but not posted
    // show; other rows are decoded from their stored bytes.
    if (i == cur_ && editing()) {
        loadBuffer();
        out = buffer_;
        return;
    }
    codec::decodeRow(rows_[i].data(), out);
    out.resize(defs_.size());
}

}  // namespace db
