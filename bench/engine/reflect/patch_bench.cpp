// The cost of an empty patch slot: the same out-of-line method with its guard and without one.
#include <benchmark/benchmark.h>

#include "bench/common/interleave.h"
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

template <class Stepper>
int64_t Batch(Stepper& stepper) {
  int64_t last = 0;
  for (int i = 0; i < kCallsPerIteration; ++i)
    last = stepper.Step(i);
  return last;
}

// The two differ by a few per cent at most, less than the load of a busy machine changes between
// two benchmarks run a second apart, so the judged figure calls both in turns.
void BM_UnpatchedGuardVsNoSlotInTurns(benchmark::State& state) {
  Bench::GuardedStepper guarded;
  Bench::PlainStepper plain;
  state.counters["guarded vs plain"] = velk::bench::InterleavedRatio(
      state, [&guarded] { benchmark::DoNotOptimize(Batch(guarded)); },
      [&plain] { benchmark::DoNotOptimize(Batch(plain)); });
}

BENCHMARK(BM_NoSlot);
BENCHMARK(BM_UnpatchedGuard);
BENCHMARK(BM_UnpatchedGuardVsNoSlotInTurns);

VELK_COUNT("unpatched method / same method without a slot (in turns)",
           "BM_UnpatchedGuardVsNoSlotInTurns", "guarded vs plain", 1.05);

}  // namespace
