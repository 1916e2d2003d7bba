// A home for the home's tests: scripts from memory that record the events they get and describe
// the models of `models`, templates served by path, a 1000 x 500 screen, a fixed frame step and
// clean managers afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../assets/served_templates.h"
#include "../script/script_fixture.h"
#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "core/defines/game_define.h"
#include "core/pool/scene_object_manager.h"
#include "core/utility/task_manager.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/lua/lua_runtime.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "home/buildings/home_building_manager.h"
#include "home/guide/guide_manager.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "ui/kit/u_input.h"
#include "world/scene/input/big_world_input_manager.h"

namespace home_test {

/// Events as "id a b c"; model records by id; the guide's answers from globals.
inline constexpr const char* kMain = R"(
events = {}
models = {}
guideFinished = false
onEvent = nil
GlobalConfig = {
  GetBuilderOutAreaIndex = function() return 112 end,
  GetBuilderOutAreaSize = function() return 3 end,
}
function GetModelCSharpInfo(id) return models[id] end
function CheckNewGuideFinish() return guideFinished end
return {
  HandleEvent = function(id, ...)
    local text = tostring(id)
    for _, v in ipairs({...}) do text = text .. " " .. tostring(v) end
    events[#events + 1] = text
    if onEvent then onEvent(id, ...) end
  end,
  GetLuaValue = function(name, args)
    local f = load("return " .. name)()
    if f then return f(table.unpack(args or {}, 1, args and args.n or 0)) end
  end,
}
)";

// Base for tests that need running scripts and the home's managers but no world scene. SetUp
// starts the scripts before any test body runs, and TearDown ends whichever managers the test
// brought to life, so singletons do not carry state into the next test.
class HomeWorld : public ::testing::Test {
 protected:
  static constexpr int kScreenWidth = 1000;

  void SetUp() override {
    velk::Time::SetFixedStep(1.0f / 30.0f);
    // The lambda can read kScreenWidth without a capture because it is static, so the size source
    // does not depend on this fixture object.
    GameDefine::SetScreenSizeSource([] { return velk::Vector2Int(kScreenWidth, 500); });
    // Both scripts have to be in memory before Start, which loads from them.
    scripts.Add("main.lua", kMain);
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    LuaEventManager::Instance();
    Velk::Res::AssetSystem::ResetForTests();
    // Follows the reset, so that the mode is chosen on a fresh asset system.
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    // Collects messages of level Error and above. Nothing here fails a test because of them; a
    // test that cares has to look at errors itself.
    errorSink = velk::AddLogListener([this](velk::LogLevel level, std::string_view text) {
      if (level >= velk::LogLevel::Error) errors.emplace_back(text);
    });
  }
  void TearDown() override {
    // The listener captures this, so it must go before the fixture does. Going first also keeps
    // messages logged by the steps below out of errors.
    velk::RemoveLogListener(errorSink);
    // TryInstance leaves a manager that the test never used uncreated, where Instance would build
    // it only to end it.
    if (auto* homes = HomeBuildingManager::TryInstance()) homes->End();
    if (auto* guide = GuideManager::TryInstance()) guide->End();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    if (auto* input = BigWorldInputManager::TryInstance()) input->End();
    if (auto* touches = UInput::TryInstance()) touches->OnDestroy();
    Velk::Res::AssetSystem::ResetForTests();
    if (auto* stock = SceneObjectManager::TryInstance()) stock->OnDestroy();
    TaskManager::DestroyHost();
    velk::SceneManager::Reset();
    GameDefine::SetScreenSizeSource(nullptr);
    GameDefine::ResetScreenValues();
    velk::Time::SetFixedStep(0.0f);
    // Comes last, so that objects the steps above left for the end of the frame are released too.
    velk::ObjectHeap::FlushFrameEnd();
  }

  // Reads the list without clearing it. An event 7 with the arguments 1 and 2 appears as "7 1 2";
  // ipairs stops at the first nil, so arguments after a nil do not appear.
  std::vector<std::string> Events() {
    return LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("events");
  }
  // Copies the list, then gives the scripts a new empty table. HandleEvent looks up the global
  // events on each call, so later events land in the new table and the next call returns only
  // those.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> events = Events();
    Run("events = {}");
    return events;
  }
  // Names assigned without local in the code become globals, which is how a test sets
  // guideFinished, models or onEvent for the functions in kMain.
  void Run(const std::string& code) { LuaManager::Instance()->Env()->Execute(code, "test"); }
  /// A global of the scripts (a dotted path).
  template <class T>
  T Global(const std::string& path) {
    return LuaManager::Instance()->Env()->Get<T>(path);
  }
  // Puts an engine object under a global name, so that code passed to Run can use it.
  void Give(const std::string& name, velk::Object* object) {
    LuaManager::Instance()->Env()->SetGlobal(name, velk::LuaValue(velk::Ref<velk::Object>(object)));
  }
  /// Delivers every finished load.
  static void Pump() { velk::test::PumpLoads(); }
  /// One frame of the scene layer, ending with its frame-end work.
  static void Frame() { velk::FrameLoop::Tick(); }

  ScriptsInMemory scripts;
  std::vector<std::string> errors;
  // The handle from AddLogListener, which TearDown needs to remove the listener.
  int errorSink = 0;
};

}  // namespace home_test
