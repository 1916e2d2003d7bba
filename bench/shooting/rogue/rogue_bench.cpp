// A frame of a full roguelike wave: 200 monsters crowding the player, who carries every roguelike
// weapon (blades, lightning, trail, both drones, fire bottles, missiles, aura, both fans and
// boomerangs), stepped in the level's order (AI, characters and their buffs, bullets, effects,
// damage) against the same wave without the weapons. The weapons' share of the frame is the cost
// of the buffs. A steady wave allocates nothing: the far-flying fan makes ahead the projectiles it
// can have out at once when it is picked, and the damage queue its records at the level start.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/shooting/bench_level.h"
#include "engine/scene/frame_loop.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/skills/base_buff_obj.h"

namespace {

using namespace shooting_bench;

constexpr const char* kModel = "Models/bench/fighter";
constexpr const char* kEffectView = "Effects/bench/rogue";
constexpr int kWave = 200;
constexpr int kWarmFrames = 300;
constexpr int kCountedFrames = 150;
/// The effects that the weapons make.
constexpr int kEffectIds[] = {374, 375, 376, 377, 380, 381, 382, 383, 384, 386, 387, 389};
constexpr int kWeapons[] = {300101, 300201, 300301, 300401, 300501, 300601,
                            300701, 300801, 300901, 301001, 301101};

/// Monsters that cannot be killed (every hit does 1 of a million), weapons at their first level.
constexpr const char* kMain = R"(
function GetRoleBaseEnemyCSharpInfo(id)
  return {id = id, modelPath = 'Models/bench/fighter', chaType = 5, camp = 0, aiType = 3,
          attributeId = 200, level = 1, bodyRadius = 0.5, searchRadius = 6.0}
end
function GetRoleBaseHeroCSharpInfo(id)
  return {id = id, modelPath = 'Models/bench/fighter', chaType = 2, camp = 1, aiType = 0,
          attributeId = 100, level = 1, bodyRadius = 0.5, searchRadius = 6.0}
end
function GetAttrCSharpInfo(id)
  if id == 200 then return {hp = 1000000, moveSpeed = 1.0} end
  return {hp = 1000000, moveSpeed = 3.0}
end
function GetWeaponCSharpInfo(id)
  return {id = id, gunType = 1, ballistic = {1}, attackDistance = 8.0, damagePer = {100}}
end
-- Strikes, explosions and impacts end by themselves, as content times them; the rest live until
-- their weapon lets them go.
local timed = {[376] = 0.6, [381] = 0.8, [389] = 0.6}
function GetEffectCSharpInfo(id)
  return {prefabPath = 'Effects/bench/rogue' .. id, lifeTime = timed[id] or -1}
end
function GetBuffCSharpInfo(id)
  return {id = id, buffType = 0, args = {0, 0}, maxStack = 5, firestTick = true}
end
local rows = {
  [300101] = {0, 3, 2, 0.6, 2000, 0, 1, 1000, 300, 1.5, 200, 70},
  [300201] = {1000, 3, 100, 6, 1.5, 0, 1},
  [300301] = {1, 2000, 1, 30, 0, 300},
  [300401] = {1, 2000, 1000},
  [300501] = {1, 2000, 1000},
  [300601] = {0, 5, 2000, 1.5, 4, 8, 1, 0, 500},
  [300701] = {1000, 4, 150, 10, 8, 1.5, 1, 0},
  [300801] = {3, 1, 1, 0, 500},
  [300901] = {800, 6, 100, 10, 0.5, 1, 0, 500},
  [301101] = {1200, 2, 200, 10, 400, 400, 0.5, 1, 0, 300},
}
ShootRogueBuffConfig = setmetatable({}, {__index = function(_, name)
  local id = tonumber(string.match(name, '(%d+)'))
  return function(level) return rows[id] end
end})
function DamageValue(d, asHeal) return 1 end
return { HandleEvent = function() end }
)";

/// The templates of the wave: the fighters', and one for each effect, as content has; one shared
/// template would reach the cap of live views per template, beyond which effects come and go
/// without views or pools.
std::vector<std::string> Templates() {
  std::vector<std::string> paths{kModel};
  for (int effectId : kEffectIds)
    paths.push_back(kEffectView + std::to_string(effectId));
  return paths;
}

