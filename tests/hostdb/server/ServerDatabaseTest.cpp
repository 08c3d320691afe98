// The ERP database made on a PostgreSQL server from the embedded demo database: the same rows,
// and the same results and refusals of the routines and triggers for the same Oracle statements,
// run through the embedded engine's translation on one side and the server's on the other.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "hostdb/server/ServerBuilder.h"
#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/db/postgres/OracleDialect.h"
#include "platform/db/postgres/RawConnection.h"
#include "platform/db/postgres/ServerRoutines.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/OracleDialect.h"
#include "platform/db/sqlite/Statement.h"
#include "tests/support/ErpUser.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TempFolder.h"

namespace {

using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;

// What a list of Oracle statements gave: the last one's rows, or the first ORA- error's line.
struct Outcome {
    // Rows of the last SQL statement that ran, after an Oracle statement is translated; one inner
    // vector per row and one optional cell per column, with NULL as an empty optional.
    Rows rows;
    // Empty when every statement ran. Otherwise it holds what oracleLine made of the first
    // db::Error, and no later statement is run.
    std::string error;
};

// "ORA-nnnnn: ..." up to the end of its line, wherever the engine put it in its message.
std::string oracleLine(const std::string& message) {
    // The search starts at the first "ORA-", so any text the engine put before it (a driver
    // prefix, for instance) is dropped.
    auto at = message.find("ORA-");
    // With no "ORA-" at all, the whole message is returned as it is. Both sides of a comparison
    // then have to agree on the full text.
    if (at == std::string::npos) return message;
    return message.substr(at, message.find('\n', at) - at);
}

// A role password as the library accepts it, made for this run: no password is built in.
std::string freshPassword() {
    // Seeded from the device on each call, so every test process gets a different password.
    std::random_device rd;
    std::string out = "Pw_";
    // The alphabet has 32 characters and rd() % 32 picks one of them; the result is "Pw_" followed
    // by 12 of them, 15 characters in all. The lower-case "w" in the prefix means upperAscii of
    // the password always differs from it, which the "another case" role case relies on.
    for (int i = 0; i < 12; ++i) out += "abcdefghijkmnpqrstuvwxyz23456789"[rd() % 32];
    return out;
}

// The embedded demo database and its copy on the server, in a database of its own, made once for
// the tests of a process.
class ServerDemo : public ::testing::Test {
  protected:
    // Static inline members, shared by every test of the suite. A non-null folder also marks that
    // set-up has already run in this process.
    static inline std::unique_ptr<testsupport::TempFolder> folder;
    // Owns the server database made for this run; resetting it in TearDownTestSuite disposes of it
    // before the folder.
    static inline std::unique_ptr<testsupport::ServerDatabase> database;
    // The role password set on the embedded database and copied to the server.
    // RolePasswordIsCheckedAgainstTheStoredHash checks against it.
    static inline std::string password;
    // Empty when set-up succeeded. Otherwise it holds the exception text, which SetUp reports in
    // every test instead of letting one exception abort the suite.
    static inline std::string setupFailure;
    static inline std::string demoConninfo;  // the demo user, owner of the ERP's schemas

    // Runs once per suite. Without a cluster conninfo it does nothing, and SetUp then fails each
    // test with a hint. The folder is made before the try, so a failed set-up is not retried by a
    // later call.
    static void SetUpTestSuite() {
        if (testsupport::clusterConninfo().empty() || folder) return;
        folder = std::make_unique<testsupport::TempFolder>("norva-server-test");
        password = freshPassword();
        try {
            database = std::make_unique<testsupport::ServerDatabase>();
            // Replace lets the demo database be made over anything left in the folder.
            hostdb::createDemoDatabase(folder->string(), hostdb::Overwrite::Replace);
            // Must come before copyToServer, so that the stored role hash goes to the server with
            // the rest of the database.
            hostdb::setRolePassword(folder->string(), password);
            // The demo user owns the ERP's schemas here: these tests compare the routines as the
            // embedded side's user runs them, with an administrator's rights to set up each case
            // (the ERP user's limits are ServerSecurityTest's).
            {
                // A connection as the server database's own user, enough to grant CREATE. The
                // block closes it before the copy starts.
                db::postgres::RawConnection owner(database->conninfo());
                // The database name goes through quotedIdentifier, so a generated name with odd
                // characters or case still parses.
                db::postgres::exec(owner.get(),
                                   "GRANT CREATE ON DATABASE " +
                                       db::postgres::quotedIdentifier(owner.get(), database->name()) +
                                       " TO norva_demo");
                db::postgres::exec(owner.get(), "GRANT CREATE ON SCHEMA public TO norva_demo");
            }
            // The same server and database, but as the demo user, with its name in lower case.
            demoConninfo = testsupport::withUser(database->conninfo(), db::lowerAscii(hostdb::kDemoUser));
            hostdb::server::copyToServer(conninfo(), folder->string(), hostdb::Overwrite::Replace);
        } catch (const std::exception& e) {
            // Caught rather than rethrown, so each test shows this text through SetUp's assertion.
            setupFailure = e.what();
        }
    }

