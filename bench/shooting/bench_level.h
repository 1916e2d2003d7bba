// The headless shooting level that the shooting benches share: a fixed frame clock, scripts from
// memory, model templates served by name, the level manager and the per-level managers that a
// bench steps, woken as a level wakes them and ended with the scope. A bench derives from it and
// keeps its own scripts, placements and frame.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "bench/common/allocation_count.h"
#include "bench/common/ratio.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "shooting/map/map_info.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/bullet/bullet_info.h"
#include "shooting/runtime/bullet/bullet_manager.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/shoot_ai_manager.h"
#include "shooting/runtime/combat/damage_manager.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/skills/shoot_buff_manager.h"
#include "shooting/skills/shoot_skill_manager.h"
#include "tests/assets/served_templates.h"
#include "tests/script/script_fixture.h"
#include "tests/shooting/fixture/headless_start.h"

namespace shooting_bench {

using namespace Velk::ShootingGame;

inline constexpr float kFrame = 1.0f / 30.0f;
/// Character ids the benches' scripts answer: one read as a hero's, one as a monster's.
inline constexpr int kHeroId = 2001;
inline constexpr int kEnemyId = 5001;
inline constexpr int kRepetitions = 5;
inline constexpr double kRepetitionSeconds = 0.2;

/// The name of a case measured in repetitions, as the ratios and counts name it.
inline std::string Repeated(const char* name, double seconds = kRepetitionSeconds,
                            int repetitions = kRepetitions) {
  return velk::bench::RepeatedName(name, seconds, repetitions);
}

/// Allocations a frame over `frames` further frames of `frame`.
template <typename Frame>
double AllocationsPerFrame(int frames, Frame&& frame) {
  const uint64_t before = bench_alloc::Count();
  for (int i = 0; i < frames; ++i)
    frame();
  return double(bench_alloc::Count() - before) / double(frames);
}

/// The thread's CPU time, in milliseconds.
inline double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

/// The CPU milliseconds of one `frame`, in the fastest of `batches` batches of `frames` frames:
/// the batch least slowed by the rest of a shared machine.
template <typename Frame>
double FastestCpuMsPerFrame(int batches, int frames, Frame&& frame) {
  double fastest = 0.0;
  for (int b = 0; b < batches; ++b) {
    const double start = ThreadCpuMs();
    for (int i = 0; i < frames; ++i)
      frame();
    const double batch = (ThreadCpuMs() - start) / double(frames);
    if (b == 0 || batch < fastest) fastest = batch;
  }
  return fastest;
}

/// What a bench's level holds beside its level manager and character registry.
struct Wake {
  /// The level's map information (an empty map).
  bool map = true;
  bool characters = true;
  bool bullets = false;
  bool effects = false;
  bool damage = false;
  bool ai = false;
  bool skills = false;
};

class BenchLevel {
 public:
  /// `main` is the scripts' entry chunk; `templates` are served as models with a bare root,
  /// besides the characters' base object.
  BenchLevel(const char* main, const std::vector<std::string>& templates, Wake wake) {
    shoot_test::StartHeadless(clock, kFrame, scripts, main);
    for (const std::string& path : templates)
      velk::test::ServeTemplate(path);
    level = ShootGameManager::Instance();
    level->DifficultyParam = 1.0f;
    if (wake.map) level->mapInfo = velk::MakeRef<MapInfo>(nullptr);
    if (wake.bullets) {
      bullets = BulletManager::Instance();
      bullets->SetConfig(velk::MakeRef<BulletInfoScriptObj>().Get());
    }
    if (wake.effects) {
      effects = ShootEffectManager::Instance();
      effects->DoAwake();
    }
    if (wake.damage) {
      damage = DamageManager::Instance();
      damage->DoAwake();
    }
    if (wake.ai) ai = ShootAIManager::Instance();
    if (wake.characters) {
      registry = CharacterManager::Instance();
      registry->DoAwake();
    }
    if (wake.skills) skills = ShootSkillManager::Instance();
  }

  ~BenchLevel() {
    if (auto* running = ShootSkillManager::TryInstance()) running->DestroySelf();
    if (auto* buffs = ShootBuffManager::TryInstance()) buffs->DestroySelf();
    if (auto* characters = CharacterManager::TryInstance()) characters->DestroySelf();
    if (auto* flying = BulletManager::TryInstance()) flying->DestroySelf();
    if (auto* shown = ShootEffectManager::TryInstance()) shown->DestroySelf();
    if (auto* queue = DamageManager::TryInstance()) queue->DestroySelf();
    if (auto* behaviours = ShootAIManager::TryInstance()) behaviours->DestroySelf();
    if (auto* game = ShootGameManager::TryInstance()) game->DestroySelf();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    Velk::Res::AssetSystem::ResetForTests();
    if (auto* lua = LuaManager::TryInstance()) lua->End();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }

  BenchLevel(const BenchLevel&) = delete;
  BenchLevel& operator=(const BenchLevel&) = delete;

  /// Moves the frame clock on by one frame.
  void NextFrame() {
    clock.Advance(kFrame);
    velk::Time::BeginFrame();
  }

  velk::ManualTimeSource clock;
  ScriptsInMemory scripts;
  ShootGameManager* level = nullptr;
  CharacterManager* registry = nullptr;
  BulletManager* bullets = nullptr;
  ShootEffectManager* effects = nullptr;
  DamageManager* damage = nullptr;
  ShootAIManager* ai = nullptr;
  ShootSkillManager* skills = nullptr;
};

}  // namespace shooting_bench
