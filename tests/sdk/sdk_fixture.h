// Shared pieces of the SDK tests: fresh store folders and preferences, a stepped clock, the desktop
// platform's answers, and a script state whose "HandleEvent" writes every event it receives into
// the global list `events` (one line per event: the id and its arguments).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/prefs/u_player_prefs.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/device/platform_bridge.h"
#include "engine/device/preferences.h"
#include "engine/io/stores.h"
#include "engine/scene/component.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "sdk/desktop_platform.h"
#include "sdk/push_manager.h"
#include "sdk/sdk_manager.h"

namespace sdk_test {

// Tables are written recursively in brackets, by their list part: an event 9156 carrying {12,
// true} becomes "9156 [12,true]". Several arguments are separated by spaces, so the brackets tell
// one table from separate values.
constexpr const char* kRecorder = R"(
events = {}
local function show(v)
  if type(v) == "table" then
    local out = {}
    for i = 1, #v do out[#out + 1] = show(v[i]) end
    return "[" .. table.concat(out, ",") .. "]"
  end
  return tostring(v)
end
local M = {}
function M.Start() end
function M.HandleEvent(id, ...)
  local out = {tostring(id)}
  for i = 1, select('#', ...) do out[#out + 1] = show(select(i, ...)) end
  events[#events + 1] = table.concat(out, " ")
end
return M
)";

/// A component that does nothing; it hosts configuration loads.
class Host : public velk::Component {};

// Replaces the process-wide stores, preferences, clock and platform for one test and puts them
// back afterwards. Nothing is loaded or started in SetUp; a test writes its files first and then
// calls Loaded() and, if it needs events, StartScripts().
class SdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velk-sdk-XXXXXX").string();
    // mkdtemp writes the final name over the six X characters, so it needs the writable buffer of
    // a non-const string.
    _root = mkdtemp(pattern.data());
    velk::Stores::Configure({.packaged = _root + "/packaged",
                             .persistent = _root + "/data",
                             .temporary = _root + "/data/.temp"});
    std::filesystem::create_directories(_root + "/packaged");
    _prefs = std::make_unique<velk::Preferences>(_root + "/prefs.json");
    // The store is borrowed: _prefs keeps ownership, so TearDown has to unhook it before the
    // members are destroyed.
    UPlayerPrefs::UseStore(_prefs.get());
    velk::Time::SetSource(&_clock);
    DesktopPlatform::Register();
    _logSink = velk::AddLogSink([this](velk::LogLevel level, std::string_view text) {
      // Lower levels are dropped, so tests can count and search `logged` without ordinary output
      // in the way.
      if (level >= velk::LogLevel::Warning) logged.emplace_back(text);
    });
  }

  void TearDown() override {
    // The sink captures this fixture, so it goes first. What the managers log while they end is
    // not collected.
    velk::RemoveLogSink(_logSink);
    // TryInstance finds a manager without creating one, so a test that never used it does not
    // start it here. The SDK and push managers end while the script state still exists.
    if (SDKManager* sdk = SDKManager::TryInstance()) sdk->Dispose();
    if (PushManager* push = PushManager::TryInstance()) push->Dispose();
    if (LuaEventManager* events = LuaEventManager::TryInstance()) events->End();
    if (LuaManager* lua = LuaManager::TryInstance()) lua->End();
    LuaManager::SetScriptSource({});
    DesktopPlatform::Unregister();
    velk::SceneManager::Reset();
    // Runs after every manager has ended and the scenes are reset, so that objects released by
    // those steps are gone before the clock and the preferences are unhooked.
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetSource(nullptr);
    UPlayerPrefs::UseStore(nullptr);
    // The overload with an error code does not throw, so a folder that cannot be removed leaves
    // the test result alone.
    std::error_code error;
    std::filesystem::remove_all(_root, error);
  }

  void WritePackaged(const std::string& text) const { Write("packaged/gameconfig.txt", text); }
  void WriteSandbox(const std::string& text) const { Write("data/Sandbox/gameconfig.txt", text); }
  // Takes a path relative to the test's root and creates the folders on the way, such as
  // data/Sandbox, which SetUp does not make.
  void Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = _root + "/" + name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  /// Runs frames, moving the clock by `step` seconds before each.
  void Frames(int count, double step = 1.0 / 30.0) {
    for (int i = 0; i < count; ++i) {
      // The clock moves before the tick, so the frame already sees the new time. Twenty frames of
      // 0.05 are one second of test time, however long they really take.
      _clock.Advance(step);
      velk::FrameLoop::Tick();
    }
  }

  /// Loads the configuration through a host object and runs frames until it is in place.
  SDKManager& Loaded() {
    SDKManager& sdk = *SDKManager::Instance();
    velk::SceneObject* object = velk::SceneObject::Create("Boot");
    sdk.InitGameConfig(object->AddComponent<Host>(),
                       velk::Delegate<void()>::Closure(nullptr, [this] { ++completions; }));
    // Gives up after 200 frames, so a load that never finishes cannot hang the run. The manager is
    // returned either way, and callers check Config() themselves.
    for (int i = 0; i < 200 && !sdk.Config(); ++i)
      Frames(1);
    return sdk;
  }

  /// Starts a script state that records its events.
  void StartScripts() {
    // The source must be in place before Start asks for chunks. Release.lua is answered with an
    // empty chunk, main.lua with the recorder, and other names count as missing.
    LuaManager::SetScriptSource({
        .isReady = [] { return true; },
        .isBundleMode = [] { return false; },
        .loadLua = [](const std::string& bundle,
                      const std::string&) -> std::optional<std::vector<uint8_t>> {
          if (bundle == "framework/Release.lua") return std::vector<uint8_t>{};
          if (bundle != "main.lua") return std::nullopt;
          std::string text = kRecorder;
          return std::vector<uint8_t>(text.begin(), text.end());
        },
        .loadBuiltinText = [](const std::string&) -> std::optional<std::vector<uint8_t>> {
          return std::nullopt;
        },
    });
    LuaManager::Instance()->Start();
  }

  // Returns every event since StartScripts, not just the new ones. It needs a running script
  // state.
  std::vector<std::string> Events() const {
    return LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("events");
  }

  int completions = 0;
  std::vector<std::string> logged;
  // Moves only when Frames advances it, so waits in the tested code depend on frame counts and not
  // on real time.
  velk::ManualTimeSource _clock;

 private:
  std::string _root;
  std::unique_ptr<velk::Preferences> _prefs;
  int _logSink = 0;
};

}  // namespace sdk_test
