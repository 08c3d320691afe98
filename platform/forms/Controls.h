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
    // The size of a button of no size of its own.
    int buttonWidth() const { return buttonWidth_; }
    int buttonHeight() const { return buttonHeight_; }
    void setButtonSize(int width, int height);

  private:
    int buttonWidth_ = 70, buttonHeight_ = 26;
};

class Bevel : public Control {
  public:
    Bevel(Control* parent, std::string name) : Control(parent, std::move(name), ControlKind::Bevel) {}
};

class Label : public Control {
  public:
    Label(Control* parent, std::string name, ControlKind kind = ControlKind::Label)
        : Control(parent, std::move(name), kind) {}
    // A single-line frame around the text (the read-only figure boxes).
    bool showBorder() const { return showBorder_; }
    void setShowBorder(bool show);

  private:
    bool showBorder_ = false;
};

class Image : public Control {
  public:
    Image(Control* parent, std::string name) : Control(parent, std::move(name), ControlKind::Image) {}
    // Encoded image bytes (PNG, BMP, JPEG).
    const std::vector<unsigned char>& picture() const { return picture_; }
    void setPicture(std::vector<unsigned char> picture);

  private:
    std::vector<unsigned char> picture_;
};

// Push button (takes the focus when clicked) or speed button (never takes the focus).
class Button : public Control {
  public:
    Button(Control* parent, std::string name, ControlKind kind = ControlKind::Button);
    // Picture above the text, when it fits.
    bool glyphAbove() const { return glyphAbove_; }
    void setGlyphAbove(bool above);
    // The picture beside the caption, by what it stands for; the renderer draws it. Names:
    // "new", "edit", "delete", "save", "exit", "find", "search", "filter", "print", "add",
    // "remove", "open", "ok", "cancel", "details", "help"; "" for none.
    const std::string& icon() const { return icon_; }
    void setIcon(std::string icon);
    // Set on the form when clicked; the renderer does not show it.
    ModalResult modalResult() const { return modalResult_; }
    void setModalResult(ModalResult result) { modalResult_ = result; }
    void defaultKeyPress(char32_t& key) override;

  protected:
    void clicked() override;

  private:
    bool glyphAbove_ = false;
    std::string icon_;
    ModalResult modalResult_ = ModalResult::None;
};

class SpeedButton : public Button {
  public:
    SpeedButton(Control* parent, std::string name)
        : Button(parent, std::move(name), ControlKind::SpeedButton) {}
};

// Single-line text edit; also the masked edit. Typing after the focus arrives replaces the
// whole text, as the selection covers it. On the desktop the widget edits the text itself:
// the model hands it the keys no handler took (Form::pressKeyForEditor) and takes the text it
// makes as the user's edit; the typing here serves scripted runs.
class Edit : public Control {
  public:
    Edit(Control* parent, std::string name, ControlKind kind = ControlKind::Edit);

    std::string text() const override { return text_; }
    void setText(std::string text) override;  // as code sets it: no data link, no modified flag
    // As the user's typing leaves it: the data link enters edit and the text counts as changed.
    virtual void setTextFromUser(std::string text);
    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }
    // Typing past it is refused (0: no limit, else characters); the model keeps the typing.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }
    void selectAll();
    bool allSelected() const { return selectAll_; }
    // True while a key from the desktop's own editor runs through the model.
    bool keyForEditor() const;
    // The characters the widget lets the user type or paste; a number field takes digits, a
    // sign and the decimal separator only. Scripted typing is not held to it: the field's own
    // conversion refuses the rest when the focus leaves.
    virtual bool acceptsChar(char32_t ch) const;

    void defaultKeyPress(char32_t& key) override;
    void afterEnter() override { selectAll(); }
    // An exit refused leaves the text selected, so that typing replaces the refused value.
    void exitRefused() override { selectAll(); }

  protected:
    // Data-bound edits put their dataset into edit state; false refuses the typing.
    virtual bool beginUserEdit() { return !readOnly(); }
    void storeText(std::string text);

  private:
    std::string text_;
    bool modified_ = false;
    bool selectAll_ = false;
    int maxLength_ = 0;
};

// Multi-line text box: Enter starts a new line.
class Memo : public Edit {
  public:
    Memo(Control* parent, std::string name, ControlKind kind = ControlKind::Memo)
        : Edit(parent, std::move(name), kind) {}
    bool isMultiLine() const override { return true; }
    void afterEnter() override {}
    // Enter types a new line (else it reaches the form).
    bool wantReturns() const { return wantReturns_; }
    void setWantReturns(bool want) { wantReturns_ = want; }
    void defaultKeyPress(char32_t& key) override;

  private:
    bool wantReturns_ = true;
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
    void defaultKeyPress(char32_t& key) override;

  protected:
    void clicked() override;         // toggles
    void showChecked(bool checked);  // without handlers

  private:
    bool checked_ = false;
};

// A list of choices of which one is selected (-1: none). The items run down the first of
// `columns` columns, then down the next; without a border the caption is not drawn either.
class RadioGroup : public Control {
  public:
    RadioGroup(Control* parent, std::string name, ControlKind kind = ControlKind::RadioGroup);
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> list);
    int columns() const { return columns_; }
    void setColumns(int columns);
    bool showBorder() const { return showBorder_; }
    void setShowBorder(bool show);
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index);  // runs onClick when it changes
    // As the user picks an item.
    virtual void choose(int index);
    void defaultKeyDown(KeyStroke& key) override;

  protected:
    void showItemIndex(int index);

  private:
    std::vector<std::string> items_;
    int columns_ = 1;
    bool showBorder_ = true;
    int itemIndex_ = -1;
};

// Drop-down list.
class ComboBox : public Control {
  public:
    ComboBox(Control* parent, std::string name, ControlKind kind = ControlKind::ComboBox);
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> list);
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index);
    std::string text() const override;
    // As the user picks an entry from the drop-down list: runs onChange, then onCloseUp as the
    // list closes. With the arrow keys in the closed box (fromList false) only onChange runs.
    virtual void choose(int index, bool fromList = true);
    Handler onCloseUp;
    void defaultKeyDown(KeyStroke& key) override;

  protected:
    void showItemIndex(int index);

  private:
    std::vector<std::string> items_;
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
