/*
 * Implements the behaviour of concrete controls: decorations, buttons, edits, the date edit, the
 * check box, the radio group, the combo box and pages. The form passes keys to defaultKeyPress or
 * defaultKeyDown, and setting the key to 0 consumes it. The show* methods update and notify the
 * view without firing handlers, while set* and choose also run the user's handlers. In an edit,
 * keyForEditor decides whether a rendered widget does the editing or the model edits the text
 * itself.
 */
#include "platform/forms/Controls.h"

#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Form.h"
#include "platform/forms/TypedValue.h"
#include "platform/forms/Utf8.h"

namespace forms {

namespace {

// One key into a "dd/mm/yyyy" text; false when the key has no place there.
bool typeIntoDate(std::string& text, char32_t key) {
    // Key 8 is backspace.
    const size_t n = text.size();
    if (key == 8) {
        eraseLastChar(text);
        // Erasing the first digit after a separator takes the separator too: "01/0" becomes "01/"
        // and then "01".
        if (!text.empty() && text.back() == '/') text.pop_back();  // a separator goes with its digit
        return true;
    }
    if (key >= U'0' && key <= U'9') {
        // A text already as long as the mask takes no more digits.
        if (n >= std::char_traits<char>::length(DateEdit::kMask)) return false;
        // The separator is added before the third and the fifth digit: "01" plus '5' gives "01/5".
        if (n == 2 || n == 5) text += '/';
        text += static_cast<char>(key);
        return true;
    }
    if (key == U'/' || key == U'.' || key == U'-') {
        // A separator after one digit pads that digit: "01/5" plus '-' gives "01/05/", and '.' and
        // '-' are stored as '/'.
        if (n == 1 || n == 4)
            text.insert(n - 1, 1, '0');  // "1/" is the first
        else if (n != 2 && n != 5)
            return false;
        text += '/';
        return true;
    }
    return false;
}

}  // namespace

// ---- decorations ----

void ToolBar::setButtonSize(int width, int height) {
    // Width and height change together and send one notification.
    if (buttonWidth_ == width && buttonHeight_ == height) return;
    buttonWidth_ = width;
    buttonHeight_ = height;
    changed(Prop::ButtonSize);
}

void Label::setShowBorder(bool show) {
    if (showBorder_ == show) return;
    showBorder_ = show;
    changed(Prop::Border);
}

void Image::setPicture(std::vector<unsigned char> picture) {
    // The picture always notifies, even when it is unchanged.
    picture_ = std::move(picture);
    changed(Prop::Picture);
}

// ---- buttons ----

Button::Button(Control* parent, std::string name, ControlKind kind)
    : Control(parent, std::move(name), kind) {}

void Button::setGlyphAbove(bool above) {
    if (glyphAbove_ == above) return;
    glyphAbove_ = above;
    changed(Prop::Icon);
}

void Button::setIcon(std::string icon) {
    if (icon_ == icon) return;
    icon_ = std::move(icon);
    changed(Prop::Icon);
}

void Button::clicked() {
    // The click handler runs first; if it throws, the form's modal result is not set.
    Control::clicked();
    if (modalResult_ != ModalResult::None && form()) form()->setModalResult(modalResult_);
}

void Button::defaultKeyPress(char32_t& key) {
    // Space and Enter are consumed even when the button is disabled, and only an enabled button
    // clicks; click then also checks that the button can be commanded.
    if (key == U' ' || key == U'\r') {
        key = 0;
        if (enabledInChain()) click();
    }
}

// ---- edits ----

Edit::Edit(Control* parent, std::string name, ControlKind kind) : Control(parent, std::move(name), kind) {}

void Edit::storeText(std::string text) {
    if (text_ == text) return;
    text_ = std::move(text);
    changed(Prop::Text);
}

// Program path: it ignores maxLength and does not set modified_, and onChange fires even when the
// text is unchanged.
void Edit::setText(std::string text) {
    selectAll_ = false;
    storeText(std::move(text));
    fire(onChange);
}

void Edit::setTextFromUser(std::string text) {
    // When beginUserEdit refuses, nothing changes and no handler fires.
    if (!beginUserEdit()) return;
    selectAll_ = false;
    // A text longer than maxLength, counted by utf8Length, is rejected whole rather than cut; 0 or
    // a negative maxLength means no limit.
    if (maxLength_ > 0 && utf8Length(text) > static_cast<size_t>(maxLength_)) return;
    storeText(std::move(text));
    modified_ = true;
    fire(onChange);
}

void Edit::selectAll() {
    // The next character the model types replaces the whole text.
    selectAll_ = true;
    changed(Prop::Selection);
}

bool Edit::acceptsChar(char32_t) const { return true; }

bool Edit::keyForEditor() const { return form() && form()->keyForEditor(); }

void Edit::defaultKeyPress(char32_t& key) {
    // Enter, Escape and Tab are consumed only when the widget edits; otherwise they stay for the
    // form.
    if (key == U'\r' || key == 27 || key == U'\t') {  // single line: no text for these
        if (keyForEditor()) key = 0;
        return;
    }
    if (keyForEditor()) {
        // The widget edits with it; the characters the text may not hold never reach it.
        if (key >= 32 && !acceptsChar(key)) key = 0;
        return;
    }
    // Example: with the text "ab" all selected, typing 'c' gives "c" and backspace gives "".
    std::string next = selectAll_ ? std::string() : text_;
    if (key == 8) {
        if (selectAll_)
            next.clear();
        else
            eraseLastChar(next);
    } else if (key >= 32) {
        appendUtf8(next, key);
    } else {
        return;
    }
    key = 0;
    setTextFromUser(std::move(next));
}

void Memo::defaultKeyPress(char32_t& key) {
    // With the widget editing, Enter is swallowed unless the memo wants returns.
    if (key == U'\r' && keyForEditor()) {
        if (!wantReturns_) key = 0;  // a new line is the widget's to make
        return;
    }
    if (key == U'\r' && wantReturns_) {
        key = 0;
        // Appends to the current text even when it is all selected.
        std::string next = text();
        next += '\n';
        setTextFromUser(std::move(next));
        return;
    }
    Edit::defaultKeyPress(key);
}

std::optional<db::DateTime> DateEdit::date() const { return typedDate(text()); }

void DateEdit::setDate(std::optional<db::DateTime> date) {
    // An absent date clears the text; going through setText, it fires onChange.
    setText(date ? date->toDateString() : std::string());
}

void DateEdit::defaultKeyPress(char32_t& key) {
    // Control keys other than backspace, and any key the widget edits, keep the plain edit
    // behaviour.
    if (keyForEditor() || (key < 32 && key != 8))
        return Edit::defaultKeyPress(key);  // the mask is the widget's
    const char32_t typed = key;
    key = 0;  // every other key is the date edit's own
    std::string next = allSelected() ? std::string() : text();
    // A key with no place in the date is still consumed and changes nothing.
    if (typeIntoDate(next, typed)) setTextFromUser(std::move(next));
}

// ---- check box, radio group, combo ----

CheckBox::CheckBox(Control* parent, std::string name, ControlKind kind)
    : Control(parent, std::move(name), kind) {}

// Updates the box without firing onClick.
void CheckBox::showChecked(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    changed(Prop::Checked);
}

void CheckBox::setChecked(bool checked) {
    // onClick fires only on a real change.
    if (checked_ == checked) return;
    showChecked(checked);
    fire(onClick);
}

void CheckBox::clicked() {
    // A read-only box ignores clicks, and onClick fires once, through setChecked, never through
    // Control::clicked.
    if (readOnly()) return;
    setChecked(!checked_);
}

void CheckBox::defaultKeyPress(char32_t& key) {
    if (key == U' ') {
        key = 0;
        // click checks that the box can be commanded.
        click();
    }
}

RadioGroup::RadioGroup(Control* parent, std::string name, ControlKind kind)
    : Control(parent, std::move(name), kind) {}

void RadioGroup::showItemIndex(int index) {
    // An index out of range means no selection: 5 with three items becomes -1.
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    if (itemIndex_ == index) return;
    itemIndex_ = index;
    changed(Prop::ItemIndex);
}

void RadioGroup::setItemIndex(int index) {
    int before = itemIndex_;
    showItemIndex(index);
    // The handler fires only when the index actually moved.
    if (itemIndex_ != before) fire(onClick);
}

void RadioGroup::setItems(std::vector<std::string> list) {
    items_ = std::move(list);
    changed(Prop::Items);
    // A selection still inside the new list is kept; otherwise it is cleared after the items are
    // reported.
    if (itemIndex_ >= static_cast<int>(items_.size())) showItemIndex(-1);
}

// The items are laid out anew in the columns.
void RadioGroup::setColumns(int columns) {
    if (columns_ == columns) return;
    columns_ = columns;
    changed(Prop::Items);
}

void RadioGroup::setShowBorder(bool show) {
    if (showBorder_ == show) return;
    showBorder_ = show;
    changed(Prop::Border);
}

void RadioGroup::choose(int index) {
    // The user path: read-only or out-of-range choices are ignored rather than cleared.
    if (readOnly() || index < 0 || index >= static_cast<int>(items_.size())) return;
    setItemIndex(index);
}

void RadioGroup::defaultKeyDown(KeyStroke& key) {
    int n = static_cast<int>(items_.size());
    if (!n) return;
    if (key.code == vk::Down || key.code == vk::Right) {
        key.code = 0;
        // With no selection, Down or Right picks the first item; at the last item the choice
        // repeats the same index and fires nothing.
        choose(itemIndex_ < 0 ? 0 : std::min(itemIndex_ + 1, n - 1));
    } else if (key.code == vk::Up || key.code == vk::Left) {
        key.code = 0;
        choose(itemIndex_ <= 0 ? 0 : itemIndex_ - 1);
    }
}

ComboBox::ComboBox(Control* parent, std::string name, ControlKind kind)
    : Control(parent, std::move(name), kind) {}

void ComboBox::showItemIndex(int index) {
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    if (itemIndex_ == index) return;
    itemIndex_ = index;
    changed(Prop::ItemIndex);
}

// Setting the index from code fires no handler.
void ComboBox::setItemIndex(int index) { showItemIndex(index); }

void ComboBox::setItems(std::vector<std::string> list) {
    items_ = std::move(list);
    changed(Prop::Items);
    if (itemIndex_ >= static_cast<int>(items_.size())) showItemIndex(-1);
}

std::string ComboBox::text() const {
    // The selected item, or empty when nothing is selected.
    return itemIndex_ >= 0 && itemIndex_ < static_cast<int>(items_.size())
               ? items_[static_cast<size_t>(itemIndex_)]
               : std::string();
}

void ComboBox::choose(int index, bool fromList) {
    if (readOnly() || index < 0 || index >= static_cast<int>(items_.size())) return;
    showItemIndex(index);
    // onChange fires even when the same item is chosen again, and onCloseUp only for a pick from
    // the open list.
    fire(onChange);
    if (fromList) fire(onCloseUp);
}

void ComboBox::defaultKeyDown(KeyStroke& key) {
    int n = static_cast<int>(items_.size());
    if (!n) return;
    if (key.code == vk::Down) {
        key.code = 0;
        // From no selection (-1), Down picks item 0.
        choose(std::min(itemIndex_ + 1, n - 1), false);
    } else if (key.code == vk::Up) {
        key.code = 0;
        // Up from item 0 or from no selection stays on item 0.
        choose(std::max(itemIndex_ - 1, 0), false);
    }
}

// ---- pages ----

PageControl::PageControl(Control* parent, std::string name)
    : Control(parent, std::move(name), ControlKind::PageControl) {}

TabSheet& PageControl::addPage(std::string name, std::string caption) {
    TabSheet& page = add<TabSheet>(std::move(name));
    page.setCaption(std::move(caption));
    page.setAlign(Align::Client);
    // The first page added becomes active.
    if (!active_) active_ = &page;
    return page;
}

std::vector<TabSheet*> PageControl::pages() const {
    std::vector<TabSheet*> out;
    for (const auto& c : children())
        if (auto* p = dynamic_cast<TabSheet*>(c.get())) out.push_back(p);
    return out;
}

void PageControl::setActivePage(TabSheet* page) {
    // A page from another page control raises; null is accepted and leaves no active page.
    if (page && &page->pageControl() != this)
        db::throwUsage("Page '" + page->name() + "' is not on " + name());
    if (active_ == page) return;
    // A focused control on the page being hidden gives the focus up first.
    if (Form* f = form(); f && active_ && f->activeControl() && active_->contains(f->activeControl()))
        f->focusControl(this);
    active_ = page;
    changed(Prop::ActivePage);
    // onChange fires before onPageChange.
    fire(onChange);
    fire(onPageChange);
}

}  // namespace forms
