// A headless stage for the shooting presentation: a null drawing device, a fixed 0.05 s frame, the
// camera rig of the camera tests, sound over the loopback output, templates and clips served from
// memory, and a script state that logs every event it gets into `log` as "id(a,b) " and answers
// the functions the presentation calls by name from its globals.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "../../assets/served_templates.h"
#include "../../world/scene/camera/helper_fixture.h"
#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "common/audio/audio_listener_manager.h"
#include "common/audio/audio_manager.h"
#include "core/utility/task_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/clock.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/media_assets.h"
#include "engine/content/prefab_asset.h"
#include "engine/lua/lua_runtime.h"
#include "engine/scene/frame_loop.h"
#include "engine/tween/tween.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"

namespace presentation_test {

inline constexpr float kFrame = 0.05f;

inline constexpr const char* kMainScript = R"(
log = ""
local M = {}
local function text(v)
  if type(v) == "table" then
    local parts = {}
    for i = 1, (v.n or #v) do parts[i] = tostring(v[i]) end
    return table.concat(parts, ",")
  end
  return tostring(v)
end
function M.HandleEvent(id, ...)
  local parts = {}
  for i, v in ipairs({...}) do parts[i] = text(v) end
  log = log .. id .. "(" .. table.concat(parts, ",") .. ") "
end
return M
)";

/// The tweens step only when a test says so: their frame hook, which the first tween of the
/// process puts on the scene layer, is dropped with the scene layer's reset.
inline void DriveTweensByHand() {
  velk::SceneObject* holder = velk::SceneObject::Create("tween holder");
  velk::TweenManager::To(
      holder, [] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
  velk::TweenManager::KillAll();
  velk::SceneManager::Reset();
}

/// A mono tone of that length at the loopback rate.
inline velk::Ref<velk::AudioClip> Tone(const std::string& name, float seconds) {
  velk::SoundData sound{1, uint32_t(velk::AudioEngine::kLoopbackFrequency), {}};
  sound.samples.resize(size_t(seconds * float(sound.frequency)));
  for (size_t i = 0; i < sound.samples.size(); ++i) {
    const double t = double(i) / sound.frequency;
    sound.samples[i] = int16_t(9000.0 * std::sin(2.0 * std::numbers::pi * 330.0 * t));
  }
  return velk::MakeRef<velk::AudioClip>(name, std::move(sound));
}

class PresentationStage : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    DriveTweensByHand();
    HelperTest::SetUp();
    velk::Time::SetFixedStep(kFrame);
    ASSERT_TRUE(velk::AudioEngine::Open(velk::AudioOutput::Loopback));
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    LuaManager::SetScriptSource({
        .isReady = [] { return true; },
        .isBundleMode = [] { return false; },
        .loadLua = [](const std::string& bundle,
                      const std::string&) -> std::optional<LuaManager::Bytes> {
          if (bundle == "framework/Release.lua") return LuaManager::Bytes();
          if (bundle != "main.lua") return std::nullopt;
          const std::string text = kMainScript;
          return LuaManager::Bytes(text.begin(), text.end());
        },
        .loadBuiltinText = [](const std::string&) -> std::optional<LuaManager::Bytes> {
          return std::nullopt;
        },
    });
    LuaManager::Instance()->Start();
    LuaEventManager::Instance();
    AudioManager::Instance()->Start();
  }
  void TearDown() override {
    velk::TweenManager::KillAll();
    if (auto* audio = AudioManager::TryInstance()) audio->End();
    if (auto* listener = AudioListenerManager::TryInstance()) listener->End();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    if (LuaEventManager* events = LuaEventManager::TryInstance()) events->End();
    if (LuaManager* lua = LuaManager::TryInstance()) lua->End();
    LuaManager::SetScriptSource({});
    Velk::Res::AssetSystem::ResetForTests();
    TaskManager::DestroyHost();
    velk::AudioEngine::Close();
    HelperTest::TearDown();
  }

  /// Runs frames of the scene (tweens included) and delivers finished loads.
  static void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) {
      velk::FrameLoop::Tick();
      ResManager::Instance()->LateUpdate(kFrame);
    }
  }
  static void RunScript(const std::string& text) {
    LuaManager::Instance()->Env()->Execute(text, "test");
  }
  /// Script events received since the last call.
  static std::string TakeLog() {
    velk::LuaRuntime& env = *LuaManager::Instance()->Env();
    auto log = env.Get<std::string>("log");
    env.Execute("log = ''", "test");
    return log;
  }
  static void AddClip(const std::string& path, float seconds) {
    velk::BuiltinResources::Register(
        path, [path, seconds]() -> velk::Ref<velk::Asset> { return Tone(path, seconds); });
  }
  /// A template whose root carries a particle system (and `extra` more component JSON).
  static void AddEffectTemplate(const std::string& path) {
    const std::string json =
        R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": ")" + path +
        R"(", "components": [{"id": 2, "type": "ParticleSystem"}],
        "children": [{"id": 3, "name": "Spark", "layer": 2}]}})";
    velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
      std::string error;
      auto prefab = velk::PrefabAsset::FromJson(path, json, error);
      EXPECT_TRUE(prefab) << error;
      return velk::Ref<velk::Asset>(prefab);
    });
  }
};

}  // namespace presentation_test
