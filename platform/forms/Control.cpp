/*
 * Holds the control model: a tree in which each parent owns its children, property setters that
 * tell the attached view what changed, and checks that walk up the parent chain to decide focus
 * and clickability. The constructor registers the control with its parent's form and derives its
 * default tab stop and tab order. The destructor frees children before telling the form the
 * control is gone. Clicks pass through click, which checks commandable, before the overridable
 * clicked runs.
 */
#include "platform/forms/Control.h"

#include <algorithm>

#include "platform/db/Error.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

namespace forms {

// Any kind without a listed case is named "control".
const char* kindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Form: return "form";
        case ControlKind::Panel: return "panel";
        case ControlKind::GroupBox: return "group box";
        case ControlKind::PageControl: return "page control";
        case ControlKind::TabSheet: return "page";
        case ControlKind::ToolBar: return "tool bar";
        case ControlKind::Bevel: return "bevel";
        case ControlKind::Label: return "label";
        case ControlKind::StaticText: return "static text";
        case ControlKind::DBText: return "data-bound text";
        case ControlKind::Edit: return "edit";
        case ControlKind::DBEdit: return "data-bound edit";
        case ControlKind::Memo: return "memo";
        case ControlKind::DBMemo: return "data-bound memo";
        case ControlKind::MaskEdit: return "masked edit";
        case ControlKind::DateEdit: return "date edit";
        case ControlKind::DBDateEdit: return "data-bound date edit";
        case ControlKind::CheckBox: return "check box";
        case ControlKind::DBCheckBox: return "data-bound check box";
        case ControlKind::RadioGroup: return "radio group";
        case ControlKind::DBRadioGroup: return "data-bound radio group";
        case ControlKind::ComboBox: return "combo box";
        case ControlKind::DBLookupComboBox: return "data-bound lookup combo box";
        case ControlKind::Button: return "button";
        case ControlKind::SpeedButton: return "speed button";
        case ControlKind::DataGrid: return "data grid";
        case ControlKind::GridView: return "grid table view";
        case ControlKind::BandedGridView: return "banded grid table view";
        case ControlKind::CtrlGrid: return "repeating panel";
        case ControlKind::Image: return "image";
    }
    return "control";
}

// The form is taken from the parent, and a control with no parent registers with no form.
Control::Control(Control* parent, std::string name, ControlKind kind)
    : Component(parent ? parent->form() : nullptr, std::move(name)), kind_(kind), parent_(parent) {
    // Windowed kinds take a tab stop by default, except the listed containers; PageControl is a
    // container but keeps its tab stop.
    tabStop_ = isWindowed() && kind != ControlKind::Form && kind != ControlKind::Panel &&
               kind != ControlKind::CtrlGrid && kind != ControlKind::GroupBox &&
               kind != ControlKind::TabSheet && kind != ControlKind::ToolBar;
    if (parent_) {
        // The new child is not in children_ yet, so its order is the count of windowed siblings
        // added before it: after a Label and an Edit, a new Edit gets 1.
        int order = 0;
        for (const auto& sibling : parent_->children_)
            if (sibling->isWindowed()) ++order;
        tabOrder_ = order;
    }
}

// Popping from the back destroys the youngest child first.
Control::~Control() {
    // Children go first, while this control still stands.
    while (!children_.empty()) children_.pop_back();
    // A form does not report itself as gone.
    if (form_ && form_ != this) form_->controlGone(this);
}

void Control::adopt(std::unique_ptr<Control> child) {
    children_.push_back(std::move(child));
    changed(Prop::Children);
}

bool Control::isContainer() const {
    switch (kind_) {
        case ControlKind::Form:
        case ControlKind::Panel:
        case ControlKind::GroupBox:
        case ControlKind::PageControl:
        case ControlKind::TabSheet:
        case ControlKind::ToolBar:
        case ControlKind::CtrlGrid: return true;
        default: return false;
    }
}

// Walks up from other, so a control contains itself.
bool Control::contains(const Control* other) const {
    for (; other; other = other->parent_)
        if (other == this) return true;
    return false;
}

