#include <benchmark/benchmark.h>

#include "bench/common/ratio.h"
#include "engine/base/object.h"

namespace {

struct Node : velk::Object {
  int value = 0;
};

// Reading through a weak handle costs one table lookup more than a raw pointer.
void BM_RawRead(benchmark::State& state) {
  auto node = velk::MakeRef<Node>();
  Node* raw = node.Get();
  for (auto _ : state)
    benchmark::DoNotOptimize(raw->value);
}
BENCHMARK(BM_RawRead);

void BM_WeakRead(benchmark::State& state) {
  auto node = velk::MakeRef<Node>();
  velk::Weak<Node> weak = node;
  for (auto _ : state)
    benchmark::DoNotOptimize(weak->value);
}
BENCHMARK(BM_WeakRead);

}  // namespace

VELK_RATIO("weak read vs raw read", "BM_WeakRead", "BM_RawRead", 8.0);
