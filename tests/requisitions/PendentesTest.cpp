/*
 * Tests the pending-requisitions window over the demo database on each backend. SetUp deletes
 * every requisition of one material, with the attachments first, then inserts five with a known
 * company, warehouse, date, quantity, approval and write-off date, and creates the window. Each
 * test sets the write-off flag with writeOffs and reads the grid through listed. listed refreshes
 * the grid for a company, a warehouse and the number of the requisition being edited. The expected
 * lists give the rows that count, in grid order, and the footer's total. A separate test checks
 * the legend window's captions and colour squares.
 */
#include <gtest/gtest.h>

#include <optional>

#include "hostdb/build/DemoFacts.h"
#include "requisitions/U_Solicitacao_Compra2_Novo_Legenda.h"
#include "requisitions/U_SolicitacoesPendentes.h"
#include "tests/requisitions/Backends.h"

namespace facts = hostdb::facts;

// The pending window over the demo database, with the requisitions of one material replaced by
// a small known set.
class PendentesTest : public ::testing::TestWithParam<reqtest::Backend> {
  protected:
    // Every inserted row uses this material, and only its requisitions are replaced, so the other
    // demo rows are left as they are.
    static constexpr int kMaterial = facts::kMaterialReleasedAfterBlock;

    void SetUp() override {
        std::string m = std::to_string(kMaterial);
        // The attachments go first, while the requisitions they belong to can still be selected by
        // their key.
        exec(
            "DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE (ANO_SOLICITACAO, NUMERO_SOLICITACAO) IN "
            "(SELECT ANO_SOLICITACAO, NUMERO_SOLICITACAO FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE CODIGO_MATERIAL = " +
            m + ")");
        exec("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE CODIGO_MATERIAL = " + m);
        // number, company, warehouse, date, quantity, approval, write-off date
        requisition(801, 1, 11, 45300.75, 10, "S", {});   // late on the base day
        // Dates are day numbers as db::DateTime takes them. Against the base of 45300.4 that
        // listed passes, 801 at 45300.75 falls later on the same day and 804 at 45301 on the next
        // day. The write-offs at 45299.5 and 45302 fall before and after the base.
        requisition(802, 1, 12, 45299, 5, "P", 45299.5);  // written off before the base date
        requisition(803, 2, 21, 45298, 7, "S", 45302);    // written off after the base date
        requisition(804, 1, 11, 45301, 3, "S", {});       // after the base day
        requisition(805, 1, 11, 45290, 4, "N", {});       // refused
        form_ = forms::createForm<TF_SolicitacoesPendentes>();
    }
    void TearDown() override { form_.reset(); }

    void exec(const std::string& sql) { session_.exec(sql); }
    // Builds the INSERT as text with year 2024, type 1 and the fixture's material. dateLiteral
    // gives each backend its own date form, and an absent write-off becomes NULL. std::to_string
    // prints a double with six decimals, so 10 goes in as 10.000000.
    void requisition(int numero, int empresa, int almox, double data, double qtd, const char* aprovado,
                     std::optional<double> baixa) {
        exec(
            "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, TIPO, "
            "DATA, CODIGO_MATERIAL, QUANTIDADE, CODIGO_ALMOXARIFADO, APROVADO, DATA_BAIXA) VALUES (2024, " +
            std::to_string(numero) + ", " + std::to_string(empresa) + ", 1, " + session_.dateLiteral(data) +
            ", " + std::to_string(kMaterial) + ", " + std::to_string(qtd) + ", " + std::to_string(almox) +
            ", '" + aprovado + "', " + (baixa ? session_.dateLiteral(*baixa) : "NULL") + ")");
    }
    // The UPDATE has no WHERE, so it sets the flag on every row of the configuration table.
    void writeOffs(int used) {
        exec("UPDATE NORVA.CONFIG_NORVA SET UTILIZA_BAIXA_SOLICIT_COMPRA = " + std::to_string(used));
    }