void Control::changed(Prop prop) {
    // With no view attached, changes go unreported.
    if (view_) view_->changed(prop);
}

void Control::setCaption(std::string caption) {
    // An unchanged caption sends no notification; setters without this check notify on every call.
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    changed(Prop::Caption);
}

void Control::setHint(std::string hint) {
    hint_ = std::move(hint);
    changed(Prop::Hint);
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    changed(Prop::Enabled);
}

void Control::setReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    changed(Prop::ReadOnly);
}

void Control::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    changed(Prop::Visible);
}

void Control::setTabStop(bool tabStop) {
    tabStop_ = tabStop;
    changed(Prop::TabStop);
}

// Tab order has no Prop of its own, so it is reported as TabStop.
void Control::setTabOrder(int order) {
    tabOrder_ = order;
    changed(Prop::TabStop);
}

void Control::setColor(Color color) {
    if (color_ == color) return;
    color_ = color;
    changed(Prop::Color);
}

void Control::setFontColor(Color color) {
    if (fontColor_ == color) return;
    fontColor_ = color;
    changed(Prop::FontColor);
}

void Control::setFontStyle(FontStyle style) {
    fontStyle_ = style;
    changed(Prop::FontStyle);
}

void Control::setBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    changed(Prop::Bounds);
}

void Control::setAlign(Align align) {
    align_ = align;
    changed(Prop::Align);
}

void Control::setAlignment(Alignment alignment) {
    // Alignment shares Prop::Align with setAlign.
    alignment_ = alignment;
    changed(Prop::Align);
}

void Control::setFlat(bool flat) {
    if (flat_ == flat) return;
    flat_ = flat;
    changed(Prop::Flat);
}

void Control::setCursor(Cursor cursor) {
    cursor_ = cursor;
    changed(Prop::Cursor);
}

// Walks up to the root, form included. A page counts only while it is its parent's active page,
// and the static_cast relies on every TabSheet's parent being a PageControl.
bool Control::showing() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (!c->visible_) return false;
        if (c->kind_ == ControlKind::TabSheet && c->parent_ &&
            static_cast<const PageControl*>(c->parent_)->activePage() != c)
            return false;
    }
    return true;
}

bool Control::enabledInChain() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

bool Control::isWindowed() const {
    switch (kind_) {
        case ControlKind::Bevel:
        case ControlKind::Label:
        case ControlKind::StaticText:
        case ControlKind::DBText:
        case ControlKind::SpeedButton:
        case ControlKind::Image: return false;
        default: return true;
    }
}

// Focus needs all three: a windowed kind, showing, and enabled up to the root.
bool Control::canFocus() const { return isWindowed() && showing() && enabledInChain(); }

// Focus is the form's active control, not a flag on the control.
bool Control::focused() const { return form_ && form_->activeControl() == this; }

void Control::setFocus() {
    if (!form_) db::throwUsage("Control '" + name() + "' belongs to no form");
    // Both checks raise usage errors rather than ignoring the request.
    if (!canFocus()) db::throwUsage("Cannot focus a disabled or invisible window ('" + name() + "')");
    form_->focusControl(this);
}

bool Control::commandable() const {
    // The loop stops before the Form, so a hidden form does not block commands, while
    // enabledInChain still demands an enabled form.
    for (const Control* c = this; c && c->kind_ != ControlKind::Form; c = c->parent_) {
        if (!c->visible_) return false;
        if (c->kind_ == ControlKind::TabSheet && c->parent_ &&
            static_cast<const PageControl*>(c->parent_)->activePage() != c)
            return false;
    }
    return enabledInChain();
}

void Control::click() {
    // A control that cannot be commanded ignores the click silently.
    if (commandable()) clicked();
}

void Control::clicked() { fire(onClick); }

// By default the control ignores keys the handlers let through.
void Control::defaultKeyDown(KeyStroke&) {}
void Control::defaultKeyPress(char32_t&) {}

}  // namespace forms