    // Frees the server database first and the folder last. A null folder lets a later
    // SetUpTestSuite in the same process build everything anew.
    static void TearDownTestSuite() {
        database.reset();
        folder.reset();
    }

    // Every server connection in these tests goes in as the demo user, never as the database's
    // owner.
    static std::string conninfo() { return demoConninfo; }

    // A fatal assertion, so a test body never runs against a server that was not set up.
    void SetUp() override {
        ASSERT_FALSE(testsupport::clusterConninfo().empty())
            << "NORVA_PG_CONNINFO is not set: run these tests through ctest";
        ASSERT_EQ(setupFailure, "");
    }

    // A fresh connection on every call, as the demo user. Nothing one case does to a connection's
    // state carries over to the next.
    static std::unique_ptr<db::sqlite::Connection> embedded() {
        db::sqlite::ConnectionOptions options;
        options.directory = folder->string();
        options.user = hostdb::kDemoUser;
        return std::make_unique<db::sqlite::Connection>(options);
    }

    // Turns an SQLite column into text shaped like what the server returns, so sameCell can
    // compare the two.
    static Cell embeddedCell(sqlite3_stmt* st, int i) {
        switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: return std::nullopt;
            case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(st, i));
            // Uses %.17g so that a double round-trips: 2.5 gives "2.5" and 0.1 gives
            // "0.10000000000000001". sameCell then compares such text as numbers.
            case SQLITE_FLOAT: {
                char text[64];
                std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(st, i));
                return std::string(text);
            }
            // TEXT and BLOB both land here and are read through sqlite3_column_text.
            default: return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        }
    }

    // Runs the statements in a transaction that is rolled back, on a connection of their own.
    static Outcome onEmbedded(const std::vector<std::string>& oracle) {
        // Each call gets its own connection, so the BEGIN below cannot collide with a transaction
        // left open by another case.
        auto c = embedded();
        Outcome out;
        // Everything the case writes is rolled back below, so every case sees the demo rows
        // unchanged.
        db::sqlite::execSimple(c->raw(), "BEGIN");
        try {
            for (const std::string& statement : oracle) {
                // Clearing per statement leaves the rows of the last Oracle statement only. An
                // INSERT or BEGIN ... END gives none, so "a new requisition is accepted" reports
                // only its final SELECT.
                out.rows.clear();
                // One Oracle statement may translate to several SQLite statements; the loop runs
                // them in order.
                for (const std::string& sql :
                     db::sqlite::translateOracle(statement, c->context()).statements) {
                    // Cleared again for each translated statement, so only the rows of the last
                    // one are kept.
                    out.rows.clear();
                    db::sqlite::RawStatement st(c->raw(), sql);
                    while (st.step()) {
                        std::vector<Cell> row;
                        for (int i = 0; i < sqlite3_column_count(st.get()); ++i)
                            row.push_back(embeddedCell(st.get(), i));
                        out.rows.push_back(row);
                    }
                }
            }
        } catch (const db::Error& e) {
            // The engine's native text is appended to what() because the ORA- line may be in
            // either one; oracleLine then keeps the first.
            out.error = oracleLine(std::string(e.what()) + "\n" + e.nativeText());
        }
        // Runs on success and on a caught db::Error alike. Any other exception skips it, but the
        // connection is closed with the transaction.
        db::sqlite::execSimple(c->raw(), "ROLLBACK");
        return out;
    }

    // The server twin of onEmbedded. The translation takes a catalogue of the server's routines,
    // read afresh from this connection on each call.
    static Outcome onServer(const std::vector<std::string>& oracle) {
        db::postgres::RawConnection c(conninfo());
        db::postgres::ServerCatalogue catalogue;
        catalogue.routines = db::postgres::serverRoutines(c.get());
        Outcome out;
        db::postgres::exec(c.get(), "BEGIN");
        try {
            for (const std::string& statement : oracle) {
                for (const std::string& sql :
                     db::postgres::translateOracle(statement, catalogue).statements) {
                    // exec throws db::Error on a refusal, which ends the loop at the first failing
                    // statement, as on the embedded side.
                    db::postgres::RawResult r = db::postgres::exec(c.get(), sql);
                    // Cleared after each statement that ran, so rows end up as the result of the
                    // last translated statement.
                    out.rows.clear();
                    for (int row = 0; row < r.rows(); ++row) {
                        std::vector<Cell> cells;
                        for (int i = 0; i < r.columns(); ++i)
                            cells.push_back(r.isNull(row, i) ? Cell() : Cell(std::string(r.value(row, i))));
                        out.rows.push_back(cells);
                    }
                }
            }
        } catch (const db::Error& e) {
            // Formed as on the embedded side, so expectSame can compare the two error lines
            // exactly.
            out.error = oracleLine(std::string(e.what()) + "\n" + e.nativeText());
        }
        // As with the embedded side, the rollback keeps the copied demo rows identical for the
        // next case.
        db::postgres::exec(c.get(), "ROLLBACK");
        return out;
    }

    // Numbers compare as numbers (the server writes numeric's scale, SQLite a double), the rest
    // as text.
    static bool sameCell(const Cell& a, const Cell& b) {
        // Two NULLs are equal; a NULL and a value never are.
        if (!a || !b) return !a && !b;
        double x = 0, y = 0;
        // Both cells must parse as numbers for this branch. The tolerance is relative to the first
        // value with a floor of 1: "2.50" equals "2.5", and "12345.000000001" equals "12345"
        // because 1e-9 <= 1.2345e-5.
        if (db::tryParseFloat(*a, x) && db::tryParseFloat(*b, y))
            return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
        // Anything else is compared as exact text, so "a" and "A" differ.
        return *a == *b;
    }

    // Builds the failure message: the error, or the row count and at most the first five rows,
    // each cell followed by a comma.
    static std::string shown(const Outcome& o) {
        if (!o.error.empty()) return "error " + o.error;
        std::string text = std::to_string(o.rows.size()) + " rows:";
        for (std::size_t r = 0; r < o.rows.size() && r < 5; ++r) {
            text += " (";
            for (const Cell& c : o.rows[r]) text += (c ? *c : "NULL") + ",";
            text += ")";
        }
        return text;
    }

    // Runs the same statements on both sides. Each side starts from the unchanged demo and rolls
    // back afterwards.
    static void expectSame(const std::vector<std::string>& oracle) {
        Outcome e = onEmbedded(oracle), s = onServer(oracle);
        // Error lines must match exactly, so a refusal has to give the same ORA- code and text on
        // both sides.
        bool same = e.error == s.error && e.rows.size() == s.rows.size();
        for (std::size_t r = 0; same && r < e.rows.size(); ++r) {
            // A row of another width fails here, so sameCell is never asked about a missing
            // column.
            same = e.rows[r].size() == s.rows[r].size();
            for (std::size_t i = 0; same && i < e.rows[r].size(); ++i)
                same = sameCell(e.rows[r][i], s.rows[r][i]);
        }
        EXPECT_TRUE(same) << "embedded: " << shown(e) << "\nserver:   " << shown(s);
    }
};

