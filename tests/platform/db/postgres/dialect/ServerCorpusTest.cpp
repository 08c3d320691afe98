// Every statement of the Oracle corpus, translated, prepared and run on a real PostgreSQL server
// whose tables come from the translated schema scripts (hostdb/schema/*.sql). Everything happens
// in one transaction that is rolled back, so the database is left as it was found.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/server/SchemaStatements.h"
#include "platform/db/Error.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/Text.h"
#include "platform/db/postgres/OracleDialect.h"
#include "tests/support/OracleCorpus.h"
#include "tests/support/ServerDatabase.h"

namespace {

using db::postgres::ServerCatalogue;
using db::postgres::translateOracle;

// Deleters so the unique_ptr aliases below release a libpq connection with PQfinish and a result
// with PQclear when they go out of scope.
struct ConnClose {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultClear {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Conn = std::unique_ptr<PGconn, ConnClose>;
using Result = std::unique_ptr<PGresult, ResultClear>;

// "" when the command succeeded, else the server's message and its SQLSTATE.
std::string failureOf(const Result& r) {
    ExecStatusType s = PQresultStatus(r.get());
    // Both success statuses count: commands that return no rows and queries that return rows.
    if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) return {};
    const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
    // A failure without a SQLSTATE field is marked with five question marks, so the text still
    // starts with a five-character code and a space.
    return std::string(state ? state : "?????") + " " + PQresultErrorMessage(r.get());
}

// The result is cleared as soon as its status is read; only the failure text survives.
std::string run(PGconn* c, const std::string& sql) { return failureOf(Result(PQexec(c, sql.c_str()))); }

std::string readFile(const std::string& path) {
    // Reads the whole file as bytes; a file that cannot be opened reads as an empty string, not an
    // error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// :NAME parameters as $n, the same name the same number, as the driver binds them.
std::string numberedParameters(const std::string& sql, int& count) {
    // Maps each upper-cased parameter name to its number, numbered in order of first appearance,
    // so :a and :A share one.
    std::map<std::string, int> numbers;
    std::string out;
    // Non-parameter tokens are copied from the source by offset and length, keeping their text as
    // written. Parameters :A, :b, :a in that order become $1, $2, $1, and count is 2.
    for (const db::Token& t : db::tokenizeSql(sql)) {
        if (t.kind != db::TokenKind::Parameter) {
            out += sql.substr(t.offset, t.length);
            continue;
        }
        // emplace keeps an existing entry, so a repeated name gets its first number back; size()+1
        // is used only for a new name.
        auto [it, added] = numbers.emplace(db::upperAscii(t.text), static_cast<int>(numbers.size()) + 1);
        out += "$" + std::to_string(it->second);
    }
    // The count is the number of distinct names, which is the parameter count passed to PQprepare.
    count = static_cast<int>(numbers.size());
    return out;
}

bool startsWith(const std::string& statement, const char* words) {
    // Only the upper-cased statement is compared as a prefix, so the words must be given in upper
    // case.
    return db::upperAscii(statement).rfind(words, 0) == 0;
}

// The routines the corpus calls. Their bodies belong to the server's routine scripts; planning
// a statement needs only their names and types, so here each returns a typed NULL.
struct Routine {
    const char* oracleName;  // nullptr: not a routine of the ERP
    const char* signature;   // server name and arguments
    // The server return type: "void" makes an empty body, and any other type makes a body
    // returning NULL cast to it.
    const char* returns;
};
// Every routine becomes a server function in createSchema; those with an Oracle name also enter
// the catalogue the translator checks calls against.
const Routine kRoutines[] = {
    {"NORVA.SET_NLS_PARAMETERS", "norva.set_nls_parameters()", "void"},
    {"NORVA.PKG_NORVA.SET_EMPRESA", "norva.pkg_norva__set_empresa(numeric)", "void"},
    {"NORVA.PKG_NORVA.GET_EMPRESA", "norva.pkg_norva__get_empresa()", "numeric"},
    {"NORVA.PKG_NORVA.GET_NO_INSERT", "norva.pkg_norva__get_no_insert()", "numeric"},
    {"NORVA.PKG_NORVA.GET_NO_UPDATE", "norva.pkg_norva__get_no_update()", "numeric"},
    {"NORVA.PKG_NORVA.GET_NO_DELETE", "norva.pkg_norva__get_no_delete()", "numeric"},
    {"NORVA.PKG_ERRO.MENSAGEM_ERRO", "norva.pkg_erro__mensagem_erro(text)", "varchar"},
    {"NORVA.PERMISSAO_EMPRESA", "norva.permissao_empresa(numeric)", "numeric"},
    {"NORVA.NORVA_SESSION_ID", "norva.norva_session_id()", "numeric"},
    {"NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
     "norva_fis.pkg_inconsistencia_contabil__grava_inconsistencia()", "void"},
    {"NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA",
     "norva_fis.pkg_inconsistencia_contabil__zera_inconsistencia()", "void"},
    {"NORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", "norva_fis.pkg_conta_contabil__possui_filhos(numeric)",
     "numeric"},
    {"NORVA_MAT.SAIDAS", "norva_mat.saidas(numeric, timestamp, timestamp, numeric)", "numeric"},
    {"NORVA_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE",
     "norva_mat.pkg_solicitacao_compra__consumo_medio_trimestre(numeric, timestamp, numeric)", "numeric"},
    {"NORVA_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO",
     "norva_mat.pkg_solicitacao_compra__quantidade_solicitacao(numeric, numeric, numeric, timestamp, numeric, numeric)",
     "numeric"},
    {"NORVA_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA",
     "norva_mat.pkg_solicitacao_compra__valor_ultima_compra(numeric, timestamp, numeric)", "numeric"},
    {"NORVA_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE",
     "norva_mat.pkg_ordem_compra__quantidade_pendente(numeric, numeric)", "numeric"},
    {"NORVA_MAN.PKG_ORDEM_SERVICO.DESCRICAO", "norva_man.pkg_ordem_servico__descricao(numeric)", "varchar"},
    // A helper of the embedded database's views, not an ERP routine: the views call it unqualified.
    {nullptr, "public.norva_empresa_permitida(numeric, numeric)", "numeric"},
    {"NORVA_MAT.ESTOQUE_ATUAL_ALMOXARIFADO",
     "norva_mat.estoque_atual_almoxarifado(numeric, numeric, timestamp)", "numeric"},
};

// The schemas created before any script runs, and the order in which their scripts are read.
const char* const kSchemas[] = {"NORVA", "NORVA_FIS", "NORVA_GER", "NORVA_RH", "NORVA_MAN", "NORVA_MAT"};

// The translated schema on the server, made once per test suite in a database of its own, inside
// a transaction that the suite's end rolls back.
class ServerSchema : public testing::Test {
  protected:
    // Shared by every test of the suite: the database, its single connection holding the open
    // transaction, the routine catalogue, the setup failure, and the first failed translated
    // statement.
    static inline std::unique_ptr<testsupport::ServerDatabase> database;
    static inline Conn conn;
    static inline ServerCatalogue catalogue;
    static inline std::string setupFailure;
    static inline std::string failedSoFar;

    // Without the environment variable it returns quietly, leaving SetUp to fail each test with a
    // clear message.
    static void SetUpTestSuite() {
        const char* info = std::getenv("NORVA_PG_CONNINFO");
        if (!info) return;
        // The catalogue and the failure record are static, so each suite start resets them before
        // building again.
        catalogue = {};
        failedSoFar.clear();
        try {
            // Creating the database may throw; the failure is recorded rather than rethrown, so
            // each test reports it.
            database = std::make_unique<testsupport::ServerDatabase>();
        } catch (const std::exception& e) {
            setupFailure = std::string("cannot create the test database: ") + e.what();
            return;
        }
        conn.reset(PQconnectdb(database->conninfo().c_str()));
        if (PQstatus(conn.get()) != CONNECTION_OK) {
            setupFailure = std::string("cannot connect: ") + PQerrorMessage(conn.get());
            return;
        }
        // Any non-empty text left here fails every test in SetUp.
        setupFailure = createSchema();
    }

    static void TearDownTestSuite() {
        // Rolling back the suite's transaction undoes the whole schema; the connection is then
        // closed before the database object is released.
        if (conn) run(conn.get(), "ROLLBACK");
        conn.reset();
        database.reset();
    }

    static std::string createSchema() {
        PGconn* c = conn.get();
        // Everything below runs inside this one transaction; failures are appended to one text
        // rather than stopping early.
        std::string failed = run(c, "BEGIN");
        for (const char* s : kSchemas) failed += run(c, std::string("CREATE SCHEMA ") + s);
        failed += run(c, readFile(NORVA_SOURCE_DIR "/hostdb/server/sql/10_dialect_functions.sql"));
        for (const Routine& r : kRoutines) {
            if (r.oracleName) catalogue.routines.insert(r.oracleName);
            std::string body =
                std::string(r.returns) == "void" ? "" : std::string("SELECT NULL::") + r.returns;
            failed += run(c, std::string("CREATE FUNCTION ") + r.signature + " RETURNS " + r.returns +
                                 " LANGUAGE sql AS $$" + body + "$$");
        }
        // If the schemas, dialect functions or routine stubs failed, only the first line of the
        // collected text is returned, and no schema script is read.
        if (!failed.empty()) return failed.substr(0, failed.find('\n'));
        // Tables, sequences and indexes in script order (a foreign key may need a unique index
        // made right after its table), then views (one may read a table of a later script),
        // then the rows.
        std::vector<std::string> views, rest;
        for (const char* s : kSchemas) {
            for (const std::string& st : hostdb::server::scriptStatements(
                     readFile(std::string(NORVA_SOURCE_DIR "/hostdb/schema/") + s + ".sql"))) {
                if (startsWith(st, "CREATE TRIGGER")) continue;  // the server's are PL/pgSQL
                // Views and the remaining statements are held back, while tables, sequences and
                // indexes run at once in script order.
                if (startsWith(st, "CREATE VIEW") || startsWith(st, "CREATE OR REPLACE VIEW"))
                    views.push_back(st);
                else if (startsWith(st, "CREATE TABLE") || startsWith(st, "CREATE SEQUENCE") ||
                         startsWith(st, "CREATE INDEX") || startsWith(st, "CREATE UNIQUE INDEX"))
                    failed += runTranslated(st);
                else
                    rest.push_back(st);
            }
        }
        // The database builder makes the sequences; the server's come from the same Oracle DDL.
        for (const char* sequence : {hostdb::kSequenceRequisition, hostdb::kSequenceAttachment})
            failed += runTranslated(std::string("CREATE SEQUENCE ") + sequence + " START WITH 1 NOCACHE");
        // Views run only after every table of every schema exists, and the held-back remaining
        // statements run last.
        for (const auto& st : views) failed += runTranslated(st);
        for (const auto& st : rest) failed += runTranslated(st);
        return failed;
    }

    static std::string runTranslated(const std::string& oracle) {
        // Returning empty keeps the collected failure text to the single first message, since
        // every later command would only repeat the aborted-transaction error.
        if (!failedSoFar.empty()) return {};  // the transaction is aborted: the first failure tells
        try {
            std::string failed;
            // One Oracle statement may translate to several server statements, which run in order
            // until one fails.
            for (const std::string& s : translateOracle(oracle, catalogue).statements) {
                std::string f = run(conn.get(), s);
                // The failure is both recorded in failedSoFar and returned, together with the
                // statement that caused it.
                if (!f.empty()) return failedSoFar = f + "  in: " + s + "\n";
            }
            return {};
        } catch (const db::Error& e) {
            // A statement the translator refuses counts as the first failure too, so later
            // statements are skipped.
            return failedSoFar = std::string(e.what()) + "\n";
        }
    }

    void SetUp() override {
        // These checks report, per test, what SetUpTestSuite could only record.
        ASSERT_NE(std::getenv("NORVA_PG_CONNINFO"), nullptr) << "NORVA_PG_CONNINFO names no server";
        ASSERT_EQ(setupFailure, "");
    }
};

class ServerCorpus : public ServerSchema, public testing::WithParamInterface<testsupport::CorpusStatement> {};

TEST_P(ServerCorpus, PreparesAndRunsWithNullParameters) {
    const auto& statement = GetParam();
    db::Translation t;
    // Each corpus statement is translated with the catalogue built in setup; a throw fails only
    // this statement's test.
    ASSERT_NO_THROW(t = translateOracle(statement.text, catalogue)) << statement.text;
    PGconn* c = conn.get();
    // A savepoint per statement lets its changes and any error be undone without ending the
    // suite's transaction.
    ASSERT_EQ(run(c, "SAVEPOINT corpus_statement"), "");
    for (const std::string& sql : t.statements) {
        int count = 0;
        std::string numbered = numberedParameters(sql, count);
        // An unnamed prepared statement with parameter types left null, so the server infers them
        // from context; preparing alone checks that every name and type resolves.
        Result prepared(PQprepare(c, "", numbered.c_str(), count, nullptr));
        EXPECT_EQ(failureOf(prepared), "") << numbered;
        if (!failureOf(prepared).empty()) break;
        // Every parameter is bound as NULL.
        std::vector<const char*> values(static_cast<size_t>(count), nullptr);
        Result ran(PQexecPrepared(c, "", count, values.data(), nullptr, nullptr, 0));
        // NULL where a value is required is the server refusing the row, which is right.
        std::string f = failureOf(ran);
        // SQLSTATE class 23 is an integrity constraint violation, such as NULL in a NOT NULL
        // column; it is accepted and ends this statement's run.
        if (f.rfind("23", 0) == 0) break;
        EXPECT_EQ(f, "") << numbered;
        // After any error the transaction is aborted back to the savepoint, so the remaining
        // translated statements are not tried.
        if (!f.empty()) break;
    }
    // Rolling back to the savepoint undoes this statement's rows and clears any error before the
    // next test.
    EXPECT_EQ(run(c, "ROLLBACK TO SAVEPOINT corpus_statement"), "");
}

// Test names come from the corpus id with every non-alphanumeric character replaced by '_', as
// parameterized test names accept only identifier characters; an id "a.b-1" gives "a_b_1".
INSTANTIATE_TEST_SUITE_P(Corpus, ServerCorpus, testing::ValuesIn(testsupport::readOracleCorpus()),
                         [](const testing::TestParamInfo<testsupport::CorpusStatement>& info) {
                             std::string name;
                             for (char ch : info.param.id)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// What translated Oracle expressions give on the server, as Oracle gives them.
struct ValueCase {
    const char* what;
    const char* oracle;    // a query of one row and one column
    const char* expected;  // its text on the server; nullptr for NULL
};

class ServerValues : public ServerSchema, public testing::WithParamInterface<ValueCase> {};

TEST_P(ServerValues, AsOracleGivesThem) {
    const ValueCase& v = GetParam();
    db::Translation t;
    // The translation must be a single query whose one row's value, read as text, matches what
    // Oracle gives.
    ASSERT_NO_THROW(t = translateOracle(v.oracle, catalogue)) << v.oracle;
    ASSERT_EQ(t.statements.size(), 1u);
    Result r(PQexec(conn.get(), t.statements[0].c_str()));
    ASSERT_EQ(failureOf(r), "") << t.statements[0];
    ASSERT_EQ(PQntuples(r.get()), 1) << t.statements[0];
    // A nullptr expectation requires SQL NULL, not an empty string.
    if (!v.expected)
        EXPECT_TRUE(PQgetisnull(r.get(), 0, 0)) << t.statements[0] << " gave " << PQgetvalue(r.get(), 0, 0);
    else
        EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), v.expected) << t.statements[0];
}

// Worked values: 31 January plus 1.5 days is 1 February at 12:00, and 12:00 on 5 March minus 1
// March is 4.5 days. 0.99999 of a day is 86399.136 seconds, which gives 23:59:59 with the fraction
// dropped. Adding a month to 29 February, that month's last day, gives 31 March.
const ValueCase kValues[] = {
    {"concatenation skips a NULL", "SELECT 'a' || NULL || 'b' FROM DUAL", "ab"},
    {"concatenation of NULLs is NULL", "SELECT NULL || '' FROM DUAL", nullptr},
    {"concatenation of a number", "SELECT 'n' || 1.5 FROM DUAL", "n1.5"},
    {"empty text is NULL", "SELECT '' FROM DUAL", nullptr},
    {"decode matches NULL", "SELECT DECODE(NULL, NULL, 'igual', 'diferente') FROM DUAL", "igual"},
    {"decode without a match or default", "SELECT DECODE(2, 1, 'um') FROM DUAL", nullptr},
    {"nvl", "SELECT NVL(NULL, 3) FROM DUAL", "3"},
    {"nvl2", "SELECT NVL2(NULL, 'a', 'b') FROM DUAL", "b"},
    {"to_date reads any separator", "SELECT TO_DATE('31/01/2024', 'DD-MM-YYYY') FROM DUAL",
     "2024-01-31 00:00:00"},
    {"date plus days", "SELECT TO_DATE('31/01/2024', 'DD/MM/YYYY') + 1.5 FROM DUAL", "2024-02-01 12:00:00"},
    {"date minus days", "SELECT TO_DATE('01/03/2024', 'DD/MM/YYYY') - 1 FROM DUAL", "2024-02-29 00:00:00"},
    {"date minus date in days",
     "SELECT TO_DATE('05/03/2024 12:00', 'DD/MM/YYYY HH24:MI') - TO_DATE('01/03/2024', 'DD/MM/YYYY') FROM DUAL",
     "4.5"},
    {"trunc of a date", "SELECT TRUNC(TO_DATE('05/03/2024 10:30', 'DD/MM/YYYY HH24:MI')) FROM DUAL",
     "2024-03-05 00:00:00"},
    {"trunc to the month", "SELECT TRUNC(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'MONTH') FROM DUAL",
     "2024-03-01 00:00:00"},
    {"trunc of a number", "SELECT TRUNC(-2.7) FROM DUAL", "-2"},
    {"to_char of a date",
     "SELECT TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'DD/MM/YYYY HH24:MI:SS') FROM DUAL",
     "05/03/2024 00:00:00"},
    {"to_char with a picture", "SELECT TO_CHAR(7, '09') FROM DUAL", " 07"},
    {"to_char of a number", "SELECT TO_CHAR(2.50) FROM DUAL", "2.5"},
    {"add_months keeps the month's end",
     "SELECT ADD_MONTHS(TO_DATE('29/02/2024', 'DD/MM/YYYY'), 1) FROM DUAL", "2024-03-31 00:00:00"},
    {"last_day", "SELECT LAST_DAY(TO_DATE('10/02/2024', 'DD/MM/YYYY')) FROM DUAL", "2024-02-29 00:00:00"},
    {"substr from the end", "SELECT SUBSTR('abcdef', -2) FROM DUAL", "ef"},
    {"substr to nothing is NULL", "SELECT SUBSTR('abc', 5) FROM DUAL", nullptr},
    {"user", "SELECT USER FROM DUAL", "NORVA_OWNER"},
    {"count over", "SELECT COUNT(1) OVER () FROM DUAL", "1"},
    {"date plus a fraction of a day keeps whole seconds",
     "SELECT TO_DATE('01/01/2024', 'DD/MM/YYYY') + 0.99999 FROM DUAL", "2024-01-01 23:59:59"},
};

// Names come from the case description the same way, so "empty text is NULL" becomes
// empty_text_is_NULL.
INSTANTIATE_TEST_SUITE_P(Oracle, ServerValues, testing::ValuesIn(kValues),
                         [](const testing::TestParamInfo<ValueCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
