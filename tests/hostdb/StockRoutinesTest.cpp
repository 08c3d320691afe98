// The stock panel's figures on a small fixture with known movements, orders and requisitions.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>

#include "HostDbTestSupport.h"
#include "hostdb/HostDb.h"
#include "platform/db/DateTime.h"
#include "platform/db/sqlite/Statement.h"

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
        std::string mv =
            "INSERT INTO NORVA_MAT.MOVIMENTO_ESTOQUE (ID_MOVIMENTO_ESTOQUE, CODIGO_EMPRESA, "
            "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, DATA, TIPO, QUANTIDADE) VALUES ";
        exec(*c, mv + "(1, 1, 11, 100, " + day(2024, 1, 5) + ", 'E', 500)," +  //
                     "(2, 1, 11, 100, " + day(2024, 2, 10) + ", 'S', 30)," +   // 3 months before April
                     "(3, 1, 11, 100, " + day(2024, 3, 10) + ", 'S', 60)," +   //
                     "(4, 1, 11, 100, " + day(2024, 3, 31, 23) + ", 'S', 90)," + "(5, 1, 11, 100, " +
                     day(2024, 4, 2) + ", 'S', 7)," +  // current month: not in the average
                     "(6, 2, 21, 100, " + day(2024, 3, 15) + ", 'E', 40)," + "(7, 2, 21, 100, " +
                     day(2024, 3, 16) + ", 'S', 15)");
        // Orders: an open one half received, a closed one, a cancelled newer one.
        exec(*c,
             "INSERT INTO NORVA_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, "
             "DATA_EMISSAO, SITUACAO) VALUES (2024, 1, 1, " +
                 day(2024, 3, 1) + ", 'A'), (2024, 2, 1, " + day(2024, 2, 1) + ", 'E'), (2024, 3, 1, " +
                 day(2024, 3, 20) + ", 'C'), (2024, 4, 2, " + day(2024, 3, 25) + ", 'A')");
        exec(
            *c,
            "INSERT INTO NORVA_MAT.ITEM_COMPRA (ID_ITEM_COMPRA, ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_MATERIAL, "
            "QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES "
            "(1, 2024, 1, 100, 80, 30, 12.5, 2024, 1), (2, 2024, 2, 100, 10, 10, 11.0, 2024, 2), "
            "(3, 2024, 3, 100, 99, 0, 99.0, 2024, 3), (4, 2024, 4, 100, 5, 0, 13.0, 2024, 4), "
            "(5, 2024, 5, 100, 3, 0, NULL, NULL, NULL)");
        // Requisitions of material 100; only 1 and 2 (and 7, of company 2) are still waiting.
        std::string rq =
            "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
            "DATA, CODIGO_MATERIAL, QUANTIDADE, CODIGO_ALMOXARIFADO, APROVADO, DATA_BAIXA, ID_ITEM_COMPRA) "
            "VALUES ";
        exec(*c, rq + "(2024, 1, 1, " + day(2024, 4, 1, 9) + ", 100, 4, 11, 'S', NULL, NULL)," +
                     "(2024, 2, 1, " + day(2024, 4, 3, 17) + ", 100, 6, 11, 'P', NULL, NULL)," +
                     "(2024, 3, 1, " + day(2024, 4, 3, 9) + ", 100, 100, 11, 'N', NULL, NULL)," +
                     "(2024, 4, 1, " + day(2024, 4, 1) + ", 100, 200, 11, 'S', " + day(2024, 4, 2) +
                     ", NULL)," + "(2024, 5, 1, " + day(2024, 4, 1) + ", 100, 300, 11, 'S', NULL, 5)," +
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
    EXPECT_DOUBLE_EQ(
        number("SELECT NORVA_MAT__ESTOQUE_ATUAL_ALMOXARIFADO(100, 11, " + day(2024, 3, 31) + ")"), 410);
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__ESTOQUE_ATUAL_ALMOXARIFADO(100, 11, " + day(2024, 5, 1) + ")"),
                     313);
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__ESTOQUE_ATUAL_ALMOXARIFADO(100, 21, " + day(2024, 5, 1) + ")"),
                     25);
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__ESTOQUE_ATUAL_ALMOXARIFADO(999, 11, " + day(2024, 5, 1) + ")"),
                     0);
}

TEST_F(StockRoutines, IssuesOfAPeriodPerCompanyOrAll) {
    EXPECT_DOUBLE_EQ(
        number("SELECT NORVA_MAT__SAIDAS(100, " + day(2024, 3, 1) + ", " + day(2024, 3, 31, 23) + ", 1)"),
        150);
    EXPECT_DOUBLE_EQ(
        number("SELECT NORVA_MAT__SAIDAS(100, " + day(2024, 3, 1) + ", " + day(2024, 3, 30) + ", 1)"), 60);
    EXPECT_DOUBLE_EQ(
        number("SELECT NORVA_MAT__SAIDAS(100, " + day(2024, 3, 1) + ", " + day(2024, 3, 31, 23) + ", 0)"),
        165);
}

// The last day of a period counts whole: the panel ends last month at LAST_DAY(ADD_MONTHS(SYSDATE,
// -1)), which keeps the time of day, and the issue of 31 March at 23:00 is last month's however
// early the panel is opened.
TEST_F(StockRoutines, TheLastDayOfAPeriodCountsWhole) {
    for (int hour : {0, 10, 23})
        EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__SAIDAS(100, " + day(2024, 3, 1) +
                                ", ORA_LAST_DAY(ORA_ADD_MONTHS(" + day(2024, 4, 15, hour) + ", -1)), 1)"),
                         150)
            << hour;
    EXPECT_DOUBLE_EQ(
        number("SELECT NORVA_MAT__SAIDAS(100, " + day(2024, 4, 1) + ", " + day(2024, 4, 2) + ", 1)"), 7);
}

