// Soldiers without a world map: scripts from memory that answer the soldier and footprint
// settings, baked models served as templates by path, and one frame that delivers loads, serves
// the soldier manager's queue and runs the animation queue.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../script/script_fixture.h"
#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "battle/effects/effect_mngr.h"
#include "core/time/timer_system.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "shell/quality/game_quality.h"
#include "world/troops/bake/anim_queue_manager.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/bake/sprite_baker_anim_controller.h"
#include "world/troops/soldier/soldier.h"
#include "world/troops/soldier/soldier_manager.h"
#include "world/troops/track/track_manager.h"

namespace soldier_test {

// Runs soldier tests on a hand-driven clock: SetUp starts the script, asset and soldier managers
// and TearDown stops them again. A test makes soldiers with Spawn or Shown and moves the world on
// with Frame, which ticks each manager in a fixed order. The script below looks up its globals
// caps, recover and trackOn at each call, so Run can change a setting in the middle of a test. A
// role with no entry in caps may show 16 bodies.
inline constexpr const char* kMain = R"(
caps = {}
recover = {5, 5, 5}
trackOn = {}
QualityConfig = {
  GetSordierMaxCount = function(id) return caps[id] or 16 end,
  GetSoldierRecoverMaxCount = function() return recover end,
}
GlobalConfig = {
  GetRoleResPath = function(id)
    if id == 99 then return nil end
    return {path = "models/soldier" .. id}
  end,
  GetTrackResPath = function(t) if t == 3 then return "" end return "materials/track" .. t end,
  GetTrackScale = function(t) return 0.5 end,
  GetTrackDelay = function(t) return 2 end,
  GetTrackTypeBySoldierType = function(s) return 1 end,
  GetTrackSwapnDelay = function(s) return 1 end,
  IsTrackAvailable = function(t) return trackOn[t] ~= false end,
}
function IsOpenSoldierReceive() return true end
return {
  HandleEvent = function(id, ...) end,
}
)";

// One frame at 30 frames a second; the fixed step and the default length of Frame both use it, so
// 30 calls of Frame make one second.
constexpr float kStep = 1.0f / 30.0f;

/// Clips from `Idle` to `AnimEnd`, clip i lasting (i + 1) x 10 frames.
inline std::vector<AnimationFrameInfo> Clips() {
  std::vector<AnimationFrameInfo> clips;
  for (int i = 0; i < static_cast<int>(AnimType::AnimEnd); ++i) {
    const int frames = (i + 1) * 10;
    // The last frame is inclusive, hence the - 1: clip 2 runs from 200 to 229 and has 30 frames.
    clips.emplace_back(static_cast<AnimType>(i), i * 100, i * 100 + frames - 1, frames, 1.0f);
  }
  return clips;
}

class SoldierWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::Time::SetSource(&clock);
    velk::Time::SetFixedStep(kStep);
    velk::Time::MarkLevelLoaded();
    scripts.Add("main.lua", kMain);
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    // Only roles 1 and 4 get a model. The script still gives a path for role 5, which is how a
    // test reaches a failed load.
    AddModel("models/soldier1");
    AddModel("models/soldier4");
    // Comes after the scripts, because the manager takes its recover settings from them when it
    // starts.
    SoldierManager::Instance()->Start();
  }
  void TearDown() override {
    // TryInstance is used throughout so that a manager the test never touched is not created just
    // to be stopped.
    if (auto* soldiers = SoldierManager::TryInstance()) soldiers->End();
    if (auto* effects = EffectMngr::TryInstance()) effects->End();
    if (auto* queue = Velk::Anim::AnimQueueManager::TryInstance()) queue->End();
    if (auto* tracks = TrackManager::TryInstance()) tracks->OnDestroy();
    if (auto* quality = GameQuality::TryInstance()) quality->OnDestroy();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    Velk::Res::AssetSystem::ResetForTests();
    velk::TweenManager::KillAll();
    velk::SceneManager::Reset();
    // Destroyed objects go at the end of a frame; no frame follows here, so the flush is done by
    // hand.
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    // The time source points at a member of this fixture and must be let go before the fixture
    // dies.
    velk::Time::SetSource(nullptr);
  }

  void Run(const std::string& code) { LuaManager::Instance()->LoadString(code); }

  /// A baked model under `path`: a root with its role controller and a first child with the
  /// player and the clips.
  static void AddModel(const std::string& path) {
    velk::SceneObject* root = velk::SceneObject::Create("Soldier");
    velk::SceneObject* body = velk::SceneObject::Create("Body", root->GetTransform());
    body->AddComponent<SpriteBakerAnimController>()->AnimFrameInfo = Clips();
    root->AddComponent<BakeRoleController>();
    // The figure is turned into text before it is destroyed; each load then builds its own prefab
    // from that text. The lambda copies path and json because it outlives this call.
    const std::string json = velk::PrefabAsset::ToJson(*root);
    root->Destroy();
    velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
      std::string error;
      return velk::PrefabAsset::FromJson(path, json, error);
    });
  }

  /// One frame: loads delivered, the soldier queue served, the animation queue run.
  void Frame(float seconds = kStep) {
    // The clock moves first, so that the frame begins with the new time.
    clock.Advance(seconds);
    velk::Time::BeginFrame();
    for (int i = 0; i < 4; ++i)
      ResManager::Instance()->LateUpdate(0.0f);
    // Runs after the loads: a model requested in this tick is delivered by the next Frame.
    SoldierManager::Instance()->Tick(seconds);
    Velk::Anim::AnimQueueManager::Instance()->Tick(seconds);
    TimerSystem::Instance().Tick(seconds);
    velk::TweenManager::Update(seconds, seconds);
  }

  Soldier* Spawn(int32_t role = 1, int32_t type = 1, bool mine = false, bool queue = true) {
    Soldier* soldier = nullptr;
    // The soldier comes back through the reference argument. The 7 is the parent uid, and with
    // queue false no body is requested until LoadRes is called.
    SoldierManager::Instance()->SpwanSoldier(role, type, 7, mine, soldier, queue);
    return soldier;
  }

  /// Spawns and waits until every queued soldier has its body.
  std::vector<Soldier*> Shown(int count, int32_t role = 1, int32_t type = 1, bool mine = false) {
    std::vector<Soldier*> soldiers;
    for (int i = 0; i < count; ++i)
      soldiers.push_back(Spawn(role, type, mine));
    // Eight frames cover the wait for the first load and a second tick of the queue, which a count
    // above twelve needs.
    for (int i = 0; i < 8; ++i)
      Frame();
    return soldiers;
  }

  ScriptsInMemory scripts;
  velk::ManualTimeSource clock;
};

}  // namespace soldier_test
