#pragma once

#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/DataSource.h"

namespace forms {

// A data-bound control of a screen's own making tells the repeating panel which field it shows
// (the platform's data-bound controls are recognised without it).
class FieldBound {
  public:
    virtual const FieldLink& fieldLink() const = 0;

  protected:
    ~FieldBound() = default;
};

// A repeating panel over a data source: `rowCount` records at once, one panel each, stacked
// from the top. The children are the template of one panel; bound to the same data source,
// they edit the current record, so the current record's panel is the only one with live
// controls. The others show their record as the template would (panelText), and a click on
// one makes its record current. Moves of the record keep the current one inside the panels.
class CtrlGrid : public Control, public DataLink {
  public:
    CtrlGrid(Control* parent, std::string name);
    ~CtrlGrid() override;

    void bind(DataSource* source);
    DataSource* dataSource() const { return source_; }
    db::Dataset* dataset() const { return source_ ? source_->dataset() : nullptr; }

    int rowCount() const { return rowCount_; }  // panels shown at once
    void setRowCount(int count);
    int panelHeight() const { return height() / rowCount_; }

    // The record shown in the first panel (0-based).
    int topRecord() const { return top_; }
    // The record of a panel; -1 for a panel past the last record. Reads rows up to it.
    int recordAt(int panel);
    // The current record's panel; -1 when there is no current record.
    int panelIndex() const;
    // The values of a panel's record by field index (the current one as being edited).
    std::vector<db::Variant> panelValues(int panel);
    // What a template control shows in a panel: a control bound to this grid's data source
    // shows its field in the panel's record (a drop-down list the entry matching it), a lookup
    // list nothing; any other control the same in every panel.
    std::string panelText(int panel, const Control& templateControl);

    // Makes the record of a panel the current one; the record being edited is posted first,
    // as any move does. A panel without a record is ignored.
    void setPanelIndex(int panel);

    void dataChanged(db::DatasetEvent event, int fieldIndex) override;
    void sourceGone(DataSource& source) override;
    // With the focus on the panel itself the arrows and page keys move the record.
    void defaultKeyDown(KeyStroke& key) override;

  private:
    void keepCurrentVisible();

    DataSource* source_ = nullptr;
    int rowCount_ = 3;
    int top_ = 0;
};

namespace user {
// A click on a panel: the repeating panel takes the focus (exit handlers of the control that
// leaves run first and may refuse), then the panel's record becomes the current one.
bool clickPanel(CtrlGrid& grid, int panel);
}  // namespace user

}  // namespace forms
