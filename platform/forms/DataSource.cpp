/*
 * Relays a dataset's events to the controls bound to it and turns field values into the texts
 * those controls show. A DataSource observes one dataset at a time, swapping its observer
 * registration in setDataset and dropping it on destruction. Controls join through addLink and
 * receive dataChanged calls, except for the pre-post UpdateRecord event, which becomes an
 * updateRecord call on every link instead. Each loop over the links runs on a copy of the list, so
 * a link that unregisters during its callback does not disturb the loop. FieldLink looks up its
 * field by name through the source on every call.
 */
#include "platform/forms/DataSource.h"

#include <algorithm>

#include "platform/db/Field.h"
#include "platform/db/Variant.h"

namespace forms {

// Null becomes "", Float goes through formatFloat, byte values show the fixed "(BLOB)" marker, and
// every other type uses its own string form.
std::string displayText(const db::Variant& value) {
    switch (value.type()) {
        case db::VariantType::Null: return {};
        case db::VariantType::DateTime: return value.asDateTime().toString();
        case db::VariantType::Float: return db::formatFloat(value.asFloat());
        case db::VariantType::Bytes: return "(BLOB)";
        default: return value.asString();
    }
}

DataSource::DataSource(Form* form, std::string name, db::Dataset* dataset)
    : Component(form, std::move(name)) {
    setDataset(dataset);
}

DataSource::~DataSource() {
    if (dataset_) dataset_->removeObserver(this);
    for (DataLink* link : std::vector<DataLink*>(links_)) link->sourceGone(*this);
}

void DataSource::datasetDestroyed(db::Dataset& dataset) {
    // Only the dataset this source observes counts. The pointer is cleared before notifying, so
    // the links already see a null dataset when Closed reaches them.
    if (dataset_ != &dataset) return;
    dataset_ = nullptr;
    notifyLinks(db::DatasetEvent::Closed, -1);
}

void DataSource::setDataset(db::Dataset* dataset) {
    if (dataset_ == dataset) return;
    if (dataset_) dataset_->removeObserver(this);
    dataset_ = dataset;
    if (dataset_) dataset_->addObserver(this);
    // Links are told Opened only when the new dataset exists and is active. A null or inactive
    // dataset gives Closed. Index -1 stands for the whole record, which isField accepts for any
    // control.
    notifyLinks(dataset_ && dataset_->active() ? db::DatasetEvent::Opened : db::DatasetEvent::Closed, -1);
}

db::Field* DataSource::field(std::string_view name) const {
    if (!dataset_ || !dataset_->active()) return nullptr;
    return dataset_->findField(name);
}

void DataSource::addLink(DataLink* link) {
    // A link added twice is kept once, so it gets each event only once.
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void DataSource::removeLink(DataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void DataSource::updateRecord() {
    for (DataLink* link : std::vector<DataLink*>(links_)) link->updateRecord();
}

void DataSource::datasetEvent(db::Dataset&, db::DatasetEvent event, int fieldIndex) {
    // Before a post the texts being typed go into their fields, as the user left them.
    if (event == db::DatasetEvent::UpdateRecord) {
        // UpdateRecord is not passed on to dataChanged or onDataChange.
        updateRecord();
        return;
    }
    notifyLinks(event, fieldIndex);
}

void DataSource::notifyLinks(db::DatasetEvent event, int fieldIndex) {
    for (DataLink* link : std::vector<DataLink*>(links_)) link->dataChanged(event, fieldIndex);
    // The form-level handler runs after every link has refreshed.
    if (onDataChange) onDataChange(*this, event);
}

bool FieldLink::isField(int index) const {
    db::Field* f = field();
    // A negative index (a whole-record event) matches even when the field cannot be found.
    return index < 0 || (f && f->index() == index);
}

bool FieldLink::edit() const {
    db::Dataset* ds = source ? source->dataset() : nullptr;
    if (!ds || !ds->active() || !field()) return false;
    // Edit is entered only from browse state. The result is whether the dataset actually ended up
    // editing, so a refused edit gives false.
    if (!ds->editing()) ds->edit();
    return ds->editing();
}

std::string FieldLink::displayText() const {
    db::Field* f = field();
    return f ? forms::displayText(f->value()) : std::string();
}

}  // namespace forms
