// A started audio manager over the loopback output, clips registered as built-in resources, a
// fixed 1/30 s frame that also runs the manager's tick and the resource poll, and a script state
// that writes every event it receives into `log` as "id(arg,arg) " and answers calls by name
// from its globals.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "common/audio/asset_audio.h"
#include "common/audio/audio_listener_manager.h"
#include "common/audio/audio_manager.h"
#include "core/utility/task_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_source.h"
#include "engine/base/clock.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/media_assets.h"
#include "engine/lua/lua_runtime.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"

namespace audio_test {

inline constexpr float kFrame = 1.0f / 30.0f;

inline constexpr const char* kMainScript = R"(
log = ""
local M = {}
function M.HandleEvent(id, ...)
  local parts = {}
  for i, v in ipairs({...}) do parts[i] = tostring(v) end
  log = log .. id .. "(" .. table.concat(parts, ",") .. ") "
end
function M.GetLuaValue(name, args)
  local ok, f = pcall(load("return " .. name))
  if ok and f then return f(table.unpack(args or {}, 1, args and args.n or 0)) end
end
return M
)";

/// A mono 440 Hz tone of that length at the loopback rate.
inline velk::Ref<velk::AudioClip> Tone(const std::string& name, float seconds) {
  velk::SoundData sound{1, uint32_t(velk::AudioEngine::kLoopbackFrequency), {}};
  sound.samples.resize(size_t(seconds * float(sound.frequency)));
  for (size_t i = 0; i < sound.samples.size(); ++i) {
    const double t = double(i) / sound.frequency;
    sound.samples[i] = int16_t(12000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * t));
  }
  return velk::MakeRef<velk::AudioClip>(name, std::move(sound));
}

class AudioWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::Time::SetSource(&_clock);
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
    if (auto* audio = AudioManager::TryInstance()) audio->End();
    if (auto* listener = AudioListenerManager::TryInstance()) listener->End();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    if (LuaEventManager* events = LuaEventManager::TryInstance()) events->End();
    if (LuaManager* lua = LuaManager::TryInstance()) lua->End();
    LuaManager::SetScriptSource({});
    Velk::Res::AssetSystem::ResetForTests();
    TaskManager::DestroyHost();
    velk::AudioEngine::Close();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }

  /// Registers a tone under a resource path; the clip is named after the path's file.
  static void AddClip(const std::string& path, float seconds) {
    velk::BuiltinResources::Register(
        path, [path, seconds]() -> velk::Ref<velk::Asset> { return Tone(path, seconds); });
  }
  static AudioManager& Audio() { return *AudioManager::Instance(); }
  static velk::AudioSource& Layer(EAudioLayer layer) {
    return *Audio().GetLayer(layer)->GetSource();
  }
  static int Refs(const std::string& path) {
    AssetAudio* holder = Audio().GetClipAsset(path);
    return holder ? holder->RefCount() : 0;
  }
  /// Runs frames: the scene frame, the manager's tick and the resource poll.
  static void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) {
      velk::FrameLoop::Tick();
      Audio().Tick(kFrame);
      ResManager::Instance()->LateUpdate(kFrame);
    }
  }
  /// Script events received since the last call.
  static std::string TakeLog() {
    velk::LuaRuntime& env = *LuaManager::Instance()->Env();
    auto log = env.Get<std::string>("log");
    env.Execute("log = ''", "test");
    return log;
  }

  velk::ManualTimeSource _clock;
};

}  // namespace audio_test
