/*
 * Exercises the list window TF_Lista_Teste through the EntryGrid fixture: rights flags and an
 * empty result decide which commands are enabled and whether their shortcuts act; toolbar
 * pictures, shortcut texts and translated captions; title clicks that rewrite the ordering line of
 * MainTable's statement; the filter command, which keeps confirmed criteria in Q_Criterio_Filtro2;
 * and the print preview title. Each test opens a fresh window with openList, which loads
 * kPlainStatement and an optional WHERE line before show. Dialogs are answered by handlers queued
 * with app.answerModal before the command that opens them is run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/C_FiltroGlobal2.h"
#include "framework/ToolbarFrame.h"
#include "platform/forms/UserInput.h"
#include "tests/framework/ListFormSupport.h"

using namespace forms;
using listformtest::TF_Lista_Teste;

namespace {

// The statement carries neither the WHERE nor the ORDER BY marker comment, so the first title
// click has to add both of them.
constexpr const char* kPlainStatement =
    "SELECT T.* FROM (SELECT CODIGO, NOME, DATA FROM NORVA.LISTA_TESTE) T";

class EntryGrid : public listformtest::ListFormTest {
  protected:
    // The SQL lines are added before show(), so the window opens on them; an empty where adds no
    // second line, and "WHERE 1 = 0" gives a list with no rows.
    FormPtr<TF_Lista_Teste> openList(const std::string& where = "") {
        auto form = createForm<TF_Lista_Teste>();
        form->MainTable.sql().add(kPlainStatement);
        if (!where.empty()) form->MainTable.sql().add(where);
        form->show();
        return form;
    }
    // Fills the dialog's criteria with one row when it opens, then confirms or cancels.
    void answerFilter(const std::string& campo, const std::string& operador, const std::string& valor,
                      ModalResult result = ModalResult::Ok) {
        // The handler runs later, when the dialog is opened modally, so it captures by copy;
        // references to answerFilter's parameters would no longer be valid by then.
        app.answerModal("F_FiltroGlobal2", [=](Form& f) {
            auto& dialog = static_cast<TF_FiltroGlobal2&>(f);
            dialog.Q_Criterio.append();
            dialog.Q_Criterio.fieldByName("CAMPO").setAsString(campo);
            dialog.Q_Criterio.fieldByName("OPERADOR").setAsString(operador);
            dialog.Q_Criterio.fieldByName("VALOR1").setAsString(valor);
            dialog.Q_Criterio.post();
            // Clicking B_OK or B_Cancela is what ends the modal run; the cast gives both branches
            // of the conditional the common type Control&.
            user::click(result == ModalResult::Ok ? static_cast<Control&>(dialog.B_OK) : dialog.B_Cancela);
        });
    }
    // Renders each criterion the window keeps as "CAMPO OPERADOR VALOR1", for example "NOME
    // CONTENDO abc", starting from the first row.
    static std::vector<std::string> storedCriteria(TF_EntryGrid5& form) {
        std::vector<std::string> out;
        db::Query& q = form.Q_Criterio_Filtro2;
        // An inactive query counts as no criteria, which is the state expected after the window is
        // closed.
        if (!q.active()) return out;
        for (q.first(); !q.eof(); q.next())
            out.push_back(q.fieldByName("CAMPO").asString() + " " + q.fieldByName("OPERADOR").asString() +
                          " " + q.fieldByName("VALOR1").asString());
        return out;
    }
};

}  // namespace

TEST_F(EntryGrid, RightsAndRowsDecideTheButtonsAndTheShortcutsOfDisabledCommandsDoNothing) {
    // The three rights flags (1 denies the right), whether the list is empty, and the expected
    // enabled state of new, change, delete and print.
    struct Case {
        int noInsert, noUpdate, noDelete;
        bool empty;
        bool novo, altera, exclui, imprime;
    };
    // For example, {0, 1, 0, false} still enables change, while an empty list disables change,
    // delete and print even when every right is granted.
    const Case cases[] = {
        {1, 0, 1, false, false, true, false, true}, {0, 0, 0, false, true, true, true, true},
        {0, 1, 0, false, true, true, true, true},  // no update right still opens the record
        {0, 0, 0, true, true, false, false, false}, {1, 1, 1, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Labels a failure with the flags and the emptiness, for example "010" or "000 empty".
        SCOPED_TRACE(testing::Message()
                     << c.noInsert << c.noUpdate << c.noDelete << (c.empty ? " empty" : ""));
        setRights(c.noInsert, c.noUpdate, c.noDelete);
        auto form = openList(c.empty ? "WHERE 1 = 0" : "");
        EXPECT_EQ(c.noInsert == 1, form->NO_Insert);
        EXPECT_EQ(c.noUpdate == 1, form->NO_Update);
        EXPECT_EQ(c.noDelete == 1, form->NO_Delete);
        EXPECT_EQ(c.novo, form->B_Novo.enabled());
        EXPECT_EQ(c.altera, form->B_Altera.enabled());
        EXPECT_EQ(c.exclui, form->B_Exclui.enabled());
        EXPECT_EQ(c.imprime, form->B_Print.enabled());
        EXPECT_EQ(c.novo, form->Novo1.enabled());
        EXPECT_EQ(c.altera, form->Altera1.enabled());
        EXPECT_EQ(c.exclui, form->Exclui1.enabled());
        EXPECT_EQ(c.imprime, form->Imprime1.enabled());
        // Filter and exit stay enabled whatever the rights and the rows are.
        EXPECT_TRUE(form->Filtro1.enabled());
        EXPECT_TRUE(form->Sair1.enabled());

        // Each shortcut is pressed once with the grid focused, so a counter must be exactly 1 when
        // its command is enabled and 0 when a disabled command's shortcut did nothing.
        user::focus(form->Grid1);
        user::press(*form, {vk::Insert});
        user::press(*form, {vk::Delete, Ctrl});
        user::press(*form, {vk::Return, Alt});
        EXPECT_EQ(c.novo ? 1 : 0, form->novo);
        EXPECT_EQ(c.exclui ? 1 : 0, form->exclui);
        EXPECT_EQ(c.altera ? 1 : 0, form->altera);
    }
}

TEST_F(EntryGrid, ToolbarCommandsCarryThePicturesOfTheirCommands) {
    auto form = openList();
    const std::pair<const Button*, const char*> pictures[] = {
        {&form->B_Novo, "new"},      {&form->B_Altera, "edit"},   {&form->B_Exclui, "delete"},
        {&form->B_Localiza, "find"}, {&form->B_Filtro, "filter"}, {&form->B_Pesquisa_Principal, "search"},
        {&form->B_Print, "print"},   {&form->B_Sair, "exit"},
    };
    // The button's name is streamed so that a failure names the button.
    for (auto [button, icon] : pictures) EXPECT_EQ(icon, button->icon()) << button->name();
    // The detail window's save command, and a button of no known command.
    EXPECT_STREQ("save", framework::commandIcon("B_Grava"));
    // A name that matches no known command gets no picture.
    EXPECT_STREQ("", framework::commandIcon("b_Empresa"));
}

TEST_F(EntryGrid, ShortcutsAndCaptionsFollowTheActiveLanguage) {
    auto form = openList();
    EXPECT_EQ("Ins", form->Novo1.shortcut().text());
    EXPECT_EQ("Alt+Enter", form->Altera1.shortcut().text());
    EXPECT_EQ("Ctrl+Del", form->Exclui1.shortcut().text());
    EXPECT_EQ("Ctrl+F", form->Filtro1.shortcut().text());
    EXPECT_EQ("Ctrl+P", form->Imprime1.shortcut().text());
    EXPECT_EQ("Alt+F4", form->Sair1.shortcut().text());
    // The main search button is hidden in this window.
    EXPECT_FALSE(form->B_Pesquisa_Principal.visible());

    // The dispatcher is a local object, so it is detached again at the end of the test; otherwise
    // the form would be left holding a pointer to it after it is destroyed.
    LangDispatcher dispatcher;
    form->siLang_F_EntryGrid5.setDispatcher(&dispatcher);
    dispatcher.setActiveLanguage(English);
    // The English captions keep their & accelerator markers, and IDS_0 is read from the same
    // language component.
    EXPECT_EQ("E&xit", form->B_Sair.caption());
    EXPECT_EQ("&Delete", form->Exclui1.caption());
    EXPECT_EQ("Report", form->siLang_F_EntryGrid5.text("IDS_0"));
    dispatcher.setActiveLanguage(Spanish);
    EXPECT_EQ("En&contra", form->B_Localiza.caption());
    EXPECT_EQ("Cria um novo registro", form->B_Novo.hint());
    form->siLang_F_EntryGrid5.setDispatcher(nullptr);
}

// The first click, on NOME, appends both markers and an ORDER BY line after the statement. The
// second click, on CODIGO, replaces only that last line, so the statement stays at four lines.
TEST_F(EntryGrid, FirstTitleClickAddsBothMarkersAndTheSecondReplacesOnlyTheOrdering) {
    auto form = openList();
    ASSERT_TRUE(user::titleClick(form->Grid1, form->Grid1.column(1)));  // NOME
    EXPECT_EQ((std::vector<std::string>{kPlainStatement, "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                        "ORDER BY \"NOME\""}),
              form->MainTable.sql().lines());
    ASSERT_TRUE(user::titleClick(form->Grid1, form->Grid1.column(0)));  // CODIGO
    EXPECT_EQ((std::vector<std::string>{kPlainStatement, "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                        "ORDER BY \"CODIGO\""}),
              form->MainTable.sql().lines());
    // The table is reopened in the new order, so its first row holds the lowest code, 3, and the
    // last transcript entry shows the cursor restored to its default.
    ASSERT_TRUE(form->MainTable.active());
    form->MainTable.first();
    EXPECT_EQ(3, form->MainTable.fieldByName("CODIGO").asInteger());
    EXPECT_EQ("cursor default", app.transcript().back());
}

// The statement starts with the WHERE marker and a condition. The title click must keep both and
// add the ORDER BY marker and line after them, giving five lines with the ordering at index 4 and
// still four rows.
TEST_F(EntryGrid, TitleClickKeepsAnExistingFilterAndTheViewClickFlipsTheDirection) {
    auto form = openList("/* Clausula WHERE */");
    form->MainTable.sql().add("WHERE \"CODIGO\" > 4");
    form->MainTable.open();
    user::titleClick(form->Grid1, form->Grid1.column(2));
    EXPECT_EQ(5, form->MainTable.sql().count());
    EXPECT_EQ("ORDER BY \"DATA\"", form->MainTable.sql()[4]);
    EXPECT_EQ(4, form->MainTable.recordCount());

    // The table view: field and direction come from its focused column.
    form->Grid1.setFocusedColumn(1);
    form->Grid1.column(1).setSortOrder(SortOrder::Ascending);
    form->CliqueTituloCxGrid(form->Grid1, form->Grid1.column(0));
    EXPECT_EQ("ORDER BY \"NOME\" DESC", form->MainTable.sql()[4]);
    EXPECT_EQ(SortOrder::Ascending, form->Grid1.column(1).sortOrder());
    form->Grid1.column(1).setSortOrder(SortOrder::None);
    form->CliqueTituloCxGrid(form->Grid1, form->Grid1.column(0));
    EXPECT_EQ("ORDER BY \"NOME\" ASC", form->MainTable.sql()[4]);
    EXPECT_EQ(5, form->MainTable.sql().count());
    EXPECT_EQ(4, form->MainTable.recordCount());
}

