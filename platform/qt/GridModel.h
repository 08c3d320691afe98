#pragma once

#include <QAbstractTableModel>
#include <QPalette>

#include "platform/forms/Grid.h"

namespace qtview {

// The grid's rows for a QTableView. Virtual: the view asks for more rows as it scrolls, and
// only those are read from the dataset.
class GridModel : public QAbstractTableModel {
  public:
    GridModel(forms::DataGrid& grid, QPalette palette, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // A cell the grid lets the user type into is editable: its editor opens.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    forms::GridColumn* columnAt(int section) const;
    int sectionOf(const forms::GridColumn& column) const;
    // The model changed: rows read again, columns rebuilt.
    void reset();
    void rowChanged(int row);

    static constexpr int kBatch = 256;

  private:
    forms::DataGrid& grid_;
    QPalette palette_;
    std::vector<forms::GridColumn*> columns_;
    int rows_ = 0;
};

}  // namespace qtview
