// The stock panel's figures on a small fixture with known movements, orders and requisitions.

#include <gtest/gtest.h>

#include "HostDbTestSupport.h"
#include "hostdb/HostDb.h"
#include "platform/db/DateTime.h"

namespace hostdb::test {
namespace {

// Dates as the database keeps them (days since 1899-12-30).
std::string day(int y, int m, int d, int h = 0) {
    return std::to_string(db::DateTime::fromParts(y, m, d, h, 0, 0).days());
}

class StockRoutines : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        createSmallFixture(folder_->path());
        auto c = connect(folder_->path(), kDemoUser);
        // Movements of material 100: company 1 / warehouse 11 and company 2 / warehouse 21.
        std::string mv = "INSERT INTO NORVA_MAT.MOVIMENTO_ESTOQUE (ID_MOVIMENTO_ESTOQUE, CODIGO_EMPRESA, "
                         "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, DATA, TIPO, QUANTIDADE) VALUES ";
        exec(*c, mv + "(1, 1, 11, 100, " + day(2024, 1, 5) + ", 'E', 500)," +  //
                     "(2, 1, 11, 100, " + day(2024, 2, 10) + ", 'S', 30)," +    // 3 months before April
                     "(3, 1, 11, 100, " + day(2024, 3, 10) + ", 'S', 60)," +    //
                     "(4, 1, 11, 100, " + day(2024, 3, 31, 23) + ", 'S', 90)," +
                     "(5, 1, 11, 100, " + day(2024, 4, 2) + ", 'S', 7)," +      // current month: not in the average
                     "(6, 2, 21, 100, " + day(2024, 3, 15) + ", 'E', 40)," +
                     "(7, 2, 21, 100, " + day(2024, 3, 16) + ", 'S', 15)");
        // Orders: an open one half received, a closed one, a cancelled newer one.
        exec(*c, "INSERT INTO NORVA_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, "
                 "DATA_EMISSAO, SITUACAO) VALUES (2024, 1, 1, " + day(2024, 3, 1) + ", 'A'), (2024, 2, 1, " +
                     day(2024, 2, 1) + ", 'E'), (2024, 3, 1, " + day(2024, 3, 20) + ", 'C'), (2024, 4, 2, " +
                     day(2024, 3, 25) + ", 'A')");
        exec(*c, "INSERT INTO NORVA_MAT.ITEM_COMPRA (ID_ITEM_COMPRA, ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_MATERIAL, "
                 "QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES "
                 "(1, 2024, 1, 100, 80, 30, 12.5, 2024, 1), (2, 2024, 2, 100, 10, 10, 11.0, 2024, 2), "
                 "(3, 2024, 3, 100, 99, 0, 99.0, 2024, 3), (4, 2024, 4, 100, 5, 0, 13.0, 2024, 4), "
                 "(5, 2024, 5, 100, 3, 0, NULL, NULL, NULL)");
        // Requisitions of material 100; only 1 and 2 (and 7, of company 2) are still waiting.
        std::string rq = "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
                         "DATA, CODIGO_MATERIAL, QUANTIDADE, CODIGO_ALMOXARIFADO, APROVADO, DATA_BAIXA, ID_ITEM_COMPRA) "
                         "VALUES ";
        exec(*c, rq + "(2024, 1, 1, " + day(2024, 4, 1, 9) + ", 100, 4, 11, 'S', NULL, NULL)," +
                     "(2024, 2, 1, " + day(2024, 4, 3, 17) + ", 100, 6, 11, 'P', NULL, NULL)," +
                     "(2024, 3, 1, " + day(2024, 4, 3, 9) + ", 100, 100, 11, 'N', NULL, NULL)," +
                     "(2024, 4, 1, " + day(2024, 4, 1) + ", 100, 200, 11, 'S', " + day(2024, 4, 2) + ", NULL)," +
                     "(2024, 5, 1, " + day(2024, 4, 1) + ", 100, 300, 11, 'S', NULL, 5)," +
                     "(2024, 6, 1, " + day(2024, 4, 4) + ", 100, 400, 11, 'S', NULL, NULL)," +
                     "(2024, 7, 2, " + day(2024, 4, 1) + ", 100, 8, 21, 'S', NULL, NULL)");
    }
    static void TearDownTestSuite() { delete folder_; }
    static double number(const std::string& sql) {
        auto c = connect(folder_->path(), kDemoUser);
        return value(*c, sql).asFloat();
    }
    static TempFolder* folder_;
};
TempFolder* StockRoutines::folder_ = nullptr;

