// A small world for the battle tests: a null drawing device, a fixed frame clock, a big-world
// camera looking down on the origin, scripts from memory that record the events they get and
// answer the battle's questions, effect templates served by name, and clean managers afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../assets/served_templates.h"
#include "../script/script_fixture.h"
#include "../world/scene/camera/helper_fixture.h"
#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "common/camera/scene_camera_helper.h"
#include "core/utility/task_manager.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/frame_loop.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "world/actors/fight/fight_manager.h"

namespace battle_test {

/// Events arrive as "id a b ..."; `relation` answers "GetSkillRelation"; `effects` is the common
/// effect configuration.
inline constexpr const char* kMain = R"(
events = {}
relation = 1
effects = {}
GlobalConfig = { GetAllEffectConfig = function() return effects end }
function GetSkillRelation(a, b) return relation end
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
}
)";

/// Makes the rig's camera the big world's, 40 above and 40 behind the origin, with its view.
inline void LookDownOnTheOrigin(velk::Camera* camera) {
  CameraManager* cameras = CameraManager::Instance();
  cameras->LoadCamera(CamEnum::BIGWORLD);
  helper_test::FixOptics(cameras->GetCurCameraController());
  camera->GetTransform()->SetPosition({0, 40, -40});
  cameras->GetCurCameraController()->UpdateCameraParams();
  cameras->GetSceneCameraInfo(CamEnum::BIGWORLD)->CalCameraViewArea();
}

class BattleWorld : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    scripts.Add("main.lua", kMain);
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    LuaEventManager::Instance();
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    LookDownOnTheOrigin(camera);
    FightManager::Instance()->Start();
  }
  void TearDown() override {
    if (auto* fights = FightManager::TryInstance()) fights->End();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    Velk::Res::AssetSystem::ResetForTests();
    TaskManager::DestroyHost();
    if (auto* lua = LuaManager::TryInstance()) lua->End();
    HelperTest::TearDown();
  }

  std::vector<std::string> Events() {
    return LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("events");
  }
  void Run(const std::string& code) { LuaManager::Instance()->LoadString(code); }

  /// A template under `path` whose root has `children` (names) below it.
  static void AddPrefab(const std::string& path, const std::vector<std::string>& children = {}) {
    velk::test::ServeTemplate(path, children);
  }
  /// Delivers every finished load.
  static void Pump() { velk::test::PumpLoads(); }

  ScriptsInMemory scripts;
};

}  // namespace battle_test
