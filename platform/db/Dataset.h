#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Api.h"
#include "Field.h"
#include "RowArena.h"
#include "Variant.h"

namespace db {

enum class DatasetState { Inactive, Browse, Edit, Insert };
enum class UpdateKind { Modify, Insert, Delete };
// UpdateRecord comes before a post: bound controls write the text being typed into the field.
enum class DatasetEvent { Opened, Closed, Scrolled, StateChanged, FieldChanged, RowsChanged, UpdateRecord };

DB_API const char* stateName(DatasetState state);

class Dataset;

// Data sources and grids follow a dataset through this.
class DB_API DatasetObserver {
  public:
    virtual void datasetEvent(Dataset& dataset, DatasetEvent event, int fieldIndex) = 0;
    // The dataset is being destroyed: forget it (a form's queries may go before its sources).
    virtual void datasetDestroyed(Dataset&) {}

  protected:
    ~DatasetObserver() = default;
};

// The values of one record handed to an update object: current and as read.
class DB_API RowValues {
  public:
    RowValues(const Dataset& dataset, const std::vector<Variant>& current,
              const std::vector<Variant>& original)
        : dataset_(dataset), current_(current), original_(original) {}
    // NAME gives the current value, OLD_NAME the value as read; an unknown name raises.
    Variant lookup(std::string_view parameterName) const;

  private:
    const Dataset& dataset_;
    const std::vector<Variant>& current_;
    const std::vector<Variant>& original_;
};

// A set of records with a cursor, the edit states and cached updates. Rows come from a source
// (a query) as they are needed, so the first rows of a large result show at once.
class DB_API Dataset {
  public:
    using Handler = std::function<void(Dataset&)>;

    Dataset();
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    DatasetState state() const { return state_; }
    bool active() const { return state_ != DatasetState::Inactive; }
    bool editing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }
    void open();
    void close();

    // Navigation.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty();
    int recordCount();       // reads every row
    int recNo() const;       // 0-based position of the current record; -1 when none
    void moveTo(int index);  // 0-based; clamps
    bool locate(std::string_view fieldName, const Variant& value);  // from the first record

    // Fields.
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    // Inline: a loop over every field of every row calls it once per value.
    Field& field(int index) {
        if (!active() || index < 0 || index >= fieldCount()) fieldIndexError();
        return *fields_[index];
    }
    Field& fieldByName(std::string_view name);  // case-insensitive; raises when unknown
    Field* findField(std::string_view name);
    const std::vector<FieldDef>& fieldDefs() const { return defs_; }

    // Editing.
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void remove();  // delete the current record

    // Cached updates.
    bool cachedUpdates = false;
    bool updatesPending() const;  // posted changes not yet applied
    // The current record is being inserted, or was posted as an insert not yet applied.
    bool currentIsNew() const;
    void applyUpdates();   // runs the update statements of every pending row, all or nothing
    void commitUpdates();  // forgets the applied changes
    void cancelUpdates();  // discards every change, rows back as read

    // Random access for grids, without moving the cursor.
    int fetchedCount() const;
    bool allFetched() const { return fetchedAll_; }
    void fetchUpTo(int count);  // reads rows until `count` are there or the source ends
    void rowValues(int index, std::vector<Variant>& out);

    // Rows another connection changed, read again by key (DatasetRefresh.cpp). The current
    // record stays the same record; the record being edited and rows with cached changes are
    // never touched. Indexes count visible rows, as recNo does.
    // The first row read so far whose field `field` holds `value`; -1 when none.
    int findRow(int field, const Variant& value) const;
    // The row's values as read become `values`; false (nothing done) for a row being edited or
    // holding a cached change.
    bool replaceRow(int index, const std::vector<Variant>& values);
    // A row as read after the rows read so far.
    void addRow(const std::vector<Variant>& values);
    // The row goes, as gone from the database; false as replaceRow.
    bool dropRow(int index);

    Handler afterOpen, beforeClose, afterClose, beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost,
        afterPost, beforeCancel, afterCancel, beforeDelete, afterDelete, afterScroll;

    // While disabled, observers (grids, data-bound controls) are not told of moves and changes;
    // a walk over every record (printing, totals) then costs no redraws. Calls nest.
    void disableControls() { ++controlsDisabled_; }
    void enableControls();
    bool controlsDisabled() const { return controlsDisabled_ > 0; }

    void addObserver(DatasetObserver* observer);
    void removeObserver(DatasetObserver* observer);

    // Internal: the current record's value cell and its change.
    const Variant& currentValue(int field) const {
        if (!bufferValid_) loadBuffer();
        return buffer_.at(field);
    }
    Variant originalValue(int field) const;
    void setCurrentValue(int field, Variant value);
    bool blobModified(int field) const;

    // Internal: called by the database component when it is destroyed before this dataset.
    virtual void databaseGone() {}

  protected:
    // Starts the source; fills the field definitions.
    virtual void openSource(std::vector<FieldDef>& defs) = 0;
    // Where the rows' memory comes from: a pool the source's connection keeps, or null.
    virtual std::shared_ptr<RowBlockPool> rowBlockPool() { return nullptr; }
    // Appends the next row (packed, see RowCodec) to `out`; false when the source is done.
    virtual bool fetchRow(std::string& out) = 0;
    virtual void closeSource() = 0;
    // Writes one cached change to the database (the update object's statement).
    virtual void applyRow(UpdateKind kind, const RowValues& values);
    // Runs `body` so that every write it makes is undone when it raises (a savepoint).
    virtual void atomically(const std::function<void()>& body);

    void readAll();  // reads the rest of the source now

  private:
    enum class RowStatus : unsigned char { Unchanged, Modified, Inserted, Deleted };
    struct Row {
        std::string_view read;                 // values as read, in the arena; empty when inserted
        std::unique_ptr<std::string> changed;  // values after a posted change
        RowStatus status = RowStatus::Unchanged;
        std::string_view data() const { return changed ? std::string_view(*changed) : read; }
    };

    bool fetchOne();
    long refreshable(int index) const;
    long physicalIndex(int visible);
    long nextVisible(long from, int step);
    void setCursor(long physical);
    void loadBuffer() const;
    [[noreturn]] void fieldIndexError() const;
    void setState(DatasetState s);
    void notify(DatasetEvent e, int field = -1);
    void checkActive() const;
    void checkBrowseMode();
    void storeBuffer();
    void applyNow(UpdateKind kind, long physical);
    void run(const Handler& h) {
        if (h) h(*this);
    }

    std::vector<FieldDef> defs_;
    std::vector<std::unique_ptr<Field>> fields_;
    RowArena arena_;
    std::vector<Row> rows_;
    long deleted_ = 0;
    long cur_ = -1;  // physical index of the current row, -1 when there is none
    bool eof_ = true, bof_ = true;
    bool fetchedAll_ = true;
    DatasetState state_ = DatasetState::Inactive;
    mutable std::vector<Variant> buffer_;
    mutable bool bufferValid_ = false;
    std::vector<bool> blobModified_;
    long insertedAt_ = -1;
    std::vector<DatasetObserver*> observers_;
    int controlsDisabled_ = 0;
    std::string scratch_;
};

}  // namespace db
