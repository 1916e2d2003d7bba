// A headless level for the character tests: a fixed frame clock, scripts from memory that serve
// character, attribute and weapon records by id and record the events they get, model templates
// served by name, and a registry whose characters are spawned, stepped and pooled like a level's.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../assets/served_templates.h"
#include "../../script/script_fixture.h"
#include "../fixture/headless_start.h"
#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/shoot_ai_manager.h"
#include "shooting/runtime/level/shoot_game_manager.h"

namespace shooting_test {

/// `heroes`, `enemies`, `attrs` and `weapons` are the records by id; `revive` answers the
/// resurrection question; events arrive as "id a b ...".
inline constexpr const char* kMain = R"(
events = {}
heroes = {}
enemies = {}
attrs = {}
weapons = {}
revive = false
function GetRoleBaseHeroCSharpInfo(id) return heroes[id] end
function GetRoleBaseEnemyCSharpInfo(id) return enemies[id] end
function GetAttrCSharpInfo(id) return attrs[id] end
function GetWeaponCSharpInfo(id) return weapons[id] end
function ShootMazeCheckPlayerResurrection() return revive end
function CheckIsShowDialog() return false end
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

class CharacterWorld : public ::testing::Test {
 protected:
  using ChaState = Velk::ShootingGame::ChaState;
  using CharacterManager = Velk::ShootingGame::CharacterManager;

  static constexpr float kStep = 0.1f;

  void SetUp() override {
    shoot_test::StartHeadless(clock, kStep, scripts, kMain);
    level = Velk::ShootingGame::ShootGameManager::Instance();
    level->LevelId = 2;
    level->DifficultyParam = 1.0f;
    registry = CharacterManager::Instance();
  }

  void TearDown() override {
    if (auto* characters = CharacterManager::TryInstance()) characters->DestroySelf();
    if (auto* ai = Velk::ShootingGame::ShootAIManager::TryInstance()) ai->DestroySelf();
    if (auto* game = Velk::ShootingGame::ShootGameManager::TryInstance()) game->DestroySelf();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    Velk::Res::AssetSystem::ResetForTests();
    if (auto* lua = LuaManager::TryInstance()) lua->End();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }

  void Run(const std::string& code) { LuaManager::Instance()->LoadString(code); }
  std::vector<std::string> Events() {
    return LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("events");
  }
  /// The events of one shooting notice sub-code ("10001 6 ..." for sub-code 6).
  std::vector<std::string> Notices(int subCode) {
    std::vector<std::string> found;
    const std::string code = "10001 " + std::to_string(subCode);
    for (const std::string& event : Events()) {
      if (event == code || event.rfind(code + " ", 0) == 0) found.push_back(event);
    }
    return found;
  }
  void ClearEvents() { Run("events = {}"); }

  /// A record for `id` in the hero (ids 20..29...) or enemy table, with a model of its own path.
  void DefineCharacter(int id, const std::string& fields, bool hero = false) {
    const std::string model = "Models/test/cha" + std::to_string(id);
    velk::test::ServeTemplate(model);
    Run(std::string(hero ? "heroes" : "enemies") + "[" + std::to_string(id) +
        "] = {id = " + std::to_string(id) + ", modelPath = '" + model + "', " + fields + "}");
  }
  void DefineAttr(int id, const std::string& fields) {
    Run("attrs[" + std::to_string(id) + "] = {" + fields + "}");
  }

  /// A character made in use at `pos` with its model attached.
  ChaState* Spawn(int id, velk::Vector3 pos = {}, int levelOfCharacter = 1) {
    ChaState* character =
        registry->CreateCharacter(id, levelOfCharacter, pos, 0.0f, 1.0f, 0.0f, 0.0f, true, {});
    velk::test::PumpLoads();
    return character;
  }

  /// One frame of the registry.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      registry->DoUpdate(kStep);
      velk::ObjectHeap::FlushFrameEnd();
    }
  }

  ScriptsInMemory scripts;
  velk::ManualTimeSource clock;
  Velk::ShootingGame::ShootGameManager* level = nullptr;
  CharacterManager* registry = nullptr;
};

}  // namespace shooting_test
