// The requisition list on a database of 1,000,000 requisitions, 100,000 of them in the list's
// default year: the list query through the screen's MainTable with every row read (all boxes
// ticked, every company), against the same translated statement stepped on the raw SQLite
// handle in the same run; and the time until the grid's first screenful is there. Target: the
// record set at most 1.3 times the raw cost.
// Run on a Release build: bench_list. The database is generated on first use (about 15 s) in
// NORVA_BENCH_LIST_DB, else in the temporary folder, and kept for later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/requisitions/GeneratedList.h"
#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/OracleDialect.h"
#include "platform/forms/HeadlessApplication.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"

namespace {

constexpr int kScreenful = 30;

std::string databaseFolder() {
    if (const char* env = std::getenv("NORVA_BENCH_LIST_DB"); env && *env) return env;
    return (std::filesystem::temp_directory_path() / "norva-list-bench-1m").string();
}

// The database, a headless application and the list screen shown once, then set to list every
// company in every situation.
struct ListFixture : benchsupport::GeneratedList {
    ListFixture() : GeneratedList(databaseFolder()) { listEverything(); }
};

ListFixture& fixture() {
    static ListFixture f;
    return f;
}

void bind(sqlite3_stmt* st, const std::string& name, const db::Variant& v) {
    int index = sqlite3_bind_parameter_index(st, (":" + name).c_str());
    if (index == 0) return;
    switch (v.type()) {
        case db::VariantType::Null: sqlite3_bind_null(st, index); break;
        case db::VariantType::Integer: sqlite3_bind_int64(st, index, v.asInteger()); break;
        case db::VariantType::Text:
            sqlite3_bind_text(st, index, v.asString().c_str(), -1, SQLITE_TRANSIENT);
            break;
        default: sqlite3_bind_double(st, index, v.asFloat());
    }
}

// The same statement as MainTable's, translated by the engine, stepped with every column read.
struct RawList {
    std::string sql;
    sqlite3* raw = nullptr;

    explicit RawList(ListFixture& f) : raw(f.connection->raw()) {
        f.list->B_LocalizaClick(f.list->B_Localiza);
        sql = db::sqlite::translateOracle(f.list->MainTable.sql().text(), f.connection->context())
                  .statements.back();
    }

    long long run(db::Query& table) const {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(raw));
        for (int i = 0; i < table.paramCount(); ++i) bind(st, table.param(i).name(), table.param(i).value());
        const int columns = sqlite3_column_count(st);
        long long rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
                    case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
                    case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(st, c)); break;
                    default: break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(st);
        return rows;
    }
};

void ListRawSqlite(benchmark::State& state) {
    ListFixture& f = fixture();
    RawList raw(f);
    long long rows = 0;
    for (auto _ : state) rows += raw.run(f.list->MainTable);
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
    state.counters["peak_MiB"] = benchsupport::peakMiB();
}

void ListMainTable(benchmark::State& state) {
    ListFixture& f = fixture();
    long long rows = 0;
    for (auto _ : state) rows += f.searchAndReadAll();
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
    state.counters["peak_MiB"] = benchsupport::peakMiB();
}

// Both in each iteration, so that the machine's slow spells fall on both alike: "ratio" is the
// record set's time over the raw time.
void ListMainTableOverRaw(benchmark::State& state) {
    ListFixture& f = fixture();
    RawList raw(f);
    using Clock = std::chrono::steady_clock;
    Clock::duration rawTime{}, tableTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(raw.run(f.list->MainTable));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(f.searchAndReadAll());
        auto t2 = Clock::now();
        rawTime += t1 - t0;
        tableTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(rawTime).count() / n;
    state.counters["table_ms"] = std::chrono::duration<double, std::milli>(tableTime).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(tableTime) / std::chrono::duration<double>(rawTime);
}

// What the user waits for: the search, then the first screenful of the grid drawn (cell texts
// and colours of the visible columns).
void ListFirstScreenful(benchmark::State& state) {
    ListFixture& f = fixture();
    forms::DataGrid& grid = f.list->cxGridPrincipalDBTV;
    const auto columns = grid.visibleColumns();
    for (auto _ : state) {
        f.list->B_LocalizaClick(f.list->B_Localiza);
        grid.readRows(kScreenful);
        for (int r = 0; r < grid.rowCount() && r < kScreenful; ++r)
            for (const forms::GridColumn* c : columns) {
                benchmark::DoNotOptimize(grid.cellText(r, *c));
                benchmark::DoNotOptimize(grid.cellStyle(r, *c));
            }
    }
    state.counters["rows"] = grid.rowCount();
}

BENCHMARK(ListRawSqlite)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ListMainTable)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ListMainTableOverRaw)->Unit(benchmark::kMillisecond)->MinTime(6);
BENCHMARK(ListFirstScreenful)->Unit(benchmark::kMillisecond);

}  // namespace