// The statements of a case: the last one's rows (or the first error) are compared.
struct Case {
    // Shown by SCOPED_TRACE, so a failed comparison names its case.
    const char* what;
    std::vector<std::string> oracle;
};

// check is expectSame in every test shown. The trace scope ends with each iteration, so only the
// failing case's name is shown.
void runCases(const std::vector<Case>& cases, void (*check)(const std::vector<std::string>&)) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        check(c.oracle);
    }
}

// Compares row counts of every table, not their contents; the other tests compare values through
// routines and views.
TEST_F(ServerDemo, EveryTableHoldsTheRowsOfTheEmbeddedDemo) {
    auto c = embedded();
    db::postgres::RawConnection server(conninfo());
    int tables = 0;
    for (const char* schema : hostdb::kSchemas) {
        // The embedded database's log of changed requisitions has no server table: the server
        // notifies the changed keys instead.
        db::sqlite::RawStatement names(c->raw(), std::string("SELECT name FROM ") + schema +
                                                     ".sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                                     "'sqlite%' AND name <> 'SOLICITACAO_COMPRA_ALTERADA' "
                                                     "ORDER BY name");
        // Table names come from the embedded catalogue, so a table only on the server is caught
        // only by the total count at the end.
        while (names.step()) {
            const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0));
            // Schema and table stay in upper case on the embedded side. For the server they are
            // lowered below, since unquoted server names are folded to lower case.
            const std::string qualified = std::string(schema) + "." + table;
            db::sqlite::RawStatement count(c->raw(), "SELECT COUNT(*) FROM " + qualified);
            count.step();
            db::postgres::RawResult r =
                db::postgres::exec(server.get(), "SELECT COUNT(*) FROM " + db::lowerAscii(qualified));
            // Counts are compared as text: the server gives "12", and the embedded count is made
            // into the same decimal text.
            EXPECT_EQ(std::string(r.value(0, 0)), std::to_string(sqlite3_column_int64(count.get(), 0)))
                << qualified;
            // Counts every table checked, for the total compared below.
            ++tables;
        }
    }
    // Counts the ordinary tables (relkind 'r') of the six ERP schemas on the server, leaving out
    // the server's own session table.
    db::postgres::RawResult r = db::postgres::exec(
        server.get(),
        "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'r' AND "
        "n.nspname IN ('norva', 'norva_fis', 'norva_ger', 'norva_rh', 'norva_man', 'norva_mat') "
        "AND c.oid <> 'norva.sessao_servidor'::regclass");  // the server's own sessions
    // A server table with no embedded twin makes the totals differ, even though no per-table check
    // above could name it.
    EXPECT_EQ(std::string(r.value(0, 0)), std::to_string(tables)) << "the server has tables the demo has not";
}

