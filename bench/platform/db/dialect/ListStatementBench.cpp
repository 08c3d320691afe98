// The requisition list statement: translation cold and cached, and its execution against the
// same query written by hand for SQLite, on a few thousand requisitions.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/db/DateTime.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/OracleDialect.h"
#include "platform/db/sqlite/Statement.h"

namespace {

// The list statement in its Oracle form, as the screen sends it: comma joins with (+) outer joins,
// DECODE for "0 means any company", and the date window as trunc(:DATA_INICIAL) to
// trunc(:DATA_FINAL) + 0.99999. BM_TranslateCold and BM_TranslateCached translate it, and
// BM_ExecuteTranslated runs the result against kHandWritten.
const char* const kListStatement =
    "SELECT T.*\nFROM (\nSELECT /*PRG# 2076*/ S.*,\nEMP.RAZAO_SOCIAL,\nOC.descricao DESC_OBJETO_CUSTO_ORCAMENTO,\n"
    "E.DESCRICAO DESCRICAO_EMPENHO,\nFUNC.NOME NOME_FUNCIONARIO,\nALM.NOME NOME_ALMOXARIFADO\n"
    "FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO S,\nNORVA_FIS.EMPRESA EMP,\nNORVA_GER.OBJETO_CUSTO OC,\n"
    "NORVA_GER.EMPENHO E,\nNORVA_RH.FUNCIONARIO FUNC,\nNORVA_MAT.ALMOXARIFADO ALM\n"
    "WHERE S.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,S.CODIGO_EMPRESA,:CODIGO_EMPRESA)\n"
    "AND S.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA (+)\nAND S.CODIGO_OBJETO_CUSTO_ORCAMENTO = OC.codigo_objeto_custo(+)\n"
    "AND S.codigo_empenho = E.codigo_empenho (+)\nAND S.CODIGO_FUNCIONARIO = FUNC.CODIGO_FUNCIONARIO (+)\n"
    "AND S.CODIGO_ALMOXARIFADO = ALM.CODIGO_ALMOXARIFADO (+)\n/* filtro situacao */\nAND (\n"
    "((:AGUARDANDO = 'S')   AND (S.APROVADO = 'P')AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0))) OR\n"
    "((:APROVADA = 'S')     AND (S.APROVADO = 'S') AND (S.NUMERO_PROCESSO IS NULL OR S.NUMERO_PROCESSO = 0) AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0))) OR\n"
    "((:NAO_APROVADA = 'S') AND (S.APROVADO = 'N') AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0))) OR\n"
    "((:EM_COMPRA = 'S')    AND (S.NUMERO_PROCESSO IS NOT NULL AND S.NUMERO_PROCESSO <> 0) AND (S.ORDEM_COMPRA = 0) and (S.APROVADO <> 'N') AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0))) OR\n"
    "((:COMPRADA = 'S')     AND (S.ORDEM_COMPRA > 0)  AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0))) OR\n"
    "((:UTILIZA_BAIXA = 1) AND (:BAIXADA = 'S') AND (S.DATA_BAIXA IS NOT NULL))\n)\n"
    "AND  S.DATA BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL) + 0.99999\n)T\n";

// What a developer would write for SQLite directly: LEFT JOINs, the date bounds computed by the
// caller, "0 means any" as an OR.
const char* const kHandWritten =
    "SELECT S.*, EMP.RAZAO_SOCIAL, OC.DESCRICAO AS DESC_OBJETO_CUSTO_ORCAMENTO, E.DESCRICAO AS DESCRICAO_EMPENHO, "
    "FUNC.NOME AS NOME_FUNCIONARIO, ALM.NOME AS NOME_ALMOXARIFADO "
    "FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO S "
    "LEFT JOIN NORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = S.CODIGO_EMPRESA "
    "LEFT JOIN NORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = S.CODIGO_OBJETO_CUSTO_ORCAMENTO "
    "LEFT JOIN NORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = S.CODIGO_EMPENHO "
    "LEFT JOIN NORVA_RH.FUNCIONARIO FUNC ON FUNC.CODIGO_FUNCIONARIO = S.CODIGO_FUNCIONARIO "
    "LEFT JOIN NORVA_MAT.ALMOXARIFADO ALM ON ALM.CODIGO_ALMOXARIFADO = S.CODIGO_ALMOXARIFADO "
    "WHERE (:CODIGO_EMPRESA = 0 OR S.CODIGO_EMPRESA = :CODIGO_EMPRESA) AND ("
    "(:AGUARDANDO = 'S' AND S.APROVADO = 'P' AND (S.DATA_BAIXA IS NULL OR :UTILIZA_BAIXA = 0)) OR "
    "(:APROVADA = 'S' AND S.APROVADO = 'S' AND (S.NUMERO_PROCESSO IS NULL OR S.NUMERO_PROCESSO = 0) AND (S.DATA_BAIXA IS NULL OR :UTILIZA_BAIXA = 0)) OR "
    "(:NAO_APROVADA = 'S' AND S.APROVADO = 'N' AND (S.DATA_BAIXA IS NULL OR :UTILIZA_BAIXA = 0)) OR "
    "(:EM_COMPRA = 'S' AND S.NUMERO_PROCESSO <> 0 AND S.ORDEM_COMPRA = 0 AND S.APROVADO <> 'N' AND (S.DATA_BAIXA IS NULL OR :UTILIZA_BAIXA = 0)) OR "
    "(:COMPRADA = 'S' AND S.ORDEM_COMPRA > 0 AND (S.DATA_BAIXA IS NULL OR :UTILIZA_BAIXA = 0)) OR "
    "(:UTILIZA_BAIXA = 1 AND :BAIXADA = 'S' AND S.DATA_BAIXA IS NOT NULL)) "
    "AND S.DATA BETWEEN :INICIO AND :FIM";

// The number of rows generated into NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO, the table the list
// statement reads.
constexpr int kRequisitions = 5000;

// A scratch database with the six tables the list statement names, built once and filled in one
// transaction. The destructor closes the connection through the default session and then deletes
// the folder.
struct BenchDatabase {
    std::filesystem::path dir;
    db::sqlite::Connection* connection = nullptr;