// Confirming filters the list to two rows, clears the window's pointer to the dialog, and keeps
// the criterion for the next filter.
TEST_F(EntryGrid, ConfirmedFilterIsKeptForTheNextOneAndCancelOrRejectionChangeNothing) {
    auto form = openList();
    answerFilter("NOME", "CONTENDO", "abc");
    ASSERT_TRUE(user::click(form->B_Filtro));
    EXPECT_EQ(2, rowCount(form->MainTable));
    EXPECT_EQ(nullptr, form->F_FiltroGlobal2);
    const std::vector<std::string> kept{"NOME CONTENDO abc"};
    EXPECT_EQ(kept, storedCriteria(*form));
    const auto sqlAfterFilter = form->MainTable.sql().lines();

    // The next filter starts from the kept criteria; cancelling it changes nothing.
    app.answerModal("F_FiltroGlobal2", [](Form& f) {
        auto& dialog = static_cast<TF_FiltroGlobal2&>(f);
        EXPECT_EQ(1, dialog.Q_Criterio.recordCount());
        dialog.Q_Criterio.first();
        EXPECT_EQ("abc", dialog.Q_Criterio.fieldByName("VALOR1").asString());
        dialog.Q_Criterio.edit();
        dialog.Q_Criterio.fieldByName("VALOR1").setAsString("xyz");
        dialog.Q_Criterio.post();
        user::click(dialog.B_Cancela);
    });
    // Moving to the second row makes a reopen visible, because a reopen would return the cursor to
    // the first record.
    form->MainTable.first();
    form->MainTable.next();
    // The handler edits the kept value to "xyz" and then cancels, so the kept criterion must still
    // read "abc".
    ASSERT_TRUE(user::press(*form, {'F', Ctrl}));
    EXPECT_EQ(sqlAfterFilter, form->MainTable.sql().lines());
    EXPECT_EQ(1, form->MainTable.recNo());  // not even reopened
    EXPECT_EQ(kept, storedCriteria(*form));

    // A LIKE on a number field fails the test run: the message, the previous criteria stay.
    answerFilter("CODIGO", "CONTENDO", "1");
    // CONTENDO on the number field is rejected: the error message is shown, and both the statement
    // and the kept criteria stay. allAnswersUsed confirms that every queued handler ran.
    ASSERT_TRUE(user::click(form->B_Filtro));
    EXPECT_EQ("message error: Erro no Critério de Seleção!", app.transcript().back());
    EXPECT_EQ(sqlAfterFilter, form->MainTable.sql().lines());
    EXPECT_EQ(kept, storedCriteria(*form));
    EXPECT_TRUE(app.allAnswersUsed());

    // Closing the window forgets the criteria.
    form->close();
    EXPECT_TRUE(storedCriteria(*form).empty());
}

