#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/db/Dataset.h"
#include "platform/forms/Component.h"

namespace forms {

class DataSource;

// A control that shows a field (or the rows) of a data source's dataset.
class DataLink {
  public:
    virtual void dataChanged(db::DatasetEvent event, int fieldIndex) = 0;
    // Writes a pending text into its field (may raise the conversion error).
    virtual void updateRecord() {}
    // The data source is being destroyed: forget it.
    virtual void sourceGone(DataSource& source) = 0;

  protected:
    ~DataLink() = default;
};

// Connects data-bound controls to a dataset. The dataset must outlive the data source (declare
// a form's queries before its data sources).
class DataSource : public Component, private db::DatasetObserver {
  public:
    DataSource(Form* form, std::string name, db::Dataset* dataset = nullptr);
    ~DataSource() override;

    db::Dataset* dataset() const { return dataset_; }
    void setDataset(db::Dataset* dataset);
    // The current record's field, or null when the dataset is closed or has no such field.
    db::Field* field(std::string_view name) const;

    void addLink(DataLink* link);
    void removeLink(DataLink* link);
    // Stores the pending texts of every bound control in their fields (before a post).
    void updateRecord();

    std::function<void(DataSource& sender, db::DatasetEvent event)> onDataChange;

  private:
    void datasetEvent(db::Dataset& dataset, db::DatasetEvent event, int fieldIndex) override;
    void datasetDestroyed(db::Dataset& dataset) override;
    void notifyLinks(db::DatasetEvent event, int fieldIndex);

    db::Dataset* dataset_ = nullptr;
    std::vector<DataLink*> links_;
};

// The binding of one control to one field: name, data source, edit state.
class FieldLink {
  public:
    DataSource* source = nullptr;
    std::string fieldName;

    db::Field* field() const { return source && !fieldName.empty() ? source->field(fieldName) : nullptr; }
    bool bound() const { return field() != nullptr; }
    bool isField(int index) const;
    // Puts the dataset into edit state when it browses; false when it cannot be edited.
    bool edit() const;
    // The field's value as the controls show it ("" for null; dates as "dd/mm/yyyy").
    std::string displayText() const;
};

// The text a control shows for a value: dates "dd/mm/yyyy" (with the time when there is one),
// numbers without superfluous decimals, null as "".
std::string displayText(const db::Variant& value);

}  // namespace forms
