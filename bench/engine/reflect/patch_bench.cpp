// The cost of an empty patch slot: the same out-of-line method with its guard and without one.
#include <benchmark/benchmark.h>

#include "bench/common/ratio.h"
#include "stepper.h"

namespace {

constexpr int kCallsPerIteration = 1000;

template <class Stepper>
void Steps(benchmark::State& state) {
  Stepper stepper;
  for (auto _ : state) {
    int64_t last = 0;
    for (int i = 0; i < kCallsPerIteration; ++i)
      last = stepper.Step(i);
    benchmark::DoNotOptimize(last);
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

void BM_UnpatchedGuard(benchmark::State& state) { Steps<Bench::GuardedStepper>(state); }
void BM_NoSlot(benchmark::State& state) { Steps<Bench::PlainStepper>(state); }

BENCHMARK(BM_NoSlot);
BENCHMARK(BM_UnpatchedGuard);

VELK_RATIO("unpatched method / same method without a slot", "BM_UnpatchedGuard", "BM_NoSlot", 1.05);

}  // namespace
