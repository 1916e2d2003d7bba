// Steady combat frames of a shooting level: four heroes firing volleys into open ground, some 500
// bullets in flight, and monsters standing apart with their automatic behaviours, stepped in the
// level's order (AI, characters, bullets, effects, damage). Such a frame with 200 monsters takes at
// most 2 ms of CPU; ten times the monsters may cost at most ten times the monsters' share; a
// steady frame allocates nothing and rebuilds no attribute set. The cost of one monster and of one
// bullet in flight is taken from frames with and without them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "bench/shooting/bench_level.h"
#include "shooting/runtime/character/cha_state.h"

namespace {

using namespace shooting_bench;

constexpr const char* kModel = "Models/bench/fighter";
constexpr const char* kBulletView = "Effects/bench/bullet";
constexpr int kHeroes = 4;
/// Each hero fires 10 bullets every 0.4 s that fly 5 s: 4 x 25 x 5 = 500 in flight.
constexpr int kVolley = 10;
constexpr float kCycle = 0.4f;
constexpr float kBulletSpeed = 10.0f;
constexpr float kBulletReach = 50.0f;
constexpr int kWarmFrames = 180;

constexpr const char* kMain = R"(
function GetRoleBaseEnemyCSharpInfo(id)
  return {id = id, modelPath = 'Models/bench/fighter', chaType = 5, camp = 0, aiType = 3,
          attributeId = 100, level = 1, bodyRadius = 0.5, searchRadius = 6.0}
end
function GetRoleBaseHeroCSharpInfo(id)
  return {id = id, modelPath = 'Models/bench/fighter', chaType = 2, camp = 1, aiType = 0,
          attributeId = 100, level = 1, bodyRadius = 0.5, searchRadius = 6.0, armsId = 1}
end
function GetAttrCSharpInfo(id) return {hp = 1000, moveSpeed = 3.0} end
function GetWeaponCSharpInfo(id)
  return {id = id, gunType = 1, ballistic = {1}, attackDistance = 8.0, damagePer = {100}}
end
function DamageValue(d, asHeal) return 1 end
return { HandleEvent = function() end }
)";

/// A level of heroes and monsters, torn down at the end of the scope.
struct Arena : shooting_bench::BenchLevel {
  Arena()
      : BenchLevel(kMain, {kModel, kBulletView},
                   {.bullets = true, .effects = true, .damage = true, .ai = true}) {
    auto config = velk::MakeRef<BulletInfoScriptObj>();
    auto bullet = velk::MakeRef<BulletInfo>();
    bullet->id = 1;
    bullet->virtualGunType = EVirtualGunType::Trailing;
    bullet->totalTime = kCycle;
    bullet->fireTimeList = {0.05f};
    bullet->bulletSpeed = kBulletSpeed;
    bullet->bulletLifeDistance = kBulletReach;
    bullet->shape = Shape(0.1f);
    bullet->effectBulletInfo.prefabPath = kBulletView;
    bullet->effectBulletInfo.lifeTime = 10.0f;
    for (int i = 0; i < kVolley; ++i)
      bullet->offsetList.push_back(-45.0f + 10.0f * float(i));
    config->gunList.push_back(bullet);
    bullets->SetConfig(config.Get());
  }
  /// Heroes in a row firing south into open ground (or standing idle); monsters on a grid to the
  /// north, 20 units apart, out of each other's and the heroes' reach.
  void Populate(int monsters, bool fire = true) {
    for (int i = 0; i < kHeroes; ++i)
      registry->CreateCharacter(kHeroId, 1, {float(i) * 30.0f, 0, -200}, 180, 1, 0, 0, true, {});
    for (int i = 0; i < monsters; ++i) {
      const velk::Vector3 at{float(i % 50) * 20.0f, 0.0f, float(i / 50) * 20.0f};
      registry->CreateCharacter(kEnemyId, 1, at, 0, 1, 0, 0, true, {});
    }
    velk::test::PumpLoads();
    Frame();
    if (!fire) return;
    for (const velk::Ref<ChaState>& hero : registry->ourChars)
      hero->StartAttack();
  }
  /// The CPU time of one frame in milliseconds: the fastest of batches of frames, the one least
  /// slowed by the rest of a shared machine, as the benchmarks count their fastest repetition.
  double CpuFrameMs() {
    return shooting_bench::FastestCpuMsPerFrame(7, 10, [this] { Frame(); });
  }
  /// How many characters took a new effective attribute set since the last call: each rebuild
  /// makes a new set.
  int AttributeRebuilds() {
    int rebuilt = 0;
    for (const auto* list : {&registry->ourChars, &registry->enemysChars}) {
      for (const velk::Ref<ChaState>& character : *list) {
        const PropertyInfo* now = character->GetProperty();
        auto [seen, fresh] = _sets.try_emplace(character.Get(), now);
        if (!fresh && seen->second != now) ++rebuilt;
        seen->second = now;
      }
    }
    return rebuilt;
  }

