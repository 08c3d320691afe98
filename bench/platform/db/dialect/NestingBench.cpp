// Translation time of deeply nested statements: NVL nested 100 to 3,000 levels deep (past the
// limit of 100 the translator refuses the text while reading it), and the same number of NVL
// calls laid side by side in chains 50 deep, which all translate. Both should grow in proportion
// to the statement's length.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/db/Error.h"
#include "platform/db/sqlite/ConnectionContext.h"
#include "platform/db/sqlite/OracleDialect.h"

namespace {

std::string repeat(const std::string& s, long n) {
    std::string out;
    for (long i = 0; i < n; ++i) out += s;
    return out;
}

std::string chain(long depth) { return repeat("NVL(", depth) + "A" + repeat(", 2)", depth); }

void translate(benchmark::State& state, const std::string& oracle) {
    db::sqlite::ConnectionContext context;
    context.user = "NORVA";
    long refused = 0;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(db::sqlite::translateOracle(oracle, context));
        } catch (const db::Error&) {
            ++refused;
        }
    }
    state.counters["refused"] = refused > 0 ? 1 : 0;
    state.counters["bytes"] = static_cast<double>(oracle.size());
    state.SetComplexityN(state.range(0));
}

void Nested(benchmark::State& state) { translate(state, "SELECT " + chain(state.range(0)) + " X FROM T"); }

void SideBySide(benchmark::State& state) {
    constexpr long kDepth = 50;
    std::string list;
    for (long done = 0; done < state.range(0); done += kDepth)
        list += (list.empty() ? "" : " || ") + chain(kDepth);
    translate(state, "SELECT " + list + " X FROM T");
}

}  // namespace

BENCHMARK(Nested)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1500)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(SideBySide)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1500)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