TEST_F(ServerDemo, SequencesContinueWhereTheEmbeddedOnesWould) {
    // The next value of each sequence must agree. The copy has to set each server sequence to the
    // point the embedded one had reached.
    expectSame({"SELECT NORVA_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL FROM DUAL"});
    expectSame({"SELECT NORVA_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS.NEXTVAL FROM DUAL"});
}

TEST_F(ServerDemo, RoutinesGiveTheEmbeddedResults) {
    // Three months before today's midnight, written into several cases below.
    const std::string months3 = "ADD_MONTHS(TRUNC(SYSDATE), -3)";
    // Cases that write, such as the shifted clock or the taken company, are rolled back; no case
    // sees another's changes.
    runCases(
        {
            {"default company", {"SELECT NORVA.PKG_NORVA.GET_EMPRESA FROM DUAL"}},
            {"shifted clock",
             {"INSERT INTO NORVA.CONFIG_BANCO_EMBUTIDO (PARAMETRO, VALOR) VALUES ('DESLOCAMENTO_RELOGIO_SEGUNDOS', "
              "'-8640000')",
              "SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL"}},
            {"company set, rounded",
             {"BEGIN NORVA.PKG_NORVA.SET_EMPRESA(2.6); END;",
              "SELECT NORVA.PKG_NORVA.GET_EMPRESA FROM DUAL"}},
            {"company set to NULL",
             {"BEGIN NORVA.PKG_NORVA.SET_EMPRESA(NULL); END;",
              "SELECT NORVA.PKG_NORVA.GET_EMPRESA FROM DUAL"}},
            {"rights",
             {"SELECT NORVA.PKG_NORVA.GET_NO_INSERT, NORVA.PKG_NORVA.GET_NO_UPDATE, NORVA.PKG_NORVA.GET_NO_DELETE "
              "FROM DUAL"}},
            {"company permission",
             {"SELECT E.CODIGO_EMPRESA, NORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) FROM NORVA_FIS.EMPRESA E "
              "ORDER BY 1"}},
            {"permission of no company",
             {"SELECT NORVA.PERMISSAO_EMPRESA(NULL), NORVA.PERMISSAO_EMPRESA(999) FROM DUAL"}},
            {"requisitions the user sees", {"SELECT COUNT(*) FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO"}},
            {"requisitions the user sees, by key",
             {"SELECT ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO "
              "ORDER BY 1, 2"}},
            {"service orders of the requisitions the user sees",
             {"SELECT ANO_SOLICITACAO, NUMERO_SOLICITACAO, SEQUENCIAL_ORDEM_SERVICO, DESCRICAO_ORDEM_SERVICO "
              "FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO WHERE SEQUENCIAL_ORDEM_SERVICO IS NOT NULL ORDER BY 1, 2"}},
            {"requisitions once a company is taken from the user",
             {"DELETE FROM NORVA.USUARIO_EMPRESA WHERE USUARIO = USER AND CODIGO_EMPRESA = (SELECT "
              "MIN(CODIGO_EMPRESA) FROM NORVA.USUARIO_EMPRESA WHERE USUARIO = USER)",
              "SELECT COUNT(*), MIN(CODIGO_EMPRESA) FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO"}},
            {"current stock of every material and warehouse",
             {"SELECT M.CODIGO_MATERIAL, A.CODIGO_ALMOXARIFADO, "
              "NORVA_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(M.CODIGO_MATERIAL, A.CODIGO_ALMOXARIFADO, SYSDATE) "
              "FROM NORVA_MAT.MATERIAL M, NORVA_MAT.ALMOXARIFADO A ORDER BY 1, 2"}},
            {"issues of the last three months",
             {"SELECT M.CODIGO_MATERIAL, NORVA_MAT.SAIDAS(M.CODIGO_MATERIAL, " + months3 +
              ", SYSDATE, 0), NORVA_MAT.SAIDAS(M.CODIGO_MATERIAL, " + months3 +
              ", SYSDATE, 1) FROM NORVA_MAT.MATERIAL M ORDER BY 1"}},
            {"issues with a NULL date", {"SELECT NORVA_MAT.SAIDAS(1, NULL, SYSDATE, 0) FROM DUAL"}},
            {"average consumption",
             {"SELECT M.CODIGO_MATERIAL, "
              "NORVA_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE(M.CODIGO_MATERIAL, SYSDATE, 0), "
              "NORVA_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE(M.CODIGO_MATERIAL, SYSDATE, 2) "
              "FROM NORVA_MAT.MATERIAL M ORDER BY 1"}},
            {"pending requisitions",
             {"SELECT S.ANO_SOLICITACAO, S.NUMERO_SOLICITACAO, "
              "NORVA_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO(S.CODIGO_MATERIAL, S.CODIGO_ALMOXARIFADO, "
              "S.CODIGO_EMPRESA, S.DATA, S.ANO_SOLICITACAO, S.NUMERO_SOLICITACAO), "
              "NORVA_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO(S.CODIGO_MATERIAL, 0, 0, NULL, NULL, NULL) "
              "FROM NORVA_MAT.SOLICITACAO_COMPRA S ORDER BY 1, 2"}},
            {"pending requisitions without write-offs",
             {"UPDATE NORVA.CONFIG_NORVA SET UTILIZA_BAIXA_SOLICIT_COMPRA = 0",
              "SELECT S.ANO_SOLICITACAO, S.NUMERO_SOLICITACAO, "
              "NORVA_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO(S.CODIGO_MATERIAL, 0, S.CODIGO_EMPRESA, "
              "SYSDATE, S.ANO_SOLICITACAO, S.NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA S ORDER BY 1, 2"}},
            {"last purchase price",
             {"SELECT M.CODIGO_MATERIAL, "
              "NORVA_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA(M.CODIGO_MATERIAL, SYSDATE, 0), "
              "NORVA_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA(M.CODIGO_MATERIAL, NULL, 1), "
              "NORVA_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA(M.CODIGO_MATERIAL, " +
              months3 + ", 2) FROM NORVA_MAT.MATERIAL M ORDER BY 1"}},
            {"quantity on order",
             {"SELECT M.CODIGO_MATERIAL, NORVA_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(M.CODIGO_MATERIAL, 0), "
              "NORVA_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(M.CODIGO_MATERIAL, 1) FROM NORVA_MAT.MATERIAL M "
              "ORDER BY 1"}},
            {"service order description",
             {"SELECT O.SEQUENCIAL_ORDEM_SERVICO, NORVA_MAN.PKG_ORDEM_SERVICO.DESCRICAO(O.SEQUENCIAL_ORDEM_SERVICO) "
              "FROM NORVA_MAN.ORDEM_SERVICO O ORDER BY 1"}},
            {"accounts with children",
             {"SELECT C.CODIGO_CONTA_CONTABIL, NORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) "
              "FROM NORVA_FIS.CONTA_CONTABIL C ORDER BY 1"}},
            {"inconsistencies written",
             {"BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(1, TO_DATE('05/03/2024', "
              "'DD/MM/YYYY'), 'CH1', 'NF', '123', 'Conta sem centro de custo'); END;",
              "BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(2, NULL, NULL, 'NF', NULL, "
              "'Sem conta'); END;",
              "BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; END;",
              "SELECT CODIGO_EMPRESA, TO_CHAR(DATA, 'DD/MM/YYYY'), CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO "
              "FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO ORDER BY CODIGO_EMPRESA"}},
            {"inconsistencies forgotten",
             {"BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(1, SYSDATE, 'A', 'B', 'C', 'D'); "
              "END;",
              "BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA; END;",
              "BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; END;",
              "SELECT COUNT(*) FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"}},
        },
        expectSame);
}

