/*
 * Tests how a form moves the focus and routes keys. An exit handler that throws keeps the focus
 * where it is. Tab walks nested containers by tab order and passes over controls that cannot take
 * the focus. Containers run their own exit and enter handlers when the focus crosses them.
 * Components are listed in the order they were made. A key goes first to the popup menu nearest
 * the focused control, and key preview lets the form see keys before the control. FocusForm gives
 * each test a form and a log of "enter"/"exit" lines, so tests compare event order as plain
 * strings; show() puts the focus on the first control in tab order.
 */
#include <gtest/gtest.h>

#include "platform/db/Error.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"
#include "platform/forms/UserInput.h"
#include "tests/platform/forms/TestSupport.h"

using namespace forms;

namespace {

// The handlers added by edit() capture this, so every edit made through one FocusForm writes into
// that object's log.
struct FocusForm {
    FormPtr<Form> form = createForm<Form>("F_Test");
    std::vector<std::string> log;

    Edit& edit(Control& parent, const std::string& name) {
        auto& e = parent.add<Edit>(name);
        // A test that later assigns its own onExit replaces this logging handler, so that edit's
        // exit stops showing up in the log.
        e.onEnter = [this](Control& c) { log.push_back("enter " + c.name()); };
        e.onExit = [this](Control& c) { log.push_back("exit " + c.name()); };
        return e;
    }
};

// "-" stands for no focused control, so a comparison never dereferences null.
std::string focusedName(const Form& form) {
    return form.activeControl() ? form.activeControl()->name() : "-";
}

}  // namespace

TEST(Focus, AbortInExitHandlerKeepsTheFocusSilently) {
    formstest::Fixture fx;
    FocusForm f;
    Edit& a = f.edit(*f.form, "DBEdit1");
    Edit& b = f.edit(*f.form, "DBEdit2");
    bool refuse = true;
    // db::Abort cancels the focus change for both Tab and a click; press and click return false,
    // and no message is queued.
    a.onExit = [&](Control&) {
        if (refuse) throw db::Abort();
    };
    f.form->show();
    ASSERT_EQ(&a, f.form->activeControl());

    EXPECT_FALSE(user::press(*f.form, {vk::Tab}));
    EXPECT_EQ("DBEdit1", focusedName(*f.form));
    EXPECT_FALSE(user::click(b));
    EXPECT_EQ("DBEdit1", focusedName(*f.form));
    EXPECT_TRUE(fx.app.messages().empty());  // Abort is silent

    refuse = false;
    f.log.clear();
    EXPECT_TRUE(user::press(*f.form, {vk::Tab}));
    EXPECT_EQ("DBEdit2", focusedName(*f.form));
    // Only the enter is logged because the handler set above replaced the edit's logging exit
    // handler.
    EXPECT_EQ((std::vector<std::string>{"enter DBEdit2"}), f.log);
}

TEST(Focus, ErrorInExitHandlerReachesTheExceptionHandlerAndKeepsTheFocus) {
    formstest::Fixture fx;
    FocusForm f;
    Edit& a = f.edit(*f.form, "DBEdit1");
    f.edit(*f.form, "DBEdit2");
    a.onExit = [](Control&) { throw db::Error(db::ErrorKind::Database, "Funcionário Inexistente !"); };
    std::vector<std::string> handled;
    // A non-Abort error goes to the application's exception handler instead; the handler rethrows
    // it only to read what().
    fx.app.onException = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            handled.push_back(ex.what());
        }
    };
    f.form->show();
    user::press(*f.form, {vk::Tab});
    EXPECT_EQ("DBEdit1", focusedName(*f.form));
    EXPECT_EQ((std::vector<std::string>{"Funcionário Inexistente !"}), handled);
}

// Skipped: E6 (hidden), E7 (disabled), E8 (tab stop off) and Label1, which never takes the focus.
TEST(Focus, TabOrderWalksNestedContainersAndSkipsWhatCannotTakeTheFocus) {
    formstest::Fixture fx;
    FocusForm f;
    Form& form = *f.form;
    auto& second = form.add<Panel>("Panel2");  // created first, ordered after Panel1
    auto& group = second.add<GroupBox>("GroupBox1");
    f.edit(group, "E5");
    auto& hidden = f.edit(second, "E6");
    hidden.setVisible(false);
    auto& first = form.add<Panel>("Panel1");
    f.edit(first, "E3");
    auto& e2 = f.edit(first, "E2");
    e2.setTabOrder(-1);  // before E3 inside Panel1
    form.add<Label>("Label1");
    auto& disabled = f.edit(form, "E7");
    disabled.setEnabled(false);
    auto& notStop = f.edit(form, "E8");
    notStop.setTabStop(false);
    f.edit(form, "E9");
    // These tab orders are set after every child exists, so Panel1 is walked before Panel2 even
    // though Panel2 was made first.
    second.setTabOrder(5);
    first.setTabOrder(1);

    form.show();
    std::vector<std::string> order{focusedName(form)};
    for (int i = 0; i < 4; ++i) {
        user::press(form, {vk::Tab});
        order.push_back(focusedName(form));
    }
    // The walk is Panel1's E2 and E3, then E9, then into Panel2's group for E5, then back round to
    // E2; Shift+Tab from E2 goes back to E5.
    EXPECT_EQ((std::vector<std::string>{"E2", "E3", "E9", "E5", "E2"}), order);
    user::press(form, {vk::Tab, Shift});
    EXPECT_EQ("E5", focusedName(form));
}

