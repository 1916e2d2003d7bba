// The configuration record of a shooting skill, as the scripts deliver it per skill id (a table
// keyed by the field names), and the enumerations that classify skills: how a skill is set up and
// played (`ESkillType`), which class implements it (`ESkillClassType`) and how the player aims a
// button skill (`SkillReleaseType`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

/// How a skill is set up for its character and what `ShootSkillManager::PlaySkill` does with it.
enum class VELK_REFLECT ESkillType : int32_t {
  /// A record made in code.
  None = 0,
  /// Played at once when the character is set up.
  Passive = 1,
  /// Kept in the caster's skill map; the AI plays it, and a fresh copy replaces it.
  AIActive = 2,
  /// A skill button.
  Active = 3,
  /// A skill button that places a tower.
  Tower = 4,
  /// Played at once and kept in the caster's skill map.
  PassiveCondition = 5,
};

/// The class key of a skill: its id / 100 x 100, or the two small keys of passive and tower
/// skills.
enum class VELK_REFLECT ESkillClassType : int32_t {
  PassiveSkill = 0,
  Tower = 1,
  VeronicaActiveSkill = 100100,
  VeronicaAISkill = 100200,
  CarlActiveSkill = 100300,
  EmiliaActiveSkill = 100500,
  EmiliaAISkill = 100600,
  SaclayActiveSkill = 100700,
  RosalindActiveSkill = 100900,
  LiYuanyuanActiveSkill = 101100,
  LiYuanyuanAISkill = 101200,
  GretelActiveSkill = 101300,
  GretelPassiveSkill = 101400,
  LeiaActiveSkill = 101500,
  XavierActiveSkill = 101700,
  TissifActiveSkill = 102300,
  ThomasActiveSkill = 102500,
  EagleActiveSkill = 102700,
  EagleAISkill = 102800,
  HonusActiveSkill = 102900,
  DeathExplosionSkill = 900100,
  SuicideExplosionSkill = 900300,
  BigBugAISkill = 910100,
  AlfabiAISkill1 = 910200,
  AlfabiAISkill2 = 910300,
  AlfabiAISkill3 = 910400,
  MayflyTouchAISkill1 = 910500,
  MayflyTouchAISkill2 = 910600,
  GiantArmorWormAISkill1 = 910700,
  GiantArmorWormAISkill2 = 910800,
  ManheiMechaAISkill = 910900,
  HardBeetleAISkill = 911000,
  TyrantAISkill1 = 911100,
  TyrantAISkill2 = 911200,
};

/// How the player aims a button skill (`SkillInfo::releaseType`).
enum class VELK_REFLECT SkillReleaseType : int32_t {
  /// A tower footprint snapped to the map grid.
  PutTower = 1,
  /// A ground circle.
  Aoe = 2,
  /// A direction from the caster.
  Direction = 3,
  /// An enemy.
  Select = 4,
  /// No aiming: a tap on the button releases it.
  Click = 5,
};

/// One skill's configuration. Shared by every skill object made from it and never changed once
/// made; times are seconds, distances world units, `damagePer` is in 1/10,000.
struct VELK_REFLECT SkillInfo {
  int32_t id = 0;
  /// An `ESkillType` value.
  int32_t skillType = 0;
  /// Carried for the scripts; no rule reads it.
  int32_t evolveLevel = 0;
  /// After every release, and of every skill made without the initial flag.
  float cooldown = 0.0f;
  /// Of a skill made with the initial flag (buttons at level start, kept AI skills).
  float initialCooldown = 0.0f;
  /// Power points of one release before reductions.
  int32_t consume = 0;
  float releaseDistance = 0.0f;
  int32_t buffId1 = 0;
  int32_t buffId2 = 0;
  int32_t buffId3 = 0;
  /// The caster's skill animation number; 0 for none.
  int32_t skillAnimName = 0;
  float skillAnimDuration = 0.0f;
  /// Effects and models of the skill; each class gives them its own meaning.
  std::string resPath1;
  std::string resPath2;
  std::string resPath3;
  std::string resPath4;
  std::string resPath5;
  std::string resPath6;
  /// A `SkillReleaseType` value.
  int32_t releaseType = 0;
  /// For a tower placement, the character config id of the tower.
  int32_t param1 = 0;
  /// Aiming: footprint width, or the direction's length and the selection line's length.
  float releaseParam1 = 0.0f;
  /// Aiming: footprint depth, or the ground circle's size.
  float releaseParam2 = 0.0f;
  /// Carried, not read.
  float releaseParam3 = 0.0f;
  int32_t fixedDamage = 0;
  float damagePer = 0.0f;
  /// Voice clips, one of which plays when the skill starts.
  std::vector<std::string> heroVoicePath;
};

}  // namespace Velk::ShootingGame
