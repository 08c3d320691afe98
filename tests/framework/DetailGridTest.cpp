// The detail template's own mechanics over a small list: its commands and menus, Enter, the
// exit check before a save, the view-only lock and the look-only opening. The save and delete
// transactions are exercised on the requisition list over the demo database.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/C_DetailGrid2.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Grid.h"
#include "platform/forms/UserInput.h"
#include "tests/framework/ListFormSupport.h"

using namespace forms;
using listformtest::TF_Lista_Teste;

namespace {

// A derived detail form as the screens build them: edits, a memo, a plain grid with the inner
// menu, a grid view and a command of its own that the form's show handler enables.
class TF_Detalhe_Teste : public TF_DetailGrid2 {
  public:
    // Both edits and the memo bind to the list's DataSource, the memo sharing NOME with DBEdit2;
    // the five controls are stacked 30 pixels apart from top 50, and FirstTabField makes DBEdit1
    // the control focused on show.
    explicit TF_Detalhe_Teste(DataSource& DS) : TF_DetailGrid2("F_Detalhe_Teste") {
        setCaption("Detalhe de Teste");
        setSize(500, 320);
        DBEdit1.bind(&DS, "CODIGO");
        DBEdit2.bind(&DS, "NOME");
        DBMemo1.bind(&DS, "NOME");
        int top = 50;
        for (Control* c : std::initializer_list<Control*>{&DBEdit1, &DBEdit2, &DBMemo1, &Grid1, &GridView1}) {
            c->setBounds(8, top, 300, 24);
            top += 30;
        }
        Grid1.bind(&DS);
        for (const char* field : {"CODIGO", "NOME", "DATA"})
            Grid1.addColumn(std::string("Grid1") + field, field, field);
        Grid1.setPopupMenu(&PopupMenu2);
        GridView1.bind(&DS);
        B_Extra.setEnabled(false);
        FirstTabField = &DBEdit1;
    }
    // These members are initialized before the constructor body runs, in declaration order, so the
    // body can already bind and place them.
    DBEdit& DBEdit1 = add<DBEdit>("DBEdit1");
    DBEdit& DBEdit2 = add<DBEdit>("DBEdit2");
    DBMemo& DBMemo1 = add<DBMemo>("DBMemo1");
    DataGrid& Grid1 = add<DataGrid>("Grid1", ControlKind::DataGrid);
    DataGrid& GridView1 = add<DataGrid>("GridView1", ControlKind::GridView);
    // Both buttons are added to the inherited ToolBar1 after the template's own, which is why they
    // follow B_Novo, B_Grava and B_Sair in the toolbar listing.
    SpeedButton& B_Anexo = framework::addToolButton(ToolBar1, "B_Anexo", "&Anexo", "Anexa um arquivo");
    SpeedButton& B_Extra = framework::addToolButton(ToolBar1, "B_Extra", "E&xtra", "Sempre desabilitado");
    // Counts FormShow calls, so the tests can see the show handler run again on each opening.
    int shows = 0;

    // The base handler runs first; B_Anexo is then enabled on every show, while B_Extra stays
    // disabled from the constructor.
    void FormShow(Form& sender) override {
        TF_DetailGrid2::FormShow(sender);
        ++shows;
        B_Anexo.setEnabled(true);  // as the requisition form enables its commands each time
    }
};

class DetailGrid : public listformtest::ListFormTest {
  protected:
    void SetUp() override {
        ListFormTest::SetUp();
        // With rights (0, 0, 0) the detail opens unlocked; the view-only tests switch to (0, 1,
        // 0).
        setRights(0, 0, 0);
        list = createForm<TF_Lista_Teste>();
        list->MainTable.sql().add(
            "SELECT T.* FROM (SELECT CODIGO, NOME, DATA FROM NORVA.LISTA_TESTE) T ORDER BY 1");
        // The update object applies these statements on save; modify and delete find the row by
        // :OLD_CODIGO, so a changed code still reaches the stored row.
        list->UPD_MainTable.insertSQL.add(
            "INSERT INTO NORVA.LISTA_TESTE (CODIGO, NOME, DATA, EMPRESA) VALUES (:CODIGO, :NOME, :DATA, 1)");
        list->UPD_MainTable.modifySQL.add(
            "UPDATE NORVA.LISTA_TESTE SET CODIGO = :CODIGO, NOME = :NOME, DATA = :DATA WHERE CODIGO = "
            ":OLD_CODIGO");
        list->UPD_MainTable.deleteSQL.add("DELETE FROM NORVA.LISTA_TESTE WHERE CODIGO = :OLD_CODIGO");
        list->show();
        // The list is shown before the detail is created over its DataSource.
        detail = createForm<TF_Detalhe_Teste>(list->DS_MainTable);
    }
    void TearDown() override {
        // The detail goes first because it is bound to the list's DataSource.
        detail.reset();
        list.reset();
        ListFormTest::TearDown();
    }