    // "number:quantity" per listed row, and the footer.
    std::vector<std::string> listed(double empresa, double almox, double numero) {
        // The base date 45300.4 and the year 2024 are fixed. A number of 0 names no edited
        // requisition, and a company or warehouse of 0 filters nothing.
        form_->atualiza_Grid(kMaterial, empresa, almox, db::DateTime(45300.4), 2024, numero);
        auto& grid = form_->cxGrid1DBTableView1;
        // Reads up to 1000 rows; the cells of each row are then taken as "number:quantity".
        grid.readRows(1000);
        std::vector<std::string> out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out.push_back(grid.cellText(r, form_->cxGrid1DBTableView1NUMERO_SOLICITACAO) + ":" +
                          grid.cellText(r, form_->cxGrid1DBTableView1QUANTIDADE));
        // The expected strings show that the footer text begins with a space, as in "total 17.00".
        out.push_back("total" + grid.footerText(form_->cxGrid1DBTableView1QUANTIDADE));
        return out;
    }

    // Members are built in declaration order: the database for the parameter's backend, then a
    // session on it, then the form that SetUp creates.
    reqtest::DemoDatabase folder_{GetParam(), "norva-pend"};
    reqtest::DemoSession session_{folder_};
    forms::FormPtr<TF_SolicitacoesPendentes> form_;
};

// With write-offs on, 802 was written off before the base and counts 0, 803 was written off after
// it and counts 7, 804 and 805 are left out, and the edited 801 counts 10, for a total of 17.
// Company 1 drops 803, and warehouse 11 also drops 802.
TEST_P(PendentesTest, WithWriteOffsTheEditedRequisitionCountsAndWrittenOffOnesCountZero) {
    writeOffs(1);
    // By company, then date: 803 belongs to company 2.
    EXPECT_EQ(listed(0, 0, 801),
              (std::vector<std::string>{"802:0.00", "801:10.00", "803:7.00", "total 17.00"}));
    EXPECT_EQ(listed(1, 0, 0), (std::vector<std::string>{"802:0.00", "801:10.00", "total 10.00"}));
    EXPECT_EQ(listed(1, 11, 0), (std::vector<std::string>{"801:10.00", "total 10.00"}));
}

// Without write-offs, 802 counts its full 5, for a total of 22. Editing 802 then removes it from
// the list, leaving 17.
TEST_P(PendentesTest, WithoutWriteOffsTheEditedRequisitionIsLeftOut) {
    writeOffs(0);
    EXPECT_EQ(listed(0, 0, 0),
              (std::vector<std::string>{"802:5.00", "801:10.00", "803:7.00", "total 22.00"}));
    EXPECT_EQ(listed(0, 0, 802), (std::vector<std::string>{"801:10.00", "803:7.00", "total 17.00"}));
}

// A company of 0 means any company the user may see, never one the user may not.
TEST_P(PendentesTest, OnlyTheUsersCompaniesAreListed) {
    writeOffs(0);
    // 806 would match by date and approval, yet the list with company 0 stays at 22, and asking
    // for its company directly lists nothing but a 0.00 footer.
    requisition(806, facts::kCompanyForbidden, 11, 45290, 9, "S", {});
    EXPECT_EQ(listed(0, 0, 0),
              (std::vector<std::string>{"802:5.00", "801:10.00", "803:7.00", "total 22.00"}));
    EXPECT_EQ(listed(facts::kCompanyForbidden, 0, 0), (std::vector<std::string>{"total 0.00"}));
}

// Checks only the first and the sixth entries of the legend, including the width of the last
// square.
TEST(Legenda, SixSquaresInTheListColours) {
    auto legend = forms::createForm<TF_Solicitacao_Compra2_Novo_Legenda>();
    EXPECT_EQ(legend->caption(), "Legenda");
    EXPECT_EQ(legend->entries[0].label->caption(), "Aguardando Aprovação");
    EXPECT_EQ(legend->entries[0].square->color(), forms::Color::rgb(128, 0, 128));
    EXPECT_EQ(legend->entries[5].label->caption(), "Baixadas");
    EXPECT_EQ(legend->entries[5].square->color(), forms::Color::rgb(192, 192, 192));
    EXPECT_EQ(legend->entries[5].square->width(), 11);
}

// One instance of every test per backend, named by backendTestName.
INSTANTIATE_TEST_SUITE_P(Backends, PendentesTest, reqtest::bothBackends(), reqtest::backendTestName);
