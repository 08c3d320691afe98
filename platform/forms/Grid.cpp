/*
 * Implements the model of a data-bound grid: columns, rows read from a data source's dataset,
 * client-side sorting, cell text and styles, editing and keyboard handling, plus a number
 * formatter used for display formats. The grid registers itself as a link of its DataSource and
 * reacts to dataset events in dataChanged, which drops the one-row value cache, rebuilds automatic
 * columns and recomputes the sort order. Display rows map to dataset records through order_ (row
 * to record) and position_ (record to row); both are empty when the grid is unsorted, so rows
 * equal records. Edits and moves go straight to the dataset's current record, so setCurrentRow
 * runs before every field write.
 */
#include "platform/forms/Grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Text.h"
#include "platform/forms/Application.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Utf8.h"

namespace forms {

// ---- columns ----

GridColumn::GridColumn(Form* form, std::string name, DataGrid& grid)
    : Component(form, std::move(name)), grid_(grid) {}

// Linear search by object address; returns -1 when this column is not among the grid's columns.
int GridColumn::index() const {
    for (int i = 0; i < grid_.columnCount(); ++i)
        if (&grid_.column(i) == this) return i;
    return -1;
}

// Only notifies when the grid has a view; before that, setters just store the value.
void GridColumn::changed() const {
    if (grid_.view()) grid_.view()->changed(Prop::Columns);
}

void GridColumn::setVisible(bool visible) {
    visible_ = visible;
    changed();
}

void GridColumn::setCaption(std::string text) {
    caption_ = std::move(text);
    changed();
}

void GridColumn::setFieldName(std::string name) {
    fieldName_ = std::move(name);
    changed();
}

void GridColumn::setWidth(int width) {
    width_ = width;
    changed();
}

void GridColumn::setMinWidth(int width) {
    minWidth_ = width;
    changed();
}

void GridColumn::setFillsRest(bool fills) {
    fillsRest_ = fills;
    changed();
}

void GridColumn::setHeaderAlignment(Alignment alignment) {
    headerAlignment_ = alignment;
    changed();
}

void GridColumn::setAlignment(Alignment alignment) {
    alignment_ = alignment;
    // Once set, cellAlignment stops choosing the alignment from the field type, and no setter
    // shown here clears it.
    alignmentGiven_ = true;
    changed();
}

void GridColumn::setCheckBox(bool checkBox) {
    checkBox_ = checkBox;
    changed();
}

void GridColumn::setCheckValues(std::string checked, std::string unchecked) {
    checkedValue_ = std::move(checked);
    uncheckedValue_ = std::move(unchecked);
    changed();
}

void GridColumn::setSortOrder(SortOrder order) {
    sortOrder_ = order;
    changed();
}

void GridColumn::setFooter(std::optional<FooterSummary> footer) {
    footer_ = std::move(footer);
    changed();
}

// Goes through the grid's cellValue, so a column whose field is not found yields an empty variant
// rather than an error.
db::Variant CellDraw::valueOf(const GridColumn& other) const { return grid.cellValue(row, other); }

// Throws a usage error when there is no dataset or no such field; the value is taken from the
// row's values by the field's index.
db::Variant CellDraw::fieldValue(std::string_view fieldName) const {
    db::Dataset* ds = grid.dataset();
    db::Field* f = ds ? ds->findField(fieldName) : nullptr;
    if (!f) db::throwUsage("Field '" + std::string(fieldName) + "' not found");
    return values.at(static_cast<size_t>(f->index()));
}

// ---- grid ----

DataGrid::DataGrid(Control* parent, std::string name, ControlKind kind)
    : Control(parent, std::move(name), kind) {}

DataGrid::~DataGrid() {
    // Unlinks first so the source no longer calls back into a grid being destroyed.
    if (source_) source_->removeLink(this);
    columns_.clear();
}

// Replaces the link, then reports Opened so auto columns, the sort order and the rows are rebuilt
// for the new source; a null source also goes this way.
void DataGrid::bind(DataSource* source) {
    if (source_) source_->removeLink(this);
    source_ = source;
    if (source_) source_->addLink(this);
    dataChanged(db::DatasetEvent::Opened, -1);
}

GridColumn& DataGrid::addColumn(std::string name, std::string caption, std::string fieldName, int width) {
    // The first explicit column discards the automatic ones for good: with autoColumns_ false,
    // later opens no longer rebuild columns from fields.
    if (autoColumns_) {
        columns_.clear();
        autoColumns_ = false;
    }
    // Explicit columns are components of the form and carry their name, unlike the unnamed
    // automatic ones.
    auto column = std::make_unique<GridColumn>(form(), std::move(name), *this);
    column->caption_ = std::move(caption);
    column->fieldName_ = std::move(fieldName);
    column->width_ = width;
    columns_.push_back(std::move(column));
    changed(Prop::Columns);
    return *columns_.back();
}

GridColumn* DataGrid::columnByField(std::string_view fieldName) const {
    for (const auto& c : columns_)
        if (db::equalsNoCase(c->fieldName_, fieldName)) return c.get();
    return nullptr;
}

std::vector<GridColumn*> DataGrid::visibleColumns() const {
    std::vector<GridColumn*> out;
    for (const auto& c : columns_)
        if (c->visible()) out.push_back(c.get());
    return out;
}

void DataGrid::rebuildAutoColumns() {
    db::Dataset* ds = dataset();
    // Runs only in automatic mode with an open dataset; otherwise the current columns stay as they
    // are.
    if (!autoColumns_ || !ds || !ds->active()) return;
    // Columns of fields that are still there stay the same objects: a title click that reopens
    // the query may still hold its column.
    std::vector<std::unique_ptr<GridColumn>> next;
    // New columns follow the dataset's field order, and field names match case-insensitively.
    // Columns whose field is gone are destroyed when columns_ is replaced.
    for (const db::FieldDef& def : ds->fieldDefs()) {
        auto same = std::find_if(columns_.begin(), columns_.end(), [&](const auto& c) {
            // A slot already moved into next is null, hence the null check; it matters when two
            // fields share a name ignoring case.
            return c && db::equalsNoCase(c->fieldName_, def.name);
        });
        if (same != columns_.end()) {
            next.push_back(std::move(*same));
            continue;
        }
        // Unnamed: columns made from the fields are not components of the form.
        auto column = std::make_unique<GridColumn>(nullptr, std::string(), *this);
        column->caption_ = def.name;
        column->fieldName_ = def.name;
        next.push_back(std::move(column));
    }
    columns_ = std::move(next);
    // Keeps the focused column in range when fewer fields come back.
    if (focusedColumn_ >= static_cast<int>(columns_.size())) focusedColumn_ = 0;
    changed(Prop::Columns);
}

int DataGrid::rowCount() const {
    db::Dataset* ds = dataset();
    if (!ds || !ds->active()) return 0;
    // A sorted grid has read every row, so its count is the full order; an unsorted one counts
    // only the rows fetched so far.
    return sorted() ? static_cast<int>(order_.size()) : ds->fetchedCount();
}

int DataGrid::rowOf(int record) const {
    // Unsorted, or a negative record: the record is already the row. Sorted: a record beyond
    // position_ (one not yet sorted) gives -1.
    if (!sorted() || record < 0) return record;
    return record < static_cast<int>(position_.size()) ? position_[static_cast<size_t>(record)] : -1;
}

namespace {

// Nulls first; numbers and dates by value; texts by their upper-case letters, then as typed.
bool sortsBefore(const db::Variant& a, const db::Variant& b) {
    // A null sorts before any non-null value; two nulls compare equal.
    if (a.isNull() || b.isNull()) return a.isNull() && !b.isNull();
    if (a.isNumeric() && b.isNumeric()) return a.asFloat() < b.asFloat();
    if (a.type() == db::VariantType::DateTime && b.type() == db::VariantType::DateTime)
        return a.asDateTime() < b.asDateTime();
    const std::string x = a.asString(), y = b.asString();
    const std::string ux = db::upperAscii(x), uy = db::upperAscii(y);
    // Example: "abc" before "ABD" because "ABC" < "ABD"; "A" and "a" tie in upper case, then "A"
    // (65) sorts before "a" (97).
    return ux != uy ? ux < uy : x < y;
}

}  // namespace

void DataGrid::sortBy(GridColumn* column, SortOrder order) {
    // One redraw for every column at the end.
    for (const auto& c : columns_) c->sortOrder_ = SortOrder::None;
    // None or a null column clears the sort column, so resort leaves order_ empty and the
    // dataset's own order shows again.
    sortColumn_ = order == SortOrder::None ? nullptr : column;
    if (sortColumn_) sortColumn_->sortOrder_ = order;
    resort();
    changed(Prop::Columns);
    changed(Prop::Rows);
    changed(Prop::CurrentRow);
}

void DataGrid::resort() {
    order_.clear();
    position_.clear();
    // The cached row number would now point at a different record, so the cache is dropped.
    cachedRow_ = -1;
    db::Dataset* ds = dataset();
    const int f = sortColumn_ ? fieldIndex(*sortColumn_) : -1;
    // A sort column whose field is not found leaves order_ empty, so sorted() is false although
    // sortColumn_ stays set.
    if (!ds || !ds->active() || f < 0) return;
    // Sorting needs every key, so all rows are fetched first.
    ds->fetchUpTo(std::numeric_limits<int>::max());
    const int n = ds->fetchedCount();
    std::vector<db::Variant> keys(static_cast<size_t>(n)), row;
    for (int i = 0; i < n; ++i) {
        ds->rowValues(i, row);
        keys[static_cast<size_t>(i)] = std::move(row[static_cast<size_t>(f)]);
    }
    order_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order_[static_cast<size_t>(i)] = i;
    const bool descending = sortColumn_->sortOrder() == SortOrder::Descending;
    // The stable sort keeps dataset order among equal keys. Descending swaps the arguments, so
    // ties still keep dataset order and nulls move to the end.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const auto& ka = keys[static_cast<size_t>(a)];
        const auto& kb = keys[static_cast<size_t>(b)];
        return descending ? sortsBefore(kb, ka) : sortsBefore(ka, kb);
    });
    // position_ inverts order_: order_ {2,0,1} gives position_[2]=0, position_[0]=1,
    // position_[1]=2.
    position_.resize(order_.size());
    for (size_t r = 0; r < order_.size(); ++r)
        position_[static_cast<size_t>(order_[r])] = static_cast<int>(r);
}