    db::Query& table() { return list->MainTable; }
    // Reads the table through a separate query, one "CODIGO NOME" string per row in code order, so
    // it shows what is stored rather than the list's cache.
    std::vector<std::string> names() {
        db::Query q("Data_Base");
        q.sql().add("SELECT CODIGO || ' ' || NOME R FROM NORVA.LISTA_TESTE ORDER BY CODIGO");
        q.open();
        std::vector<std::string> out;
        for (; !q.eof(); q.next()) out.push_back(q.field(0).asString());
        return out;
    }
    // The next modal run of the detail window performs `action`.
    void whenShown(std::function<void(TF_Detalhe_Teste&)> action) {
        // The answer is registered under the detail's form name, so the form handed to it is the
        // detail and the downcast holds.
        app.answerModal("F_Detalhe_Teste", [action](Form& f) { action(static_cast<TF_Detalhe_Teste&>(f)); });
    }

    FormPtr<TF_Lista_Teste> list;
    FormPtr<TF_Detalhe_Teste> detail;
};

// Each item becomes its name, its caption and, if it has one, its shortcut text, separated by
// spaces; the separator N1 shows as "-".
std::vector<std::string> itemsOf(const PopupMenu& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu.items())
        out.push_back(item->name() + " " + item->caption() +
                      (item->shortcut().empty() ? "" : " " + item->shortcut().text()));
    return out;
}

}  // namespace

