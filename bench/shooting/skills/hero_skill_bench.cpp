// What running hero skills and buffs add to a steady frame of a shooting level with 200 monsters
// and 20 heroes: 50 armed mines waiting for an enemy to come near (each searches around itself
// every frame), and a crowd-scaled attack buff on every hero (each counts the enemies around its
// holder every frame). The differences to the bare frame divided by 50 and by 20 are the cost of
// one running skill and of one buff; neither allocates once warm.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/shooting/bench_level.h"
#include "engine/math/quaternion.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/base_skill_obj.h"

namespace {

using namespace shooting_bench;

constexpr const char* kModel = "Models/bench/fighter";
constexpr int kMonsters = 200;
constexpr int kMines = 50;
constexpr int kMineSkill = 100101;
constexpr int kCrowdBuff = 2401;
constexpr int kHeroes = 20;
constexpr int kWarmFrames = 60;

constexpr const char* kMain = R"(
function GetRoleBaseEnemyCSharpInfo(id)
  return {id = id, modelPath = 'Models/bench/fighter', chaType = 5, camp = 0, aiType = 3,
          attributeId = 100, level = 1, bodyRadius = 0.5, searchRadius = 1.0}
end
function GetRoleBaseHeroCSharpInfo(id)
  return {id = id, modelPath = 'Models/bench/fighter', chaType = 2, camp = 1, aiType = 0,
          attributeId = 100, level = 1, bodyRadius = 0.5, searchRadius = 1.0}
end
function GetAttrCSharpInfo(id) return {hp = 1000, moveSpeed = 3.0} end
function GetSkillCSharpInfo(id)
  return {id = id, skillType = 0, releaseDistance = 1000, fixedDamage = 10}
end
function GetBuffCSharpInfo(id)
  return {id = id, buffType = 1, args = {2, 500}, firestTick = true}
end
function DamageValue(d, asHeal) return 1 end
return { HandleEvent = function() end }
)";

/// A level of 20 heroes and 200 monsters 20 units apart, torn down at the end of the scope.
struct Arena : shooting_bench::BenchLevel {
  Arena() : BenchLevel(kMain, {kModel}, {.effects = true, .damage = true, .skills = true}) {
    for (int i = 0; i < kHeroes; ++i) {
      const velk::Vector3 at{float(i % 5) * 40.0f + 10.0f, 0.0f, float(i / 5) * 40.0f + 10.0f};
      heroes.push_back(registry->CreateCharacter(kHeroId, 1, at, 0, 1, 0, 0, true, {}));
    }
    for (int i = 0; i < kMonsters; ++i) {
      const velk::Vector3 at{float(i % 20) * 20.0f, 0.0f, float(i / 20) * 20.0f};
      registry->CreateCharacter(kEnemyId, 1, at, 0, 1, 0, 0, true, {});
    }
    velk::test::PumpLoads();
    Frame();
  }
  /// Mines thrown between the monsters, where none ever comes near.
  void ThrowMines() {
    for (int i = 0; i < kMines; ++i) {
      velk::Ref<BaseSkillObj> mine =
          skills->CreateSkillObjById(heroes[size_t(i % kHeroes)], kMineSkill, false);
      const velk::Vector3 at{float(i % 10) * 20.0f + 10.0f, 0.0f, float(i / 10) * 20.0f + 10.0f};
      mine->SetReleaseData(nullptr, at, velk::Quaternion::Identity());
      skills->PlaySkill(mine.Get());
    }
  }
  void BuffHeroes() {
    for (ChaState* hero : heroes)
      hero->AddBuff(ShootBuffManager::Instance()->CreateBuffObj(hero, kCrowdBuff).Get());
  }
  void Frame() {
    NextFrame();
    registry->DoUpdate(kFrame);
    effects->DoUpdate(kFrame);
    skills->DoUpdate(kFrame);
    damage->DoUpdate();
    velk::ObjectHeap::FlushFrameEnd();
  }

  std::vector<ChaState*> heroes;
};

enum class Load { None, Mines, Buffs };

void RunFrames(benchmark::State& state, Load load) {
  Arena arena;
  if (load == Load::Mines) arena.ThrowMines();
  if (load == Load::Buffs) arena.BuffHeroes();
  for (int i = 0; i < kWarmFrames; ++i)
    arena.Frame();
  for (auto _ : state)
    arena.Frame();
  state.counters["allocs/frame"] = shooting_bench::AllocationsPerFrame(10, [&] { arena.Frame(); });
  state.counters["running skills"] = double(arena.skills->runningSkillList.size());
}

void BM_SkillFrameBare(benchmark::State& state) { RunFrames(state, Load::None); }
BENCHMARK(BM_SkillFrameBare)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

void BM_SkillFrame50Mines(benchmark::State& state) { RunFrames(state, Load::Mines); }
BENCHMARK(BM_SkillFrame50Mines)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

void BM_SkillFrame20Buffs(benchmark::State& state) { RunFrames(state, Load::Buffs); }
BENCHMARK(BM_SkillFrame20Buffs)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

}  // namespace

VELK_BENCH_IN_TURNS();
VELK_RATIO("frame of 200 monsters with 50 waiting mines vs without",
           Repeated("BM_SkillFrame50Mines"), Repeated("BM_SkillFrameBare"), 20.0);
VELK_RATIO("frame of 200 monsters with a crowd buff on 20 heroes vs without",
           Repeated("BM_SkillFrame20Buffs"), Repeated("BM_SkillFrameBare"), 3.0);
VELK_COUNT("waiting mines allocate nothing", Repeated("BM_SkillFrame50Mines"), "allocs/frame", 0.0);
VELK_COUNT("crowd buffs allocate nothing", Repeated("BM_SkillFrame20Buffs"), "allocs/frame", 0.0);