TEST(Focus, ContainersRunExitAndEnterWhenTheFocusCrossesThem) {
    formstest::Fixture fx;
    FocusForm f;
    auto& group = f.form->add<GroupBox>("GroupBox1");
    group.onExit = [&](Control&) { f.log.push_back("exit GroupBox1"); };
    group.onEnter = [&](Control&) { f.log.push_back("enter GroupBox1"); };
    f.edit(group, "DBEdit12");
    f.edit(group, "DBEdit14");
    f.edit(*f.form, "DBEdit3");
    f.form->show();
    // Clearing drops the entries logged while show() placed the first focus.
    f.log.clear();
    user::press(*f.form, {vk::Tab});
    user::press(*f.form, {vk::Tab});
    user::press(*f.form, {vk::Tab});
    // Going from DBEdit12 to DBEdit14 stays inside the group, so only the edits log. Leaving for
    // DBEdit3 runs the edit's exit before the group's, and the group's enter comes before that of
    // its first edit when Tab wraps round.
    EXPECT_EQ(
        (std::vector<std::string>{"exit DBEdit12", "enter DBEdit14", "exit DBEdit14", "exit GroupBox1",
                                  "enter DBEdit3", "exit DBEdit3", "enter GroupBox1", "enter DBEdit12"}),
        f.log);
}

// Named controls, components and menu items are listed in creation order, including Edit1, which
// is nested in a panel; the unnamed edit is not listed.
TEST(Components, AreListedInTheOrderTheyWereCreatedAndForgottenWhenTheyGo) {
    auto form = createForm<Form>("F_Test");
    auto& panel = form->add<Panel>("Panel1");
    auto& menu = form->addComponent<PopupMenu>("PopupMenu1");
    menu.add("Item1", "&Um");
    panel.add<Edit>("Edit1");
    form->add<Edit>("");  // unnamed: not a component of the form
    auto names = [&] {
        std::vector<std::string> out;
        for (const Component* c : form->components()) out.push_back(c->name());
        return out;
    };
    EXPECT_EQ((std::vector<std::string>{"Panel1", "PopupMenu1", "Item1", "Edit1"}), names());
    {
        // A Component owned by the form is listed while it lives and removed when it is destroyed
        // at the end of this block, so Edit2 comes straight after Edit1.
        Component passing(form.get(), "Passing");
        EXPECT_EQ("Passing", names().back());
    }
    form->add<Edit>("Edit2");
    EXPECT_EQ((std::vector<std::string>{"Panel1", "PopupMenu1", "Item1", "Edit1", "Edit2"}), names());
}

TEST(Keyboard, ShortcutsOfTheFocusedControlsMenuComeBeforeTheWindowsAndDisabledItemsSwallowTheKey) {
    formstest::Fixture fx;
    FocusForm f;
    Form& form = *f.form;
    auto& formMenu = form.addComponent<PopupMenu>("PopupMenu1");
    auto& gridMenu = form.addComponent<PopupMenu>("PopupMenu2");
    form.setPopupMenu(&formMenu);
    auto& panel = form.add<Panel>("Panel1");
    auto& inner = f.edit(panel, "Word_Search");
    panel.setPopupMenu(&gridMenu);
    auto& other = f.edit(form, "Other");
    std::vector<std::string> ran;
    formMenu.add("OK1", "OK", {vk::Return}, [&](MenuItem&) { ran.push_back("OK1"); });
    gridMenu.add("Localizar1", "Localizar", {vk::Return}, [&](MenuItem&) { ran.push_back("Localizar1"); });
    auto& novo = formMenu.add("Novo1", "&Novo", {vk::Insert}, [&](MenuItem&) { ran.push_back("Novo1"); });
    int keyDowns = 0;
    other.onKeyDown = [&](Control&, KeyStroke&) { ++keyDowns; };

    form.show();
    inner.setFocus();
    // Word_Search sits in a panel that has its own popup menu, so Return runs Localizar1. Other
    // has no menu of its own, so the form's OK1 runs.
    user::press(form, {vk::Return});
    other.setFocus();
    user::press(form, {vk::Return});
    EXPECT_EQ((std::vector<std::string>{"Localizar1", "OK1"}), ran);

    novo.setEnabled(false);
    // The disabled item still takes Insert: nothing runs and Other's onKeyDown does not see the
    // key. F9 matches no shortcut, so it reaches onKeyDown.
    user::press(form, {vk::Insert});
    EXPECT_EQ(2u, ran.size());
    EXPECT_EQ(0, keyDowns);
    user::press(form, {vk::F9});
    EXPECT_EQ(1, keyDowns);
}

