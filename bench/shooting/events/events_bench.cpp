// The map events of a shooting level: one event pass over many collider triggers with 50 events
// running their waits, the ring search that places 60 spawns of one frame around the player, and
// the map's path queries that AI and movement ask many times a frame. The trigger pass grows with
// its triggers alone: ten times the triggers may cost at most twelve times as much. Once warm,
// none of them allocates.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/shooting/bench_level.h"
#include "engine/nav/nav_mesh.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/map/dynamic_collider_manager.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/map/map_dynamic_area.h"

namespace {

using namespace shooting_bench;

constexpr int kRunning = 50;
constexpr int kRingSpawns = 60;
constexpr float kHalfFloor = 30.0f;
constexpr int kWarmFrames = 30;

constexpr const char* kMain = R"(
ShootData = { DceShootClientReportLog = function() end }
return { HandleEvent = function() end }
)";

/// A level whose map holds a collider for every collider trigger, and a floor for the ring.
struct Level : shooting_bench::BenchLevel {
  explicit Level(int triggers) : BenchLevel(kMain, {}, {.characters = false}) {
    BuildFloor();
    const int colliders = triggers - kRunning;
    for (int i = 0; i < colliders; ++i) {
      auto collider = velk::MakeRef<MapDynamicCollider>();
      collider->id = 4001 + i;
      level->mapInfo->colliderList.push_back(collider);
    }
    DynamicColliderManager::Instance()->DoAwake(level->mapInfo.Get());
    units = DynamicUnitManager::Instance();
    units->DoAwake(level->mapInfo.Get());
    events = MapEventManager::Instance();
    for (int i = 0; i < colliders; ++i)
      Add(i + 1, EMapEventTriggerType::ColliderEnter, {4001 + i, 0});
    for (int i = 0; i < kRunning; ++i) {
      const int id = colliders + i + 1;
      Add(id, EMapEventTriggerType::Wait, {});
      events->TriggerWaitEvent(id);
    }
    events->StartEvent();
  }
  ~Level() {
    level->QuitLevel();
    velk::NavMesh::RemoveAllNavMeshData();
  }

  void BuildFloor() {
    const float h = kHalfFloor;
    const std::vector<velk::Vector3> corners{{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    const std::vector<int> triangles{0, 1, 2, 0, 2, 3};
    navMesh = velk::NavMeshData::Bake(corners, triangles, velk::NavMeshBuildSettings{});
    velk::NavMesh::AddNavMeshData(navMesh.Get());
  }

  /// An event whose one node waits far longer than the run.
  void Add(int id, EMapEventTriggerType type, MapEventParams params) {
    auto wait = velk::MakeRef<MapEventNode>();
    wait->SetData(EMapEventDoType::WaitTime, {1.0e9f});
    auto model = velk::MakeRef<MapEventModel>(std::vector<velk::Ref<MapEventNode>>{wait}, 0,
                                              EMapEventRunType::passive, "", false, false, "");
    auto trigger = velk::MakeRef<MapEventTrigger>(id, type, model);
    trigger->SetTriggerParams(std::move(params));
    events->allTriggerList.push_back(trigger);
  }

  void Pass() {
    NextFrame();
    events->DoUpdate(kFrame);
  }

  velk::Ref<velk::NavMeshData> navMesh;
  MapEventManager* events = nullptr;
  DynamicUnitManager* units = nullptr;
};

void RunPasses(benchmark::State& state) {
  Level level(int(state.range(0)));
  for (int i = 0; i < kWarmFrames; ++i)
    level.Pass();
  for (auto _ : state)
    level.Pass();
  state.counters["allocs/pass"] = shooting_bench::AllocationsPerFrame(10, [&] { level.Pass(); });
  state.counters["running"] = double(level.events->runEventDict.Count());
}

/// The spawns of one frame; how many stand on the ring rather than at its centre.
int RingSpawns(Level& level) {
  int onRing = 0;
  for (int i = 0; i < kRingSpawns; ++i) {
    const velk::Vector3 at = level.units->GetBornPosAverage({0, 0, 0}, {0, 0, 12});
    onRing += at.SqrMagnitude() > 1.0f ? 1 : 0;
  }
  return onRing;
}

void BM_RingSpawnFrame(benchmark::State& state) {
  Level level(kRunning);
  RingSpawns(level);
  for (auto _ : state)
    RingSpawns(level);
  const uint64_t before = bench_alloc::Count();
  const int onRing = RingSpawns(level);
  state.counters["allocs/frame"] = double(bench_alloc::Count() - before);
  state.counters["on ring"] = onRing;
}

constexpr int kPathQueries = 60;

/// The path queries of a busy frame: from spread points across the floor to the far corner, the
/// next waypoint of each and whether its goal can be reached. Returns how many found a way.
int PathQueries(Level& level) {
  MapInfo& map = *level.level->mapInfo;
  int found = 0;
  for (int i = 0; i < kPathQueries; ++i) {
    const float t = float(i) / float(kPathQueries);
    const velk::Vector3 from{-25.0f + 40.0f * t, 0.0f, -25.0f + 20.0f * (1.0f - t)};
    const velk::Vector3 to{25.0f - 10.0f * t, 0.0f, 25.0f};
    velk::Vector3 next;
    found += map.FindPath(from, to, next) && map.CheckPosCanBeReached(from, to) ? 1 : 0;
  }
  return found;
}

void BM_PathQueryFrame(benchmark::State& state) {
  Level level(kRunning);
  PathQueries(level);
  for (auto _ : state)
    PathQueries(level);
  const uint64_t before = bench_alloc::Count();
  const int found = PathQueries(level);
  state.counters["allocs/frame"] = double(bench_alloc::Count() - before);
  state.counters["found"] = found;
}

void BM_EventPass500(benchmark::State& state) { RunPasses(state); }
BENCHMARK(BM_EventPass500)->Arg(500)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

void BM_EventPass5000(benchmark::State& state) { RunPasses(state); }
BENCHMARK(BM_EventPass5000)->Arg(5000)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

BENCHMARK(BM_RingSpawnFrame)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);
BENCHMARK(BM_PathQueryFrame)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

}  // namespace

VELK_BENCH_IN_TURNS();
VELK_RATIO("event pass, 5000 triggers vs 500", Repeated("BM_EventPass5000/5000"),
           Repeated("BM_EventPass500/500"), 12.0);
VELK_COUNT("event pass of 500 triggers and 50 running events allocates nothing",
           Repeated("BM_EventPass500/500"), "allocs/pass", 0.0);
VELK_COUNT("60 ring spawns of one frame allocate nothing", Repeated("BM_RingSpawnFrame"),
           "allocs/frame", 0.0);
VELK_COUNT("60 path queries of a frame allocate nothing", Repeated("BM_PathQueryFrame"),
           "allocs/frame", 0.0);
