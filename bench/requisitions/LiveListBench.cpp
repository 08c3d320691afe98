// The open list following another workstation: on a list of 100,000 requisitions (the default
// year of a generated database of 1,000,000, every company and situation), the refresh after one
// requisition changed: the wake-up the event loop would give, the database's change counter, the
// log of changed keys, the one row read again by key and folded into the record set. Target: at
// most 5 ms. Reported beside it, in the same run, the list's whole search (what a refresh without
// keys would cost) and the statements sent while nothing changes (target 0).
// Run on a Release build: bench_live_list. The database is generated on first use in
// NORVA_BENCH_LIVE_DB, else in the temporary folder, and kept for later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/requisitions/GeneratedList.h"
#include "platform/db/sqlite/Statement.h"

namespace {

std::string databaseFolder() {
    if (const char* env = std::getenv("NORVA_BENCH_LIVE_DB"); env && *env) return env;
    return (std::filesystem::temp_directory_path() / "norva-live-bench-1m").string();
}

using Clock = std::chrono::steady_clock;

struct LiveFixture : benchsupport::GeneratedList {
    LiveFixture() : GeneratedList(databaseFolder()) {
        listEverything();
        rows = searchAndReadAll();
        if (!list->Acompanhamento().ativo()) throw std::runtime_error("the list does not follow changes");
        db::Query& t = list->MainTable;
        t.first();
        key = t.fieldByName("ID_SOLICITACAO_COMPRA").asInteger();
        // Another workstation: a connection of its own on the same files.
        db::sqlite::ConnectionOptions options;
        options.directory = databaseFolder();
        options.user = hostdb::kDemoUser;
        other = std::make_unique<db::sqlite::Connection>(options);
        connection->trace = [this](std::string_view) { ++sent; };
        // Everything the engine runs on the list's connection, the driver's own commands too.
        sqlite3_trace_v2(
            connection->raw(), SQLITE_TRACE_STMT,
            [](unsigned, void* counter, void*, void*) {
                ++*static_cast<long long*>(counter);
                return 0;
            },
            &engineStatements);
    }
    // The other workstation changes the requisition's quantity; returns the new one.
    int change() {
        ++quantity;
        db::sqlite::execSimple(
            other->raw(), "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET QUANTIDADE = " + std::to_string(quantity) +
                              " WHERE ID_SOLICITACAO_COMPRA = " + std::to_string(key));
        return quantity;
    }
    double shownQuantity() {
        db::Query& t = list->MainTable;
        std::vector<db::Variant> values;
        t.rowValues(t.findRow(t.fieldByName("ID_SOLICITACAO_COMPRA").index(), db::Variant(key)), values);
        return values.at(t.fieldByName("QUANTIDADE").index()).asFloat();
    }

    long long rows = 0, key = 0, sent = 0, engineStatements = 0;
    int quantity = 1000;
    std::unique_ptr<db::sqlite::Connection> other;
};

LiveFixture& fixture() {
    static LiveFixture f;
    return f;
}

void RefreshAfterOneChangedRow(benchmark::State& state) {
    auto& f = fixture();
    Clock::duration refresh{}, search{};
    long long n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int q = f.change();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        f.app.fireFileWatches();
        refresh += Clock::now() - t0;
        ++n;
        state.PauseTiming();
        if (f.shownQuantity() != q) throw std::runtime_error("the change did not show");
        state.ResumeTiming();
    }
    // The whole list read again, once, in the same run.
    const auto t0 = Clock::now();
    f.searchAndReadAll();
    search = Clock::now() - t0;
    const double refreshMs =
        std::chrono::duration<double, std::milli>(refresh).count() / static_cast<double>(n);
    const double searchMs = std::chrono::duration<double, std::milli>(search).count();
    state.counters["rows"] = static_cast<double>(f.rows);
    state.counters["refresh_ms"] = refreshMs;
    state.counters["search_ms"] = searchMs;
    state.counters["refresh_over_search"] = refreshMs / searchMs;
    state.counters["peak_MiB"] = benchsupport::peakMiB();
}

void StatementsWhileNothingChanges(benchmark::State& state) {
    auto& f = fixture();
    f.app.fireFileWatches();  // whatever was still to be read
    const long long before = f.sent, engineBefore = f.engineStatements;
    long long wakes = 0;
    for (auto _ : state) {
        f.app.fireFileWatches();
        ++wakes;
    }
    // With no wake-up nothing runs at all; a wake-up with nothing changed reads the counter only.
    state.counters["wakes"] = static_cast<double>(wakes);
    state.counters["statements"] = static_cast<double>(f.sent - before);
    state.counters["engine_statements_per_wake"] =
        static_cast<double>(f.engineStatements - engineBefore) / static_cast<double>(wakes);
}

}  // namespace

BENCHMARK(RefreshAfterOneChangedRow)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(StatementsWhileNothingChanges)->Unit(benchmark::kMicrosecond);
