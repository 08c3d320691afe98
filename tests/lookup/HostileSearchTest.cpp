// Every hostile value typed as the search word of each search dialog: the rows found are those
// a literal comparison finds, no statement fails, and the dialog goes on searching.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/CaseMapping.h"
#include "platform/db/Text.h"
#include "platform/forms/UserInput.h"
#include "tests/lookup/SearchFixture.h"
#include "tests/support/HostileValues.h"

namespace user = forms::user;

namespace {

const std::string kItems = "SELECT CODIGO AS \"Código\", DESCRICAO AS \"Descrição\" FROM NORVA_MAT.ITEM";
// The multi-select dialog's rows carry their check mark first.
const std::string kCheckedItems = "SELECT 0 AS SEL, CODIGO, DESCRICAO FROM NORVA_MAT.ITEM";

// The search word as the dialogs compare it: without blanks and control characters at its ends.
std::string word(const std::string& typed) {
    size_t begin = 0, end = typed.size();
    while (begin < end && static_cast<unsigned char>(typed[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(typed[end - 1]) <= ' ') --end;
    return typed.substr(begin, end - begin);
}

std::vector<std::string> column(forms::DataGrid& grid, int index) {
    std::vector<std::string> out;
    grid.readRows(100000);
    for (int r = 0; r < grid.rowCount(); ++r) out.push_back(grid.cellText(r, grid.column(index)));
    return out;
}

class HostileSearch : public searchtest::SearchTest {
  protected:
    void SetUp() override {
        SearchTest::SetUp();
        long long codigo = 100;
        for (const hostile::Value& v : hostile::values()) {
            db::Query q("Data_Base");
            q.sql().add("INSERT INTO NORVA_MAT.ITEM (CODIGO, DESCRICAO, ATIVO) VALUES (:C, :D, 1)");
            q.paramByName("C") = codigo++;
            q.paramByName("D") = word(hostile::kept(v.text, false, 0));
            q.execSQL();
        }
        db::Query q("Data_Base");
        q.sql().add(
            "SELECT CODIGO, DESCRICAO FROM NORVA_MAT.ITEM WHERE DESCRICAO IS NOT NULL ORDER BY CODIGO");
        for (q.open(); !q.eof(); q.next()) rows_.emplace_back(q.field(0).asString(), q.field(1).asString());
    }

    // The codes of the rows whose description holds the word ("Contendo") or equals it ("="),
    // letter case as typed.
    std::vector<std::string> literal(const std::string& comparison, const std::string& w) const {
        std::vector<std::string> out;
        for (const auto& [codigo, descricao] : rows_)
            if (comparison == "=" ? descricao == w : descricao.find(w) != std::string::npos)
                out.push_back(codigo);
        return out;
    }

    // Types the value as the search word with the comparison chosen and letter case as typed,
    // searches with F3 and checks the rows found; a dialog that confirmed its only row returns it.
    template <class Dialog>
    void searchEveryValue(Dialog& dialog, const char* formName) {
        for (const std::string comparison : {"Contendo", "="})
            for (const hostile::Value& v : hostile::values()) {
                SCOPED_TRACE(std::string(formName) + " " + comparison + " " + v.name);
                std::string typed;
                std::vector<std::string> found;
                bool closedOnOneRow = false;
                app.answerModal(formName, [&](forms::Form& f) {
                    user::click(dialog.RadioIdentico);
                    const auto& items = dialog.ComboBox2.items();
                    user::choose(
                        dialog.ComboBox2,
                        static_cast<int>(std::find(items.begin(), items.end(), comparison) - items.begin()));
                    hostile::typeInto(dialog.Word_Search, v.text);
                    typed = dialog.Word_Search.text();
                    user::press(f, {forms::vk::F3});
                    closedOnOneRow = !f.visible();
                    if (closedOnOneRow) return;
                    EXPECT_TRUE(dialog.Query.active());
                    found = codes(dialog);
                    user::click(dialog.B_Cancela);
                });
                const std::vector<std::string> chosen = open(dialog);
                if (closedOnOneRow) found = chosen;
                EXPECT_EQ(found, literal(comparison, word(typed)));
                for (const auto& m : app.takeMessages()) ADD_FAILURE() << m.text;
            }
    }

    // The codes the dialog lists.
    template <class Dialog>
    static std::vector<std::string> codes(Dialog& dialog) {
        if constexpr (std::is_same_v<Dialog, TF_PesquisaGlobal5Report>)
            return column(dialog.cxGrid1DBTableView1,
                          dialog.cxGrid1DBTableView1.columnByField("CODIGO")->index());
        else
            return column(dialog.DBGrid1, 0);
    }
    // Opens the dialog over the items; the codes it returns.
    template <class Dialog>
    static std::vector<std::string> open(Dialog& dialog) {
        if constexpr (std::is_same_v<Dialog, TF_PesquisaGlobal5Report>) {
            // The box keeps the previous call's word, and the first search at show uses it.
            dialog.Word_Search.setText("");
            dialog.parametrosPesquisa.Sql = kCheckedItems;
            dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
            return dialog.Open().value_or(std::vector<std::string>{});
        } else {
            db::Variant chosen;
            if constexpr (std::is_same_v<Dialog, TF_PesquisaGlobal5>)
                chosen = dialog.Open(kItems, 1, 2, 3, pgWordSearch, "");
            else
                chosen = dialog.Open(kItems, 1, 2, 3, pgWordSearch);
            return {chosen.asString()};
        }
    }

    std::vector<std::pair<std::string, std::string>> rows_;
};

}  // namespace

TEST_F(HostileSearch, TheWordOfTheCurrentDialogIsAlwaysALiteral) {
    auto dialog = forms::createForm<TF_PesquisaGlobal5>();
    searchEveryValue(*dialog, "F_PesquisaGlobal5");
}

TEST_F(HostileSearch, TheWordOfTheSecondGenerationIsAlwaysALiteral) {
    auto dialog = forms::createForm<TF_PesquisaGlobal2>();
    searchEveryValue(*dialog, "F_PesquisaGlobal2");
}

TEST_F(HostileSearch, TheWordOfTheMultiSelectDialogIsAlwaysALiteral) {
    auto dialog = forms::createForm<TF_PesquisaGlobal5Report>();
    searchEveryValue(*dialog, "F_PesquisaGlobal5Report");
}

// The first generation hands its pattern to the caller's statement as a parameter.
TEST_F(HostileSearch, TheWordOfTheFirstGenerationOnlyEverFillsItsParameter) {
    auto dialog = forms::createForm<TF_PesquisaGlobal>();
    dialog->Query.sql().setText(
        "SELECT CODIGO, DESCRICAO FROM NORVA_MAT.ITEM WHERE UPPER(DESCRICAO) LIKE :WordSearch");
    dialog->ResultField = 1;
    dialog->WordSearch = true;
    for (const hostile::Value& v : hostile::values()) {
        SCOPED_TRACE(v.name);
        app.answerModal("F_PesquisaGlobal", [&](forms::Form&) {
            hostile::typeInto(dialog->Word_Search, v.text);
            const std::string typed = dialog->Word_Search.text();
            user::click(dialog->B_Pesquisa);
            EXPECT_TRUE(dialog->Query.active());
            const std::string pattern = "%" + db::trimBlanks(db::upperCase(typed)) + "%";
            EXPECT_EQ(dialog->Query.paramByName("WordSearch").value().asString(), pattern);
            std::vector<std::string> expected;
            for (const auto& [codigo, descricao] : rows_)
                if (db::upperCase(descricao).find(pattern.substr(1, pattern.size() - 2)) != std::string::npos)
                    expected.push_back(codigo);
            EXPECT_EQ(column(dialog->DBGrid1, 0), expected);
            user::click(dialog->B_Cancela);
        });
        EXPECT_TRUE(dialog->Open().isNull());
        for (const auto& m : app.takeMessages()) ADD_FAILURE() << m.text;
    }
}
