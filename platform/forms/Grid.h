#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/DataSource.h"

namespace forms {

class DataGrid;

struct CellStyle {
    Color text = colors::Black;
    Color background = colors::White;
    FontStyle font;
    bool operator==(const CellStyle&) const = default;
};

struct GridStyles {
    CellStyle content;
    std::optional<CellStyle> contentEven, contentOdd;  // rows counted from 0
    CellStyle selection{colors::HighlightText, colors::Highlight, {}};
    CellStyle header{colors::Black, colors::ButtonFace, {}};
    CellStyle footer{colors::Black, colors::ButtonFace, {}};
    // The font of the cells; empty name or size 0: the renderer's.
    std::string contentFontName;
    int contentFontPoints = 0;
};

enum class SummaryKind { Sum, Count, Min, Max, Average };
enum class SortOrder { None, Ascending, Descending };

struct FooterSummary {
    SummaryKind kind = SummaryKind::Sum;
    std::string format;  // "#,##0.00", "0", "Total: 0.00"; empty: the plain number
};

class GridColumn : public Component {
  public:
    GridColumn(Form* form, std::string name, DataGrid& grid);

    DataGrid& grid() const { return grid_; }
    int index() const;

    // Every setter but setEditable redraws the grid's columns.
    const std::string& caption() const { return caption_; }
    void setCaption(std::string text);
    const std::string& fieldName() const { return fieldName_; }
    void setFieldName(std::string name);
    int width() const { return width_; }
    void setWidth(int width);
    int minWidth() const { return minWidth_; }
    void setMinWidth(int width);
    // Takes the width the other columns leave, following the grid when the window is resized.
    bool fillsRest() const { return fillsRest_; }
    void setFillsRest(bool fills);
    Alignment headerAlignment() const { return headerAlignment_; }
    void setHeaderAlignment(Alignment alignment);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment alignment);
    bool alignmentGiven() const { return alignmentGiven_; }
    // The grid's editing lets the user change the cells; the renderer does not show it.
    bool editable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    // Typing past it is refused (0: no limit, else characters), as in an edit.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }
    // A check box column: ticked when the value reads as `checkedValue`.
    bool checkBox() const { return checkBox_; }
    void setCheckBox(bool checkBox);
    const std::string& checkedValue() const { return checkedValue_; }
    const std::string& uncheckedValue() const { return uncheckedValue_; }
    void setCheckValues(std::string checked, std::string unchecked);
    // The arrow in the header; DataGrid::sortBy also orders the rows.
    SortOrder sortOrder() const { return sortOrder_; }
    void setSortOrder(SortOrder order);
    const std::optional<FooterSummary>& footer() const { return footer_; }
    void setFooter(std::optional<FooterSummary> footer);
    bool visible() const { return visible_; }
    void setVisible(bool visible);

  private:
    friend class DataGrid;
    void changed() const;

    DataGrid& grid_;
    std::string caption_, fieldName_;
    int width_ = 64;
    int minWidth_ = 0;
    bool fillsRest_ = false;
    Alignment headerAlignment_ = Alignment::Left;
    Alignment alignment_ = Alignment::Left;
    bool alignmentGiven_ = false;
    bool editable_ = true;
    int maxLength_ = 0;
    bool checkBox_ = false;
    std::string checkedValue_ = "1", uncheckedValue_ = "0";
    SortOrder sortOrder_ = SortOrder::None;
    std::optional<FooterSummary> footer_;
    bool visible_ = true;
};

// What a custom draw handler knows about the cell being drawn.
struct CellDraw {
    DataGrid& grid;
    int row;
    const GridColumn& column;
    bool selected;
    const std::vector<db::Variant>& values;  // the row's values, by field index
    // The row's value of another column of the grid (hidden ones included), or of a field.
    db::Variant valueOf(const GridColumn& other) const;
    db::Variant fieldValue(std::string_view fieldName) const;
};

// A grid over a data source: the plain data grid or the grid table view (the kind says which).
// Rows are read from the dataset as they are needed, so a grid over a million rows shows at
// once; only footer summaries read every row.
class DataGrid : public Control, public DataLink {
  public:
    DataGrid(Control* parent, std::string name, ControlKind kind = ControlKind::GridView);
    ~DataGrid() override;

    void bind(DataSource* source);
    DataSource* dataSource() const { return source_; }
    db::Dataset* dataset() const { return source_ ? source_->dataset() : nullptr; }

    // Columns; a grid without columns of its own shows every field of the dataset.
    GridColumn& addColumn(std::string name, std::string caption, std::string fieldName, int width = 64);
    int columnCount() const { return static_cast<int>(columns_.size()); }
    GridColumn& column(int index) const { return *columns_.at(index); }
    GridColumn* columnByField(std::string_view fieldName) const;
    std::vector<GridColumn*> visibleColumns() const;

    // Rows.
    int rowCount() const;  // rows read so far
    bool allRowsRead() const;
    void readRows(int count);  // reads from the dataset until `count` rows are there
    int currentRow() const;    // -1 when none
    void setCurrentRow(int row);
    // A row's values; reads rows from the dataset up to it.
    const std::vector<db::Variant>& rowValues(int row);
    db::Variant cellValue(int row, const GridColumn& column);
    std::string cellText(int row, const GridColumn& column);
    bool cellChecked(int row, const GridColumn& column);
    // How a column's cells align: as the column says, or for one that says nothing, numbers
    // to the right and everything else to the left.
    Alignment cellAlignment(const GridColumn& column) const;

