// Time and size of a generated database; the target is a million requisitions well under a
// minute. Run on a Release build: bench_hostdb --benchmark_filter=Generate/1000000

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "hostdb/build/Builder.h"

namespace {

void Generate(benchmark::State& state) {
    auto dir =
        std::filesystem::temp_directory_path() / ("norva-bench-" + std::to_string(std::random_device{}()));
    hostdb::BuildResult result;
    for (auto _ : state)
        result = hostdb::generateDatabase(dir.string(), state.range(0), hostdb::Overwrite::Replace);
    state.counters["MiB"] = static_cast<double>(result.bytes) / (1024.0 * 1024.0);
    state.counters["requisitions/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                          benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove_all(dir);
}
BENCHMARK(Generate)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