    BenchDatabase() {
        // The process id keeps two runs at once apart, and remove_all clears what an earlier run
        // with the same id left behind.
        dir = std::filesystem::temp_directory_path() / ("norva-bench-dialect-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        db::sqlite::ConnectionOptions o;
        o.directory = dir.string();
        // The schemas must exist before the schema-qualified CREATE TABLE statements below can
        // run.
        o.createSchemas = {"NORVA", "NORVA_MAT", "NORVA_FIS", "NORVA_GER", "NORVA_RH"};
        connection = db::Session::defaultSession().openConnection(o);
        sqlite3* h = connection->raw();
        auto exec = [h](const std::string& s) { db::sqlite::execSimple(h, s); };
        exec(
            "CREATE TABLE NORVA_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(4) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(60))");
        exec(
            "CREATE TABLE NORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO NUMBER(6) PRIMARY KEY, DESCRICAO VARCHAR2(60))");
        exec("CREATE TABLE NORVA_GER.EMPENHO (CODIGO_EMPENHO NUMBER(6) PRIMARY KEY, DESCRICAO VARCHAR2(60))");
        exec(
            "CREATE TABLE NORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO NUMBER(6) PRIMARY KEY, NOME VARCHAR2(60))");
        exec(
            "CREATE TABLE NORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO NUMBER(4) PRIMARY KEY, NOME VARCHAR2(60))");
        // Here the view name is an ordinary table keyed on year and number, so the benchmark
        // measures the joins and filters and not a view's own query.
        exec(
            "CREATE TABLE NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO (ANO_SOLICITACAO NUMBER(4), NUMERO_SOLICITACAO NUMBER(10), "
            "CODIGO_EMPRESA NUMBER(4), CODIGO_MATERIAL NUMBER(8), QUANTIDADE NUMBER(15,4), CODIGO_OBJETO_CUSTO_ORCAMENTO NUMBER(6), "
            "CODIGO_EMPENHO NUMBER(6), CODIGO_FUNCIONARIO NUMBER(6), CODIGO_ALMOXARIFADO NUMBER(4), APROVADO VARCHAR2(1), "
            "NUMERO_PROCESSO NUMBER(10), ORDEM_COMPRA NUMBER(10), DATA_BAIXA DATE, DATA DATE, OBSERVACAO VARCHAR2(1024), "
            "PRIMARY KEY (ANO_SOLICITACAO, NUMERO_SOLICITACAO))");
        // One transaction around every insert, so the rows are written together rather than
        // committed one statement at a time.
        exec("BEGIN");
        // Partner tables of 300, 300, 400, 5 and 20 rows cover every code the requisitions use: i
        // % 300 + 1 is at most 300, and i % 20 + 1 is at most 20. Row i = 10 gets cost object 999,
        // which no row has, so its outer join yields NULL. Row i = 13 has a NULL employee.
        exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO NORVA_GER.OBJETO_CUSTO SELECT i, 'Objeto ' || i FROM n");
        exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO NORVA_GER.EMPENHO SELECT i, 'Empenho ' || i FROM n");
        exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
            "INSERT INTO NORVA_RH.FUNCIONARIO SELECT i, 'Funcionario ' || i FROM n");
        exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
            "INSERT INTO NORVA_FIS.EMPRESA SELECT i, 'Empresa ' || i FROM n");
        exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
            "INSERT INTO NORVA_MAT.ALMOXARIFADO SELECT i, 'Almoxarifado ' || i FROM n");
        // A tenth of the rows miss a partner; dates spread over two years.
        exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kRequisitions) +
            ") INSERT INTO NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO SELECT 2024, i, i % 5 + 1, i % 900, i % 17 + 1, "
            "CASE WHEN i % 10 = 0 THEN 999 ELSE i % 300 + 1 END, i % 300 + 1, CASE WHEN i % 10 = 3 THEN NULL ELSE i % 400 + 1 END, "
            "i % 20 + 1, substr('PSNS', i % 4 + 1, 1), CASE WHEN i % 7 = 0 THEN i ELSE NULL END, CASE WHEN i % 11 = 0 THEN i ELSE 0 END, "
            "NULL, 45000 + (i % 730) + (i % 24) / 24.0, 'Observação ' || i FROM n");
        exec("COMMIT");
    }
    ~BenchDatabase() {
        db::Session::defaultSession().closeConnection(connection);
        std::filesystem::remove_all(dir);
    }
};