    // The selected (focused) column; Enter of the plain grid moves it.
    int focusedColumn() const { return focusedColumn_; }
    void setFocusedColumn(int index);

    // Styles and the custom draw hook (text colour, background per cell).
    const GridStyles& styles() const { return styles_; }
    void setStyles(GridStyles styles);
    std::function<void(DataGrid& sender, const CellDraw& cell, CellStyle& style)> onCustomDrawCell;
    CellStyle cellStyle(int row, const GridColumn& column);

    // Footer summaries over every row, formatted with the column's display format; the text
    // reads every row.
    bool showFooter() const { return showFooter_; }
    void setShowFooter(bool show);
    std::string footerText(const GridColumn& column);

    // The header row and the row indicator.
    bool showHeader() const { return showHeader_; }
    void setShowHeader(bool show);
    bool showIndicator() const { return showIndicator_; }
    void setShowIndicator(bool show);

    // Options the model keeps; nothing of them is drawn.
    // Cells can be edited (read-only grids: false).
    bool editing() const { return editing_; }
    void setEditing(bool editing) { editing_ = editing; }
    bool goToNextCellOnEnter() const { return goToNextCellOnEnter_; }
    void setGoToNextCellOnEnter(bool next) { goToNextCellOnEnter_ = next; }
    // Tab moves to the next cell as Enter does (Shift+Tab back) instead of to the next control.
    bool goToNextCellOnTab() const { return goToNextCellOnTab_; }
    void setGoToNextCellOnTab(bool next) { goToNextCellOnTab_ = next; }
    // A check box click posts at once.
    bool immediatePost() const { return immediatePost_; }
    void setImmediatePost(bool post) { immediatePost_ = post; }

    // Sorting on the client, as a grid view does when its header is clicked and no handler
    // takes the click: every row is read and the grid keeps its own display order (the dataset
    // is not reordered). A click on the sorted column reverses it. The order is kept across
    // reopening and editing; null or None goes back to the dataset's order.
    bool sortable() const { return sortable_; }
    void setSortable(bool sortable) { sortable_ = sortable; }
    // Each column as wide as its title and the rows shown (a list of any statement's columns);
    // the renderer measures them.
    bool fitsColumns() const { return fitsColumns_; }
    void setFitsColumns(bool fits) {
        fitsColumns_ = fits;
        changed(Prop::Columns);
    }
    void sortBy(GridColumn* column, SortOrder order);
    GridColumn* sortColumn() const { return sortColumn_; }

    // User actions; the renderer and scripts call them.
    void titleClick(GridColumn& column);
    void toggleCheck(int row, GridColumn& column);
    // Refused (nothing changes) when the grid or column cannot edit or the text is too long.
    void setCellText(int row, GridColumn& column, const std::string& text);
    // Whether the user may type into the column's cells, and which characters they hold (a
    // number field: digits, sign and the decimal separator); the renderer's cell editor asks.
    bool cellEditable(const GridColumn& column) const;
    bool cellAcceptsChar(const GridColumn& column, char32_t ch) const;
    // The cell's value as the editor shows it for editing.
    std::string cellEditText(int row, const GridColumn& column);

    std::function<void(DataGrid& sender, GridColumn& column)> onTitleClick;
    std::function<void(DataGrid& sender)> onFocusedRecordChanged;

    void dataChanged(db::DatasetEvent event, int fieldIndex) override;
    void sourceGone(DataSource& source) override {
        if (source_ == &source) source_ = nullptr;
    }
    void defaultKeyDown(KeyStroke& key) override;
    // Typing edits the focused cell's text (Backspace takes the last character back); keys
    // for the renderer's cell editor are left to it (the caret keys too).
    void defaultKeyPress(char32_t& key) override;

  private:
    int recordOf(int row) const { return order_.empty() ? row : order_[static_cast<size_t>(row)]; }
    int rowOf(int record) const;
    bool sorted() const { return sortColumn_ && !order_.empty(); }
    void resort();
    void moveBy(int rows);
    void nextCell();
    void previousCell();
    void rebuildAutoColumns();
    int fieldIndex(const GridColumn& column) const;
    bool canEdit(const GridColumn& column) const;

    DataSource* source_ = nullptr;
    std::vector<std::unique_ptr<GridColumn>> columns_;
    bool autoColumns_ = true;
    int focusedColumn_ = 0;
    GridColumn* sortColumn_ = nullptr;
    std::vector<int> order_, position_;  // display row -> record, record -> display row
    int cachedRow_ = -1;
    std::vector<db::Variant> cache_;
    GridStyles styles_;
    bool showFooter_ = false, showHeader_ = true, showIndicator_ = false;
    bool editing_ = false, goToNextCellOnEnter_ = false, goToNextCellOnTab_ = false, immediatePost_ = false;
    bool sortable_ = false;
    bool fitsColumns_ = false;
};

// Formats a number with a display format of the desktop's kind: "#,##0.00", "0", "0.###",
// with literal text around the digits ("Total: #,##0.00"); the pattern's ',' and '.' are written
// with the separators given.
std::string formatNumber(double value, std::string_view format, const NumberSeparators& separators = {});

}  // namespace forms
