// What the battle side gives its scripts is reachable under the names the scripts use: the model
// skill managers, the fight head portraits, the world skills, the world effect audio and the
// common effect pool; and no bound property keeps its accessor's prefix in its name.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/class_info.h"
#include "script_names.h"

namespace {

using velk::test::ScriptNames;

// Each entry pairs a class name with the methods and properties that scripts reach on it, in one
// mixed list. The spellings are the contract, odd ones such as "DestoryAllRes", "SpwanSkill" and
// "UpdataSkillData" included: a name changed here alone no longer matches its binding and is
// reported as missing. When a bound member is renamed, its entry and the scripts that use it have
// to follow.
const std::vector<ScriptNames>& Names() {
  static const std::vector<ScriptNames> expected = {
      {"BaseSkillActionMgr",
       {"PlayModelSkill", "StopModelSkill", "PlayIdle", "IsHaveSkill", "DestoryAllRes",
        "SetRunSpeed", "PreLoadRes", "CheckPreLoadResOk", "runSpeed"}},
      {"HeroModelSkillActionMgr",
       {"PlayIdle", "PlayPureIdle", "PlayShow", "PlayHeroUE", "PlayHeroExpression",
        "PlayHeroActionAnim"}},
      {"ParticleSkillActionMgr", {"PlayEnter", "PlayExit"}},
      {"HomePreAniActionMgr",
       {"Awake", "PlayShow", "PlayIdle", "PlaySkillIndex", "GetAnimTypeInt", "bAwakeIdle"}},
      {"RoleHeadAnim",
       {"Init",
        "ShowArmEffect",
        "PlayAttack",
        "PlayLock",
        "PlayRceiveAttack",
        "PlayArmEffect",
        "AddEffect",
        "ReceiveAnim",
        "ToUserInitPos",
        "ToMonsterInitPos",
        "ToFight",
        "FightEnd",
        "IsCheckToMove",
        "GetHeadPos",
        "GetAvoidLevel",
        "Receive",
        "SetIsTapArmy",
        "OnDestroyObj",
        "attackPlayStar",
        "lockPlayStar",
        "receiveAttackPlayStar",
        "attackArmPlayStar",
        "skillTransPos"}},
      {"SkillManager",
       {"UpdateSkill", "UpdateBuff", "GetRoot", "SpwanSkill", "GetSkillShowItem",
        "ReceiveSkillShowItem", "DeleteSkill", "GetRelation", "Start", "Tick", "Destroy", "Dispose",
        "Instance"}},
      {"LSkill",
       {"UpdataSkillData", "UpdataFightData", "SendMessage", "SetMessageHandler",
        "GetApplyAreaShowPos", "GetAreaShowPos", "Disable", "index", "attackUid", "attackIsArm",
        "releaserUid", "releaserIsArm", "skillID", "areaType", "skillAreaData"}},
      {"RSkill",
       {"Enable", "SetLSkill", "GetLSkill", "OnReceiveMsg", "ShowSkill", "GetShowPos",
        "GetFollowPos", "GetAttackFollowPos", "GetDefineFollowPos", "CheckSpicalApply", "Tick",
        "GetRelationColor", "Disable", "Destroy", "index", "attackPos", "releaserPos"}},
      {"SkillShowItem",
       {"Start", "LoadRes", "SetParent", "ResetData", "Tick", "RushStage", "ShowAttackArea",
        "UpdateShowingPos", "SetTargetShow", "GetAseetName", "IsEndStage", "Disable", "Destroy",
        "assetRef", "useUid", "skill"}},
      {"EffectAudioManager",
       {"SpwanEffectAudio", "SpwanPersistentEffectAudio", "ReleasePersistentEffectAudio",
        "ProcessLastFrameEffectAudio", "Tick", "Start", "Destroy", "TileAudioSource", "Instance"}},
      {"EffectAudioActor",
       {"Start", "PlayOneShot", "Play", "Destroy", "IsTimeOut", "IsAudioReady", "MixerGroupName",
        "AudioMixerPath", "MixerPath", "IsLoop", "Delay", "ResPath", "Pos", "IsAutoPlay",
        "IsPersistent", "PlayBeginTime", "ArmyAudioSource"}},
      {"CommonEffectPool",
       {"GetEffectPathId", "CreateEffect", "CloseEffect", "Destroy", "Instance"}},
  };
  // The table is a function-local static, built on the first call and alive until the program
  // ends, so returning a reference to it is sound.
  return expected;
}

TEST(BattleScriptNames, AreReachable) {
  // All missing names are gathered before the check, so one failing run prints the complete list
  // instead of stopping at the first.
  const std::vector<std::string> missing = velk::test::Unreachable(Names());
  EXPECT_TRUE(missing.empty()) << "not reachable: " << ::testing::PrintToString(missing);
}

// Unlike the test above, this one does not use the table. It walks every class known to
// reflection, so a newly bound class is covered without being added anywhere.
TEST(BoundProperties, AreNamedWithoutTheirAccessorPrefix) {
  // A getter such as `GetattackUid` is read by the scripts as `attackUid`; the prefix is only
  // stripped by itself before a capital, so such getters name their property.
  std::vector<std::string> prefixed;
  for (const velk::ClassInfo* cls : velk::AllClasses()) {
    for (const velk::PropertyInfo& property : cls->properties) {
      const std::string_view name = property.name;
      // The length must exceed 3 so that the character after the prefix exists. A property called
      // just "Get" or "Set" passes.
      const bool accessor = name.size() > 3 && (name.starts_with("Get") || name.starts_with("Set"));
      // A lower-case letter after the prefix marks a name that kept it: "GetattackUid" has 'a' at
      // index 3 and is reported, while "GetRoot" has 'R' and is not. The cast is needed because
      // islower is undefined for negative values, which a plain char can hold.
      if (accessor && std::islower(static_cast<unsigned char>(name[3])))
        prefixed.push_back(std::string(cls->fullName) + "." + property.name);
    }
  }
  // Offenders are printed as class and property, so each one can be traced to its binding.
  EXPECT_TRUE(prefixed.empty()) << ::testing::PrintToString(prefixed);
}

}  // namespace