TEST_F(DetailGrid, ToolbarMenusShortcutsAndTheTranslatorsTable) {
    TF_DetailGrid2& f = *detail;
    std::vector<std::string> buttons;
    for (const auto& b : f.ToolBar1.children())
        buttons.push_back(b->name() + " " + b->caption() + " | " + b->hint());
    EXPECT_EQ((std::vector<std::string>{"B_Novo &Novo | Grava e insere um novo registro",
                                        "B_Grava &Grava | Grava e fecha a tela",
                                        "B_Sair &Sair | Fechar a tela", "B_Anexo &Anexo | Anexa um arquivo",
                                        "B_Extra E&xtra | Sempre desabilitado"}),
              buttons);
    EXPECT_EQ(colors::White, f.Panel_ToolBar.color());
    EXPECT_EQ(&f.PopupMenu1, f.popupMenu());
    EXPECT_TRUE(f.keyPreview());
    EXPECT_EQ(FormPosition::ScreenCenter, f.position());
    EXPECT_EQ(
        (std::vector<std::string>{"Novo1 &Novo Ins", "Grava1 &Grava Ctrl+S", "N1 -", "Sair1 &Sair Esc"}),
        itemsOf(f.PopupMenu1));
    EXPECT_EQ((std::vector<std::string>{"Adiciona1 &Adiciona Ins", "Modifica1 &Modifica Alt+Enter",
                                        "Exclui1 &Exclui Ctrl+Del"}),
              itemsOf(f.PopupMenu2));
    // The inner menu's items carry no click handlers in the template itself.
    EXPECT_FALSE(f.Adiciona1.onClick || f.Modifica1.onClick || f.Exclui1.onClick);

    LangDispatcher dispatcher;
    // Once the dispatcher is attached, each language switch retranslates the captions; Grava,
    // Modifica and B_Novo keep the same text in all three languages.
    f.siLang_F_DetailGrid2.setDispatcher(&dispatcher);
    struct Case {
        Language language;
        std::vector<std::string> captions;  // Novo1, Sair1, Exclui1, Adiciona1, Grava1, Modifica1, B_Novo
    };
    const Case cases[] = {
        {Spanish, {"&Nuevo", "&Salir", "&Borra", "&Añade", "&Grava", "&Modifica", "&Novo"}},
        {English, {"&New", "E&xit", "&Delete", "&Adds", "&Grava", "&Modifica", "&Novo"}},
        {Portuguese, {"&Novo", "&Sair", "&Exclui", "&Adiciona", "&Grava", "&Modifica", "&Novo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LangDispatcher::languageName(c.language));
        dispatcher.setActiveLanguage(c.language);
        EXPECT_EQ(c.captions,
                  (std::vector<std::string>{f.Novo1.caption(), f.Sair1.caption(), f.Exclui1.caption(),
                                            f.Adiciona1.caption(), f.Grava1.caption(), f.Modifica1.caption(),
                                            f.B_Novo.caption()}));
    }
    // Detached so that the form does not refer to the local dispatcher after it is gone.
    f.siLang_F_DetailGrid2.setDispatcher(nullptr);
}

TEST_F(DetailGrid, EnterMovesOnExceptInAPlainGridWhichMovesItsColumnAndAMemoWhichKeepsTheKey) {
    TF_Detalhe_Teste& f = *detail;
    f.show();
    ASSERT_EQ(&f.DBEdit1, f.activeControl());  // the first field of the form
    user::press(f, {vk::Return});
    EXPECT_EQ(&f.DBEdit2, f.activeControl());
    user::press(f, {vk::Return});
    EXPECT_EQ(&f.DBMemo1, f.activeControl());
    const std::string before = f.DBMemo1.text();
    user::typeText(f, "a");
    user::press(f, {vk::Return});
    user::typeText(f, "b");
    EXPECT_EQ(&f.DBMemo1, f.activeControl());
    // The memo kept Enter as a newline between the two typed letters and kept the focus.
    EXPECT_EQ(before + "a\nb", f.DBMemo1.text());
    user::focus(f.Grid1);
    std::vector<int> columns;
    for (int i = 0; i < 4; ++i) {
        user::press(f, {vk::Return});
        columns.push_back(f.Grid1.focusedColumn());
    }
    // Starting in column 0 of the three columns, Enter steps to 1 and 2, wraps to 0, then goes to
    // 1, and the focus never leaves the grid.
    EXPECT_EQ((std::vector<int>{1, 2, 0, 1}), columns);
    EXPECT_EQ(&f.Grid1, f.activeControl());
    // Drops whatever edit the typing started on the list's table before the form is hidden.
    table().cancel();
    f.hide();
}

TEST_F(DetailGrid, TheFocusedEditsExitCheckRunsOnceWithItsTextStoredBeforeTheSaveAndKeepsTheFocus) {
    std::vector<std::string> seen;
    // The exit handler records the stored name and whether a transaction is open; "Setenta"
    // without the suffix shows that it runs before the save opens its transaction.
    detail->DBEdit2.onExit = [&](Control&) {
        seen.push_back(table().fieldByName("NOME").asString() +
                       (list->MainTable.database().inTransaction() ? " in transaction" : ""));
    };
    whenShown([&](TF_Detalhe_Teste& f) {
        user::type(f.DBEdit1, "77");
        user::type(f.DBEdit2, "Setenta");
        EXPECT_EQ(std::vector<std::string>{}, seen);  // still typing in it
        // Grava runs the focused DBEdit2's exit check once, after the typed text is stored in the
        // field, and leaves the focus on DBEdit2.
        f.Grava();
        EXPECT_EQ(std::vector<std::string>{"Setenta"}, seen);
        EXPECT_EQ(&f.DBEdit2, f.activeControl());
        ASSERT_TRUE(f.DBEdit2.onExit);  // attached again
        user::focus(f.DBEdit1);
        // Leaving the edit afterwards fires the reattached check again, so seen holds two entries.
        EXPECT_EQ(2u, seen.size());
        user::click(f.B_Sair);
    });
    detail->NovoRegistro(table());
    // The save done by Grava stored row 77 and left no cached update behind.
    EXPECT_EQ("77 Setenta", names().back());
    EXPECT_FALSE(table().updatesPending());
}

// Every kind of grid is locked: a grid view edits its rows as a plain grid does.
TEST_F(DetailGrid, ViewOnlyLocksCommandsAndGridsUntilTheNextNewRecordWhichGivesTheirStatesBack) {
    // Already read-only before the lock, so that it must come back read-only rather than being
    // made editable.
    auto& readOnlyGrid = detail->add<DataGrid>("Grid2", ControlKind::DataGrid);
    readOnlyGrid.setReadOnly(true);
    auto lockedState = [&](TF_Detalhe_Teste& f) {
        std::vector<std::string> out;
        for (Control* c :
             std::initializer_list<Control*>{&f.B_Novo, &f.B_Grava, &f.B_Sair, &f.B_Anexo, &f.B_Extra})
            out.push_back(c->name() + (c->enabled() ? " on" : " off"));
        for (const PopupMenu* m : {&f.PopupMenu1, &f.PopupMenu2})
            for (const auto& item : m->items())
                out.push_back(item->name() + (item->enabled() ? " on" : " off"));
        for (Control* g : std::initializer_list<Control*>{&f.Grid1, &readOnlyGrid, &f.GridView1})
            out.push_back(g->name() + (g->readOnly() ? " read-only" : " editable"));
        return out;
    };
    // Locked: every command except B_Sair and Sair1 is off, and every grid is read-only.
    const std::vector<std::string> locked = {
        "B_Novo off",    "B_Grava off", "B_Sair on",       "B_Anexo off",     "B_Extra off",
        "Novo1 off",     "Grava1 off",  "N1 off",          "Sair1 on",        "Adiciona1 off",
        "Modifica1 off", "Exclui1 off", "Grid1 read-only", "Grid2 read-only", "GridView1 read-only"};
    // Free: B_Extra stays off and Grid2 stays read-only, as they were before the lock.
    const std::vector<std::string> free = {
        "B_Novo on",    "B_Grava on", "B_Sair on",      "B_Anexo on",      "B_Extra off",
        "Novo1 on",     "Grava1 on",  "N1 on",          "Sair1 on",        "Adiciona1 on",
        "Modifica1 on", "Exclui1 on", "Grid1 editable", "Grid2 read-only", "GridView1 editable"};

    // With these rights the detail opens view-only, which sets NO_Update.
    setRights(0, 1, 0);
    // Twice in a row: the second opening must not take the locked state for the one to give back.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        whenShown([&](TF_Detalhe_Teste& f) {
            EXPECT_TRUE(f.NO_Update);
            EXPECT_EQ(locked, lockedState(f));
            user::type(f.DBEdit2, "mudado");
            user::press(f, {'S', Ctrl});   // Grava1 is off
            user::press(f, {vk::Insert});  // Novo1 is off
            // The typing still put the table in edit, but neither shortcut saved or inserted the
            // record.
            EXPECT_EQ(db::DatasetState::Edit, table().state());
            EXPECT_TRUE(f.visible());
            user::press(f, {vk::Escape});  // closes without a question
            EXPECT_FALSE(f.visible());
        });
        // After Escape the change is dropped without any message and the table returns to browse.
        detail->AlteraRegistro(table());
        EXPECT_TRUE(app.messages().empty());
        EXPECT_EQ(db::DatasetState::Browse, table().state());
        EXPECT_EQ(opening == 0 ? 1 : 2, detail->shows);  // the show handler comes back for a change
    }
    // After closing, the detail keeps the locked state until the next NovoRegistro.
    EXPECT_EQ(locked, lockedState(*detail));
    // The stored rows are unchanged: nothing typed in view-only reached the table.
    EXPECT_EQ((std::vector<std::string>{"3 D'Ávila", "5 abcde", "7 ", "12 xyz", "20 abc"}), names());

    setRights(0, 0, 0);
    whenShown([&](TF_Detalhe_Teste& f) {
        EXPECT_EQ(free, lockedState(f));
        EXPECT_EQ(db::DatasetState::Insert, table().state());
        user::click(f.B_Sair);
    });
    // With the rights back, this opening gives every state back and runs the show handler a third
    // time.
    detail->NovoRegistro(table());
    EXPECT_EQ(3, detail->shows);
}

