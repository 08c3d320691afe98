/*
 * Drives the TF_PesquisaGlobal5Report search dialog as a user would and checks what Open returns.
 * Each test first queues the user's actions with app.answerModal, then calls Open, which shows the
 * dialog modally. Open returns a list of keys, an empty list when OK is pressed with nothing
 * checked, or nullopt on cancel or failure. openMulti fills parametrosPesquisa and turns on
 * multiple selection before Open. Several tests also check that after Open the parameters are back
 * at their reset values, which is why each Open sets them again.
 */
#include <gtest/gtest.h>

#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/forms/UserInput.h"
#include "tests/lookup/SearchFixture.h"

namespace user = forms::user;
using Keys = std::optional<std::vector<std::string>>;

namespace {

// SEL comes first as each row's check mark. ATIVO is included so that the dialog can find the
// activity column by name and filter on it.
const std::string kMulti =
    "SELECT 0 AS SEL, CODIGO, DESCRICAO, ATIVO FROM NORVA_MAT.ITEM WHERE CODIGO IN (1, 2, 3, 4)";

class PesquisaGlobal5ReportTest : public searchtest::SearchTest {
  protected:
    Keys openMulti(const std::string& sql = kMulti) {
        dialog->parametrosPesquisa.Sql = sql;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        return dialog->Open();
    }
    forms::DataGrid& view() { return dialog->cxGrid1DBTableView1; }
    // Reads up to 1000 rows and takes each cell from the CODIGO column looked up by field name, so
    // the result does not depend on column positions or on which columns are hidden.
    std::vector<std::string> codes() {
        std::vector<std::string> out;
        view().readRows(1000);
        for (int r = 0; r < view().rowCount(); ++r)
            out.push_back(view().cellText(r, *view().columnByField("CODIGO")));
        return out;
    }
    // Toggles the mark of one row, so checking the same row twice unchecks it.
    void check(int row) { user::toggleCheck(view(), row, dialog->grdColunSelecionado); }
    // Counts marks only over the rows the view currently holds.
    int checkedCount() {
        int n = 0;
        for (int r = 0; r < view().rowCount(); ++r) n += view().cellChecked(r, dialog->grdColunSelecionado);
        return n;
    }

    forms::FormPtr<TF_PesquisaGlobal5Report> dialog = forms::createForm<TF_PesquisaGlobal5Report>();
};

// Rows 2 and 0 of the listed {1, 2, 4} are codes 4 and 1. They come back as {1, 4}, which is the
// query's order rather than the click order.
TEST_F(PesquisaGlobal5ReportTest, ReturnsTheCheckedRowsInTheQuerysOrder) {
    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form&) {
        // ATIVO found by name: only the active rows 1, 2 and 4 are listed at first.
        EXPECT_EQ(codes(), (std::vector<std::string>{"1", "2", "4"}));
        check(2);
        check(0);
        user::click(dialog->B_OK);
    });
    EXPECT_EQ(openMulti(), (std::vector<std::string>{"1", "4"}));
    // Read: the parameters are back at their reset values.
    EXPECT_TRUE(dialog->parametrosPesquisa.Sql.empty());
    // ResultField returns to 1 even though openMulti never set it.
    EXPECT_EQ(dialog->parametrosPesquisa.ResultField.asInteger(), 1);
    EXPECT_FALSE(dialog->parametrosPesquisa.utilizaMultiplasSelecao);
}

// OK with nothing checked gives an empty list, which is not the same as nullopt. Escape after
// checking a row gives nullopt and also clears nomeCampoAtivo, which was set before Open.
TEST_F(PesquisaGlobal5ReportTest, NothingCheckedGivesAnEmptyListAndCancelGivesNothing) {
    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form&) { user::click(dialog->B_OK); });
    EXPECT_EQ(openMulti(), std::vector<std::string>{});
    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form& f) {
        check(0);
        user::press(f, {forms::vk::Escape});
    });
    dialog->parametrosPesquisa.nomeCampoAtivo = "ATIVO";
    EXPECT_EQ(openMulti(), std::nullopt);
    EXPECT_TRUE(dialog->parametrosPesquisa.nomeCampoAtivo.empty());
    EXPECT_TRUE(dialog->parametrosPesquisa.Sql.empty());
}

// A one-row query returns without showing the dialog, so the first answer fails the test if it
// runs. clearAnswers drops that unused answer so the next Open does not consume it. Typing "porca"
// and pressing Return narrows the list to code 2, which is returned without being checked.
TEST_F(PesquisaGlobal5ReportTest, ASingleRowReturnsAtOnceCheckedOrNot) {
    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form&) { ADD_FAILURE() << "already closed"; });
    EXPECT_EQ(openMulti("SELECT 0 AS SEL, CODIGO, DESCRICAO FROM NORVA_MAT.ITEM WHERE CODIGO = 2"),
              (std::vector<std::string>{"2"}));
    app.clearAnswers();
    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form& f) {
        user::type(dialog->Word_Search, "porca");
        user::press(f, {forms::vk::Return});
    });
    EXPECT_EQ(openMulti(), (std::vector<std::string>{"2"}));
}