  std::unordered_map<const ChaState*, const PropertyInfo*> _sets;
  void Frame() {
    NextFrame();
    ai->DoUpdate(kFrame);
    registry->DoUpdate(kFrame);
    bullets->DoUpdate(kFrame);
    effects->DoUpdate(kFrame);
    damage->DoUpdate();
    // The loads that finished this frame arrive, as the level's module host delivers them.
    ResManager::Instance()->LateUpdate(kFrame);
    velk::ObjectHeap::FlushFrameEnd();
  }
};

void RunFrames(benchmark::State& state) {
  Arena arena;
  arena.Populate(int(state.range(0)));
  for (int i = 0; i < kWarmFrames; ++i)
    arena.Frame();
  for (auto _ : state)
    arena.Frame();
  arena.AttributeRebuilds();
  state.counters["allocs/frame"] = shooting_bench::AllocationsPerFrame(10, [&] { arena.Frame(); });
  state.counters["rebuilds/frame"] = double(arena.AttributeRebuilds()) / 10.0;
  state.counters["bullets"] = double(arena.bullets->GetAllBulletObj().size());
  state.counters["cpu frame ms"] = arena.CpuFrameMs();
}

/// Frames with 200 monsters and a full sky of bullets, without the monsters, and without the
/// bullets: the differences are what the monsters and the bullets cost.
void BM_CombatCosts(benchmark::State& state) {
  constexpr int kMonsters = 200;
  for (auto _ : state) {
    double full = 0.0;
    double heroesFiring = 0.0;
    double heroesIdle = 0.0;
    double inFlight = 0.0;
    {
      Arena arena;
      arena.Populate(kMonsters);
      for (int i = 0; i < kWarmFrames; ++i)
        arena.Frame();
      full = arena.CpuFrameMs();
    }
    {
      Arena arena;
      arena.Populate(0);
      for (int i = 0; i < kWarmFrames; ++i)
        arena.Frame();
      heroesFiring = arena.CpuFrameMs();
      inFlight = double(arena.bullets->GetAllBulletObj().size());
    }
    {
      Arena arena;
      arena.Populate(0, false);
      for (int i = 0; i < kWarmFrames; ++i)
        arena.Frame();
      heroesIdle = arena.CpuFrameMs();
    }
    state.counters["us/monster"] = std::max(full - heroesFiring, 0.0) * 1000.0 / kMonsters;
    state.counters["us/bullet"] =
        std::max(heroesFiring - heroesIdle, 0.0) * 1000.0 / std::max(inFlight, 1.0);
  }
}
BENCHMARK(BM_CombatCosts)->Iterations(1);

void BM_CombatFrame0(benchmark::State& state) { RunFrames(state); }
BENCHMARK(BM_CombatFrame0)->Arg(0)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

void BM_CombatFrame200(benchmark::State& state) { RunFrames(state); }
BENCHMARK(BM_CombatFrame200)->Arg(200)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

void BM_CombatFrame2000(benchmark::State& state) { RunFrames(state); }
BENCHMARK(BM_CombatFrame2000)->Arg(2000)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

}  // namespace

VELK_BENCH_IN_TURNS();
VELK_RATIO("combat frame, 2000 monsters vs 200", Repeated("BM_CombatFrame2000/2000"),
           Repeated("BM_CombatFrame200/200"), 10.0);
VELK_COUNT("steady combat frame allocates nothing", Repeated("BM_CombatFrame200/200"),
           "allocs/frame", 0.0);
VELK_COUNT("combat frame, 4 heroes, 200 monsters, 500 bullets, CPU ms",
           Repeated("BM_CombatFrame200/200"), "cpu frame ms", 2.0);
VELK_COUNT("combat frame, 2000 monsters, CPU ms", Repeated("BM_CombatFrame2000/2000"),
           "cpu frame ms", 20.0);
VELK_COUNT("steady combat frame rebuilds no attribute set", Repeated("BM_CombatFrame200/200"),
           "rebuilds/frame", 0.0);
VELK_COUNT("a monster of the combat frame, CPU us", "BM_CombatCosts/iterations:1", "us/monster",
           5.0);
VELK_COUNT("a bullet in flight, CPU us", "BM_CombatCosts/iterations:1", "us/bullet", 2.0);
