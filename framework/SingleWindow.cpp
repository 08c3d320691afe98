#include "framework/SingleWindow.h"

#include "platform/forms/Application.h"

namespace framework {

void setUpSingleWindow(forms::Form& form, forms::PopupMenu& menu) {
    form.setPopupMenu(&menu);
    form.borderStyle = forms::BorderStyle::Sizeable;
    form.systemMenu = true;
    form.minimizeButton = true;
    form.maximizeButton = false;
    form.keyPreview = true;
}

void repaintOpener() {
    if (forms::hasApplication()) forms::application().processMessages();
}

}  // namespace framework