// Row 0 is checked (code 1); double-clicking row 2 (code 4) adds it and closes the dialog with
// both, in query order.
TEST_F(PesquisaGlobal5ReportTest, DoubleClickAddsTheRowToThoseCheckedSoFar) {
    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form&) {
        check(0);
        user::selectRow(view(), 2);
        user::doubleClick(view());
    });
    EXPECT_EQ(openMulti(), (std::vector<std::string>{"1", "4"}));
}

// After checking row 1 and inverting, the other two rows are checked. Clicking chkInativos runs a
// new search that drops every mark. The final Cancel gives nullopt, and the zero count of
// statements with "UPDATE" checks that marking never wrote to the table.
TEST_F(PesquisaGlobal5ReportTest, SelectAllNoneAndInvertStayInTheCacheAndASearchClearsThem) {
    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form&) {
        user::click(dialog->b_SelecionarTodos);
        EXPECT_EQ(checkedCount(), 3);
        user::click(dialog->b_DesmarcarTodos);
        EXPECT_EQ(checkedCount(), 0);
        check(1);
        user::click(dialog->b_InverterSelecao);
        EXPECT_EQ(checkedCount(), 2);
        EXPECT_FALSE(view().cellChecked(1, dialog->grdColunSelecionado));
        user::click(dialog->chkInativos);  // a new search: every mark is gone
        EXPECT_EQ(codes(), (std::vector<std::string>{"1", "2", "3", "4"}));
        EXPECT_EQ(checkedCount(), 0);
        user::click(dialog->b_SelecionarTodos);
        user::click(dialog->B_Cancela);
    });
    EXPECT_EQ(openMulti(), std::nullopt);
    EXPECT_EQ(sentWith("UPDATE"), 0);
}

// The search combo lists only CODIGO and DESCRICAO, which leaves out SEL and ATIVO. Code 3 is the
// inactive row, drawn in red when both situations are shown.
TEST_F(PesquisaGlobal5ReportTest, ActivityColumnIsFilteredHiddenAndDrawsInactiveRowsRed) {
    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form&) {
        EXPECT_TRUE(dialog->pnlAtivo.visible());
        EXPECT_EQ(dialog->ComboBox1.items(), (std::vector<std::string>{"CODIGO", "DESCRICAO"}));
        EXPECT_FALSE(dialog->cxGrid1DBTableView1.column(3).visible());  // bound to ATIVO
        EXPECT_TRUE(dialog->cxGrid1DBTableView1.column(2).visible());
        user::click(dialog->chkInativos);
        EXPECT_EQ(codes(), (std::vector<std::string>{"1", "2", "3", "4"}));
        user::selectRow(view(), 0);
        auto& description = dialog->cxGrid1DBTableView1.column(2);
        EXPECT_EQ(view().cellStyle(2, description).text, forms::colors::Red);
        EXPECT_EQ(view().cellStyle(1, description).text, forms::colors::Black);
        EXPECT_EQ(view().cellStyle(0, description).background, forms::Color::rgb(10, 36, 106));
        user::click(dialog->chkInativos);
        EXPECT_EQ(codes(), (std::vector<std::string>{"1", "2", "4"}));
        // Both unchecked: the message, the list as it was.
        user::click(dialog->chkAtivos);
        ASSERT_EQ(app.messages().size(), 1u);
        EXPECT_EQ(app.messages()[0].kind, forms::MessageKind::Information);
        EXPECT_EQ(app.messages()[0].text, "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
        EXPECT_EQ(codes(), (std::vector<std::string>{"1", "2", "4"}));
        // Only the inactive ones: a single row, returned at once.
        user::click(dialog->chkInativos);
    });
    // The Ok answer is queued before Open because the information box appears while the dialog is
    // showing.
    app.answerMessage(forms::ModalResult::Ok);
    EXPECT_EQ(openMulti(), (std::vector<std::string>{"3"}));
}

