/*
 * Times lookups and full walks of the ordered map against `std::unordered_map`. Both are filled by
 * the same template with the same entries, and each pair of cases runs the same loop, so a ratio
 * reflects the containers alone.
 */
#include <unordered_map>

#include <benchmark/benchmark.h>

#include "bench/common/ratio.h"
#include "engine/base/ordered_map.h"

namespace {

constexpr int kEntries = 4096;

template <class Map>
Map Filled() {
  Map map;
  // Spreads the keys out instead of using a dense range; the largest, 4095 * 7919 = 32,428,305,
  // still fits an int.
  for (int i = 0; i < kEntries; ++i)
    map[i * 7919] = i;
  return map;
}

// Lookups go through the same hash index, plus one slot read.
void BM_HashLookup(benchmark::State& state) {
  const auto map = Filled<std::unordered_map<int, int>>();
  int key = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(key * 7919));
    // Wraps from 4095 to 0, so each key looked up is present and only hits are timed.
    key = (key + 1) % kEntries;
  }
}
BENCHMARK(BM_HashLookup);

void BM_OrderedLookup(benchmark::State& state) {
  const auto map = Filled<velk::OrderedMap<int, int>>();
  int key = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.Find(key * 7919));
    key = (key + 1) % kEntries;
  }
}
BENCHMARK(BM_OrderedLookup);

// Walks read the slot array in order, which is faster than chasing hash nodes.
void BM_HashWalk(benchmark::State& state) {
  const auto map = Filled<std::unordered_map<int, int>>();
  for (auto _ : state) {
    long sum = 0;
    for (const auto& [key, value] : map)
      sum += value;
    // Using the sum keeps the compiler from removing the walk.
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_HashWalk);

void BM_OrderedWalk(benchmark::State& state) {
  const auto map = Filled<velk::OrderedMap<int, int>>();
  for (auto _ : state) {
    long sum = 0;
    for (const auto& entry : map)
      sum += entry.value;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_OrderedWalk);

}  // namespace

// A lookup may cost half as much again as the hash map's, whereas a walk must be no slower.
VELK_RATIO("ordered map lookup vs hash map lookup", "BM_OrderedLookup", "BM_HashLookup", 1.5);
VELK_RATIO("ordered map walk vs hash map walk", "BM_OrderedWalk", "BM_HashWalk", 1.0);