// The table keeps 512 locked components; the lock goes on past it so that nothing is left
// unlocked, and every one comes back.
TEST_F(DetailGrid, PastFiveHundredAndTwelveLockedComponentsEveryOneIsLockedAndGivenBack) {
    // 600 buttons go past the table's 512; button 550 is disabled beforehand, so it must come back
    // disabled.
    std::vector<SpeedButton*> many;
    for (int i = 0; i < 600; ++i)
        many.push_back(&detail->ToolBar1.add<SpeedButton>("B_Muitos" + std::to_string(i)));
    many[550]->setEnabled(false);
    auto enabledCount = [&] {
        int n = 0;
        for (SpeedButton* b : many) n += b->enabled();
        return n;
    };
    setRights(0, 1, 0);
    whenShown([&](TF_Detalhe_Teste& f) {
        // All 600 are off, the ones past the 512th included.
        EXPECT_EQ(0, enabledCount());
        EXPECT_FALSE(f.Adiciona1.enabled());  // created before the buttons, still in the table
        EXPECT_TRUE(f.Grid1.readOnly());
        user::click(f.B_Sair);
    });
    detail->AlteraRegistro(table());
    setRights(0, 0, 0);
    whenShown([&](TF_Detalhe_Teste& f) {
        // 599 is the 600 buttons minus the one disabled before the lock.
        EXPECT_EQ(599, enabledCount());
        EXPECT_FALSE(many[550]->enabled());
        EXPECT_FALSE(f.Grid1.readOnly());
        user::click(f.B_Sair);
    });
    detail->NovoRegistro(table());
}

