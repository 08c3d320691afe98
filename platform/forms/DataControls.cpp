/*
 * Implements the data-bound controls. Each keeps a FieldLink, registers with its source in bind,
 * and unregisters in its destructor by binding to null. Dataset events come in through
 * dataChanged, which skips changes to other fields and redraws without running handlers. User
 * actions go the other way: they put the dataset into edit through link_.edit() and write the
 * field, and the change then comes back as an event. The lookup combo holds a second link to its
 * list source, whose rows supply the keys and names it offers.
 */
#include "platform/forms/DataControls.h"

#include "platform/db/Field.h"
#include "platform/db/Text.h"
#include "platform/forms/Application.h"

namespace forms {

// Accepts digits, both signs, and the first character of the application's decimal separator,
// which is "." when no application exists. An empty separator adds nothing.
bool isNumberChar(char32_t ch) {
    if ((ch >= U'0' && ch <= U'9') || ch == U'-' || ch == U'+') return true;
    const std::string decimal = hasApplication() ? application().numberSeparators.decimal : std::string(".");
    return !decimal.empty() && ch == static_cast<unsigned char>(decimal.front());
}

// ---- date edit ----

void DBDateEdit::storeInField(db::Field& f) {
    // An empty text stores null. A text that is not a date raises through date() before the field
    // is touched.
    std::optional<db::DateTime> d = date();
    f.setValue(d ? db::Variant(*d) : db::Variant());
}

// Shows the field as code would: storeText bypasses the user path, and clearing modified keeps the
// shown text from counting as the user's change.
void DBDateEdit::refresh() {
    db::Field* f = field();
    std::string t;
    if (f && !f->isNull()) t = f->asDateTime().toDateString();
    storeText(t);
    setModified(false);
}

// ---- text ----

DBText::~DBText() { bind(nullptr, {}); }

void DBText::bind(DataSource* source, std::string fieldName) {
    if (link_.source) link_.source->removeLink(this);
    link_.source = source;
    link_.fieldName = std::move(fieldName);
    if (source) source->addLink(this);
    // The caption follows the field at once on binding.
    setCaption(link_.displayText());
}

void DBText::dataChanged(db::DatasetEvent event, int fieldIndex) {
    // A change to another field of the record is ignored; any other event redraws.
    if (event == db::DatasetEvent::FieldChanged && !link_.isField(fieldIndex)) return;
    setCaption(link_.displayText());
}

// ---- check box ----

DBCheckBox::~DBCheckBox() { bind(nullptr, {}); }

void DBCheckBox::bind(DataSource* source, std::string fieldName) {
    if (link_.source) link_.source->removeLink(this);
    link_.source = source;
    link_.fieldName = std::move(fieldName);
    if (source) source->addLink(this);
    dataChanged(db::DatasetEvent::Opened, -1);
}

// An unbound box acts as a plain check box. A bound box does nothing when edit is refused.
// Otherwise it writes the opposite of the shown state, the box turns only when the change comes
// back through dataChanged, and onClick then runs once.
void DBCheckBox::clicked() {
    if (readOnly()) return;
    db::Field* f = link_.field();
    if (!f) {
        CheckBox::clicked();
        return;
    }
    if (!link_.edit()) return;
    f->setAsString(checked() ? valueUnchecked_ : valueChecked_);  // shows through dataChanged
    fire(onClick);
}

void DBCheckBox::setValues(std::string checked, std::string unchecked) {
    valueChecked_ = std::move(checked);
    valueUnchecked_ = std::move(unchecked);
    // Recomputes the shown state against the new values.
    if (link_.bound()) dataChanged(db::DatasetEvent::FieldChanged, -1);
    // The copies of a repeating panel's template compare with the value too.
    changed(Prop::Checked);
}

void DBCheckBox::dataChanged(db::DatasetEvent event, int fieldIndex) {
    if (event == db::DatasetEvent::FieldChanged && !link_.isField(fieldIndex)) return;
    db::Field* f = link_.field();
    // The comparison ignores case. With a checked value of "Y", a field holding "y" shows checked,
    // while "N", null or a missing field shows unchecked.
    showChecked(f && !f->isNull() && db::equalsNoCase(f->asString(), valueChecked_));
}

// ---- radio group ----

DBRadioGroup::~DBRadioGroup() { bind(nullptr, {}); }

void DBRadioGroup::bind(DataSource* source, std::string fieldName) {
    if (link_.source) link_.source->removeLink(this);
    link_.source = source;
    link_.fieldName = std::move(fieldName);
    if (source) source->addLink(this);
    dataChanged(db::DatasetEvent::Opened, -1);
}

std::string DBRadioGroup::valueAt(int index) const {
    // Without values of its own, the item captions are the stored values. An index out of range
    // gives "".
    const auto& list = values_.empty() ? items() : values_;
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)]
                                                               : std::string();
}

void DBRadioGroup::setValues(std::vector<std::string> values) {
    values_ = std::move(values);
    if (link_.bound()) dataChanged(db::DatasetEvent::FieldChanged, -1);
}

// Bound, choosing the item already chosen runs nothing. Unbound, it acts as a plain radio group.
void DBRadioGroup::choose(int index) {
    if (readOnly() || index < 0 || index >= static_cast<int>(items().size())) return;
    if (db::Field* f = link_.field()) {
        if (index == itemIndex()) return;  // the item already chosen: no click, as on the desktop
        if (!link_.edit()) return;
        f->setAsString(valueAt(index));
        fire(onClick);
        return;
    }
    RadioGroup::choose(index);
}

