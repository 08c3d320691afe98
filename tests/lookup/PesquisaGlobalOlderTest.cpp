/*
 * Covers the two older lookup dialogs, TF_PesquisaGlobal2 and TF_PesquisaGlobal, with the same
 * fixture and answerModal pattern as the newer dialog's tests. PesquisaGlobal2 lists ROWID as an
 * ordinary column, and after a one-row search it moves to the grid instead of confirming.
 * TF_PesquisaGlobal takes its statement, result field and search flag from fields set before Open.
 * It passes the search word through the WordSearch parameter, and repeated clicks on one title
 * toggle the sort direction.
 */
#include <gtest/gtest.h>

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "platform/forms/UserInput.h"
#include "tests/lookup/SearchFixture.h"

namespace user = forms::user;

namespace {

std::vector<std::string> column(forms::DataGrid& grid, int index) {
    std::vector<std::string> out;
    grid.readRows(1000);
    for (int r = 0; r < grid.rowCount(); ++r) out.push_back(grid.cellText(r, grid.column(index)));
    return out;
}

class PesquisaGlobal2Test : public searchtest::SearchTest {
  protected:
    forms::FormPtr<TF_PesquisaGlobal2> dialog = forms::createForm<TF_PesquisaGlobal2>();
};

TEST_F(PesquisaGlobal2Test, ShowsRowIdCountsFieldsPlainlyAndNeverConfirmsBySearching) {
    app.answerModal("F_PesquisaGlobal2", [&](forms::Form& f) {
        // ROWID is offered as a choice, so field 3 is DESCRICAO, with ROWID counted like any other
        // column.
        EXPECT_EQ(dialog->ComboBox1.items(), (std::vector<std::string>{"ROWID", "CODIGO", "DESCRICAO"}));
        EXPECT_EQ(dialog->ComboBox1.text(), "DESCRICAO");
        EXPECT_EQ(dialog->ComboBox2.text(), "Contendo");
        EXPECT_EQ(dialog->DBGrid1.visibleColumns().size(), 3u);
        EXPECT_TRUE(dialog->Word_Search.focused());
        user::type(dialog->Word_Search, "porca");
        user::press(f, {forms::vk::Return});  // searches, then the grid
        EXPECT_TRUE(f.visible());
        EXPECT_EQ(column(dialog->DBGrid1, 2), std::vector<std::string>{"PORCA"});
        EXPECT_TRUE(dialog->DBGrid1.focused());
        user::press(f, {forms::vk::Return});  // Enter in the grid confirms
    });
    // Op 1 gave "Contendo" in this dialog. Result 2 is CODIGO, so PORCA returns 2.
    EXPECT_EQ(dialog->Open("SELECT ROWID, CODIGO, DESCRICAO FROM NORVA_MAT.ITEM", 2, 3, 1, pgWordSearch)
                  .asInteger(),
              2);
    EXPECT_EQ(dialog->Query.sql().count(), 6);
}

class PesquisaGlobalTest : public searchtest::SearchTest {
  protected:
    // The statement filters on :WordSearch, and ResultField 2 makes Open return DESCRICAO.
    void SetUp() override {
        SearchTest::SetUp();
        dialog->Query.sql().setText(
            "SELECT CODIGO, DESCRICAO FROM NORVA_MAT.ITEM WHERE DESCRICAO LIKE :WordSearch");
        dialog->ResultField = 2;
        dialog->WordSearch = true;
    }
    forms::FormPtr<TF_PesquisaGlobal> dialog = forms::createForm<TF_PesquisaGlobal>();
};

TEST_F(PesquisaGlobalTest, SearchPatternsFollowTheModeAndConfirmReturnsEveryColumn) {
    app.answerModal("F_PesquisaGlobal", [&](forms::Form& f) {
        EXPECT_EQ(dialog->Word_Search.text(), "");
        // With an empty word the parameter is "%%", so the eight rows with a description are
        // listed.
        EXPECT_EQ(dialog->Query.paramByName("WordSearch").value().asString(), "%%");
        EXPECT_EQ(column(dialog->DBGrid1, 0).size(), 8u);
        user::click(dialog->RadioIniciado);
        user::type(dialog->Word_Search, " fio");
        user::press(f, {forms::vk::Return});
        // RadioIniciado puts % only at the end. The leading blank is dropped and the word is
        // raised to capitals.
        EXPECT_EQ(dialog->Query.paramByName("WordSearch").value().asString(), "FIO%");
        EXPECT_EQ(column(dialog->DBGrid1, 1), (std::vector<std::string>{"FIO_X", "FIOAX"}));
        EXPECT_TRUE(dialog->DBGrid1.focused());
        user::selectRow(dialog->DBGrid1, 1);
        user::press(f, {forms::vk::Return});
    });
    EXPECT_EQ(dialog->Open().asString(), "FIOAX");
    // GetResults(1) reads the first column of the confirmed row, FIOAX's code 8.
    EXPECT_EQ(dialog->GetResults(1).asInteger(), 8);
    EXPECT_FALSE(dialog->Query.active());
}

TEST_F(PesquisaGlobalTest, TitleClicksToggleTheDirectionAndKeepTheParameter) {
    app.answerModal("F_PesquisaGlobal", [&](forms::Form& f) {
        user::type(dialog->Word_Search, "a");
        user::click(dialog->B_Pesquisa);
        auto& code = dialog->DBGrid1.column(0);
        user::titleClick(dialog->DBGrid1, code);
        EXPECT_EQ(column(dialog->DBGrid1, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "8"}));
        // The first click orders ascending and writes the order into the statement text.
        EXPECT_NE(dialog->Query.sql().text().find("order by \"CODIGO\" ASC /* ORDER ASC */"),
                  std::string::npos);
        user::titleClick(dialog->DBGrid1, dialog->DBGrid1.column(0));
        // A second click on the same title turns the order descending, and the third click turns
        // it back.
        EXPECT_EQ(column(dialog->DBGrid1, 0).front(), "8");
        user::titleClick(dialog->DBGrid1, dialog->DBGrid1.column(0));
        EXPECT_EQ(column(dialog->DBGrid1, 0).front(), "1");
        // The parameter keeps the searched word across the reorders.
        EXPECT_EQ(dialog->Query.paramByName("WordSearch").value().asString(), "%A%");
        user::press(f, {forms::vk::Escape});
    });
    EXPECT_TRUE(dialog->Open().isNull());
}

