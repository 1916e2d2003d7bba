// What running hero skills and buffs add to a steady frame of a shooting level with 200 monsters
// and 20 heroes: 50 armed mines waiting for an enemy to come near (each searches around itself
// every frame), and a crowd-scaled attack buff on every hero (each counts the enemies around its
// holder every frame). The differences to the bare frame divided by 50 and by 20 are the cost of
// one running skill and of one buff; neither allocates once warm.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "bench/common/allocation_count.h"
#include "bench/common/ratio.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/scene_manager.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "shooting/map/map_info.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/combat/damage_manager.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_buff_manager.h"
#include "shooting/skills/shoot_skill_manager.h"
#include "tests/script/script_fixture.h"

namespace {

using namespace Velk::ShootingGame;

constexpr float kFrame = 1.0f / 30.0f;
constexpr const char* kModel = "Models/bench/fighter";
constexpr int kEnemyId = 5001;
constexpr int kHeroId = 2001;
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

void ServeModel(const std::string& path) {
  const std::string json =
      R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": ")" + path + R"("}})";
  velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::PrefabAsset::FromJson(path, json, error);
  });
}

/// A level of one hero and 200 monsters 20 units apart, torn down at the end of the scope.
struct Arena {
  Arena() {
    velk::Time::SetSource(&clock);
    velk::Time::SetFixedStep(kFrame);
    scripts.Add("main.lua", kMain);
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    LuaEventManager::Instance();
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    ServeModel(CharacterManager::baseViewPath);
    ServeModel(kModel);
    ShootGameManager* level = ShootGameManager::Instance();
    level->DifficultyParam = 1.0f;
    level->mapInfo = velk::MakeRef<MapInfo>(nullptr);
    effects = ShootEffectManager::Instance();
    effects->DoAwake();
    damage = DamageManager::Instance();
    damage->DoAwake();
    registry = CharacterManager::Instance();
    registry->DoAwake();
    skills = ShootSkillManager::Instance();
    for (int i = 0; i < kHeroes; ++i) {
      const velk::Vector3 at{float(i % 5) * 40.0f + 10.0f, 0.0f, float(i / 5) * 40.0f + 10.0f};
      heroes.push_back(registry->CreateCharacter(kHeroId, 1, at, 0, 1, 0, 0, true, {}));
    }
    for (int i = 0; i < kMonsters; ++i) {
      const velk::Vector3 at{float(i % 20) * 20.0f, 0.0f, float(i / 20) * 20.0f};
      registry->CreateCharacter(kEnemyId, 1, at, 0, 1, 0, 0, true, {});
    }
    for (int i = 0; i < 4; ++i)
      ResManager::Instance()->LateUpdate(0.0f);
    Frame();
  }
  ~Arena() {
    skills->DestroySelf();
    if (auto* buffs = ShootBuffManager::TryInstance()) buffs->DestroySelf();
    registry->DestroySelf();
    effects->DestroySelf();
    damage->DestroySelf();
    ShootGameManager::Instance()->DestroySelf();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    Velk::Res::AssetSystem::ResetForTests();
    if (auto* lua = LuaManager::TryInstance()) lua->End();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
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
    clock.Advance(kFrame);
    velk::Time::BeginFrame();
    registry->DoUpdate(kFrame);
    effects->DoUpdate(kFrame);
    skills->DoUpdate(kFrame);
    damage->DoUpdate();
    velk::ObjectHeap::FlushFrameEnd();
  }

  velk::ManualTimeSource clock;
  ScriptsInMemory scripts;
  CharacterManager* registry = nullptr;
  ShootEffectManager* effects = nullptr;
  DamageManager* damage = nullptr;
  ShootSkillManager* skills = nullptr;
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
  const uint64_t before = bench_alloc::Count();
  for (int i = 0; i < 10; ++i)
    arena.Frame();
  state.counters["allocs/frame"] = double(bench_alloc::Count() - before) / 10.0;
  state.counters["running skills"] = double(arena.skills->runningSkillList.size());
}

constexpr int kRepetitions = 5;
constexpr double kRepetitionSeconds = 0.2;

std::string Repeated(const char* name) {
  return velk::bench::RepeatedName(name, kRepetitionSeconds, kRepetitions);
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
