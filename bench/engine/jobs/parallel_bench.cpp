#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/common/ratio.h"
#include "engine/jobs/parallel.h"

namespace {

constexpr size_t kCount = 1 << 18;

// A per-element cost like a footprint or facing update.
float Work(float x) { return std::sqrt(x * x + 1.0f) * std::sin(x); }

void BM_SerialLoop(benchmark::State& state) {
  std::vector<float> data(kCount, 0.5f);
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i)
      data[i] = Work(data[i]);
    benchmark::DoNotOptimize(data.data());
  }
}
BENCHMARK(BM_SerialLoop)->UseRealTime();

void BM_ParallelFor(benchmark::State& state) {
  std::vector<float> data(kCount, 0.5f);
  for (auto _ : state) {
    velk::ParallelForBatches(kCount, 1024, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i)
        data[i] = Work(data[i]);
    });
    benchmark::DoNotOptimize(data.data());
  }
}
BENCHMARK(BM_ParallelFor)->UseRealTime();

}  // namespace

// Splitting must pay for itself on any machine with more than one core.
VELK_RATIO("parallel loop vs serial loop", "BM_ParallelFor/real_time", "BM_SerialLoop/real_time",
           0.9);