// With Grid unset, printing produces no transcript line that starts with "preview"; rfind with
// position 0 tests for that prefix.
TEST_F(EntryGrid, PrintPreviewsTheGridWithTheTranslatedTitle) {
    auto form = openList();
    ASSERT_TRUE(user::click(form->B_Print));
    EXPECT_TRUE(std::none_of(app.transcript().begin(), app.transcript().end(),
                             [](const std::string& l) { return l.rfind("preview", 0) == 0; }));
    // Once Grid points at Grid1, the replaced previewReport hook is called once with the
    // Portuguese title; columns counts those calls.
    form->Grid = &form->Grid1;
    int columns = 0;
    app.previewReport = [&](report::Report&, const std::string& title) {
        EXPECT_EQ("Listagem Lista de Teste", title);
        ++columns;
    };
    ASSERT_TRUE(user::press(*form, {'P', Ctrl}));
    EXPECT_EQ(1, columns);

    // While scope is alive, printing goes to recorder, so the Spanish title is read from
    // recorder's transcript rather than from app's.
    forms::HeadlessApplication recorder;  // the default hook writes the transcript
    ApplicationScope scope(recorder);
    LangDispatcher dispatcher;
    form->siLang_F_EntryGrid5.setDispatcher(&dispatcher);
    dispatcher.setActiveLanguage(Spanish);
    ASSERT_TRUE(user::click(form->B_Print));
    EXPECT_EQ("preview ListadoLista de Teste", recorder.transcript().back());
    form->siLang_F_EntryGrid5.setDispatcher(nullptr);
}
