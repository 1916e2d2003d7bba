// A level's worth of skill and buff framework for tests: scripts from memory that serve the skill,
// buff and tower rows the test puts in `skillRows`, `buffRows` and `heroRows` and record what they
// are asked; characters made straight from a record; skill classes that record their steps; clean
// managers afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../script/script_fixture.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_info.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_buff_manager.h"
#include "shooting/skills/shoot_skill_manager.h"
#include "shooting/skills/shoot_skill_release_manager.h"

namespace shoot_skill_test {

using namespace Velk::ShootingGame;

inline constexpr const char* kMain = R"(
skillRows = {}
skillCalls = {}
function GetSkillCSharpInfo(id)
  skillCalls[id] = (skillCalls[id] or 0) + 1
  return skillRows[id]
end
function SkillCallCount(id) return skillCalls[id] or 0 end
buffRows = {}
function GetBuffCSharpInfo(id) return buffRows[id] end
heroRows = {}
function GetRoleBaseHeroCSharpInfo(id) return heroRows[id] end
hints = {}
function showHintTip(key) hints[#hints + 1] = key end
events = {}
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

/// A skill that counts its steps; it finishes at its start or after `updatesToFinish` updates.
class RecordingSkill : public BaseSkillObj {
 public:
  inline static std::vector<std::string> journal;

  void DoStart() override {
    BaseSkillObj::DoStart();
    ++starts;
    journal.push_back("start " + std::to_string(info->id));
    if (finishAtStart) isFinish = true;
  }
  void DoUpdate(float deltaTime) override {
    ++updates;
    journal.push_back("update " + std::to_string(info->id));
    if (updatesToFinish > 0 && updates >= updatesToFinish) isFinish = true;
  }
  void DoDestroy() override {
    ++destroys;
    journal.push_back("destroy " + std::to_string(info->id));
    if (throwOnDestroy) throw velk::StateError("the skill's effect has gone");
  }

  int starts = 0;
  int updates = 0;
  int destroys = 0;
  bool finishAtStart = false;
  int updatesToFinish = 0;
  bool throwOnDestroy = false;
};

/// A buff class of its own, to tell class choice apart from the plain base.
class MarkedBuff : public BaseBuffObj {};

class SkillWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::Time::SetFixedStep(1.0f / 30.0f);
    scripts.Add("main.lua", kMain);
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    LuaEventManager::Instance();
    RecordingSkill::journal.clear();
  }
  void TearDown() override {
    if (auto* release = ShootSkillReleaseManager::TryInstance()) release->End();
    if (auto* skills = ShootSkillManager::TryInstance()) skills->DestroySelf();
    if (auto* buffs = ShootBuffManager::TryInstance()) buffs->DestroySelf();
    characters.clear();
    velk::SceneManager::Reset();
    velk::Time::SetTimeScale(1.0f);
    velk::Time::SetFixedStep(0.0f);
    velk::ObjectHeap::FlushFrameEnd();
  }

  void Run(const std::string& code) { LuaManager::Instance()->LoadString(code); }
  int SkillCalls(int32_t id) {
    return LuaManager::Instance()->CallLuaFunc<int32_t>("SkillCallCount", {velk::LuaValue(id)});
  }
  /// A global of the scripts as T.
  template <class T>
  T Global(const std::string& name) {
    return LuaManager::Instance()->GetLuaGlobalTable<T>(name);
  }

  static ShootSkillManager* Skills() { return ShootSkillManager::Instance(); }
  static ShootBuffManager* Buffs() { return ShootBuffManager::Instance(); }

  /// Makes every skill of class key `key` a `RecordingSkill` in this level's manager.
  static void RecordSkillsOf(int32_t key) {
    Skills()->skillTypeDict[key] = [] { return velk::Ref<BaseSkillObj>(new RecordingSkill()); };
  }
  static void MarkBuffsOf(int32_t key) {
    Buffs()->buffTypeDict[key] = [] { return velk::Ref<BaseBuffObj>(new MarkedBuff()); };
  }

  /// A character in play, made straight from a record: `hp` hit points, the attribute bonuses
  /// the test sets on `prop` before.
  ChaState* Character(int32_t chaType, int32_t camp, int32_t configId = 1, int32_t hp = 1000,
                      float cdReductionPer = 0.0f) {
    CharacterInfo info;
    info.id = configId;
    info.chaType = chaType;
    info.camp = camp;
    info.bodyRadius = 0.5f;
    auto prop = velk::MakeRef<PropertyInfo>();
    prop->hp = hp;
    prop->cdReductionPer = cdReductionPer;
    auto character = velk::MakeRef<ChaState>();
    character->chaId = ++lastChaId;
    character->Init(info, prop.Get(), true);
    characters.push_back(character);
    return character.Get();
  }

  ScriptsInMemory scripts;
  std::vector<velk::Ref<ChaState>> characters;
  int32_t lastChaId = 0;
};

}  // namespace shoot_skill_test