TEST_F(PesquisaGlobalTest, AFailingOrderShowsErroNoFiltroAndPutsTheStatementBack) {
    dialog->Query.sql().setText("SELECT CODIGO AS \"A\"\"B\", DESCRICAO FROM NORVA_MAT.ITEM");
    dialog->WordSearch = false;
    // Ok is registered as the reply to the message box that the failing click raises.
    app.answerMessage(forms::ModalResult::Ok);
    app.answerModal("F_PesquisaGlobal", [&](forms::Form&) {
        const std::string before = dialog->Query.sql().text();
        // An alias that is not a column of the table cannot be ordered by once the statement
        // is rewritten around it.
        auto& grid = dialog->DBGrid1;
        grid.column(0).setFieldName("NAO_EXISTE");
        EXPECT_FALSE(user::titleClick(grid, grid.column(0)));
        ASSERT_EQ(app.messages().size(), 1u);
        EXPECT_EQ(app.messages()[0].text, "Erro no filtro!");
        EXPECT_EQ(app.messages()[0].kind, forms::MessageKind::Error);
        // The statement is restored to its text from before the click, and the query is open
        // again.
        EXPECT_EQ(dialog->Query.sql().text(), before);
        EXPECT_TRUE(dialog->Query.active());
    });
    dialog->Open();
}

}  // namespace