TEST_F(ServerDemo, ErrorMessagesGiveTheEmbeddedSentences) {
    // One case per message text below, plus NULL, each run through PKG_ERRO.MENSAGEM_ERRO on both
    // sides.
    std::vector<Case> cases;
    for (
        const char* raw : {
            "ORA-00001: unique constraint (NORVA_MAT.PK_SOLICITACAO_COMPRA) violated",
            "ORA-00001: unique constraint (NORVA_MAT.PK_UNIDADE_MEDIDA) violated",
            "ORA-02291: integrity constraint (NORVA_MAT.FK_SOLICITACAO_COMPRA_MATERIAL) violated - parent key not found",
            "ORA-02292: integrity constraint (FK_ESTOQUE_MATERIAL) violated - child record found",
            "ORA-02290: check constraint (NORVA_MAT.CK_ORDEM_COMPRA_SITUACAO) violated",
            "ORA-01400: cannot insert NULL into (\"NORVA_MAT\".\"SOLICITACAO_COMPRA\".\"DATA\")",
            "ORA-01407: cannot update (\"NORVA_MAT\".\"SOLICITACAO_COMPRA\".\"DATA\") to NULL",
            "ORA-12899: value too large for column \"NORVA_MAT\".\"SOLICITACAO_COMPRA\".\"MARCA\" (maximum: 60)",
            "ORA-01722: invalid number",
            "ORA-01858: a non-numeric character was found where a numeric was expected",
            "ORA-00054: resource busy",
            "ORA-01979: missing or invalid password for role 'NORVA_USER'",
            "ORA-20001: A requisição já foi aprovada.\nORA-06512: at line 3",
            "ORA-20002:sem espaço  ",
            "ORA-20003: ",
            "Falha sem código\nStatement: SELECT 1",
            "  texto  \nORA-06512: at \"NORVA.X\", line 1\nsegunda linha",
            "ORA-99999: desconhecido",
        }) {
        // Builds the SQL string literal: every single quote is doubled, so 'NORVA_USER' becomes
        // ''NORVA_USER'' inside the quotes.
        std::string literal;
        for (const char* p = raw; *p; ++p) literal += *p == '\'' ? std::string("''") : std::string(1, *p);
        // The case's name is the raw text, so a failure shows which message differed.
        cases.push_back({raw, {"SELECT NORVA.PKG_ERRO.MENSAGEM_ERRO('" + literal + "') FROM DUAL"}});
    }
    // NULL cannot go through the quoting above, so it is added as its own statement.
    cases.push_back({"NULL", {"SELECT NORVA.PKG_ERRO.MENSAGEM_ERRO(NULL) FROM DUAL"}});
    runCases(cases, expectSame);
}

