#pragma once

#include <string_view>

#include "platform/forms/Grid.h"
#include "platform/forms/Key.h"

namespace forms {

class Control;
class Edit;
class Form;
class MenuItem;
class TabSheet;

// What the user does, as the renderer and scripted runs deliver it. Each action is one event:
// errors escaping a handler go to the application's exception handler (Abort silently), and
// the result says whether the action ran to its end.
namespace user {

// A click on a control; a push button, check box or other windowed control takes the focus
// first (so an exit handler that aborts keeps the click from happening). A hidden or disabled
// control ignores it.
bool click(Control& control);
bool doubleClick(Control& control);
// Focus by mouse or by the keyboard's own moves.
bool focus(Control& control);
// The key on the form holding the focus.
bool press(Form& form, KeyStroke key, char32_t typed = 0);
// Characters with no key of their own (accents, symbols), typed into the focused control.
bool typeText(Form& form, std::string_view text);
// The same for a widget that edits its own text: true when the model left the key (or the
// text) to the widget's editing; an error or a handler that took it keeps it from the widget.
bool pressForEditor(Form& form, KeyStroke key, char32_t typed);
bool typeForEditor(Form& form, std::string_view text);
// The text a widget's own editing made, taken as the user's edit; the edit may refuse it
// (read only, a record that cannot be edited): its text then stays as it was.
bool editText(Edit& edit, const std::string& text);
// Focuses the control (its text selected, as tabbing into it does) and types the text.
bool type(Control& control, std::string_view text);
// Picks an entry of a radio group or a drop-down list.
// A drop-down list's entry picked from the list (fromList) or with the arrow keys in the
// closed box, which changes the entry without closing any list.
bool choose(Control& control, int index, bool fromList = true);
bool menu(MenuItem& item);
bool selectRow(DataGrid& grid, int row);
// A click on the page's tab.
bool showPage(TabSheet& page);
bool titleClick(DataGrid& grid, GridColumn& column);
bool toggleCheck(DataGrid& grid, int row, GridColumn& column);
bool editCell(DataGrid& grid, int row, GridColumn& column, const std::string& text);
bool closeWindow(Form& form);

}  // namespace user
}  // namespace forms