TEST_F(StockRoutines, CurrentStockIsEntriesLessIssuesUpToTheDate) {
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__ESTOQUE_ATUAL_ALMOXARIFADO(100, 11, " + day(2024, 3, 31) + ")"), 410);
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__ESTOQUE_ATUAL_ALMOXARIFADO(100, 11, " + day(2024, 5, 1) + ")"), 313);
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__ESTOQUE_ATUAL_ALMOXARIFADO(100, 21, " + day(2024, 5, 1) + ")"), 25);
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__ESTOQUE_ATUAL_ALMOXARIFADO(999, 11, " + day(2024, 5, 1) + ")"), 0);
}

TEST_F(StockRoutines, IssuesOfAPeriodPerCompanyOrAll) {
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__SAIDAS(100, " + day(2024, 3, 1) + ", " + day(2024, 3, 31, 23) + ", 1)"), 150);
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__SAIDAS(100, " + day(2024, 3, 1) + ", " + day(2024, 3, 31) + ", 1)"), 60);
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__SAIDAS(100, " + day(2024, 3, 1) + ", " + day(2024, 3, 31, 23) + ", 0)"), 165);
}

TEST_F(StockRoutines, AverageConsumptionOfTheThreeWholeMonthsBefore) {
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__PKG_SOLICITACAO_COMPRA__CONSUMO_MEDIO_TRIMESTRE(100, " + day(2024, 4, 20) +
                            ", 1)"),
                     60);
}

TEST_F(StockRoutines, PendingRequisitionsLeaveOutTheRequisitionItselfAndDoneOnes) {
    const std::string f = "SELECT NORVA_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO(100, ";
    // Up to 3 April: requisitions 1 and 2 (refused, written off, bought and later ones are out).
    EXPECT_DOUBLE_EQ(number(f + "11, 1, " + day(2024, 4, 3, 8) + ", 2024, 99)"), 10);
    EXPECT_DOUBLE_EQ(number(f + "11, 1, " + day(2024, 4, 3, 8) + ", 2024, 2)"), 4);
    EXPECT_DOUBLE_EQ(number(f + "0, 0, " + day(2024, 4, 3, 8) + ", NULL, NULL)"), 18);
    EXPECT_DOUBLE_EQ(number(f + "21, 0, " + day(2024, 4, 3, 8) + ", NULL, NULL)"), 8);
}

TEST_F(StockRoutines, LastPriceAndPendingOrderQuantity) {
    const std::string price = "SELECT NORVA_MAT__PKG_SOLICITACAO_COMPRA__VALOR_ULTIMA_COMPRA(100, ";
    EXPECT_DOUBLE_EQ(number(price + day(2024, 3, 22) + ", 1)"), 12.5);  // the cancelled order does not count
    EXPECT_DOUBLE_EQ(number(price + day(2024, 2, 15) + ", 1)"), 11.0);
    EXPECT_DOUBLE_EQ(number(price + day(2024, 4, 1) + ", 0)"), 13.0);
    auto c = connect(folder_->path(), kDemoUser);
    EXPECT_TRUE(value(*c, price + day(2024, 1, 1) + ", 1)").isNull());
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__PKG_ORDEM_COMPRA__QUANTIDADE_PENDENTE(100, 1)"), 50);
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__PKG_ORDEM_COMPRA__QUANTIDADE_PENDENTE(100, 0)"), 55);
}

}  // namespace
}  // namespace hostdb::test
