// The material search over a catalogue of 100,000 materials: opening the dialog (first page of
// the grid) and a "Contendo" search on the description, against the same statements stepped
// directly on SQLite for the same page. Target: the dialog at most 1.1 times the raw cost
// ("ratio" of DialogOverRaw; its second argument 0 steps the statements with SQLite's own upper,
// 1 the dialog's own statements as the engine translates them, ORA_UPPER and all).
// Run on a Release build: bench_search

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobalBase.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/StatementLines.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"
#include "platform/forms/HeadlessApplication.h"

namespace {

constexpr int kMaterials = 100000;
const std::string kCaller =
    "SELECT CODIGO_MATERIAL AS \"Código\", NOME AS \"Descrição\", CODIGO_UNIDADE_MEDIDA AS \"Unidade\" "
    "FROM NORVA_MAT.MATERIAL";
const std::string kWord = "PARAFUSO 1";

struct Catalogue {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("norva-search-bench-" + std::to_string(getpid()));
    db::sqlite::Connection* connection = nullptr;
    std::unique_ptr<db::Database> database;

    Catalogue() {
        std::filesystem::remove_all(dir);
        hostdb::createEmptyDatabase(dir.string());
        db::sqlite::ConnectionOptions options;
        options.directory = dir.string();
        options.user = hostdb::kDemoUser;
        connection = db::Session::defaultSession().openConnection(options);
        sqlite3* raw = connection->raw();
        db::sqlite::execSimple(raw, "BEGIN");
        db::sqlite::execSimple(
            raw,
            "INSERT INTO NORVA_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade')");
        db::sqlite::execSimple(
            raw, "INSERT INTO NORVA_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Fixadores')");
        db::sqlite::execSimple(
            raw, "INSERT INTO NORVA_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'Geral')");
        db::sqlite::execSimple(
            raw, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     std::to_string(kMaterials) +
                     ") INSERT INTO NORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, "
                     "CODIGO_GRUPO, CODIGO_UNIDADE_MEDIDA) SELECT i, CASE i % 4 WHEN 0 THEN "
                     "'PARAFUSO ' WHEN 1 THEN 'Porca ' WHEN 2 THEN 'ARRUELA ' ELSE 'Cabo ' END || i, "
                     "1, 1, 'UN' FROM n");
        db::sqlite::execSimple(raw, "COMMIT");
        database = std::make_unique<db::Database>("Data_Base");
        database->attachHandle(connection);
    }
    ~Catalogue() {
        database.reset();
        db::Session::defaultSession().closeConnection(connection);
        std::filesystem::remove_all(dir);
    }
};

Catalogue& catalogue() {
    static Catalogue c;
    return c;
}

// Arg: rows read of each statement: 30, the page a window of the dialog shows, or every row.

// The dialog as a user meets it: all rows listed, a search for a word, the rows read.
void DialogOpenAndSearch(benchmark::State& state) {
    Catalogue& c = catalogue();
    forms::HeadlessApplication app;
    forms::ApplicationScope scope(app);
    auto dialog = forms::createForm<TF_PesquisaGlobal5>();
    dialog->Word_Search.setText("");
    const int page = static_cast<int>(state.range(0));
    long long rows = 0;
    for (auto _ : state) {
        app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
            dialog->DBGrid1.readRows(page);
            rows += dialog->DBGrid1.rowCount();
            dialog->Word_Search.setTextFromUser(kWord);
            f.pressKey({forms::vk::F3});
            dialog->DBGrid1.readRows(page);
            rows += dialog->DBGrid1.rowCount();
            dialog->B_Cancela.click();
        });
        dialog->Open(kCaller, 1, 2, 3, pgWordSearch, "");
    }
    (void)c;
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