TEST_F(StockRoutines, AverageConsumptionOfTheThreeWholeMonthsBefore) {
    EXPECT_DOUBLE_EQ(number("SELECT NORVA_MAT__PKG_SOLICITACAO_COMPRA__CONSUMO_MEDIO_TRIMESTRE(100, " +
                            day(2024, 4, 20) + ", 1)"),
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

// Material 101: what is still pending depends on whether requisitions are written off.
TEST_F(StockRoutines, PendingRequisitionsFollowTheWriteOffConfiguration) {
    auto c = connect(folder_->path(), kDemoUser);
    exec(*c,
         "INSERT INTO NORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO) "
         "VALUES (101, 'ARRUELA LISA M8', 1, 1)");
    std::string rq =
        "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
        "DATA, CODIGO_MATERIAL, QUANTIDADE, CODIGO_ALMOXARIFADO, APROVADO, DATA_BAIXA, ANO_PROCESSO, "
        "NUMERO_PROCESSO) VALUES ";
    exec(*c, rq + "(2024, 11, 1, " + day(2024, 4, 1, 9) + ", 101, 5, 11, 'S', " + day(2024, 4, 5) +
                 ", NULL, NULL)," + "(2024, 12, 1, " + day(2024, 4, 1, 9) + ", 101, 7, 11, 'S', " +
                 day(2024, 4, 2) + ", NULL, NULL)," + "(2024, 13, 1, " + day(2024, 4, 1, 9) +
                 ", 101, 11, 11, 'P', NULL, 2024, 1)," +  // order 2024/1 exists
                 "(2024, 14, 1, " + day(2024, 4, 1, 9) + ", 101, 13, 11, 'S', NULL, 2024, 77)");
    const std::string f = "SELECT NORVA_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO(101, 11, 1, " +
                          day(2024, 4, 3, 16) + ", 2024, ";
    // Written off: the one written off after the base day still counts; orders do not matter.
    EXPECT_DOUBLE_EQ(number(f + "99)"), 5 + 11 + 13);
    EXPECT_DOUBLE_EQ(number(f + "14)"), 5 + 11);
    // Not written off: write-offs do not matter; a process that names an order does.
    exec(*c, "UPDATE NORVA.CONFIG_NORVA SET UTILIZA_BAIXA_SOLICIT_COMPRA = 0");
    EXPECT_DOUBLE_EQ(number(f + "99)"), 5 + 7 + 13);
    EXPECT_DOUBLE_EQ(number(f + "14)"), 5 + 7);
    exec(*c, "UPDATE NORVA.CONFIG_NORVA SET UTILIZA_BAIXA_SOLICIT_COMPRA = 1");
    exec(*c, "DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE CODIGO_MATERIAL = 101");
    exec(*c, "DELETE FROM NORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = 101");
}

// Every statement the routines run reads its tables through an index.
TEST_F(StockRoutines, TheRoutinesReadTheLargeTablesThroughIndexes) {
    auto c = connect(folder_->path(), kDemoUser);
    std::set<std::string> run;
    auto record = [](unsigned, void* out, void* stmt, void*) {
        if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)))
            static_cast<std::set<std::string>*>(out)->insert(sql);
        return 0;
    };
    sqlite3_trace_v2(c->raw(), SQLITE_TRACE_STMT, record, &run);
    const std::string when = day(2024, 4, 3, 8);
    for (const std::string& call :
         {"NORVA_MAT__ESTOQUE_ATUAL_ALMOXARIFADO(100, 11, " + when + ")",
          "NORVA_MAT__SAIDAS(100, " + when + ", " + when + ", 1)",
          "NORVA_MAT__PKG_SOLICITACAO_COMPRA__CONSUMO_MEDIO_TRIMESTRE(100, " + when + ", 1)",
          "NORVA_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO(100, 11, 1, " + when + ", 2024, 1)",
          "NORVA_MAT__PKG_SOLICITACAO_COMPRA__VALOR_ULTIMA_COMPRA(100, " + when + ", 1)",
          std::string("NORVA_MAT__PKG_ORDEM_COMPRA__QUANTIDADE_PENDENTE(100, 1)")})
        value(*c, "SELECT " + call);
    sqlite3_trace_v2(c->raw(), 0, nullptr, nullptr);
    int explained = 0;
    for (const std::string& sql : run) {
        if (sql.rfind("SELECT NORVA_MAT__", 0) == 0) continue;  // the calls themselves
        db::sqlite::RawStatement plan(c->raw(), "EXPLAIN QUERY PLAN " + sql);
        while (plan.step()) {
            const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3));
            // Only the one-row configuration table may be read whole, and the requisitions are
            // found by material (an index on the item would find nearly all of them).
            if (detail.rfind("SCAN", 0) == 0) {
                EXPECT_NE(detail.find("CONFIG_NORVA"), std::string::npos) << detail << "\n" << sql;
            }
            if (detail.find("SOLICITACAO_COMPRA") != std::string::npos) {
                EXPECT_NE(detail.find("(CODIGO_MATERIAL=?"), std::string::npos) << detail << "\n" << sql;
            }
        }
        ++explained;
    }
    EXPECT_GE(explained, 6);  // the two issue figures share one statement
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