bool DataGrid::allRowsRead() const {
    db::Dataset* ds = dataset();
    return !ds || !ds->active() || ds->allFetched();
}

void DataGrid::readRows(int count) {
    db::Dataset* ds = dataset();
    if (ds && ds->active()) ds->fetchUpTo(count);
}

int DataGrid::currentRow() const {
    db::Dataset* ds = dataset();
    return ds && ds->active() ? rowOf(ds->recNo()) : -1;
}

void DataGrid::setCurrentRow(int row) {
    db::Dataset* ds = dataset();
    if (!ds || !ds->active() || row < 0) return;
    // Unsorted, the row may not be fetched yet, so rows are read up to it before clamping.
    if (!sorted()) ds->fetchUpTo(row + 1);
    // Clamps to the last row: asking for row 50 of 30 rows moves to row 29.
    row = std::min(row, rowCount() - 1);
    // Skips the move when the record is already current, which avoids a needless scroll event.
    if (row < 0 || recordOf(row) == ds->recNo()) return;
    ds->moveTo(recordOf(row));
}

// Down and Up in the order the grid shows.
void DataGrid::moveBy(int rows) {
    db::Dataset* ds = dataset();
    if (!ds || !ds->active()) return;
    if (!sorted()) {
        // Unsorted moves the dataset's cursor by one record whatever the size of rows; a zero or
        // negative count moves back.
        rows > 0 ? ds->next() : ds->prior();
        return;
    }
    // Sorted moves clamp at row 0 here; setCurrentRow clamps at the last row.
    setCurrentRow(std::max(currentRow() + rows, 0));
}

