// What the benchmarks on Google Benchmark share: a counter of the time each of a run's items
// took, and the run of the benchmarks the command line selects.
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

// Seconds per item when each iteration does `items` of them (a step, a search, a key).
inline benchmark::Counter per_item(double items) {
    return benchmark::Counter(
        items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Runs the benchmarks the flags select.
inline void run_benchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

}  // namespace bench