// Built on first use and shared by every benchmark in the file, so setup time never falls inside a
// timed loop; it is destroyed at program exit.
BenchDatabase& database() {
    static BenchDatabase d;
    return d;
}

// Binds by name and skips a name the statement lacks (index 0). That lets one runAll bind both
// statements, though only one of them has :DATA_INICIAL and only the other has :INICIO.
void bind(sqlite3_stmt* st, const char* name, double v) {
    int i = sqlite3_bind_parameter_index(st, name);
    if (i) sqlite3_bind_double(st, i, v);
}

// SQLITE_STATIC is enough because every caller passes a string literal, which outlives the
// statement.
void bind(sqlite3_stmt* st, const char* name, const char* v) {
    int i = sqlite3_bind_parameter_index(st, name);
    if (i) sqlite3_bind_text(st, i, v, -1, SQLITE_STATIC);
}

// Runs one statement to its end as the engine's reader does, touching every column.
int64_t runAll(sqlite3* h, const std::string& sql, bool oracleParams) {
    db::sqlite::RawStatement st(h, sql);
    sqlite3_stmt* s = st.get();
    // The window starts at 2024-03-01 10:00, counted in days, and ends 365 days later. That takes
    // in about half of the two years the generated dates cover.
    double start = db::DateTime::fromParts(2024, 3, 1, 10, 0, 0).days(), end = start + 365;
    bind(s, ":CODIGO_EMPRESA", 0.0);
    // Waiting, approved and in-purchase requisitions are wanted; not approved, bought and
    // written-off ones are not. With :UTILIZA_BAIXA at 1, only rows with a NULL DATA_BAIXA pass,
    // and every generated row has one.
    for (const char* p : {":AGUARDANDO", ":APROVADA", ":EM_COMPRA"}) bind(s, p, "S");
    for (const char* p : {":NAO_APROVADA", ":COMPRADA", ":BAIXADA"}) bind(s, p, "N");
    bind(s, ":UTILIZA_BAIXA", 1.0);
    // The translated statement applies trunc to the raw bounds in SQL. The hand-written one gets
    // bounds the caller works out: the day of start, and the day of end plus 0.99999, the same
    // window as the Oracle text.
    if (oracleParams) {
        bind(s, ":DATA_INICIAL", start);
        bind(s, ":DATA_FINAL", end);
    } else {
        bind(s, ":INICIO", db::DateTime(start).date().days());
        bind(s, ":FIM", db::DateTime(end).date().days() + 0.99999);
    }
    int64_t rows = 0;
    // Asking each column's type makes SQLite produce every value of the row; DoNotOptimize keeps
    // the calls from being dropped.
    while (st.step()) {
        for (int c = 0; c < sqlite3_column_count(s); ++c) benchmark::DoNotOptimize(sqlite3_column_type(s, c));
        ++rows;
    }
    return rows;
}

// Each iteration calls translateOracle directly with the connection's context, so nothing is
// reused between iterations.
void BM_TranslateCold(benchmark::State& state) {
    auto& ctx = database().connection->context();
    for (auto _ : state) benchmark::DoNotOptimize(db::sqlite::translateOracle(kListStatement, ctx));
}
BENCHMARK(BM_TranslateCold);

// The untimed call before the loop translates the text once on this connection, so the timed calls
// measure repeats of a text already seen.
void BM_TranslateCached(benchmark::State& state) {
    auto* c = database().connection;
    std::string text = kListStatement;
    c->translate(text);
    for (auto _ : state) benchmark::DoNotOptimize(c->translate(text));
}
BENCHMARK(BM_TranslateCached);

// Translation happens once, outside the loop, and only the last statement of the result is run.
// "rows" holds the last iteration's count, so it can be checked against BM_ExecuteHandWritten's.
void BM_ExecuteTranslated(benchmark::State& state) {
    auto* c = database().connection;
    std::string sql = c->translate(kListStatement)->statements.back();
    int64_t rows = 0;
    for (auto _ : state) rows = runAll(c->raw(), sql, true);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ExecuteTranslated)->Unit(benchmark::kMillisecond);

// The same run with the hand-written SQLite statement and its caller-computed date bounds
// (oracleParams false).
void BM_ExecuteHandWritten(benchmark::State& state) {
    auto* c = database().connection;
    int64_t rows = 0;
    for (auto _ : state) rows = runAll(c->raw(), kHandWritten, false);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ExecuteHandWritten)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs the benchmarks registered above. The first one to run builds the
// shared database.
BENCHMARK_MAIN();