const std::vector<db::Variant>& DataGrid::rowValues(int row) {
    if (row != cachedRow_) {
        // The tag is cleared before reading, so a throw leaves no stale row marked as cached.
        cachedRow_ = -1;
        db::Dataset* ds = dataset();
        if (!ds || !ds->active()) db::throwUsage("Grid '" + name() + "' has no open dataset");
        ds->rowValues(recordOf(row), cache_);
        cachedRow_ = row;
    }
    return cache_;
}

int DataGrid::fieldIndex(const GridColumn& column) const {
    db::Dataset* ds = dataset();
    db::Field* f = ds && ds->active() ? ds->findField(column.fieldName()) : nullptr;
    // -1 when there is no open dataset or the column's field is not found.
    return f ? f->index() : -1;
}

Alignment DataGrid::cellAlignment(const GridColumn& column) const {
    if (column.alignmentGiven()) return column.alignment();
    db::Dataset* ds = dataset();
    db::Field* f = ds && ds->active() ? ds->findField(column.fieldName()) : nullptr;
    return f && f->isNumeric() ? Alignment::Right : Alignment::Left;
}

db::Variant DataGrid::cellValue(int row, const GridColumn& column) {
    int f = fieldIndex(column);
    if (f < 0) return {};
    return rowValues(row).at(static_cast<size_t>(f));
}

