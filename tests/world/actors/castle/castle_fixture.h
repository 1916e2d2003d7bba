// A world for castle and building tests: scripts from memory that record the events they get, a
// world map with 1-unit tiles, a fixed frame step and clean managers afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../assets/served_templates.h"
#include "../../../script/script_fixture.h"
#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "core/pool/scene_object_manager.h"
#include "core/utility/game_utility.h"
#include "core/utility/task_manager.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "script/lua_event_manager.h"
#include "world/actors/building/building_manager.h"
#include "world/actors/castle/castle_manager.h"
#include "world/scene/input/big_world_input_manager.h"

namespace castle_test {

/// The scripts' side: events as "id a b c", a view half size of 10 for every type, and the
/// arena rows the test puts in `arenaRows`.
inline constexpr const char* kMain = R"(
events = {}
arenaRows = {}
GlobalConfig = {
  GetCastleViewHalfSize = function(t) return 10 end,
  GetHideFov = function(mapId) return 5 end,
}
function GetPlaceCastleArenaConfig() return arenaRows end
function CheckIsVaildArean(p, size) return true end
function GetCityLocationCollision(t, id) return nil end
function GetIntGlobalOption(name) return 3 end
models = {}
function GetModelCSharpInfo(id) return models[id] end
return {
  HandleEvent = function(id, ...)
    local text = tostring(id)
    for _, v in ipairs({...}) do
      if type(v) == "table" then
        for i = 1, (v.n or #v) do text = text .. " " .. tostring(v[i]) end
      else
        text = text .. " " .. tostring(v)
      end
    end
    events[#events + 1] = text
  end,
  GetLuaValue = function(name, args)
    local f = load("return " .. name)()
    if f then return f(table.unpack(args or {}, 1, args and args.n or 0)) end
  end,
}
)";

class CastleWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::Time::SetFixedStep(1.0f / 30.0f);
    scripts.Add("main.lua", kMain);
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    LuaEventManager::Instance();
    metrics.LogicSize = 1.0f;
    metrics.WorldSize = {1000.0f, 1000.0f};
    GameUtility::SetWorldMapMetrics(&metrics);
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
  }
  void TearDown() override {
    if (auto* castles = CastleManager::TryInstance()) castles->End();
    if (auto* buildings = BuildingManager::TryInstance()) buildings->End();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    if (auto* input = BigWorldInputManager::TryInstance()) input->End();
    Velk::Res::AssetSystem::ResetForTests();
    GameUtility::SetWorldMapMetrics(nullptr);
    if (auto* stock = SceneObjectManager::TryInstance()) stock->OnDestroy();
    TaskManager::DestroyHost();
    velk::SceneManager::Reset();
    velk::Time::SetFixedStep(0.0f);
    velk::ObjectHeap::FlushFrameEnd();
  }

  std::vector<std::string> Events() {
    return LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("events");
  }
  int CountEvents(const std::string& prefix) {
    int count = 0;
    for (const std::string& event : Events())
      if (event.rfind(prefix, 0) == 0) ++count;
    return count;
  }
  void Run(const std::string& code) { LuaManager::Instance()->LoadString(code); }

  /// A template under `path` whose root has `children` (names) below it.
  static void AddPrefab(const std::string& path, const std::vector<std::string>& children = {}) {
    velk::test::ServeTemplate(path, children);
  }
  /// Delivers every finished load.
  static void Pump() { velk::test::PumpLoads(); }

  ScriptsInMemory scripts;
  WorldMapMetrics metrics;
};

}  // namespace castle_test
