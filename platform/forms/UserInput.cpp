/*
 * Drives the model as the user would. Each action runs its work as one event through
 * application().dispatch and returns dispatch's result. Mouse-like actions first require the
 * control to be showing and enabled through its parents. They then move the focus as a click would
 * and go on only if the focus actually arrived, so a handler that keeps the focus elsewhere stops
 * the rest of the action. The editor variants also report whether the model left the key or text
 * to the widget.
 */
#include "platform/forms/UserInput.h"

#include "platform/forms/Application.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"

namespace forms::user {

namespace {

// Showing and enabled along the whole parent chain; a control inside a disabled panel is not
// usable.
bool usable(const Control& c) { return c.showing() && c.enabledInChain(); }

// Moves the focus to a control the mouse reaches, unless it already has it.
void focusByMouse(Control& c) {
    // Forms and non-windowed controls are never focused here, and a control that already has the
    // focus is not set again.
    if (c.isWindowed() && c.canFocus() && c.kind() != ControlKind::Form && !c.focused()) c.setFocus();
}

}  // namespace

bool click(Control& control) {
    if (!usable(control)) return false;
    return application().dispatch([&] {
        focusByMouse(control);
        // A windowed control is clicked only if it ended up focused, so a refused focus change
        // cancels the click. Non-windowed controls are clicked directly.
        if (control.focused() || !control.isWindowed()) control.click();
    });
}

bool doubleClick(Control& control) {
    if (!usable(control)) return false;
    return application().dispatch([&] {
        focusByMouse(control);
        if (control.onDblClick) control.onDblClick(control);
    });
}

// Unlike the mouse actions, this one and the keyboard, menu and close actions do no usability
// check before dispatching.
bool focus(Control& control) {
    return application().dispatch([&] { control.setFocus(); });
}

bool press(Form& form, KeyStroke key, char32_t typed) {
    return application().dispatch([&] { form.pressKey(key, typed); });
}

bool typeText(Form& form, std::string_view text) {
    return application().dispatch([&] { form.typeText(text); });
}

bool pressForEditor(Form& form, KeyStroke key, char32_t typed) {
    bool left = false;
    // True only when dispatch ran to its end and pressKeyForEditor returned true. If the handler
    // raised an error, left stays false.
    return application().dispatch([&] { left = form.pressKeyForEditor(key, typed); }) && left;
}

bool typeForEditor(Form& form, std::string_view text) {
    bool left = false;
    return application().dispatch([&] { left = form.typeTextForEditor(text); }) && left;
}

bool editText(Edit& edit, const std::string& text) {
    if (!usable(edit)) return false;
    return application().dispatch([&] { edit.setTextFromUser(text); });
}

bool type(Control& control, std::string_view text) {
    return application().dispatch([&] {
        control.setFocus();
        // Selecting all first makes the typed text replace the old value rather than add to it.
        if (auto* edit = dynamic_cast<Edit*>(&control)) edit->selectAll();
        control.form()->typeText(text);
    });
}

bool choose(Control& control, int index, bool fromList) {
    if (!usable(control)) return false;
    return application().dispatch([&] {
        focusByMouse(control);
        // The same focus rule as click: a windowed control that did not get the focus stops the
        // choice. A control that is neither a radio group nor a combo box does nothing.
        if (!control.focused() && control.isWindowed()) return;
        if (auto* radio = dynamic_cast<RadioGroup*>(&control))
            radio->choose(index);
        else if (auto* combo = dynamic_cast<ComboBox*>(&control))
            combo->choose(index, fromList);
    });
}

bool menu(MenuItem& item) {
    return application().dispatch([&] { item.click(); });
}

bool selectRow(DataGrid& grid, int row) {
    if (!usable(grid)) return false;
    return application().dispatch([&] {
        focusByMouse(grid);
        // The row changes only if the grid holds the focus after the mouse focus move.
        if (grid.focused()) grid.setCurrentRow(row);
    });
}

bool showPage(TabSheet& page) {
    // Usability is checked on the owning page control, since the tab belongs to it.
    if (!usable(page.pageControl())) return false;
    return application().dispatch([&] { page.pageControl().setActivePage(&page); });
}

bool titleClick(DataGrid& grid, GridColumn& column) {
    if (!usable(grid)) return false;
    return application().dispatch([&] { grid.titleClick(column); });
}

bool toggleCheck(DataGrid& grid, int row, GridColumn& column) {
    if (!usable(grid)) return false;
    return application().dispatch([&] {
        focusByMouse(grid);
        if (grid.focused()) grid.toggleCheck(row, column);
    });
}

bool editCell(DataGrid& grid, int row, GridColumn& column, const std::string& text) {
    if (!usable(grid)) return false;
    return application().dispatch([&] {
        focusByMouse(grid);
        if (grid.focused()) grid.setCellText(row, column, text);
    });
}

bool closeWindow(Form& form) {
    return application().dispatch([&] { form.close(); });
}

}  // namespace forms::user