std::string DataGrid::cellText(int row, const GridColumn& column) {
    // Check box columns show a text marker instead of the value.
    if (column.checkBox()) return cellChecked(row, column) ? "[x]" : "[ ]";
    db::Variant value = cellValue(row, column);
    int index = fieldIndex(column);
    // A field's display format applies only to numeric values; everything else uses displayText.
    if (db::Dataset* ds = dataset(); ds && index >= 0 && value.isNumeric()) {
        const std::string& format = ds->field(index).displayFormat;
        if (!format.empty()) return formatNumber(value.asFloat(), format);
    }
    return displayText(value);
}

bool DataGrid::cellChecked(int row, const GridColumn& column) {
    db::Variant v = cellValue(row, column);
    // Null is never checked; otherwise the value's text is compared with checkedValue ignoring
    // case.
    return !v.isNull() && db::equalsNoCase(displayText(v), column.checkedValue());
}

void DataGrid::setFocusedColumn(int index) {
    // Out-of-range or unchanged indexes are ignored, which avoids a redraw.
    if (index < 0 || index >= columnCount() || index == focusedColumn_) return;
    focusedColumn_ = index;
    changed(Prop::CurrentRow);
}

CellStyle DataGrid::cellStyle(int row, const GridColumn& column) {
    // Later steps win: base style, then even or odd rows, then selection, and the custom draw
    // handler has the last word.
    CellStyle style = styles_.content;
    if (row % 2 == 0 && styles_.contentEven) style = *styles_.contentEven;
    if (row % 2 == 1 && styles_.contentOdd) style = *styles_.contentOdd;
    bool selected = row == currentRow();
    if (selected) style = styles_.selection;
    if (onCustomDrawCell) {
        // The handler receives the grid's row cache by reference, which another row's read
        // overwrites.
        CellDraw cell{*this, row, column, selected, rowValues(row)};
        onCustomDrawCell(*this, cell, style);
    }
    return style;
}

void DataGrid::setStyles(GridStyles styles) {
    styles_ = std::move(styles);
    changed(Prop::Styles);
}

void DataGrid::setShowFooter(bool show) {
    // Unchanged values return early, so no redraw is requested.
    if (showFooter_ == show) return;
    showFooter_ = show;
    changed(Prop::Footer);
}

void DataGrid::setShowHeader(bool show) {
    if (showHeader_ == show) return;
    showHeader_ = show;
    changed(Prop::Headers);
}

void DataGrid::setShowIndicator(bool show) {
    if (showIndicator_ == show) return;
    showIndicator_ = show;
    changed(Prop::Headers);
}

