// A command the user cannot reach (disabled, hidden, or on a page not shown) runs by no path:
// a click by code, the menu item that clicks its button, the item's shortcut.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/Menu.h"
#include "platform/forms/UserInput.h"

using namespace forms;

namespace {

// A form with a save button inside a panel, a check box on the second page of a page control, and
// a Ctrl+S popup item that clicks the save button. The two counters record every run of the button
// and check box handlers.
struct Window : Form {
    Window() : Form("F_Comandos") {
        setBounds(0, 0, 400, 300);
        setKeyPreview(true);
        setPopupMenu(&menu);
        save.onClick = [this](Control&) { ++saves; };
        check.onClick = [this](Control&) { ++checks; };
        item.onClick = [this](MenuItem&) { save.click(); };
        // Linking the item to the button makes the item's enabled state follow whether the button
        // can be reached, as the first test checks.
        item.setCommand(&save);
        // The first page is the one shown, so the check box on the second page starts out
        // unreachable.
        pages.setActivePage(&first);
    }
    // Members initialize in declaration order before the constructor body runs, so the body can
    // wire handlers on controls that are already added.
    Panel& panel = add<Panel>("Panel1");
    SpeedButton& save = panel.add<SpeedButton>("B_Grava");
    PageControl& pages = add<PageControl>("PageControl1");
    TabSheet& first = pages.addPage("TabSheet1", "Geral");
    TabSheet& second = pages.addPage("TabSheet2", "Anexos");
    CheckBox& check = second.add<CheckBox>("CheckBox1");
    PopupMenu& menu = addComponent<PopupMenu>("PopupMenu1");
    MenuItem& item = menu.add("Grava1", "&Grava", {'S', Ctrl});
    int saves = 0, checks = 0;
};

}  // namespace

TEST(Command, ABlockedButtonRunsByNoPathAndItsMenuItemIsDisabledToo) {
    HeadlessApplication app;
    ApplicationScope scope(app);
    struct Case {
        const char* name;
        std::function<void(Window&)> block;
    };
    const Case cases[] = {
        {"button disabled", [](Window& w) { w.save.setEnabled(false); }},
        {"button hidden", [](Window& w) { w.save.setVisible(false); }},
        {"parent disabled", [](Window& w) { w.panel.setEnabled(false); }},
        {"parent hidden", [](Window& w) { w.panel.setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.show();
        w.save.click();
        w.item.click();
        EXPECT_EQ(w.saves, 2) << "reachable, both paths run it";
        // Blocking the button or its panel disables the item as well.
        c.block(w);
        EXPECT_FALSE(w.item.enabled());
        EXPECT_TRUE(w.item.ownEnabled()) << "the item's own setting is kept for later";
        // None of the five paths below runs the save handler, so the count stays at the two from
        // before the block.
        w.save.click();
        w.item.click();
        user::menu(w.item);
        user::press(w, {'S', Ctrl});
        user::click(w.save);
        EXPECT_EQ(w.saves, 2);
    }
}

TEST(Command, AHiddenMenuItemRunsNothing) {
    HeadlessApplication app;
    ApplicationScope scope(app);
    Window w;
    w.show();
    w.item.setVisible(false);
    w.item.click();
    // The hidden item's shortcut does nothing either.
    user::press(w, {'S', Ctrl});
    EXPECT_EQ(w.saves, 0);
}

TEST(Command, AControlOnAPageNotShownIsNotClickedUntilThePageShows) {
    HeadlessApplication app;
    ApplicationScope scope(app);
    Window w;
    w.show();
    w.check.click();
    EXPECT_EQ(w.checks, 0);
    EXPECT_FALSE(w.check.checked());
    user::showPage(w.second);
    w.check.click();
    EXPECT_EQ(w.checks, 1);
    EXPECT_TRUE(w.check.checked());
}

// Code may set up a window before it is shown: its commands are reachable on it.
TEST(Command, AWindowNotShownYetStillRunsItsEnabledCommands) {
    HeadlessApplication app;
    ApplicationScope scope(app);
    Window w;
    // The window is never shown, yet an enabled button still counts as reachable. Only its own
    // enabled setting blocks it.
    w.save.click();
    EXPECT_EQ(w.saves, 1);
    w.save.setEnabled(false);
    w.save.click();
    EXPECT_EQ(w.saves, 1);
}
