// Wrong rows are refused with the error an Oracle database gives, and nothing is written.

#include <gtest/gtest.h>

#include "HostDbTestSupport.h"
#include "hostdb/HostDb.h"
#include "platform/db/sqlite/Connection.h"

namespace hostdb::test {
namespace {

// Each test gets its own folder with the small fixture, requisition 2024/1 of quantity 3, and one
// attachment pointing at it. Deleting the requisition or changing its key therefore runs into the
// attachment's foreign key.
class Integrity : public ::testing::Test {
  protected:
    void SetUp() override {
        createSmallFixture(folder_.path());
        c_ = connect(folder_.path(), kDemoUser);
        // DATA is a day count, and the fractional part is a time of day.
        exec(
            *c_,
            "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, DATA, "
            "CODIGO_MATERIAL, QUANTIDADE) VALUES (2024, 1, 1, 45400.5, 100, 3)");
        exec(
            *c_,
            "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, "
            "NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO) VALUES (1, 2024, 1, 'Orçamento final.pdf', x'25504446')");
    }
    TempFolder folder_;
    std::unique_ptr<db::sqlite::Connection> c_;
};

TEST_F(Integrity, RefusedWritesGiveOracleErrorsAndLeaveTheRowsAsTheyWere) {
    const std::string insert =
        "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, "
        "CODIGO_EMPRESA, DATA, CODIGO_MATERIAL, QUANTIDADE) VALUES ";
    // Each case pairs a statement with a fragment its error text must contain. Some cases give
    // only the error code or the constraint name, leaving the rest of the message free.
    struct Case {
        std::string sql, error;
    } cases[] = {
        {"DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 1",
         "ORA-02292: integrity constraint (NORVA_MAT.FK_SOLICITACAO_COMPRA_ANEXOS_SOLICITACAO_COMPRA) violated - child "
         "record found"},
        {"UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET QUANTIDADE = 'dez'", "ORA-01722: invalid number"},
        {"UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET NUMERO_SOLICITACAO = 7", "ORA-02292"},
        {"UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET PREVISAO_ENTREGA = '31/02/2024'", "ORA-01858"},
        {"UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET DATA = NULL",
         "ORA-01407: cannot update (\"NORVA_MAT\".\"SOLICITACAO_COMPRA\".\"DATA\") to NULL"},
        {"UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET USO_INTERNO = printf('%.251c', 'x')",
         "ORA-12899: value too large for column \"NORVA_MAT\".\"SOLICITACAO_COMPRA\".\"USO_INTERNO\" (maximum: 250)"},
        {insert + "(2024, 1, 1, 45400, 100, 1)",
         "ORA-00001: unique constraint (NORVA_MAT.PK_SOLICITACAO_COMPRA) violated"},
        {insert + "(2024, 2, 1, 45400, 999, 1)",
         "ORA-02291: integrity constraint (NORVA_MAT.FK_SOLICITACAO_COMPRA_MATERIAL)"},
        {insert + "(2024, 2, 1, NULL, 100, 1)",
         "ORA-01400: cannot insert NULL into (\"NORVA_MAT\".\"SOLICITACAO_COMPRA\".\"DATA\")"},
        {insert + "(2024, 2, 'um', 45400, 100, 1)", "ORA-01722: invalid number"},
        {insert + "(2024, 2, 1, 45400, 100, 0)", "CK_SOLICITACAO_COMPRA_QUANTIDADE"},
        {"UPDATE NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS SET ENVIAR_FORNECEDOR = 'S'",
         "ORA-01722: invalid number"},
    };
    // All cases run on one connection, and each one must fail. A statement that succeeds returns
    // empty text, which contains none of the expected fragments.
    for (const auto& k : cases) {
        std::string error = errorOf(*c_, k.sql);
        EXPECT_NE(error.find(k.error), std::string::npos) << k.sql << "\n gave: " << error;
    }
    // One concatenated value shows that none of the refused statements changed anything: one row,
    // quantity 3, number still 1, and no USO_INTERNO ("-").
    EXPECT_EQ(value(*c_,
                    "SELECT COUNT(*) || '/' || SUM(QUANTIDADE) || '/' || NUMERO_SOLICITACAO || '/' || "
                    "COALESCE(USO_INTERNO, '-') FROM NORVA_MAT.SOLICITACAO_COMPRA")
                  .asString(),
              "1/3/1/-");
    // A text holding a number is converted, as Oracle converts it.
    EXPECT_EQ(errorOf(*c_, "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET QUANTIDADE = '12.5'"), "");
    // After '12.5' the column holds a real, which shows the text was converted rather than stored
    // as text.
    EXPECT_EQ(value(*c_, "SELECT typeof(QUANTIDADE) FROM NORVA_MAT.SOLICITACAO_COMPRA").asString(), "real");
    // Once the attachments are gone the requisition can be deleted.
    exec(*c_, "DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS");
    // With the child rows gone, the foreign key no longer blocks the delete, and empty text means
    // success.
    EXPECT_EQ(errorOf(*c_, "DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA"), "");
}

}  // namespace
}  // namespace hostdb::test