TEST(Keyboard, KeyPreviewLetsTheWindowSeeAndSwallowKeysFirst) {
    formstest::Fixture fx;
    FocusForm f;
    Form& form = *f.form;
    auto& memo = form.add<Memo>("DBMemo1");
    std::string seen;
    form.onKeyPress = [&](Control&, char32_t& key) {
        seen += "form ";
        if (key == U'x') key = 0;
    };
    memo.onKeyPress = [&](Control&, char32_t&) { seen += "memo "; };
    form.show();
    user::type(memo, "ax");
    EXPECT_EQ("memo memo ", seen);  // without key preview the window sees nothing
    form.setKeyPreview(true);
    seen.clear();
    user::type(memo, "ax");
    // With preview on, the form's handler runs before the memo's for each key; setting x to 0
    // stops it there, so the memo sees only the a.
    EXPECT_EQ("form memo form ", seen);
    EXPECT_EQ("a", memo.text());
}

TEST(Keyboard, TypingReplacesTheSelectionLeftByTabbingInAndEnterBreaksMemoLines) {
    formstest::Fixture fx;
    FocusForm f;
    auto& edit = f.edit(*f.form, "Edit1");
    auto& memo = f.form->add<Memo>("Memo1");
    edit.setText("old");
    f.form->show();
    // typeText and pressKey go to the active control. show() focused Edit1 with "old" selected, so
    // "ne" replaces it, Back leaves "n" and "ew" gives "new".
    f.form->typeText("ne");
    f.form->pressKey({vk::Back});
    f.form->typeText("ew");
    EXPECT_EQ("new", edit.text());
    memo.setFocus();
    f.form->typeText("a");
    f.form->pressKey({vk::Return});
    f.form->typeText("b");
    // In a memo, Return breaks the line instead of moving the focus.
    EXPECT_EQ("a\nb", memo.text());
    EXPECT_EQ(&memo, f.form->activeControl());
}

TEST(KeyStroke, ShortcutTextsReadBackAsTheSameKeys) {
    for (const char* text : {"Ins", "Alt+Enter", "Ctrl+Del", "Ctrl+F", "Ctrl+P", "F9", "Alt+F4", "Ctrl+L",
                             "Esc", "F3", "Ctrl+S", "Shift+Tab"}) {
        auto key = KeyStroke::parse(text);
        ASSERT_TRUE(key) << text;
        EXPECT_EQ(text, key->text());
    }
    // Alias and case differences parse to the same key, and an unknown modifier parses to an empty
    // result.
    EXPECT_EQ(KeyStroke::parse("Escape"), KeyStroke::parse("esc"));
    EXPECT_FALSE(KeyStroke::parse("Hyper+X"));
    EXPECT_EQ(114, KeyStroke::parse("F3")->code);
}

TEST(Focus, OnlyTheActivePageAndVisibleGroupsTakeTheFocus) {
    formstest::Fixture fx;
    FocusForm f;
    Form& form = *f.form;
    auto& pages = form.add<PageControl>("PageControl1");
    auto& geral = pages.addPage("TabSheet1", "Geral");
    auto& anexos = pages.addPage("Anexos", "Anexos");
    f.edit(geral, "DBEdit13");
    auto& group = geral.add<GroupBox>("GroupBox1");
    auto& account = f.edit(group, "DBEdit14");
    auto& grid = f.edit(anexos, "cxGrid1");
    form.show();

    EXPECT_EQ(&geral, pages.activePage());
    EXPECT_EQ("Geral", geral.caption());
    EXPECT_FALSE(grid.canFocus());  // on the page not shown
    user::press(form, {vk::Tab});
    EXPECT_EQ("DBEdit14", focusedName(form));

    // Hiding the group leaves DBEdit14 unable to take the focus, so the test moves the focus to
    // DBEdit13 itself.
    group.setVisible(false);  // the focus inside a group being hidden is the screen's to move
    EXPECT_FALSE(account.canFocus());
    user::focus(*pages.pages()[0]->children()[0]);
    user::press(form, {vk::Tab});
    // With the group hidden, DBEdit13 is the only control on the shown page that can take the
    // focus, so Tab comes back round to it.
    EXPECT_EQ("DBEdit13", focusedName(form));  // the hidden group is passed by
    group.setVisible(true);

    account.setFocus();
    pages.setActivePage(&anexos);  // the focus leaves the page that goes
    // Switching away from the page that holds the focus moves the focus to the page control
    // itself.
    EXPECT_EQ(&pages, form.activeControl());
    EXPECT_TRUE(grid.canFocus());
}