std::string DataGrid::footerText(const GridColumn& column) {
    const std::optional<FooterSummary>& footer = column.footer();
    if (!footer) return {};
    db::Dataset* ds = dataset();
    int f = fieldIndex(column);
    if (!ds || !ds->active() || f < 0) return {};
    // A footer summary fetches every row of the dataset each time its text is asked for.
    ds->fetchUpTo(std::numeric_limits<int>::max());
    // Min and max start at the extremes; with no non-null value, count stays 0 and the result is
    // 0.
    double sum = 0, mn = std::numeric_limits<double>::max(), mx = std::numeric_limits<double>::lowest();
    int count = 0;
    std::vector<db::Variant> row;
    for (int i = 0; i < ds->fetchedCount(); ++i) {
        ds->rowValues(i, row);
        const db::Variant& v = row[static_cast<size_t>(f)];
        if (v.isNull()) continue;
        ++count;
        // Count counts non-null values only and never converts them to numbers.
        if (footer->kind == SummaryKind::Count) continue;
        double d = v.asFloat();
        sum += d;
        mn = std::min(mn, d);
        mx = std::max(mx, d);
    }
    double result = 0;
    switch (footer->kind) {
        case SummaryKind::Sum: result = sum; break;
        case SummaryKind::Count: result = count; break;
        case SummaryKind::Min: result = count ? mn : 0; break;
        case SummaryKind::Max: result = count ? mx : 0; break;
        case SummaryKind::Average: result = count ? sum / count : 0; break;
    }
    // An empty format gives the plain number, not formatNumber's output.
    if (footer->format.empty()) return db::formatFloat(result);
    return formatNumber(result, footer->format);
}

bool DataGrid::canEdit(const GridColumn& column) const {
    // Editing needs the grid's editing option, a writable and enabled grid, an editable column and
    // a field found in the dataset.
    return editing_ && !readOnly() && column.editable() && enabledInChain() && fieldIndex(column) >= 0;
}

void DataGrid::titleClick(GridColumn& column) {
    if (onTitleClick) {
        onTitleClick(*this, column);
        return;
    }
    // Without a handler, only a sortable grid sorts, and only on a column bound to a field.
    if (!sortable_ || fieldIndex(column) < 0) return;
    BusyCursor busy;  // every row is read
    // A second click on the ascending sort column gives descending; any other click sorts
    // ascending.
    const bool reverse = sortColumn_ == &column && column.sortOrder() == SortOrder::Ascending;
    sortBy(&column, reverse ? SortOrder::Descending : SortOrder::Ascending);
}

void DataGrid::toggleCheck(int row, GridColumn& column) {
    if (!column.checkBox() || !canEdit(column)) return;
    // Moves the dataset to the row first, because the field is read and written on the current
    // record.
    setCurrentRow(row);
    db::Dataset* ds = dataset();
    db::Field& f = ds->fieldByName(column.fieldName());
    bool wasChecked = !f.isNull() && db::equalsNoCase(f.asString(), column.checkedValue());
    // Enters edit mode only when needed; without immediatePost_ the record stays in edit mode
    // until posted elsewhere.
    if (!ds->editing()) ds->edit();
    f.setAsString(wasChecked ? column.uncheckedValue() : column.checkedValue());
    if (immediatePost_) ds->post();
}

bool DataGrid::cellEditable(const GridColumn& column) const {
    return !column.checkBox() && column.visible() && canEdit(column);
}

bool DataGrid::cellAcceptsChar(const GridColumn& column, char32_t ch) const {
    db::Dataset* ds = dataset();
    // No open dataset or an unbound column accepts every character.
    if (!ds || !ds->active() || fieldIndex(column) < 0) return true;
    return !ds->fieldByName(column.fieldName()).isNumeric() || isNumberChar(ch);
}

std::string DataGrid::cellEditText(int row, const GridColumn& column) {
    const db::Variant value = cellValue(row, column);
    return value.isNull() ? std::string() : value.asString();
}

void DataGrid::setCellText(int row, GridColumn& column, const std::string& text) {
    if (!canEdit(column)) return;
    // Length counts UTF-8 characters; text that is too long is refused without any change.
    if (column.maxLength() > 0 && utf8Length(text) > static_cast<size_t>(column.maxLength())) return;
    setCurrentRow(row);
    db::Dataset* ds = dataset();
    if (!ds->editing()) ds->edit();
    ds->fieldByName(column.fieldName()).setAsString(text);
}