void DBRadioGroup::dataChanged(db::DatasetEvent event, int fieldIndex) {
    if (event == db::DatasetEvent::FieldChanged && !link_.isField(fieldIndex)) return;
    db::Field* f = link_.field();
    int index = -1;
    if (f && !f->isNull()) {
        std::string v = f->asString();
        // The loop keeps the last match, so of two items with the same value the later one shows.
        for (int i = 0; i < static_cast<int>(items().size()); ++i)
            if (valueAt(i) == v) index = i;
    }
    showItemIndex(index);
}

// ---- lookup combo ----

DBLookupComboBox::DBLookupComboBox(Control* parent, std::string name)
    : ComboBox(parent, std::move(name), ControlKind::DBLookupComboBox) {}

DBLookupComboBox::~DBLookupComboBox() {
    if (listSource_) listSource_->removeLink(&listLink_);
    bind(nullptr, {});
}

void DBLookupComboBox::setList(DataSource* listSource, std::string keyField, std::string listField) {
    if (listSource_) listSource_->removeLink(&listLink_);
    listSource_ = listSource;
    keyField_ = std::move(keyField);
    listField_ = std::move(listField);
    if (listSource_) listSource_->addLink(&listLink_);
    reloadList();
}

void DBLookupComboBox::bind(DataSource* source, std::string fieldName) {
    if (link_.source) link_.source->removeLink(this);
    link_.source = source;
    link_.fieldName = std::move(fieldName);
    if (source) source->addLink(this);
    // Without a field the selection is left as it is.
    if (link_.field()) showKey(link_.field()->value());
}

// Reads every row of the list dataset and pairs a key with a display name for each. If the dataset
// is inactive or either field is missing, the list is empty. Without a bound field, the selection
// follows the list dataset's current record.
void DBLookupComboBox::reloadList() {
    std::vector<std::string> names;
    keys_.clear();
    db::Dataset* ds = listSource_ ? listSource_->dataset() : nullptr;
    int current = -1;
    if (ds && ds->active()) {
        db::Field* key = ds->findField(keyField_);
        db::Field* list = ds->findField(listField_);
        if (key && list) {
            ds->fetchUpTo(1 << 30);  // lookup lists are small: companies, warehouses
            std::vector<db::Variant> row;
            for (int i = 0; i < ds->fetchedCount(); ++i) {
                ds->rowValues(i, row);
                keys_.push_back(row[static_cast<size_t>(key->index())]);
                names.push_back(displayText(row[static_cast<size_t>(list->index())]));
            }
            current = ds->recNo();
        }
    }
    setItems(std::move(names));
    if (link_.field())
        showKey(link_.field()->value());
    else
        showItemIndex(current);
}

// A null key never matches, so a null field shows no item. Of equal keys, the last one is shown.
void DBLookupComboBox::showKey(const db::Variant& key) {
    int index = -1;
    for (int i = 0; i < static_cast<int>(keys_.size()); ++i)
        if (!key.isNull() && keys_[static_cast<size_t>(i)] == key) index = i;
    showItemIndex(index);
}

db::Variant DBLookupComboBox::keyValue() const {
    int i = itemIndex();
    return i >= 0 && i < static_cast<int>(keys_.size()) ? keys_[static_cast<size_t>(i)] : db::Variant();
}

// Acts on the first matching key. Bound, it writes the field when edit is allowed, but the item
// shows either way. Unbound, it moves the list dataset to that row. With no match, the selection
// clears and nothing is written.
void DBLookupComboBox::setKeyValue(const db::Variant& key) {
    for (int i = 0; i < static_cast<int>(keys_.size()); ++i)
        if (keys_[static_cast<size_t>(i)] == key) {
            if (db::Field* f = link_.field()) {
                if (link_.edit()) f->setValue(key);
            } else if (listSource_ && listSource_->dataset()) {
                listSource_->dataset()->moveTo(i);
            }
            showItemIndex(i);
            return;
        }
    showItemIndex(-1);
}

void DBLookupComboBox::choose(int index, bool fromList) {
    if (readOnly() || index < 0 || index >= static_cast<int>(keys_.size())) return;
    // While this flag is set, the list link ignores the events that the write or move raises, such
    // as the Scrolled from moveTo. It is cleared on a throw as well, so later list events are not
    // lost.
    choosing_ = true;
    try {
        setKeyValue(keys_[static_cast<size_t>(index)]);
    } catch (...) {
        choosing_ = false;
        throw;
    }
    choosing_ = false;
    fire(onChange);
    if (fromList) fire(onCloseUp);
}

void DBLookupComboBox::dataChanged(db::DatasetEvent event, int fieldIndex) {
    if (event == db::DatasetEvent::FieldChanged && !link_.isField(fieldIndex)) return;
    if (db::Field* f = link_.field()) showKey(f->value());
}

void DBLookupComboBox::ListLink::dataChanged(db::DatasetEvent event, int) {
    // Opened, Closed and RowsChanged rebuild the list. Scrolled matters only when no field is
    // bound, where the selection mirrors the list's current record.
    if (owner_.choosing_) return;
    if (event == db::DatasetEvent::Opened || event == db::DatasetEvent::Closed ||
        event == db::DatasetEvent::RowsChanged) {
        owner_.reloadList();
    } else if (event == db::DatasetEvent::Scrolled && !owner_.link_.field()) {
        db::Dataset* ds = owner_.listSource_->dataset();
        owner_.showItemIndex(ds && ds->active() ? ds->recNo() : -1);
    }
}

}  // namespace forms
