// What running monster and boss skills cost in a combat frame: four heroes stand among fifty
// bosses, of which some keep one skill running each (a new cast as soon as one ends), stepped in
// the level's order (characters, effects, skills, damage). The skills search the heroes every
// frame from several points; their cost grows with their number, not faster: ten times the
// casters may cost at most ten times as much.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/shooting/bench_level.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/skills/base_skill_obj.h"

namespace {

using namespace shooting_bench;

constexpr const char* kModel = "Models/bench/boss";
constexpr const char* kOrbView = "Effects/bench/orb";
constexpr int kBossId = 5001;
constexpr int kHeroes = 4;
constexpr int kBosses = 50;
constexpr int kWarmFrames = 90;
/// The skills the bosses take turns with: the orb ring, the fan, the strikes and the spray.
const std::vector<int32_t> kSkills = {910401, 910301, 910201, 910801};

constexpr const char* kMain = R"(
function GetRoleBaseEnemyCSharpInfo(id)
  return {id = id, modelPath = 'Models/bench/boss', chaType = 7, camp = 0, aiType = 0,
          attributeId = 100, level = 1, bodyRadius = 1.0}
end
function GetRoleBaseHeroCSharpInfo(id)
  return {id = id, modelPath = 'Models/bench/boss', chaType = 2, camp = 1, aiType = 0,
          attributeId = 100, level = 1, bodyRadius = 0.5}
end
function GetAttrCSharpInfo(id) return {hp = 100000000, moveSpeed = 3.0} end
function GetSkillCSharpInfo(id)
  return {id = id, skillType = 2, fixedDamage = 1, resPath1 = 'Effects/bench/orb',
          resPath2 = 'Effects/bench/orb', resPath3 = 'Effects/bench/orb'}
end
function DamageValue(d, asHeal) return 1 end
return { HandleEvent = function() end }
)";

/// Heroes in the middle, bosses in a ring around them within reach of their skills; torn down at
/// the end of the scope.
struct Arena : shooting_bench::BenchLevel {
  explicit Arena(int casters)
      : BenchLevel(kMain, {kModel, kOrbView}, {.effects = true, .damage = true, .skills = true}),
        casters(casters) {
    for (int i = 0; i < kHeroes; ++i)
      registry->CreateCharacter(kHeroId, 1, {float(i) * 2.0f, 0, 0}, 0, 1, 0, 0, true, {});
    for (int i = 0; i < kBosses; ++i) {
      const velk::Vector3 at{float(i % 10) * 3.0f - 12.0f, 0.0f, float(i / 10) * 3.0f + 3.0f};
      bosses.push_back(registry->CreateCharacter(kBossId, 1, at, 180, 1, 0, 0, true, {}));
    }
    velk::test::PumpLoads();
    running.resize(size_t(casters));
  }
  /// Gives every boss whose skill has ended its next one.
  void Recast() {
    for (size_t i = 0; i < running.size(); ++i) {
      if (running[i] && running[i]->isRunning) continue;
      const int32_t id = kSkills[(i + size_t(++casts)) % kSkills.size()];
      running[i] = skills->CreateSkillObjById(bosses[i], id, false);
      skills->PlaySkill(running[i].Get());
    }
  }
  void Frame() {
    NextFrame();
    Recast();
    registry->DoUpdate(kFrame);
    effects->DoUpdate(kFrame);
    skills->DoUpdate(kFrame);
    damage->DoUpdate();
    velk::ObjectHeap::FlushFrameEnd();
  }

  int casters;
  int casts = 0;
  std::vector<ChaState*> bosses;
  std::vector<velk::Ref<BaseSkillObj>> running;
};

void RunFrames(benchmark::State& state) {
  Arena arena(int(state.range(0)));
  for (int i = 0; i < kWarmFrames; ++i)
    arena.Frame();
  for (auto _ : state)
    arena.Frame();
  state.counters["allocs/frame"] = shooting_bench::AllocationsPerFrame(10, [&] { arena.Frame(); });
  state.counters["running"] = double(arena.skills->runningSkillList.size());
}

void BM_CastingBosses5(benchmark::State& state) { RunFrames(state); }
BENCHMARK(BM_CastingBosses5)->Arg(5)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

void BM_CastingBosses50(benchmark::State& state) { RunFrames(state); }
BENCHMARK(BM_CastingBosses50)->Arg(50)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

}  // namespace

VELK_BENCH_IN_TURNS();
VELK_RATIO("frame with 50 running boss skills vs 5", Repeated("BM_CastingBosses50/50"),
           Repeated("BM_CastingBosses5/5"), 10.0);
