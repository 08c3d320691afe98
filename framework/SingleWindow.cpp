/*
 * Set-up shared by the single windows: their look and key handling, and a pass over pending
 * messages so the opener repaints.
 */
#include "framework/SingleWindow.h"

#include "platform/forms/Application.h"

namespace framework {

void setUpSingleWindow(forms::Form& form, forms::PopupMenu& menu) {
    form.setPopupMenu(&menu);
    form.setBorderStyle(forms::BorderStyle::Sizeable);
    form.setSystemMenu(true);
    form.setMinimizeButton(true);
    form.setMaximizeButton(false);
    form.setKeyPreview(true);
}

void repaintOpener() {
    if (forms::hasApplication()) forms::application().processMessages();
}

}  // namespace framework