void DataGrid::dataChanged(db::DatasetEvent event, int) {
    cachedRow_ = -1;
    // Columns are rebuilt before resorting, so the sort column's field index is taken from the new
    // fields.
    if (event == db::DatasetEvent::Opened) rebuildAutoColumns();
    if (sortColumn_) {
        // Closing drops the order but keeps sortColumn_, so the next Opened event sorts again.
        if (event == db::DatasetEvent::Closed) {
            order_.clear();
            position_.clear();
        } else if (event == db::DatasetEvent::Opened || event == db::DatasetEvent::RowsChanged) {
            resort();
        }
    }
    // Moves and field or state changes redraw only the current row; every other event redraws the
    // rows.
    switch (event) {
        case db::DatasetEvent::Scrolled:
            changed(Prop::CurrentRow);
            if (onFocusedRecordChanged) onFocusedRecordChanged(*this);
            break;
        case db::DatasetEvent::FieldChanged:
        case db::DatasetEvent::StateChanged: changed(Prop::CurrentRow); break;
        default: changed(Prop::Rows); break;
    }
}

void DataGrid::defaultKeyPress(char32_t& key) {
    // Control characters other than Backspace (8) are left alone.
    if (key < 32 && key != 8) return;
    if (form() && form()->keyForEditor()) {
        // The cell editor edits with it; characters the field may not hold never reach it.
        if (key >= 32 && focusedColumn_ >= 0 && focusedColumn_ < columnCount() &&
            !cellAcceptsChar(column(focusedColumn_), key))
            key = 0;
        return;
    }
    if (focusedColumn_ < 0 || focusedColumn_ >= columnCount() || currentRow() < 0) return;
    GridColumn& col = column(focusedColumn_);
    if (col.checkBox() || !col.visible() || !canEdit(col)) return;
    // The new text starts from the field's current text on the current record.
    std::string next = dataset()->fieldByName(col.fieldName()).asString();
    if (key == 8)
        eraseLastChar(next);
    else
        appendUtf8(next, key);
    // Only adding can exceed maxLength; the key is consumed even when the text is refused.
    const bool tooLong =
        key != 8 && col.maxLength() > 0 && utf8Length(next) > static_cast<size_t>(col.maxLength());
    key = 0;
    if (tooLong) return;
    setCellText(currentRow(), col, next);
}

void DataGrid::nextCell() {
    // Walks every column, hidden ones included; past the last, it wraps to column 0 on the next
    // row.
    if (focusedColumn_ + 1 < columnCount()) {
        setFocusedColumn(focusedColumn_ + 1);
    } else {
        setFocusedColumn(0);
        moveBy(1);
    }
}

void DataGrid::previousCell() {
    if (focusedColumn_ > 0) {
        setFocusedColumn(focusedColumn_ - 1);
    } else if (currentRow() > 0) {
        setFocusedColumn(columnCount() - 1);
        moveBy(-1);
    }
}

void DataGrid::defaultKeyDown(KeyStroke& key) {
    db::Dataset* ds = dataset();
    // Keys with Ctrl or Alt are left for others.
    if (key.modifiers & (Ctrl | Alt)) return;
    const bool caretKey = key.code == vk::Left || key.code == vk::Right || key.code == vk::Home ||
                          key.code == vk::End || key.code == vk::Delete;
    // With the cell editor active, these keys move its caret instead of the grid.
    if (caretKey && form() && form()->keyForEditor()) return;  // the cell editor's caret
    int visible = static_cast<int>(visibleColumns().size());
    switch (key.code) {
        case vk::Down: moveBy(1); break;
        case vk::Up: moveBy(-1); break;
        // Pages move 20 rows; setCurrentRow clamps past the end.
        case vk::PageDown: setCurrentRow(std::max(currentRow(), 0) + 20); break;
        case vk::PageUp: setCurrentRow(std::max(currentRow() - 20, 0)); break;
        case vk::Home:
            if (sorted())
                setCurrentRow(0);
            else if (ds && ds->active())
                ds->first();
            break;
        case vk::End:
            if (sorted())
                setCurrentRow(rowCount() - 1);
            else if (ds && ds->active())
                ds->last();
            break;
        case vk::Right: setFocusedColumn(std::min(focusedColumn_ + 1, columnCount() - 1)); break;
        case vk::Left: setFocusedColumn(std::max(focusedColumn_ - 1, 0)); break;
        case vk::Return:
            // Returning keeps the key, so a disabled Enter or Tab reaches other handlers.
            if (!goToNextCellOnEnter_ || !visible) return;
            nextCell();
            break;
        case vk::Tab:
            if (!goToNextCellOnTab_ || !visible) return;
            if (key.modifiers & Shift)
                previousCell();
            else
                nextCell();
            break;
        case vk::Space:
            // Space ticks the focused check box column; on other columns the key is passed on.
            if (focusedColumn_ < columnCount() && column(focusedColumn_).checkBox() && currentRow() >= 0) {
                toggleCheck(currentRow(), column(focusedColumn_));
                break;
            }
            return;
        default: return;
    }
    // Handled keys are cleared so no one else acts on them.
    key.code = 0;
}

