// Steady frames of the character registry: four heroes and a crowd of monsters standing apart,
// each searching the other side for targets and running its behaviour and update. Ten times the
// monsters may cost twelve times as much; a steady frame allocates nothing and rebuilds no
// attribute set; a search that hits nothing allocates nothing; and a character taken again from
// its pool loads nothing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/shooting/bench_level.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shape.h"

namespace {

using namespace shooting_bench;

constexpr const char* kModel = "Models/bench/monster";
constexpr int kHeroes = 4;

constexpr const char* kMain = R"(
function GetRoleBaseEnemyCSharpInfo(id)
  return {id = id, modelPath = 'Models/bench/monster', chaType = 5, camp = 0, aiType = 3,
          attributeId = 100, level = 1, bodyRadius = 0.5, searchRadius = 6}
end
function GetRoleBaseHeroCSharpInfo(id)
  return {id = id, modelPath = 'Models/bench/monster', chaType = 2, camp = 1, aiType = 1,
          attributeId = 100, level = 1, bodyRadius = 0.5, searchRadius = 6}
end
function GetAttrCSharpInfo(id) return {hp = 1000, moveSpeed = 3} end
return { HandleEvent = function() end }
)";

/// A level with its scripts and models and no map, torn down at the end of the scope.
struct Level : shooting_bench::BenchLevel {
  Level() : BenchLevel(kMain, {kModel}, {.map = false}) {}
  /// Four heroes and `monsters` monsters on a grid 20 units apart, each out of every other's
  /// search radius.
  void Populate(int monsters) {
    for (int i = 0; i < monsters + kHeroes; ++i) {
      const velk::Vector3 at{float(i % 50) * 20.0f, 0.0f, float(i / 50) * 20.0f};
      registry->CreateCharacter(i < kHeroes ? kHeroId : kEnemyId, 1, at, 0, 1, 0, 0, true, {});
    }
    velk::test::PumpLoads();
  }
  void Frame() {
    NextFrame();
    registry->DoUpdate(kFrame);
    velk::ObjectHeap::FlushFrameEnd();
  }
};

void RunFrames(benchmark::State& state) {
  Level level;
  level.Populate(int(state.range(0)));
  for (int i = 0; i < 10; ++i)
    level.Frame();
  for (auto _ : state)
    level.Frame();
  // Each rebuild of a character's attributes makes a new effective set.
  std::vector<const PropertyInfo*> sets;
  for (const velk::Ref<ChaState>& character : level.registry->enemysChars)
    sets.push_back(character->GetProperty());
  state.counters["allocs/frame"] = shooting_bench::AllocationsPerFrame(10, [&] { level.Frame(); });
  int rebuilt = 0;
  for (size_t i = 0; i < sets.size() && i < level.registry->enemysChars.size(); ++i)
    rebuilt += level.registry->enemysChars[i]->GetProperty() != sets[i] ? 1 : 0;
  state.counters["rebuilds/frame"] = double(rebuilt) / 10.0;
}

/// A registry frame is short: its repetitions are too.
constexpr double kFrameSeconds = 0.1;

std::string RepeatedFrames(const char* name) { return Repeated(name, kFrameSeconds); }

void BM_CharacterFrame200(benchmark::State& state) { RunFrames(state); }
BENCHMARK(BM_CharacterFrame200)->Arg(200)->Repetitions(kRepetitions)->MinTime(kFrameSeconds);

void BM_CharacterFrame2000(benchmark::State& state) { RunFrames(state); }
BENCHMARK(BM_CharacterFrame2000)->Arg(2000)->Repetitions(kRepetitions)->MinTime(kFrameSeconds);

void BM_EmptySearch(benchmark::State& state) {
  Level level;
  level.Populate(200);
  const Shape circle(2.0f);
  const uint64_t before = bench_alloc::Count();
  size_t hits = 0;
  for (auto _ : state) {
    hits += level.registry->SearchTargetByPos(circle, {-500, 0, -500}, 0, 0, -1, true).size();
  }
  benchmark::DoNotOptimize(hits);
  state.counters["allocs/search"] =
      double(bench_alloc::Count() - before) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_EmptySearch);

void BM_SpawnPreloaded(benchmark::State& state) {
  Level level;
  level.Populate(1);
  ChaState* first = level.registry->enemysChars.empty() ? level.registry->ourChars.front().Get()
                                                        : level.registry->enemysChars.front().Get();
  level.registry->PoolClose(first);
  level.Frame();
  size_t loads = 0;
  for (auto _ : state) {
    const size_t handles = first->assetReferences.size();
    ChaState* again = level.registry->CreateCharacter(kHeroId, 1, {}, 0, 1, 0, 0, true, {});
    loads += again->assetReferences.size() - handles;
    level.registry->PoolClose(again);
    level.Frame();
  }
  state.counters["loads/spawn"] = double(loads) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_SpawnPreloaded);

}  // namespace

VELK_BENCH_IN_TURNS();
VELK_RATIO("character frame, 2,000 monsters vs 200", RepeatedFrames("BM_CharacterFrame2000/2000"),
           RepeatedFrames("BM_CharacterFrame200/200"), 12.0);
VELK_COUNT("steady character frame allocates nothing", RepeatedFrames("BM_CharacterFrame2000/2000"),
           "allocs/frame", 0.0);
VELK_COUNT("steady character frame rebuilds no attribute set",
           RepeatedFrames("BM_CharacterFrame2000/2000"), "rebuilds/frame", 0.0);
VELK_COUNT("empty target search allocates nothing", "BM_EmptySearch", "allocs/search", 0.0);
VELK_COUNT("spawning a pooled character loads nothing", "BM_SpawnPreloaded", "loads/spawn", 0.0);
