#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include "platform/forms/Grid.h"

namespace qtview {

class GridModel;

// The editor of one cell: the toolkit edits, the grid keeps the value. Each key goes to the
// model first (its handlers, shortcuts, Tab, the row moves); only the keys it leaves reach the
// editing, and each text the editing makes goes to the grid as the user's edit of the cell.
// A text the grid refuses is shown as the grid holds it.
class CellEditor : public QLineEdit {
  public:
    CellEditor(forms::DataGrid& grid, int row, forms::GridColumn& column, QWidget* parent);
    int row() const { return row_; }
    const forms::GridColumn& column() const { return column_; }
    // The key that opened the editor, which the model has heard already.
    void typeFirst(QKeyEvent* event);
    // Shows the grid's value unless the editor shows it already (the caret stays).
    void showValue();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void deliver();
    void done();
    forms::DataGrid& grid_;
    int row_;
    forms::GridColumn& column_;
};

// The grid's table. With the model's focus on the grid the window hands it the keys: a
// character, Backspace or F2 on an editable cell opens the cell editor, when the model leaves
// the key; every other key is the model's, as the window would give it.
class GridTable : public QTableView {
  public:
    GridTable(forms::DataGrid& grid, QWidget* parent);
    void setGridModel(GridModel* model);
    // Opens the current cell's editor; true when it is open.
    bool openEditor();
    // Closes the editor when the grid's current cell or focus moved away from it.
    void followCurrent();
    void closeCellEditor();
    CellEditor* cellEditor() const { return editor_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab belongs to the model

  private:
    friend class CellDelegate;
    forms::DataGrid& grid_;
    GridModel* model_ = nullptr;
    QPointer<CellEditor> editor_;
};

}  // namespace qtview
