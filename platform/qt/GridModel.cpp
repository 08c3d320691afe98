/*
 * Serves a DataGrid's visible columns and rows to a Qt table view, through a snapshot of the
 * column list and a count of the rows shown so far. The view's sections are positions in that
 * snapshot, mapped to grid columns by columnAt and sectionOf. reset() takes both again inside a
 * model reset, while fetchMore grows the row count in batches as the view scrolls. data and
 * headerData turn each Qt role into the grid's text, check state, alignment, colour or font, with
 * palette roles as the fallback colours.
 */
#include "platform/qt/GridModel.h"

#include <QFont>

#include "platform/qt/QtConvert.h"

namespace qtview {

namespace {
// Any alignment other than Center or Right is shown left-aligned, and all of them are centred
// vertically.
Qt::Alignment toQt(forms::Alignment a) {
    switch (a) {
        case forms::Alignment::Center: return Qt::AlignCenter;
        case forms::Alignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
}  // namespace

GridModel::GridModel(forms::DataGrid& grid, QPalette palette, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), palette_(std::move(palette)) {
    // The column snapshot is taken here and in reset() only, so later changes to the grid's
    // columns stay unseen until reset() runs.
    columns_ = grid_.visibleColumns();
    rows_ = grid_.rowCount();
}

void GridModel::reset() {
    beginResetModel();
    columns_ = grid_.visibleColumns();
    rows_ = grid_.rowCount();
    endResetModel();
}

void GridModel::rowChanged(int row) {
    // Rows not yet exposed are skipped, and with no columns the last section would be -1, which
    // would give an invalid index.
    if (row < 0 || row >= rows_ || columns_.empty()) return;
    emit dataChanged(index(row, 0), index(row, static_cast<int>(columns_.size()) - 1));
}

// The table is flat: only the invisible root has rows.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// An out-of-range section gives null, which the callers treat as no column.
forms::GridColumn* GridModel::columnAt(int section) const {
    return section >= 0 && section < static_cast<int>(columns_.size())
               ? columns_[static_cast<size_t>(section)]
               : nullptr;
}

// A column missing from the snapshot, such as a hidden one, gives -1.
int GridModel::sectionOf(const forms::GridColumn& column) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] == &column) return static_cast<int>(i);
    return -1;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    forms::GridColumn* column = columnAt(index.column());
    if (column && grid_.cellEditable(*column)) flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    forms::GridColumn* column = columnAt(index.column());
    // A row past rows_ has not been exposed to the view yet.
    if (!column || index.row() >= rows_) return {};
    switch (role) {
        case Qt::DisplayRole:
            // A check-box column shows no text, only its check state.
            return column->checkBox() ? QVariant() : QVariant(qs(grid_.cellText(index.row(), *column)));
        case Qt::CheckStateRole:
            if (!column->checkBox()) return {};
            return grid_.cellChecked(index.row(), *column) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole: return QVariant::fromValue(toQt(grid_.cellAlignment(*column)));
        case Qt::ForegroundRole:
            return toQColor(grid_.cellStyle(index.row(), *column).text, palette_, QPalette::Text);
        case Qt::BackgroundRole:
            return toQColor(grid_.cellStyle(index.row(), *column).background, palette_, QPalette::Base);
        case Qt::FontRole: {
            const forms::FontStyle f = grid_.cellStyle(index.row(), *column).font;
            const forms::GridStyles& styles = grid_.styles();
            // With no style and no content font set, the empty value leaves the view's default
            // font in place.
            if (!f.bold && !f.italic && !f.underline && styles.contentFontName.empty() &&
                styles.contentFontPoints <= 0)
                return {};
            QFont font;
            if (!styles.contentFontName.empty()) font.setFamily(qs(styles.contentFontName));
            if (styles.contentFontPoints > 0) font.setPointSize(styles.contentFontPoints);
            font.setBold(f.bold);
            font.setItalic(f.italic);
            font.setUnderline(f.underline);
            return font;
        }
        default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    forms::GridColumn* column = columnAt(section);
    if (!column) return {};
    // The sort order is the header's own indicator (FormView), never part of the caption.
    if (role == Qt::DisplayRole) return qs(column->caption());
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(toQt(column->headerAlignment()));
    if (role == Qt::BackgroundRole)
        return toQColor(grid_.styles().header.background, palette_, QPalette::Button);
    return {};
}

bool GridModel::canFetchMore(const QModelIndex& parent) const {
    // There is more to fetch while the grid counts rows beyond those shown, or has not read all of
    // its rows.
    return !parent.isValid() && (rows_ < grid_.rowCount() || !grid_.allRowsRead());
}

void GridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    // With 256 rows shown, 512 is passed; the grid may still hold fewer, so its count is read back
    // afterwards.
    grid_.readRows(rows_ + kBatch);
    int available = grid_.rowCount();
    // Nothing new was read, so no insert is announced and the range never runs backwards.
    if (available <= rows_) return;
    beginInsertRows({}, rows_, available - 1);
    rows_ = available;
    endInsertRows();
}

}  // namespace qtview