// In the first Open, the two-column list is auto-sized and ResultField 2 makes row 3 return its
// description. In the second Open, the four-column list is sized to content and shows column 3
// again. ResultField was reset to 1 after the first Open, so row 7 returns its code.
TEST_F(PesquisaGlobal5ReportTest, SingleSelectReturnsTheCurrentRowAndSizesWideListsToContent) {
    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form&) {
        EXPECT_FALSE(dialog->pnlMultiplasSelecao.visible());
        EXPECT_FALSE(dialog->grdColunSelecionado.visible());
        EXPECT_FALSE(dialog->pnlAtivo.visible());
        EXPECT_TRUE(dialog->columnAutoWidth);
        EXPECT_EQ(dialog->ComboBox1.text(), "DESCRICAO");
        EXPECT_EQ(view().cellStyle(3, dialog->cxGrid1DBTableView1.column(2)).text, forms::colors::Black);
        user::selectRow(view(), 3);
        user::click(dialog->B_OK);
    });
    dialog->parametrosPesquisa.Sql = "SELECT CODIGO, DESCRICAO FROM NORVA_MAT.ITEM ORDER BY CODIGO";
    dialog->parametrosPesquisa.ResultField = 2;
    EXPECT_EQ(dialog->Open(), (std::vector<std::string>{"CHAVE D'AGUA"}));
    // Column 3 stays hidden after the two-column list, until a wider list brings it back.
    EXPECT_FALSE(dialog->cxGrid1DBTableView1.column(3).visible());

    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form&) {
        EXPECT_FALSE(dialog->columnAutoWidth);
        EXPECT_GT(dialog->cxGrid1DBTableView1.column(2).width(),
                  dialog->cxGrid1DBTableView1.column(1).width());
        EXPECT_TRUE(dialog->cxGrid1DBTableView1.column(3).visible());  // shown again
        user::selectRow(view(), 7);  // the empty word leaves out the null description
        user::click(dialog->B_OK);
    });
    dialog->parametrosPesquisa.Sql =
        "SELECT CODIGO, DESCRICAO, CODIGO * 2 AS DOBRO, 'x' AS Y FROM NORVA_MAT.ITEM";
    EXPECT_EQ(dialog->Open(), (std::vector<std::string>{"8"}));
}

// A statement on a missing table gives nullopt without any message, and DefaultField is still
// reset to 2.
TEST_F(PesquisaGlobal5ReportTest, AFailureGivesNothingWithoutAMessage) {
    dialog->parametrosPesquisa.Sql = "SELECT X FROM NORVA_MAT.NAO_EXISTE";
    dialog->parametrosPesquisa.DefaultField = 1;
    EXPECT_EQ(dialog->Open(), std::nullopt);
    EXPECT_TRUE(app.messages().empty());
    EXPECT_EQ(dialog->parametrosPesquisa.DefaultField.asInteger(), 2);
}

// A search that fails inside the open dialog shows the database's error and leaves the dialog
// open on an empty list; OK then returns nothing, and the next search works.
TEST_F(PesquisaGlobal5ReportTest, AFailingSearchShowsTheErrorAndTheDialogStaysOpen) {
    const std::string tooLong(60000, 'a');  // beyond the length a LIKE pattern may have
    // Checks the failing search's effects: exactly one error message with the database's text, the
    // cursor back at Default, no modal result (so the dialog stays open), the query closed, and an
    // empty grid.
    auto expectFailureShown = [&](forms::Form& f) {
        auto seen = app.takeMessages();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, forms::MessageKind::Error);
        EXPECT_NE(seen[0].text.find("pattern too complex"), std::string::npos) << seen[0].text;
        EXPECT_EQ(app.cursor(), forms::Cursor::Default);
        EXPECT_EQ(f.modalResult(), forms::ModalResult::None);
        EXPECT_FALSE(dialog->Query.active());
        EXPECT_EQ(view().rowCount(), 0);
    };
    const std::string sql = "SELECT CODIGO, DESCRICAO FROM NORVA_MAT.ITEM";

    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form& f) {
        dialog->Word_Search.setTextFromUser(tooLong);
        EXPECT_FALSE(user::press(f, {forms::vk::F3}));
        expectFailureShown(f);
        user::click(dialog->B_OK);
    });
    dialog->parametrosPesquisa.Sql = sql;
    // OK after the failed search gives nullopt, and Sql is reset as usual.
    EXPECT_EQ(dialog->Open(), std::nullopt);
    EXPECT_TRUE(dialog->parametrosPesquisa.Sql.empty());

    // The word is kept, so the first search, on show, fails the same way; the dialog still opens.
    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form& f) {
        expectFailureShown(f);
        user::type(dialog->Word_Search, "porca");
        user::press(f, {forms::vk::F3});
    });
    dialog->parametrosPesquisa.Sql = sql;
    // After the failure on show, a new word finds a single row, which is returned at once. The
    // earlier messages were already taken by the check, so none remain.
    EXPECT_EQ(dialog->Open(), std::vector<std::string>{"2"});
    EXPECT_TRUE(app.messages().empty());
}

TEST_F(PesquisaGlobal5ReportTest, SearchWordsCannotChangeTheStatement) {
    app.answerModal("F_PesquisaGlobal5Report", [&](forms::Form& f) {
        // The quote and the comment marks are compared as text. No description contains them, so
        // the list is empty rather than widened to the inactive rows.
        dialog->Word_Search.setTextFromUser("x' OR ATIVO = 0 --");
        user::press(f, {forms::vk::F3});
        EXPECT_EQ(codes(), std::vector<std::string>{});
        user::click(dialog->B_Cancela);
    });
    EXPECT_EQ(openMulti(), std::nullopt);
}

}  // namespace
