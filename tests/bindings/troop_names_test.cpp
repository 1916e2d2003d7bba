// What the troops and their battle effects give the scripts is reachable under the names the
// scripts use: each name resolves, through the class or one of its bases, to a bound method,
// property, field or constant, as the scripts' member lookup resolves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/class_info.h"

namespace {

// Checks a table of class and member names against the reflection data alone, with no script
// runtime and no live objects. The test looks up each class by name, then asks this function about
// each of its names and collects those that fail into one list. The function walks the class's
// ancestor chain and accepts the first method, property, constant or script field that matches. A
// pass therefore shows that a name is described, not that a call or a read through it works.
bool Resolves(const velk::ClassInfo& cls, const std::string& name) {
  // The bound is inclusive because the chain holds depth + 1 entries: a class of depth 2 is
  // checked at 0, 1 and 2. The direction of the walk does not matter here, since only a yes or no
  // comes back.
  for (uint32_t depth = 0; depth <= cls.depth; ++depth) {
    const velk::ClassInfo& at = *cls.ancestors[depth];
    if (!at.FindMethods(name).empty() || at.FindProperty(name) || at.FindConstant(name))
      return true;
    // A field counts only when it is flagged for scripts. One without the flag does not end the
    // search, as another class in the chain may still offer the name.
    const velk::FieldInfo* field = at.FindField(name);
    if (field && (field->flags & velk::kFieldScript)) return true;
  }
  return false;
}

// The class name is a plain pointer, so it must outlive the entry; the string literals in the
// table do.
struct Expected {
  const char* cls;
  std::vector<std::string> names;
};

// Names go to the lookup exactly as written, so case, underscores and unusual spellings must match
// the bindings: Soldier lists both LOD and lod, and each has to resolve by itself. A dotted entry
// such as Parallal.PEffect is passed whole as the class name. To cover another class or member,
// add it here; the test needs no change.
const Expected kReached[] = {
    {"SoldierManager",
     {"Instance",
      "Start",
      "Tick",
      "Destroy",
      "SpwanSoldier",
      "AddSpwanSoldier",
      "CancelSpwanSoldier",
      "DeleteSoldier",
      "PreLodSoldier",
      "DeleteAllSoldier",
      "GetSoldierPath",
      "LoadModel",
      "CancelLoadModel",
      "MarkFree",
      "DeleteSoldierBody",
      "DeleteSoldierBodyOnly",
      "ClearAllUnused",
      "ImmediateRecover",
      "IsDreathAnimType",
      "IsIdleAnimType",
      "IsAttackAnimType",
      "GetCurrEffectLOD",
      "GetCurrSoldierRenderQueue",
      "AddSoldierRefrence",
      "RemoveSoldierRefrence",
      "AddLodItem",
      "RemoveLodItem",
      "_root",
      "_totalShow",
      "_cachedSoldierBody",
      "_lodBlocks"}},
    {"Soldier",
     {"IsResReady",
      "CheckReady",
      "NeedLoadRes",
      "LoadRes",
      "UnBindModel",
      "__SetResLoadedHandler",
      "SetToAttack",
      "ChangeAttackTarget",
      "SetToEndAttack",
      "SetFollow",
      "FindEnmySolider",
      "ChangeEnemy",
      "ChangeEnemyLose",
      "SetFrightDir",
      "IsPlayUP",
      "IsHaveAnim",
      "ResignDisAbleAndChangeAction",
      "UnResignDisAbleAndChangeAction",
      "TargetDisAble",
      "TargetPosChange",
      "SetPosition",
      "PlayMoveAttack",
      "PlayDeath",
      "FadeIn",
      "PlayDeathFadeOut",
      "DeleteSoldierFadeOut",
      "UpdateTrack",
      "SetSoldierStage",
      "SetMoveSpeed",
      "SetNormalScaleNoInit",
      "AutoRecovery",
      "GetModelUID",
      "Type",
      "modelUID",
      "loaderID",
      "BodyUID",
      "baseBodyUID",
      "LOD",
      "CurTrackType",
      "TrackSpwanDelay",
      "initScale",
      "lod",
      "isMyself"}},
    {"BodySoldier", {"PlayAnim", "FightLogicTick", "UpdateMoveDir"}},
    {"FlySoldier",
     {"PlayIdle", "PlayWalk", "PlayAnim", "FightLogicTick", "SetToAttack", "SetToEndAttack",
      "UpdateMoveDir", "Disable"}},
    {"HalfBodySoldier",
     {"Enable", "PlayAnim", "Tick", "FightLogicTick", "SetFrightDir", "SetToAttack",
      "SetChildToEndDir", "SetToEndAttack", "Disable"}},
    {"EnginSoldier", {"SetChildToEndDir", "SetFrightDir"}},
    {"FortSoldier", {"FightLogicTick", "UpdateDir"}},
    {"RoleActor", {"SetUid",         "Enable",
                   "LoadRes",        "SetResLoadedHandler",
                   "Disable",        "Destroy",
                   "PlayAnim",       "CheckNeedCachePlay",
                   "PlayDeath",      "ToSetToTransparent",
                   "PlayAnimation",  "UpdatePositionHeight",
                   "UpdatePosition", "SetOffectPos",
                   "SetRootPos",     "SetParent",
                   "ResetAlpha",     "GetCurrRoleAnim",
                   "InitDir",        "Tick",
                   "UpdateMoveDir",  "UpdateDir",
                   "GetDir",         "DeleteSoldier",
                   "SetLocalScale",  "SetArmPlayTimesIdle",
                   "SetAnimSpeed",   "posOffect",
                   "_currLayer",     "isPlayTimesIdle",
                   "runSpeed"}},
    {"ArmEffectManager",
     {"Instance", "Start", "Destroy", "GetRoot", "Tick", "ShowArmEffect", "Reveive",
      "ReveiveImmediately", "ReveiveAll", "Dispose", "ShowArmFightEffect", "HideArmFightEffect",
      "armMovePath"}},
    {"ArmEffectBase",
     {"SetEffectData", "ReShowEffectData", "Tick", "SetPos", "GetArmPos", "SetEffectShow",
      "CloseEffect", "CloseEffectImmediately", "IsWaitReceive", "GetPath", "Receive", "Destroy"}},
    {"EffectMngr",
     {"Instance",
      "Start",
      "Destroy",
      "Tick",
      "CloseAllUnusedEffects",
      "Update",
      "GetEffectAnimCountByEffectLv",
      "SpawnEffectHub",
      "SpawnEffect",
      "SpawnEffectActor",
      "Retrieve",
      "SpawnCityHub",
      "PushInstQueue",
      "PushStartQueue",
      "GetRoot",
      "PlaySound",
      "LockEffectLv",
      "CancelLockEffectLv",
      "rootTrans",
      "CurWorldEffectFreq",
      "CurEffectLevel",
      "CurEffectQuality",
      "NArtEffectQuality"}},
    {"Parallal.PEffect",
     {"Enable", "Disable", "Destroy", "Tick", "ResetData", "OnDetachHub", "SetPosition",
      "GetConfig", "curStage", "actor", "effectAudio", "trans", "Start", "bulletType", "isValid"}},
    {"EffectActor",
     {"OnInstance", "Enable", "Start", "Disable", "Destroy", "maxDuration", "rootTrans"}},
    // Properties whose names begin in lower case or with an underscore.
    {"LArm", {"armGroupNum"}},
    {"ArmManager", {"lodScale"}},
    {"RArm", {"_curRState"}},
    {"LFight", {"isArm", "mainEnemyUid", "mainEnemyIsArm"}},
    {"LCastle", {"isShowing"}},
    {"LCityBuilding", {"buildingIndex", "cityBakeDelegate"}},
    {"CityBuildingBuilder", {"openChangeLand"}},
    {"BakeCityRoadRender", {"renderTarget"}},
};

TEST(TroopNames, WhatTheTroopsGiveTheScriptsIsReachable) {
  // Failures are collected instead of stopping at the first, so one run shows everything that is
  // out of step.
  std::vector<std::string> missing;
  for (const Expected& expected : kReached) {
    const velk::ClassInfo* cls = velk::FindClass(expected.cls);
    // A class that is not found is reported once by its bare name, and its members are skipped
    // because there is no description to search. An entry without a dot in the failure message can
    // thus mean the whole class is absent.
    if (!cls) {
      missing.push_back(expected.cls);
      continue;
    }
    for (const std::string& name : expected.names) {
      // The class name is made a std::string first, since two C strings cannot be joined with +.
      // An unresolved Tick on Soldier would be listed as Soldier.Tick, even if the lookup had
      // expected it from a base.
      if (!Resolves(*cls, name)) missing.push_back(std::string(expected.cls) + "." + name);
    }
  }
  // PrintToString writes out the whole vector, so the message names each missing entry and not
  // just the count.
  EXPECT_TRUE(missing.empty()) << "not reachable: " << testing::PrintToString(missing);
}

}  // namespace
