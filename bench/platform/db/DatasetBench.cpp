// A Dataset over 100,000 rows of 40 columns, every field read, against a raw sqlite3 step loop
// over the same rows in the same run. Compare the two times; "rows_MB" is the memory the
// dataset's rows take (resident set growth while it is open).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/Statement.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 40;

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Integers, decimals, texts and dates in turn.
void bindCell(sqlite3_stmt* st, int r, int c) {
    switch (c % 4) {
        case 0: sqlite3_bind_int64(st, c + 1, r * 7 + c); break;
        case 1: sqlite3_bind_double(st, c + 1, r * 0.25 + c); break;
        case 2: {
            std::string text = "Material de consumo " + std::to_string(r % 997);
            sqlite3_bind_text(st, c + 1, text.c_str(), -1, SQLITE_TRANSIENT);
            break;
        }
        default: sqlite3_bind_double(st, c + 1, 45000 + r / 300.0); break;
    }
}

using Fixture = benchsupport::WideTable;

Fixture& fixture() {
    static Fixture f("norva-bench", "NORVA_MAT.BIG", kColumns,
                     {"NUMBER(10)", "NUMBER(15,4)", "VARCHAR2(40)", "DATE"}, kRows, bindCell);
    return f;
}

// Every field of every row read by stepping SQLite directly.
void rawPass(sqlite3* raw) {
    double sum = 0;
    size_t chars = 0;
    db::sqlite::RawStatement st(raw, "SELECT * FROM NORVA_MAT.BIG");
    while (st.step()) {
        for (int c = 0; c < kColumns; ++c) {
            switch (sqlite3_column_type(st.get(), c)) {
                case SQLITE_INTEGER: sum += static_cast<double>(sqlite3_column_int64(st.get(), c)); break;
                case SQLITE_FLOAT: sum += sqlite3_column_double(st.get(), c); break;
                case SQLITE_TEXT: {
                    // What a caller holding the row would do: keep the text.
                    std::string s(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), c)),
                                  static_cast<size_t>(sqlite3_column_bytes(st.get(), c)));
                    chars += s.size();
                    break;
                }
                default: break;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
}

// Every field of every row read through an open query.
void datasetPass(db::Query& q) {
    double sum = 0;
    size_t chars = 0;
    q.close();
    q.open();
    for (; !q.eof(); q.next()) {
        for (int c = 0; c < kColumns; ++c) {
            const db::Variant& v = q.field(c).value();
            switch (v.type()) {
                case db::VariantType::Integer: sum += static_cast<double>(v.asInteger()); break;
                case db::VariantType::Float: sum += v.asFloat(); break;
                case db::VariantType::DateTime: sum += v.asDateTime().days(); break;
                case db::VariantType::Text: chars += v.textRef().size(); break;
                default: break;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
}

std::unique_ptr<db::Query> bigQuery() {
    auto q = std::make_unique<db::Query>();
    q->sql() << "SELECT * FROM NORVA_MAT.BIG";
    return q;
}

void BM_RawSqliteStep(benchmark::State& state) {
    sqlite3* raw = fixture().connection->raw();
    for (auto _ : state) rawPass(raw);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// state.range(0): 1 reopens one query object, as a screen re-runs its query; 0 creates a new
// query each time (every row lands in fresh memory).
void BM_DatasetReadEveryField(benchmark::State& state) {
    fixture();
    double rowsMB = 0;
    const bool reuse = state.range(0) == 1;
    auto shared = bigQuery();
    for (auto _ : state) {
        double before = residentMB();
        std::unique_ptr<db::Query> fresh = reuse ? nullptr : bigQuery();
        datasetPass(reuse ? *shared : *fresh);
        rowsMB = std::max(rowsMB, residentMB() - before);
    }
    state.counters["rows_MB"] = rowsMB;
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Both, one after the other in every iteration: slow and fast spells of shared cores fall on
// both alike, so "ratio" (dataset time over raw time) holds where the runs above may disagree.
void BM_DatasetOverRaw(benchmark::State& state) {
    sqlite3* raw = fixture().connection->raw();
    const bool reuse = state.range(0) == 1;
    auto shared = bigQuery();
    using Clock = std::chrono::steady_clock;
    Clock::duration rawTime{}, datasetTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        rawPass(raw);
        auto t1 = Clock::now();
        std::unique_ptr<db::Query> fresh = reuse ? nullptr : bigQuery();
        datasetPass(reuse ? *shared : *fresh);
        fresh.reset();
        auto t2 = Clock::now();
        rawTime += t1 - t0;
        datasetTime += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["ratio"] =
        std::chrono::duration<double>(datasetTime).count() / std::chrono::duration<double>(rawTime).count();
}

}  // namespace

BENCHMARK(BM_RawSqliteStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DatasetReadEveryField)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DatasetOverRaw)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK_MAIN();
