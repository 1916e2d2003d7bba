// Steady marching frames of the arm manager: every arm walks a long server path, in view, with its
// soldier groups following. A frame of ten times the arms may cost ten times as much, and a steady
// frame allocates nothing.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench/common/allocation_count.h"
#include "bench/common/ratio.h"
#include "core/time/game_time_manager.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

void IndexFormations() {
  auto config = velk::MakeRef<FormationNewConfig>();
  auto formation = velk::MakeRef<FormationNewData>();
  formation->ID = 100;
  for (int stand = 0; stand < 9; ++stand)
    formation->PositionParams.push_back({6160 + stand, {7, 1, 0.0f, 0, 1.0f}, {}, 0});
  config->_formationData.push_back(formation);
  auto group = velk::MakeRef<FormationGroupData>();
  group->ID = 1;
  group->pointList = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
  group->formatDataID = {100, 100, 100};
  config->_formationGroupData.push_back(group);
  ArmConfigManager::Instance()->IndexFormationConfig(config.Get());
}

void RunMarch(benchmark::State& state) {
  velk::ManualTimeSource clock;
  velk::Time::SetSource(&clock);
  GameTimeManager::SetScriptHooks(
      []() -> std::optional<GameTimeManager::Handlers> {
        return GameTimeManager::Handlers{[] { return 0.0; },
                                         [](const std::string&) { return std::string(); },
                                         [] { return 0.0; }};
      },
      [] { return true; });
  GameTimeManager::Instance()->Init();
  IndexFormations();
  ArmManager* manager = ArmManager::Instance();
  manager->Start();
  const int arms = int(state.range(0));
  for (int i = 0; i < arms; ++i) {
    const float lane = float(i % 100) * 3.0f;
    const float row = float(i / 100) * 3.0f;
    manager->SpwanArmByForamt(i + 1, {lane, 0.0f, row}, ArmType::HUMEN, 1, i % 2 == 0, {0.0f, 1.0f},
                              false);
  }
  auto frame = [&] {
    clock.Advance(kFrame);
    velk::Time::BeginFrame();
    manager->Tick(kFrame);
    manager->Update();
  };
  for (int i = 0; i * 4 < arms + 4; ++i)
    frame();
  for (int i = 0; i < arms; ++i) {
    const float lane = float(i % 100) * 3.0f;
    const float row = float(i / 100) * 3.0f;
    manager->MoveArmy(i + 1, {{lane, row}, {lane, row + 10000.0f}}, 1.0f, 0.0, 1.0e7);
  }
  // The first frames settle the view checks.
  for (int i = 0; i < 40; ++i)
    frame();
  for (auto _ : state)
    frame();
  const uint64_t before = bench_alloc::Count();
  for (int i = 0; i < 10; ++i)
    frame();
  state.counters["allocs/frame"] = double(bench_alloc::Count() - before) / 10.0;
  state.counters["groups"] = double(arms * 3);
  manager->OnDestroy();
  ArmConfigManager::Instance()->Destroy();
  GameTimeManager::Instance()->OnDestroy();
  GameTimeManager::SetScriptHooks(nullptr, nullptr);
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
  velk::Time::SetSource(nullptr);
}

// Each march is measured in several short repetitions, each on a world of its own, taken in
// turns with the other's, and counts its fastest (see ratio.h).
constexpr int kRepetitions = 5;
constexpr double kRepetitionSeconds = 0.1;

std::string Repeated(const char* name) {
  return velk::bench::RepeatedName(name, kRepetitionSeconds, kRepetitions);
}

void BM_March100(benchmark::State& state) { RunMarch(state); }
BENCHMARK(BM_March100)->Arg(100)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

void BM_March1000(benchmark::State& state) { RunMarch(state); }
BENCHMARK(BM_March1000)->Arg(1000)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);

}  // namespace

// The whole program's benchmarks (the soldier bench's too) take their repetitions in turns.
VELK_BENCH_IN_TURNS();
VELK_RATIO("marching frame, 1,000 arms vs 100", Repeated("BM_March1000/1000"),
           Repeated("BM_March100/100"), 12.0);