TEST_F(ServerDemo, RolePasswordIsCheckedAgainstTheStoredHash) {
    // Role and password are put into the literal without doubling quotes; the cases below contain
    // none.
    auto setRole = [](const std::string& role, const std::string& pw) {
        return std::vector<std::string>{"SELECT ORA_SET_ROLE('" + role + "', '" + pw + "')"};
    };
    // The engines give ORA_SET_ROLE its server name through the dialect of SET ROLE; here both
    // are called by the name each knows.
    auto onBoth = [](const std::vector<std::string>& embeddedSql, const std::string& serverSql) {
        // The embedded statement runs as raw SQLite SQL, without translateOracle, and only its
        // first statement is used.
        auto c = embedded();
        std::string embeddedError;
        try {
            db::sqlite::RawStatement st(c->raw(), embeddedSql.front());
            // A single step is enough: ORA_SET_ROLE either gives its row or raises a db::Error.
            st.step();
        } catch (const db::Error& e) {
            embeddedError = oracleLine(std::string(e.what()) + "\n" + e.nativeText());
        }
        std::string serverError;
        try {
            db::postgres::RawConnection s(conninfo());
            db::postgres::exec(s.get(), serverSql);
        } catch (const db::Error& e) {
            // Only what() is used on the server side, so both sides must yield the same ORA- line
            // from their respective texts.
            serverError = oracleLine(e.what());
        }
        return std::make_pair(embeddedError, serverError);
    };
    struct RoleCase {
        const char* what;
        std::string role, password;
        bool accepted;
    };
    // accepted tells whether the embedded side must give no error; the server must then give the
    // same line, empty or not.
    const std::vector<RoleCase> cases = {
        {"right password", "NORVA_USER", password, true},
        {"role in lower case, blanks around", " norva_user ", password, true},
        {"wrong password", "NORVA_USER", password + "x", false},
        {"password in another case", "NORVA_USER", db::upperAscii(password), false},
        {"empty password", "NORVA_USER", "", false},
        {"unknown role", "DBA", password, false},
    };
    for (const RoleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty password goes to the server as NULL and to the embedded side as an empty
        // string. Both must refuse it alike.
        auto [embeddedError, serverError] = onBoth(
            setRole(c.role, c.password), "SELECT norva.ora_set_role('" + c.role + "', " +
                                             (c.password.empty() ? "NULL" : "'" + c.password + "'") + ")");
        // A fatal check is not used, so both expectations are reported for every case.
        EXPECT_EQ(embeddedError.empty(), c.accepted) << embeddedError;
        EXPECT_EQ(serverError, embeddedError);
    }
}

