// A record lookup in a full season manifest against one in a small manifest: lookups are hash
// lookups by path, so the size of the manifest must barely show.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "assets/patch/patch_manifest.h"
#include "bench/common/ratio.h"

namespace {

using Velk::Res::Patch::PatchElement;
using Velk::Res::Patch::PatchManifest;

velk::Ref<PatchManifest> MakeManifest(int count) {
  auto manifest = velk::MakeRef<PatchManifest>();
  for (int i = 0; i < count; ++i) {
    manifest->ElementList.emplace_back(
        "world/units/unit_" + std::to_string(i) + ".qz", "0123456789abcdef0123456789abcdef",
        1000 + i, 1, std::vector<std::string>{}, "qz", 0u, false, std::vector<std::string>{});
  }
  manifest->BuildTables();
  return manifest;
}

void Lookups(benchmark::State& state, int count) {
  auto manifest = MakeManifest(count);
  // The same number of distinct paths in both runs, so that only the table's size differs.
  std::vector<std::string> paths;
  for (int i = 0; i < 150; ++i)
    paths.push_back("world/units/unit_" + std::to_string(i * (count / 150)) + ".qz");
  PatchElement element;
  size_t next = 0;
  for (auto _ : state) {
    bool found = manifest->TryGetValue(paths[next], "qz", element);
    benchmark::DoNotOptimize(found);
    next = next + 1 == paths.size() ? 0 : next + 1;
  }
}

void BM_LookupIn150(benchmark::State& state) { Lookups(state, 150); }
void BM_LookupIn15000(benchmark::State& state) { Lookups(state, 15000); }
BENCHMARK(BM_LookupIn150);
BENCHMARK(BM_LookupIn15000);

}  // namespace

VELK_RATIO("manifest lookup, 15000 vs 150 elements", "BM_LookupIn15000", "BM_LookupIn150", 3.0);
