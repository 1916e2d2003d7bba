// Two cases of nearly equal cost, measured in turns within one benchmark: a change of the
// machine's load while the benchmark runs then weighs on both alike, where two benchmarks run a
// second apart would each see a different load.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace velk::bench {

/// Runs `measured` and `baseline` in turns, `rounds` steps of each per iteration (which goes
/// first alternates), and returns the ratio of their total times.
template <class Measured, class Baseline>
double InterleavedRatio(benchmark::State& state, Measured&& measured, Baseline&& baseline,
                        int rounds = 16) {
  using Clock = std::chrono::steady_clock;
  Clock::duration measuredTime{};
  Clock::duration baselineTime{};
  bool measuredFirst = true;
  auto time = [](auto&& step) {
    const Clock::time_point start = Clock::now();
    step();
    return Clock::now() - start;
  };
  for (auto _ : state) {
    for (int i = 0; i < rounds; ++i) {
      if (measuredFirst) {
        measuredTime += time(measured);
        baselineTime += time(baseline);
      } else {
        baselineTime += time(baseline);
        measuredTime += time(measured);
      }
      measuredFirst = !measuredFirst;
    }
  }
  return baselineTime.count() > 0 ? double(measuredTime.count()) / double(baselineTime.count())
                                  : 0.0;
}

}  // namespace velk::bench