// ---- display formats ----

std::string formatNumber(double value, std::string_view format, const NumberSeparators& separators) {
    // Sections "positive;negative;zero": the negative one writes its own sign.
    if (auto semi = format.find(';'); semi != std::string_view::npos) {
        // Example: "0.00;(0.00);zero" formats -3 with the negative section as "(3.00)" and 0 as
        // "zero", the third section having no pattern. With only two sections, zero uses the
        // positive one.
        std::string_view positive = format.substr(0, semi), rest = format.substr(semi + 1);
        auto semi2 = rest.find(';');
        std::string_view negative = rest.substr(0, semi2);
        if (semi2 != std::string_view::npos && value == 0)
            return formatNumber(0, rest.substr(semi2 + 1), separators);
        // An empty negative section falls back to the positive one, and the minus sign is then
        // added below.
        if (value < 0 && !negative.empty()) return formatNumber(-value, negative, separators);
        return formatNumber(value, positive, separators);
    }
    // Split the format into literal prefix, digit pattern and literal suffix.
    auto isPattern = [](char c) { return c == '#' || c == '0' || c == ',' || c == '.'; };
    size_t begin = 0;
    while (begin < format.size() && !isPattern(format[begin])) ++begin;
    size_t end = begin;
    while (end < format.size() && isPattern(format[end])) ++end;
    std::string_view pattern = format.substr(begin, end - begin);
    // A format with no digit pattern is returned as it stands.
    if (pattern.empty()) return std::string(format);
    bool grouping = pattern.find(',') != std::string_view::npos;
    size_t dot = pattern.find('.');
    int minDecimals = 0, maxDecimals = 0;
    // After the dot, '0' is a required decimal and '#' an optional one: "0.0#" gives at least 1
    // and at most 2.
    if (dot != std::string_view::npos)
        for (char c : pattern.substr(dot + 1)) {
            if (c == '0') ++minDecimals, ++maxDecimals;
            if (c == '#') ++maxDecimals;
        }
    double scale = std::pow(10.0, maxDecimals);
    // Example: 1234.567 with "#,##0.00" rounds to 1234.57, giving digits "1234" and decimals "57",
    // written "1,234.57" with ',' and '.' as separators.
    double rounded = std::round(std::fabs(value) * scale) / scale;
    std::string digits = std::to_string(static_cast<long long>(std::floor(rounded)));
    double frac = rounded - std::floor(rounded);
    std::string decimals;
    if (maxDecimals > 0) {
        long long f = static_cast<long long>(std::llround(frac * scale));
        decimals = std::to_string(f);
        // Pads leading zeros: a fraction of .05 at 2 decimals gives 5, written "05".
        decimals.insert(
            0, static_cast<size_t>(maxDecimals) - std::min(decimals.size(), static_cast<size_t>(maxDecimals)),
            '0');
        while (static_cast<int>(decimals.size()) > minDecimals && decimals.back() == '0') decimals.pop_back();
    }
    if (grouping)
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<size_t>(i), separators.thousands);
    std::string out(format.substr(0, begin));
    // The minus sign is written only when the rounded value is not zero: -0.001 with "0.00" gives
    // "0.00".
    if (value < 0 && rounded != 0) out += '-';
    out += digits;
    if (!decimals.empty()) out += separators.decimal + decimals;
    out += format.substr(end);
    return out;
}

}  // namespace forms