/// A wave around one hero, torn down at the end of the scope.
struct Wave : shooting_bench::BenchLevel {
  /// `weapons`: the indices into `kWeapons` the hero carries.
  /// `monsters`: how many crowd the hero.
  Wave(std::vector<int> weapons, int monsters)
      : BenchLevel(kMain, Templates(),
                   {.bullets = true, .effects = true, .damage = true, .ai = true}) {
    hero = registry->CreateCharacter(kHeroId, 1, {0, 0, 0}, 0, 1, 0, 0, true, {});
    // Rings of monsters from 2 to 12 units around the hero.
    for (int i = 0; i < monsters; ++i) {
      const float angle = float(i) * 2.39996f;
      const float radius = 2.0f + 10.0f * float(i) / float(kWave);
      registry->CreateCharacter(kEnemyId, 1,
                                {radius * std::sin(angle), 0, radius * std::cos(angle)}, 0, 1, 0, 0,
                                true, {});
    }
    velk::test::PumpLoads();
    Frame();
    for (int index : weapons) {
      velk::Ref<BaseBuffObj> buff =
          ShootBuffManager::Instance()->CreateBuffObj(hero, kWeapons[index]);
      hero->AddBuff(buff.Get());
    }
  }
  void Frame() {
    clock.Advance(kFrame);
    velk::FrameLoop::Tick();
    ai->DoUpdate(kFrame);
    registry->DoUpdate(kFrame);
    bullets->DoUpdate(kFrame);
    effects->DoUpdate(kFrame);
    hits += damage->QueuedCount();
    damage->DoUpdate();
    // The loads that finished this frame arrive and the script runtime takes its step (the
    // scripts' update, and a step of their collector each second), as the module host runs them.
    ResManager::Instance()->LateUpdate(kFrame);
    LuaManager::Instance()->Tick(kFrame);
    velk::ObjectHeap::FlushFrameEnd();
  }

  ChaState* hero = nullptr;
  size_t hits = 0;
};

void RunWave(benchmark::State& state, std::vector<int> weapons, int monsters = kWave) {
  Wave wave(std::move(weapons), monsters);
  for (int i = 0; i < kWarmFrames; ++i)
    wave.Frame();
  for (auto _ : state)
    wave.Frame();
  wave.hits = 0;
  // Long enough for every weapon's whole cycle: the fire bottles throw, fly, burn and throw
  // again within about four seconds.
  state.counters["allocs/frame"] =
      shooting_bench::AllocationsPerFrame(kCountedFrames, [&] { wave.Frame(); });
  state.counters["hits/frame"] = double(wave.hits) / double(kCountedFrames);
  state.counters["buffs"] = double(wave.hero->buffs.Count());
  state.counters["cpu frame ms"] =
      shooting_bench::FastestCpuMsPerFrame(5, 10, [&] { wave.Frame(); });
}

void BM_WaveBare(benchmark::State& state) { RunWave(state, {}); }
BENCHMARK(BM_WaveBare)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

/// One weapon (its index in `kWeapons`): the cost of one buff.
void BM_WaveOneWeapon(benchmark::State& state) { RunWave(state, {int(state.range(0))}); }
BENCHMARK(BM_WaveOneWeapon)
    ->DenseRange(0, int(std::size(kWeapons)) - 1)
    ->Repetitions(kRepetitions)
    ->MinTime(kRepetitionSeconds);

std::vector<int> EveryWeapon() {
  std::vector<int> every(std::size(kWeapons));
  for (size_t i = 0; i < every.size(); ++i)
    every[i] = int(i);
  return every;
}

void BM_WaveEveryWeapon(benchmark::State& state) { RunWave(state, EveryWeapon()); }
BENCHMARK(BM_WaveEveryWeapon)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

/// The weapons firing at nobody: their own steps, without the damage they queue.
void BM_EveryWeaponNoWave(benchmark::State& state) { RunWave(state, EveryWeapon(), 0); }
BENCHMARK(BM_EveryWeaponNoWave)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

}  // namespace

VELK_BENCH_IN_TURNS();
// The bare wave is the same 200 monsters and hero without the upgrades.
VELK_RATIO("wave frame with every roguelike weapon vs the bare wave",
           Repeated("BM_WaveEveryWeapon"), Repeated("BM_WaveBare"), 60.0);
// The weapons' own steps, firing at nobody, allocate nothing once warm; nor do they on a wave,
// where every hit queues a damage record and calls the scripts' formula.
VELK_COUNT("every roguelike weapon with no wave: allocations a frame",
           Repeated("BM_EveryWeaponNoWave"), "allocs/frame", 0.0);
VELK_COUNT("every roguelike weapon on a wave of 200: allocations a frame",
           Repeated("BM_WaveEveryWeapon"), "allocs/frame", 0.0);
VELK_COUNT("every roguelike weapon on a wave of 200: CPU ms a frame",
           Repeated("BM_WaveEveryWeapon"), "cpu frame ms", 3.0);
