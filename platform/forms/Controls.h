#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/db/DateTime.h"
#include "platform/forms/Control.h"

namespace forms {

// Containers and decorations.
class Panel : public Control {
  public:
    Panel(Control* parent, std::string name) : Control(parent, std::move(name), ControlKind::Panel) {}
};

class GroupBox : public Control {
  public:
    GroupBox(Control* parent, std::string name) : Control(parent, std::move(name), ControlKind::GroupBox) {}
};

class ToolBar : public Control {
  public:
    ToolBar(Control* parent, std::string name) : Control(parent, std::move(name), ControlKind::ToolBar) {}
    int buttonWidth = 70, buttonHeight = 26;
};

class Bevel : public Control {
  public:
    Bevel(Control* parent, std::string name) : Control(parent, std::move(name), ControlKind::Bevel) {}
};

class Label : public Control {
  public:
    Label(Control* parent, std::string name, ControlKind kind = ControlKind::Label)
        : Control(parent, std::move(name), kind) {}
    bool showBorder = false;  // a single-line frame around the text (the read-only figure boxes)
};

class Image : public Control {
  public:
    Image(Control* parent, std::string name) : Control(parent, std::move(name), ControlKind::Image) {}
    std::vector<unsigned char> picture;  // encoded image bytes (PNG, BMP, JPEG)
};

// Push button (takes the focus when clicked) or speed button (never takes the focus).
class Button : public Control {
  public:
    Button(Control* parent, std::string name, ControlKind kind = ControlKind::Button);
    bool glyphAbove = false;  // picture above the text, when it fits
    // The picture beside the caption, by what it stands for; the renderer draws it. Names:
    // "new", "edit", "delete", "save", "exit", "find", "search", "filter", "print", "add",
    // "remove", "open", "ok", "cancel", "details", "help"; "" for none.
    std::string icon;
    ModalResult modalResult = ModalResult::None;  // set on the form when clicked
    void click() override;
    void defaultKeyPress(char32_t& key) override;
};

class SpeedButton : public Button {
  public:
    SpeedButton(Control* parent, std::string name)
        : Button(parent, std::move(name), ControlKind::SpeedButton) {}
};

// Single-line text edit; also the masked edit. Typing after the focus arrives replaces the
// whole text, as the selection covers it.
class Edit : public Control {
  public:
    Edit(Control* parent, std::string name, ControlKind kind = ControlKind::Edit);

    std::string text() const override { return text_; }
    void setText(std::string text) override;  // as code sets it: no data link, no modified flag
    // As the user's typing leaves it: the data link enters edit and the text counts as changed.
    virtual void setTextFromUser(std::string text);
    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }
    int maxLength = 0;  // 0: no limit, else characters
    void selectAll() { selectAll_ = true; }
    bool allSelected() const { return selectAll_; }

    void defaultKeyPress(char32_t& key) override;
    void afterEnter() override { selectAll_ = true; }

  protected:
    // Data-bound edits put their dataset into edit state; false refuses the typing.
    virtual bool beginUserEdit() { return !readOnly(); }
    void storeText(std::string text);

  private:
    std::string text_;
    bool modified_ = false;
    bool selectAll_ = false;
};

// Multi-line text box: Enter starts a new line.
class Memo : public Edit {
  public:
    Memo(Control* parent, std::string name, ControlKind kind = ControlKind::Memo)
        : Edit(parent, std::move(name), kind) {}
    bool isMultiLine() const override { return true; }
    void afterEnter() override {}
    bool wantReturns = true;
    void defaultKeyPress(char32_t& key) override;
};

// Masked date entry: "dd/mm/yyyy"; the date carries no time. Typed digits fill the day, month
// and year in turn and the separators come by themselves; a separator typed after a single
// digit of the day or month puts a zero before it; other characters are refused.
class DateEdit : public Edit {
  public:
    static constexpr const char* kMask = "dd/mm/yyyy";

    DateEdit(Control* parent, std::string name, ControlKind kind = ControlKind::DateEdit)
        : Edit(parent, std::move(name), kind) {}
    // Null when empty; raises the conversion error for a text that is not a date.
    std::optional<db::DateTime> date() const;
    void setDate(std::optional<db::DateTime> date);
    void defaultKeyPress(char32_t& key) override;
};

class CheckBox : public Control {
  public:
    CheckBox(Control* parent, std::string name, ControlKind kind = ControlKind::CheckBox);
    bool checked() const { return checked_; }
    void setChecked(bool checked);  // runs onClick when it changes, as the platform does
    void click() override;          // toggles
    void defaultKeyPress(char32_t& key) override;

  protected:
    void showChecked(bool checked);  // without handlers

  private:
    bool checked_ = false;
};

// A list of choices of which one is selected (-1: none). The items run down the first of
// `columns` columns, then down the next; without a border the caption is not drawn either.
class RadioGroup : public Control {
  public:
    RadioGroup(Control* parent, std::string name, ControlKind kind = ControlKind::RadioGroup);
    std::vector<std::string> items;
    int columns = 1;
    bool showBorder = true;
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index);  // runs onClick when it changes
    void setItems(std::vector<std::string> list);
    // As the user picks an item.
    virtual void choose(int index);
    void defaultKeyDown(KeyStroke& key) override;

  protected:
    void showItemIndex(int index);

  private:
    int itemIndex_ = -1;
};

// Drop-down list.
class ComboBox : public Control {
  public:
    ComboBox(Control* parent, std::string name, ControlKind kind = ControlKind::ComboBox);
    std::vector<std::string> items;
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index);
    void setItems(std::vector<std::string> list);
    std::string text() const override;
    // As the user picks an entry from the drop-down list: runs onChange, then onCloseUp as the
    // list closes. With the arrow keys in the closed box (fromList false) only onChange runs.
    virtual void choose(int index, bool fromList = true);
    Handler onCloseUp;
    void defaultKeyDown(KeyStroke& key) override;

  protected:
    void showItemIndex(int index);

  private:
    int itemIndex_ = -1;
};

class TabSheet;

class PageControl : public Control {
  public:
    PageControl(Control* parent, std::string name);
    TabSheet& addPage(std::string name, std::string caption);
    TabSheet* activePage() const { return active_; }
    void setActivePage(TabSheet* page);
    std::vector<TabSheet*> pages() const;
    Handler onPageChange;  // onChange runs too

  private:
    TabSheet* active_ = nullptr;
};

class TabSheet : public Control {
  public:
    TabSheet(Control* parent, std::string name) : Control(parent, std::move(name), ControlKind::TabSheet) {}
    PageControl& pageControl() const { return static_cast<PageControl&>(*parent()); }
};

}  // namespace forms