TEST_F(ServerDemo, TriggersRefuseWhatTheEmbeddedOnesRefuse) {
    // Picks one requisition by a single key, year * 10^10 + number: year 2024 and number 7 give
    // 20240000000007. MIN takes the earliest year, then the lowest number within it, while numbers
    // stay below 10^10.
    const std::string oneRequisition =
        "(SELECT MIN(ANO_SOLICITACAO * 10000000000 + NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA)";
    // Leaves out ID_SOLICITACAO_COMPRA, so each insert tests how an empty key is filled on each
    // side.
    const std::string insert =
        "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, DATA, "
        "CODIGO_MATERIAL, QUANTIDADE) ";
    // The smallest material code, chosen so that the requisition's foreign key is met by a row of
    // the demo.
    const std::string material = "(SELECT MIN(CODIGO_MATERIAL) FROM NORVA_MAT.MATERIAL)";
    // Refusals are compared by their ORA- line. The accepted cases end with a SELECT, whose count
    // must agree as well.
    runCases(
        {
            {"a new requisition is accepted",
             {insert + "VALUES (2099, 1, 1, SYSDATE, " + material + ", 5)",
              "SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE ANO_SOLICITACAO = 2099"}},
            // A number of its own after every earlier row; the server's identity, like a sequence,
            // may leave gaps where a transaction was rolled back.
            {"an empty INTEGER PRIMARY KEY takes a new row id",
             {insert + "VALUES (2099, 2, 1, SYSDATE, " + material + ", 5)",
              "SELECT CASE WHEN ID_SOLICITACAO_COMPRA > (SELECT MAX(ID_SOLICITACAO_COMPRA) FROM "
              "NORVA_MAT.SOLICITACAO_COMPRA WHERE ANO_SOLICITACAO < 2099) THEN 1 ELSE 0 END FROM "
              "NORVA_MAT.SOLICITACAO_COMPRA WHERE ANO_SOLICITACAO = 2099"}},
            {"duplicate requisition",
             {insert +
              "SELECT ANO_SOLICITACAO, NUMERO_SOLICITACAO, 1, SYSDATE, CODIGO_MATERIAL, 1 "
              "FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE ANO_SOLICITACAO * 10000000000 + NUMERO_SOLICITACAO = " +
              oneRequisition}},
            {"unknown material", {insert + "VALUES (2099, 3, 1, SYSDATE, 987654321, 5)"}},
            {"missing date", {insert + "VALUES (2099, 4, 1, NULL, " + material + ", 5)"}},
            {"date set to NULL", {"UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET DATA = NULL"}},
            {"number changed to a taken one",
             {"UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET NUMERO_SOLICITACAO = NUMERO_SOLICITACAO + 1 "
              "WHERE ANO_SOLICITACAO * 10000000000 + NUMERO_SOLICITACAO = " +
              oneRequisition}},
            {"material with requisitions deleted",
             {"DELETE FROM NORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL IN (SELECT CODIGO_MATERIAL FROM "
              "NORVA_MAT.SOLICITACAO_COMPRA)"}},
            {"requisition with attachments renumbered",
             {"UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET NUMERO_SOLICITACAO = NUMERO_SOLICITACAO + 100000 "
              "WHERE (ANO_SOLICITACAO, NUMERO_SOLICITACAO) IN (SELECT ANO_SOLICITACAO, NUMERO_SOLICITACAO FROM "
              "NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS)"}},
            {"attachment of no requisition",
             {"INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, "
              "NUMERO_SOLICITACAO, NOME_ARQUIVO) VALUES (999999, 1900, 1, 'a.txt')"}},
            {"user of two companies", {"DELETE FROM NORVA.USUARIO"}},
            {"second configuration row", {"INSERT INTO NORVA.CONFIG_NORVA (ID_CONFIG) VALUES (1)"}},
            {"a permitted change is made",
             {"UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET OBSERVACAO = 'revista' WHERE ANO_SOLICITACAO * 10000000000 + "
              "NUMERO_SOLICITACAO = " +
                  oneRequisition,
              "SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE OBSERVACAO = 'revista'"}},
        },
        expectSame);
}

