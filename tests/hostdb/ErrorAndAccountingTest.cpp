// norva.pkg_erro.mensagem_erro, PKG_CONTA_CONTABIL.POSSUI_FILHOS and PKG_INCONSISTENCIA_CONTABIL.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "HostDbTestSupport.h"
#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"

namespace hostdb::test {
namespace {

// Checks three host functions on a small fixture: the translation of error messages, whether an
// account has children, and the store of accounting inconsistencies kept for each session. The
// suite builds the fixture once and adds three accounts of company 1, chained by CODIGO_CONTA_PAI
// as 3000 → 3100 → 3101 with ids 1, 2 and 3, so the child test has a root, a middle account and a
// leaf. message() calls the translation through a raw statement, so the exact text, or a NULL,
// comes back as the function gives it.
class ErrorAndAccounting : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        createSmallFixture(folder_->path());
        auto c = connect(folder_->path(), kDemoUser);
        exec(
            *c,
            "INSERT INTO NORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, CLASSIFICACAO, "
            "DESCRICAO, CODIGO_CONTA_PAI) VALUES (1, 3000, 1, '3', 'CUSTOS', NULL), (2, 3100, 1, '3.1', 'PRODUÇÃO', 1), "
            "(3, 3101, 1, '3.1.01', 'CONSUMO', 2)");
    }
    static void TearDownTestSuite() { delete folder_; }
    static TempFolder* folder_;
};
TempFolder* ErrorAndAccounting::folder_ = nullptr;

// SQLITE_TRANSIENT makes SQLite copy the text, and length -1 reads up to the terminating nul. A
// NULL result is returned as "<null>", which no real message matches.
std::string message(db::sqlite::Connection& c, const std::string& raw) {
    db::sqlite::RawStatement st(c.raw(), "SELECT NORVA__PKG_ERRO__MENSAGEM_ERRO(?1)");
    sqlite3_bind_text(st.get(), 1, raw.c_str(), -1, SQLITE_TRANSIENT);
    st.step();
    auto p = sqlite3_column_text(st.get(), 0);
    return p ? reinterpret_cast<const char*>(p) : "<null>";
}

TEST_F(ErrorAndAccounting, MensagemErroNamesConstraintsAndCodesInPortuguese) {
    auto c = connect(folder_->path(), kDemoUser);
    // Each case pairs a raw error with the text shown to the user. Some raw errors carry the
    // statement after a line break. Named constraints get their own message and unnamed ones a
    // general one; an application error and an unrecognised message keep only their first line.
    struct Case {
        std::string raw, shown;
    } cases[] = {
        {"ORA-02292: integrity constraint (NORVA_MAT.FK_SOLICITACAO_COMPRA_ANEXOS_SOLICITACAO_COMPRA) violated - child "
         "record found\nStatement:\ndelete from NORVA_MAT.SOLICITACAO_COMPRA",
         "A solicitação de compra possui anexos. Exclua os anexos antes de excluir a solicitação."},
        {"CHECK constraint failed: CK_SOLICITACAO_COMPRA_QUANTIDADE",
         "A quantidade da solicitação de compra deve ser maior que zero."},
        {"ORA-02292: integrity constraint (NORVA_GER.FK_X_Y) violated - child record found",
         "O registro não pode ser excluído ou alterado, pois existem registros dependentes dele."},
        {"ORA-01722: invalid number", "Valor numérico inválido."},
        {"ORA-01400: cannot insert NULL into (\"NORVA_MAT\".\"SOLICITACAO_COMPRA\".\"DATA\")",
         "O campo DATA é de preenchimento obrigatório."},
        {"ORA-20001: Saldo orçamentário insuficiente para o objeto de custo 110.\nORA-06512: at line 3",
         "Saldo orçamentário insuficiente para o objeto de custo 110."},
        {"database is locked",
         "O registro está sendo alterado por outro usuário. Tente novamente em instantes."},
        {"database or disk is full\nStatement:\ninsert into NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS",
         "O banco de dados está cheio: não há espaço para gravar. Libere espaço no disco do banco "
         "de dados e tente novamente."},
        {"attempt to write a readonly database",
         "O banco de dados está somente para leitura: não é possível gravar. Verifique a permissão "
         "de escrita dos arquivos do banco de dados e tente novamente."},
        {"Falha de comunicação com o servidor\nStatement:\nselect 1 from dual",
         "Falha de comunicação com o servidor"},
    };
    for (const auto& k : cases) EXPECT_EQ(message(*c, k.raw), k.shown) << k.raw;
    // A NULL input gives NULL back, not an empty message.
    EXPECT_EQ(value(*c, "SELECT NORVA__PKG_ERRO__MENSAGEM_ERRO(NULL)").isNull(), true);
}

TEST_F(ErrorAndAccounting, PossuiFilhosIsZeroOnlyForLeafAccounts) {
    auto c = connect(folder_->path(), kDemoUser);
    // Ids 1 and 2 have children and 3 is the leaf; 77 matches no account and also gives 0.
    EXPECT_EQ(value(*c, "SELECT NORVA_FIS__PKG_CONTA_CONTABIL__POSSUI_FILHOS(1)").asInteger(), 1);
    EXPECT_EQ(value(*c, "SELECT NORVA_FIS__PKG_CONTA_CONTABIL__POSSUI_FILHOS(2)").asInteger(), 1);
    EXPECT_EQ(value(*c, "SELECT NORVA_FIS__PKG_CONTA_CONTABIL__POSSUI_FILHOS(3)").asInteger(), 0);
    EXPECT_EQ(value(*c, "SELECT NORVA_FIS__PKG_CONTA_CONTABIL__POSSUI_FILHOS(77)").asInteger(), 0);
}

TEST_F(ErrorAndAccounting, InconsistenciesSurviveARollbackUntilWrittenAndCleared) {
    auto c = connect(folder_->path(), kDemoUser);
    const std::string reg = "SELECT NORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__REGISTRA_INCONSISTENCIA";
    exec(*c, "BEGIN");
    // Two notes registered inside a transaction that is then rolled back.
    value(*c, reg + "(1, 45000.5, 'NF 123', 'ENTRADA', '123', 'Conta contábil sem centro de custo')");
    value(*c, reg + "(1, 45001, 'NF 124', 'ENTRADA', '124', 'Histórico padrão inexistente')");
    exec(*c, "ROLLBACK");  // the posting failed; its notes stay in the session
    // Writing after the rollback still stores both notes, so they live in the session, not in the
    // transaction.
    value(*c, "SELECT NORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO").asInteger(), 2);
    // ORDER BY DATA DESC puts 45001 before 45000.5, so the first row is document 124.
    EXPECT_EQ(value(*c, "SELECT DOCUMENTO FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO ORDER BY DATA DESC")
                  .asString(),
              "124");
    // After the notes are cleared and the table emptied, writing again stores nothing, which shows
    // that ZERA emptied the session store.
    value(*c, "SELECT NORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()");
    exec(*c, "DELETE FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO");
    value(*c, "SELECT NORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO").asInteger(), 0);
    // Another session has its own notes.
    value(*c, reg + "(1, 45000, 'X', 'Y', 'Z', 'W')");
    auto other = connect(folder_->path(), kDemoUser);
    // The note was registered on c, so writing through the second connection stores nothing.
    value(*other, "SELECT NORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
    EXPECT_EQ(value(*other, "SELECT COUNT(*) FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO").asInteger(), 0);
}

}  // namespace
}  // namespace hostdb::test