TEST_F(DetailGrid, LookingAtARecordOffersNoSavingCommandsAndLeavesTheRecordAlone) {
    // This puts the list on the row with code 5, as DBEdit1 shows inside the window.
    table().moveTo(1);
    whenShown([&](TF_Detalhe_Teste& f) {
        for (bool on : {f.B_Grava.enabled(), f.B_Novo.enabled(), f.Grava1.enabled(), f.Novo1.enabled()})
            EXPECT_FALSE(on);
        EXPECT_TRUE(f.B_Sair.enabled());
        EXPECT_EQ(db::DatasetState::Browse, table().state());
        EXPECT_EQ("5", f.DBEdit1.text());
        user::press(f, {vk::Escape});
    });
    // ConsultaRegistro opens the record look-only: the saving commands are off and the table stays
    // in browse.
    detail->ConsultaRegistro(table());
    EXPECT_FALSE(detail->visible());
    // After closing, the saving commands are enabled again for later openings.
    for (bool on : {detail->B_Grava.enabled(), detail->B_Novo.enabled(), detail->Grava1.enabled(),
                    detail->Novo1.enabled()})
        EXPECT_TRUE(on);
    EXPECT_EQ(1, table().recNo());
}

TEST_F(DetailGrid, ClosingAsksOnlyWhenTheRecordOrTheCacheHoldsAChangeAndFollowsTheAnswer) {
    struct Case {
        const char* what;
        bool change;         // the user changes the name
        bool postFirst;      // ... and the change is posted to the cache, not applied
        ModalResult answer;  // None: no question expected
        const char* stored;  // the name of code 5 in the table afterwards
    };
    const Case cases[] = {
        {"nothing changed", false, false, ModalResult::None, "abcde"},
        {"saved on Yes", true, false, ModalResult::Yes, "mudado"},
        {"dropped on No", true, false, ModalResult::No, "abcde"},
        {"a posted change dropped on No", true, true, ModalResult::No, "abcde"},
        {"a posted change saved on Yes", true, true, ModalResult::Yes, "mudado"},
    };
    // Restores row 5's stored name, reopens the list and moves to that row, so each case starts
    // with no change and no cached update.
    auto onCodeFiveAsRead = [&] {
        run("UPDATE NORVA.LISTA_TESTE SET NOME = 'abcde' WHERE CODIGO = 5");
        table().close();
        table().open();
        table().locate("CODIGO", db::Variant(5));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onCodeFiveAsRead();
        // Queues the answer to the confirmation; for None nothing is queued, and no question may
        // appear.
        if (c.answer != ModalResult::None) app.answerMessage(c.answer);
        whenShown([&](TF_Detalhe_Teste& f) {
            if (c.change) user::type(f.DBEdit2, "mudado");
            if (c.postFirst) {
                // updateRecord moves the edit's text into the field and post puts it in the cache,
                // so the change exists only as a pending update.
                f.DBEdit2.updateRecord();
                table().post();
            }
            user::click(f.B_Sair);
        });
        detail->AlteraRegistro(table());
        auto shown = app.takeMessages();
        // Exactly one question appears when there is a change, and none otherwise.
        ASSERT_EQ(c.answer == ModalResult::None ? 0u : 1u, shown.size());
        if (!shown.empty()) {
            EXPECT_EQ("Dados alterados. Deseja gravar o registro?", shown[0].text);
            EXPECT_EQ(MessageKind::Confirmation, shown[0].kind);
            // Three buttons, matching the Yes, No and Cancel answers used in this test.
            EXPECT_EQ(3u, shown[0].buttons.size());
        }
        EXPECT_EQ(std::string("5 ") + c.stored, names()[1]);
        // Whatever the answer, no cached update remains afterwards.
        EXPECT_FALSE(table().updatesPending());
        EXPECT_EQ(c.stored, table().fieldByName("NOME").asString());
    }

    // Cancel keeps the window open on the record as typed.
    onCodeFiveAsRead();
    // Two answers are queued in order: Cancel for the first B_Sair and No for the second.
    app.answerMessage(ModalResult::Cancel);
    app.answerMessage(ModalResult::No);
    whenShown([&](TF_Detalhe_Teste& f) {
        user::type(f.DBEdit2, "outro");
        user::click(f.B_Sair);
        EXPECT_TRUE(f.visible());
        // After Cancel the typed text is still in the record.
        EXPECT_EQ("outro", table().fieldByName("NOME").asString());
        user::click(f.B_Sair);
        EXPECT_FALSE(f.visible());
    });
    detail->AlteraRegistro(table());
    // The final No drops the change, so the stored name is unchanged.
    EXPECT_EQ("5 abcde", names()[1]);
}
