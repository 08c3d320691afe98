#include "platform/qt/GridTable.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

#include "platform/forms/UserInput.h"
#include "platform/qt/ControlWidgets.h"
#include "platform/qt/GridModel.h"
#include "platform/qt/QtConvert.h"

namespace qtview {

namespace {

// The characters the cell's field holds, refused as they are typed or pasted.
class CellCharacters : public QValidator {
  public:
    CellCharacters(const forms::DataGrid& grid, const forms::GridColumn& column, QObject* parent)
        : QValidator(parent), grid_(grid), column_(column) {}
    State validate(QString& input, int&) const override {
        for (char32_t ch : input.toUcs4())
            if (!grid_.cellAcceptsChar(column_, ch)) return Invalid;
        return Acceptable;
    }

  private:
    const forms::DataGrid& grid_;
    const forms::GridColumn& column_;
};

bool typesText(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

// Makes the cell editors; the value goes to the grid as it is edited, so nothing is left to
// write when an editor closes.
class CellDelegate : public QStyledItemDelegate {
  public:
    explicit CellDelegate(GridTable& table) : QStyledItemDelegate(&table), table_(table) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        forms::GridColumn* column = table_.model_ ? table_.model_->columnAt(index.column()) : nullptr;
        if (!column) return nullptr;
        auto* editor = new CellEditor(table_.grid_, index.row(), *column, parent);
        table_.editor_ = editor;
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex&) const override {
        if (auto* cell = dynamic_cast<CellEditor*>(editor)) cell->showValue();
    }
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    // The keys are the editor's, which hands them to the model first (Qt's delegate would take
    // Tab, Enter and Esc itself); leaving the editor for another widget closes it.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && object == table_.editor_) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                table_.closeCellEditor();
        }
        return false;
    }

  private:
    GridTable& table_;
};

CellEditor::CellEditor(forms::DataGrid& grid, int row, forms::GridColumn& column, QWidget* parent)
    : QLineEdit(parent), grid_(grid), row_(row), column_(column) {
    setFrame(false);
    if (column.maxLength() > 0) setMaxLength(column.maxLength());
    setValidator(new CellCharacters(grid, column, this));
    connect(this, &QLineEdit::textEdited, this, [this] { deliver(); });
}

void CellEditor::showValue() {
    const QString value = qs(grid_.cellEditText(row_, column_));
    if (text() == value) return;
    const int caret = cursorPosition();
    setText(value);
    setCursorPosition(std::min(caret, static_cast<int>(value.size())));
}

void CellEditor::deliver() {
    QPointer<CellEditor> self(this);
    const std::string typed = text().toStdString();
    const std::string before = grid_.cellEditText(row_, column_);
    const bool taken = forms::user::editCell(grid_, row_, column_, typed);
    if (!self) return;
    // Refused (rights, a record that cannot be edited, too long): the grid's value stays.
    const std::string after = grid_.cellEditText(row_, column_);
    if (!taken || (after == before && after != typed)) showValue();
}

void CellEditor::typeFirst(QKeyEvent* event) {
    // A character replaces the cell's text, as the desktop's grids do; Backspace edits it from
    // its end (Qt opens the editor with the text selected).
    if (typesText(*event)) {
        selectAll();
    } else {
        deselect();
        end(false);
    }
    QLineEdit::keyPressEvent(event);
    event->accept();
}

void CellEditor::done() {
    if (auto* table = dynamic_cast<GridTable*>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
        table->closeCellEditor();
}

void CellEditor::keyPressEvent(QKeyEvent* event) {
    QPointer<CellEditor> self(this);
    event->accept();  // never to the table or the window, which would give it to the model again
    if (modelTakesKey(grid_, *event) || !self) return;
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter: done(); return;
        default: QLineEdit::keyPressEvent(event);
    }
    event->accept();  // a key the editing ignores is not the table's either
}

GridTable::GridTable(forms::DataGrid& grid, QWidget* parent) : QTableView(parent), grid_(grid) {
    setItemDelegate(new CellDelegate(*this));
}

void GridTable::setGridModel(GridModel* model) {
    model_ = model;
    setModel(model);
    // Rows read again (a post, a move): the editor closes while the view still owns it.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { closeCellEditor(); });
}

bool GridTable::openEditor() {
    const int row = grid_.currentRow(), col = grid_.focusedColumn();
    if (!model_ || row < 0 || col < 0 || col >= grid_.columnCount()) return false;
    const int section = model_->sectionOf(grid_.column(col));
    if (section < 0 || row >= model_->rowCount()) return false;
    const QModelIndex index = model_->index(row, section);
    if (!(model_->flags(index) & Qt::ItemIsEditable)) return false;
    if (!editor_ || editor_->row() != row || &editor_->column() != &grid_.column(col)) {
        closeCellEditor();
        edit(index, QAbstractItemView::AllEditTriggers, nullptr);
    }
    return editor_ != nullptr;
}

void GridTable::closeCellEditor() {
    if (!editor_) return;
    CellEditor* editor = editor_;
    editor_ = nullptr;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridTable::followCurrent() {
    if (!editor_) return;
    const int col = grid_.focusedColumn();
    const bool same = grid_.focused() && editor_->row() == grid_.currentRow() && col >= 0 &&
                      col < grid_.columnCount() && &editor_->column() == &grid_.column(col);
    if (!same) closeCellEditor();
}

void GridTable::keyPressEvent(QKeyEvent* event) {
    if (editor_) {
        QCoreApplication::sendEvent(editor_, event);  // it has the keyboard, or will
        return;
    }
    event->accept();
    forms::Form* form = grid_.form();
    const std::optional<KeyInput> input = toKeyInput(*event);
    if (!form || !input) return;
    const bool opens = typesText(*event) || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_F2;
    const int col = grid_.focusedColumn();
    if (opens && grid_.currentRow() >= 0 && col >= 0 && col < grid_.columnCount() &&
        grid_.cellEditable(grid_.column(col))) {
        QPointer<GridTable> self(this);
        if (modelTakesKey(grid_, *event) || !self) return;
        if (openEditor() && event->key() != Qt::Key_F2) editor_->typeFirst(event);
        return;
    }
    if (input->key.code)
        forms::user::press(*form, input->key, input->typed);
    else
        forms::user::typeText(*form, input->text.toStdString());
}

}  // namespace qtview
