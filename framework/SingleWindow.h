#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"

namespace framework {

// What the older and the newer single windows share: a resizable window with the system menu and
// minimise button, keys seen by the window first, its context menu, and the handlers of the exit
// button, the Escape entry and the window's events routed to the window's own overridables.
void setUpSingleWindow(forms::Form& form, forms::PopupMenu& menu);

template <class Window>
void routeSingleWindowEvents(Window& window) {
    window.B_Sair.onClick = [&window](forms::Control& sender) { window.B_SairClick(sender); };
    window.Sair1.onClick = [&window](forms::MenuItem& sender) { window.Sair1Click(sender); };
    window.onCreate = [&window](forms::Form& sender) { window.FormCreate(sender); };
    window.onShow = [&window](forms::Form& sender) { window.FormShow(sender); };
    window.onDestroy = [&window](forms::Form& sender) { window.FormDestroy(sender); };
    window.onKeyPress = [&window](forms::Control& sender, char32_t& key) {
        window.FormKeyPress(sender, key);
    };
}

// The window that opened a single window repaints before the new one loads its data.
void repaintOpener();

}  // namespace framework
