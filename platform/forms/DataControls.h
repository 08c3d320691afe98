#pragma once

#include <string>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/forms/DataSource.h"

namespace forms {

// What a number field takes while it is typed: digits, a sign and the workstation's decimal
// separator.
bool isNumberChar(char32_t ch);

// Base of the data-bound text edits: shows the current record's field, writes the typed text
// into it when the focus leaves or before a post.
template <class Base>
class DataEdit : public Base, public DataLink {
  public:
    DataEdit(Control* parent, std::string name, ControlKind kind) : Base(parent, std::move(name), kind) {}
    ~DataEdit() override { bind(nullptr, {}); }

    void bind(DataSource* source, std::string fieldName) {
        if (link_.source) link_.source->removeLink(this);
        link_.source = source;
        link_.fieldName = std::move(fieldName);
        if (source) source->addLink(this);
        refresh();
    }
    const FieldLink& link() const { return link_; }
    db::Field* field() const { return link_.field(); }

    void dataChanged(db::DatasetEvent event, int fieldIndex) override {
        if (event == db::DatasetEvent::FieldChanged && !link_.isField(fieldIndex)) return;
        if (event == db::DatasetEvent::StateChanged && this->modified() && link_.source->dataset()->editing())
            return;
        refresh();
    }
    void updateRecord() override {
        db::Field* f = field();
        if (!f || !this->modified()) return;
        storeInField(*f);
        this->setModified(false);
        refresh();
    }
    void beforeExit() override { updateRecord(); }
    bool acceptsChar(char32_t ch) const override {
        db::Field* f = field();
        return !f || !f->isNumeric() || isNumberChar(ch);
    }
    void sourceGone(DataSource& source) override {
        if (link_.source == &source) link_.source = nullptr;
    }

  protected:
    bool beginUserEdit() override { return !this->readOnly() && (!link_.source || link_.edit()); }
    virtual void storeInField(db::Field& f) { f.setAsString(this->text()); }
    virtual void refresh() {
        this->storeText(link_.displayText());
        this->setModified(false);
    }
    FieldLink link_;
};

class DBEdit : public DataEdit<Edit> {
  public:
    DBEdit(Control* parent, std::string name)
        : DataEdit<Edit>(parent, std::move(name), ControlKind::DBEdit) {}
};

class DBMemo : public DataEdit<Memo> {
  public:
    DBMemo(Control* parent, std::string name)
        : DataEdit<Memo>(parent, std::move(name), ControlKind::DBMemo) {}
};

// Date only: what the user types is stored without a time; the field's time is not shown.
class DBDateEdit : public DataEdit<DateEdit> {
  public:
    DBDateEdit(Control* parent, std::string name)
        : DataEdit<DateEdit>(parent, std::move(name), ControlKind::DBDateEdit) {}

  protected:
    void storeInField(db::Field& f) override;
    void refresh() override;
};

// Shows a field as a caption (the name texts beside a code).
class DBText : public Label, public DataLink {
  public:
    DBText(Control* parent, std::string name) : Label(parent, std::move(name), ControlKind::DBText) {}
    ~DBText() override;
    void bind(DataSource* source, std::string fieldName);
    const FieldLink& link() const { return link_; }
    void dataChanged(db::DatasetEvent event, int fieldIndex) override;
    void sourceGone(DataSource& source) override {
        if (link_.source == &source) link_.source = nullptr;
    }

  private:
    FieldLink link_;
};

// Ticked when the field holds `valueChecked`; a click writes the stored value at once.
class DBCheckBox : public CheckBox, public DataLink {
  public:
    DBCheckBox(Control* parent, std::string name)
        : CheckBox(parent, std::move(name), ControlKind::DBCheckBox) {}
    ~DBCheckBox() override;
    void bind(DataSource* source, std::string fieldName);
    const FieldLink& link() const { return link_; }
    // The stored values; a bound box shows its field anew when they change.
    const std::string& valueChecked() const { return valueChecked_; }
    const std::string& valueUnchecked() const { return valueUnchecked_; }
    void setValues(std::string checked, std::string unchecked);
    void dataChanged(db::DatasetEvent event, int fieldIndex) override;
    void sourceGone(DataSource& source) override {
        if (link_.source == &source) link_.source = nullptr;
    }

  protected:
    void clicked() override;

  private:
    FieldLink link_;
    std::string valueChecked_ = "True", valueUnchecked_ = "False";
};

// Items stand for the field values in `values` (the captions themselves when empty); choosing
// another item writes its value at once, then runs onClick. No item is chosen (-1) while the
// field is empty or holds a value of no item. `columns`, `showBorder` and the tab stop as in
// RadioGroup.
class DBRadioGroup : public RadioGroup, public DataLink {
  public:
    DBRadioGroup(Control* parent, std::string name)
        : RadioGroup(parent, std::move(name), ControlKind::DBRadioGroup) {}
    ~DBRadioGroup() override;
    void bind(DataSource* source, std::string fieldName);
    const FieldLink& link() const { return link_; }
    const std::vector<std::string>& values() const { return values_; }
    void setValues(std::vector<std::string> values);  // a bound group shows its field anew
    void choose(int index) override;
    void dataChanged(db::DatasetEvent event, int fieldIndex) override;
    void sourceGone(DataSource& source) override {
        if (link_.source == &source) link_.source = nullptr;
    }

  private:
    std::string valueAt(int index) const;
    FieldLink link_;
    std::vector<std::string> values_;
};

// A drop-down list of the rows of `listSource` showing `listField`. Bound to a field, a choice
// writes the row's `keyField` into it; unbound, a choice makes that row the list's current one.
class DBLookupComboBox : public ComboBox, public DataLink {
  public:
    DBLookupComboBox(Control* parent, std::string name);
    ~DBLookupComboBox() override;
    void setList(DataSource* listSource, std::string keyField, std::string listField);
    void bind(DataSource* source, std::string fieldName);
    db::Variant keyValue() const;
    void setKeyValue(const db::Variant& key);  // selects the row with this key, as code does
    void choose(int index, bool fromList = true) override;
    void dataChanged(db::DatasetEvent event, int fieldIndex) override;
    void sourceGone(DataSource& source) override {
        if (link_.source == &source) link_.source = nullptr;
    }

  private:
    class ListLink : public DataLink {
      public:
        explicit ListLink(DBLookupComboBox& owner) : owner_(owner) {}
        void dataChanged(db::DatasetEvent event, int fieldIndex) override;
        void sourceGone(DataSource& source) override {
            if (owner_.listSource_ == &source) owner_.listSource_ = nullptr;
        }

      private:
        DBLookupComboBox& owner_;
    };
    void reloadList();
    void showKey(const db::Variant& key);

    ListLink listLink_{*this};
    DataSource* listSource_ = nullptr;
    std::string keyField_, listField_;
    std::vector<db::Variant> keys_;
    FieldLink link_;
    bool choosing_ = false;
};

}  // namespace forms