// The server refuses a text too long for its column and a number that is no number itself,
// before the ERP's triggers: the user is shown the sentence the embedded database gives.
TEST_F(ServerDemo, RefusalsBeforeTheTriggersGiveTheUserTheEmbeddedSentence) {
    // Runs MENSAGEM_ERRO on one side for a given error line. It gives the single cell it returns,
    // or "error " and the failure, so a broken call never matches a sentence.
    const auto sentence = [](Outcome (*on)(const std::vector<std::string>&), const std::string& error) {
        std::string literal;
        // Quotes are doubled for the literal, as in ErrorMessagesGiveTheEmbeddedSentences.
        for (char c : error) literal += c == '\'' ? std::string("''") : std::string(1, c);
        const Outcome o = on({"SELECT NORVA.PKG_ERRO.MENSAGEM_ERRO('" + literal + "') FROM DUAL"});
        return o.rows.size() == 1 && o.rows[0].size() == 1 && o.rows[0][0] ? *o.rows[0][0]
                                                                           : "error " + o.error;
    };
    // 61 characters exceed the 60 that ORA-12899 reports for MARCA; 'dez' is text that is not a
    // number for QUANTIDADE.
    for (const char* update : {"UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET MARCA = RPAD('x', 61, 'x')",
                               "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET QUANTIDADE = 'dez'"}) {
        SCOPED_TRACE(update);
        const Outcome e = onEmbedded({update}), s = onServer({update});
        // Fatal: if either side accepted the update, the comparisons below would have nothing to
        // compare.
        ASSERT_FALSE(e.error.empty());
        ASSERT_FALSE(s.error.empty());
        // The first nine characters are the code, "ORA-12899" for instance. Only the code must
        // agree; the rest of each engine's line may differ.
        EXPECT_EQ(e.error.substr(0, 9), s.error.substr(0, 9));
        // Each side turns its own error into a sentence, and the two sentences must be the same.
        EXPECT_EQ(sentence(onEmbedded, e.error), sentence(onServer, s.error));
    }
}

// The server's requisition view joins the user's companies and the service orders rather than
// asking the embedded routines row by row, which its planner cannot estimate and which pass the
// row-level security policies once per call (the rows it gives are compared above).
TEST_F(ServerDemo, TheRequisitionViewJoinsTheUsersCompanies) {
    db::postgres::RawConnection c(conninfo());
    // pg_get_viewdef gives the view's stored query as text; the checks below only search that
    // text.
    const std::string definition(
        db::postgres::exec(c.get(),
                           "SELECT pg_get_viewdef('norva_mat.v_solicitacao_compra_usuario'::regclass)")
            .value(0, 0));
    // The user's companies must come from a join with the company table of users.
    EXPECT_NE(definition.find("norva.usuario_empresa"), std::string::npos) << definition;
    // The per-row company routine must not appear in the view.
    EXPECT_EQ(definition.find("norva_empresa_permitida"), std::string::npos) << definition;
    // The service order's description is joined too, not read by its routine row by row.
    EXPECT_NE(definition.find("JOIN norva_man.ordem_servico"), std::string::npos) << definition;
    // Nor may the per-row description routine of service orders.
    EXPECT_EQ(definition.find("pkg_ordem_servico__descricao"), std::string::npos) << definition;
}

TEST_F(ServerDemo, CreationRefusesExistingSchemasUnlessTold) {
    try {
        // Refuse with schemas already present, since they were made by the copy in set-up. The
        // call must throw, so reaching the next line fails the test.
        hostdb::server::createServerDatabase(conninfo(), {}, hostdb::Overwrite::Refuse);
        FAIL() << "the existing schemas were not refused";
    } catch (const std::runtime_error& e) {
        // The refusal must name --force, the tool option that allows replacing the schemas.
        EXPECT_NE(std::string(e.what()).find("--force"), std::string::npos) << e.what();
    }
    // Nothing was touched: the rows are still there.
    expectSame({"SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA"});
}

}  // namespace