int stepPage(sqlite3* db, const std::string& sql, const char* word, int page) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    if (word) sqlite3_bind_text(st, 1, word, -1, SQLITE_TRANSIENT);
    int n = 0;
    while (n < page && sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            benchmark::DoNotOptimize(sqlite3_column_text(st, i));
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

// The two statements of the dialog, as the raw loop runs them: the list, and the search with the
// pattern bound as its one parameter.
struct RawStatements {
    std::string open, search;
};

// Written for SQLite, with its own upper (letters a to z only).
RawStatements withBuiltInUpper() {
    const std::string open = "SELECT * FROM (" + kCaller + ")";
    return {open, open + " WHERE Upper(\"Descrição\") LIKE ?1"};
}

// The dialog's own Oracle statements, line by line as it builds them, as the engine translates them.
RawStatements asTranslated(Catalogue& c) {
    const auto translated = [&c](const std::vector<std::string>& lines) {
        db::StatementLines sql;
        for (const std::string& line : lines) sql.add(line);
        return c.connection->translate(sql.text())->statements.back();
    };
    const std::string condition = std::string("WHERE Upper(\"Descrição\") LIKE :") + lookup::kWordParam + " ";
    return {
        translated({"SELECT * FROM (", kCaller, ")", lookup::kWhereMarker, lookup::kOrderMarker}),
        translated({"SELECT * FROM (", kCaller, ")", lookup::kWhereMarker, condition, lookup::kOrderMarker})};
}

RawStatements rawStatements(Catalogue& c, std::int64_t translated) {
    return translated ? asTranslated(c) : withBuiltInUpper();
}

// The same two statements stepped for the same page on the raw handle.
void RawSqlite(benchmark::State& state) {
    Catalogue& c = catalogue();
    sqlite3* db = c.connection->raw();
    const RawStatements sql = rawStatements(c, state.range(1));
    const std::string pattern = "%" + kWord + "%";
    const int page = static_cast<int>(state.range(0));
    long long rows = 0;
    for (auto _ : state) {
        rows += stepPage(db, sql.open, nullptr, page);
        rows += stepPage(db, sql.search, pattern.c_str(), page);
    }
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

// Both, one after the other in every iteration: the machine's slow and fast spells (shared
// cores) then fall on both alike, so "ratio" holds where the two runs above may disagree.
void DialogOverRaw(benchmark::State& state) {
    Catalogue& c = catalogue();
    forms::HeadlessApplication app;
    forms::ApplicationScope scope(app);
    auto dialog = forms::createForm<TF_PesquisaGlobal5>();
    dialog->Word_Search.setText("");
    sqlite3* db = c.connection->raw();
    const RawStatements sql = rawStatements(c, state.range(1));
    const std::string pattern = "%" + kWord + "%";
    const int page = static_cast<int>(state.range(0));
    using Clock = std::chrono::steady_clock;
    Clock::duration raw{}, dialogTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        stepPage(db, sql.open, nullptr, page);
        stepPage(db, sql.search, pattern.c_str(), page);
        auto t1 = Clock::now();
        app.answerModal("F_PesquisaGlobal5", [&](forms::Form& f) {
            dialog->DBGrid1.readRows(page);
            dialog->Word_Search.setTextFromUser(kWord);
            f.pressKey({forms::vk::F3});
            dialog->DBGrid1.readRows(page);
            dialog->B_Cancela.click();
        });
        dialog->Open(kCaller, 1, 2, 3, pgWordSearch, "");
        auto t2 = Clock::now();
        raw += t1 - t0;
        dialogTime += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(raw).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(dialogTime).count() / std::chrono::duration<double>(raw).count();
}

// The database's UPPER (every letter, accented ones too) against SQLite's own upper (a to z
// only) in the search over every row, both on the raw handle in every iteration; "ratio" is the
// cost of the full case mapping.
void OracleUpperOverBuiltIn(benchmark::State& state) {
    Catalogue& c = catalogue();
    sqlite3* db = c.connection->raw();
    const std::string open = "SELECT * FROM (" + kCaller + ")";
    const std::string builtIn = open + " WHERE upper(\"Descrição\") LIKE ?1";
    const std::string oracle = open + " WHERE ORA_UPPER(\"Descrição\") LIKE ?1";
    const std::string pattern = "%" + kWord + "%";
    using Clock = std::chrono::steady_clock;
    Clock::duration sqliteTime{}, oracleTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        stepPage(db, builtIn, pattern.c_str(), kMaterials);
        auto t1 = Clock::now();
        stepPage(db, oracle, pattern.c_str(), kMaterials);
        auto t2 = Clock::now();
        sqliteTime += t1 - t0;
        oracleTime += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["ratio"] =
        std::chrono::duration<double>(oracleTime).count() / std::chrono::duration<double>(sqliteTime).count();
}

BENCHMARK(RawSqlite)
    ->ArgsProduct({{30, kMaterials}, {0, 1}})
    ->ArgNames({"page", "translated"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OracleUpperOverBuiltIn)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DialogOpenAndSearch)->Arg(30)->Arg(kMaterials)->Unit(benchmark::kMillisecond);
BENCHMARK(DialogOverRaw)
    ->ArgsProduct({{30, kMaterials}, {0, 1}})
    ->ArgNames({"page", "translated"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
