#pragma once

#include <string>

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

namespace framework {

// The white toolbar strip the base windows share: 37 pixels at the top, a 5-pixel top margin,
// the tool bar, and a rule along the bottom.
struct ToolbarFrame {
    forms::Panel& toolBarPanel;
    forms::Panel& topPanel;
    forms::ToolBar& toolBar;
    forms::Bevel& rule;
};
ToolbarFrame buildToolbarFrame(forms::Form& form);

// Flat toolbar button with the bold navy caption and the picture of its command.
void styleToolButton(forms::Control& button, int width, int height);
// The picture (the model's icon name) of a toolbar command by its button's name ("B_Grava":
// "save"); "" for a command without one.
const char* commandIcon(const std::string& buttonName);
// A command of the toolbar as the newer templates show it: 65 x 26, its caption below the
// picture, styled as above.
forms::SpeedButton& addToolButton(forms::ToolBar& bar, const char* name, const char* caption,
                                  const char* hint);

// Enter as the base windows treat it: a plain data grid moves its selected column (from the
// last back to the first); a multi-line text box keeps the key when `memoKeepsEnter`; anything
// else swallows it and moves the focus to the next control in tab order.
void enterMovesOn(forms::Form& form, char32_t& key, bool memoKeepsEnter);

}  // namespace framework
