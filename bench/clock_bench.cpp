// Placeholder until the intake benchmarks: the cost of reading the injectable clock.
#include <benchmark/benchmark.h>

#include "platform/clock.h"

static void BM_NowSeconds(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::NowSeconds());
}
BENCHMARK(BM_NowSeconds);
