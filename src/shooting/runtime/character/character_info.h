// The record of one kind of shooting character, as the scripts deliver it per config id (a table
// keyed by the field names), with the camps and kinds the characters are sorted by. A value: every
// character keeps its own copy.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

/// The sides of a level. Neutral characters are never targeted, searched or hit.
enum class VELK_REFLECT ECamp : int32_t { Enemy = 0, Our = 1, Neutral = 2 };

/// The kinds of character (`CharacterInfo::chaType`).
enum class VELK_REFLECT EChaType : int32_t {
  MainPlayer = 1,
  TeamPlayer = 2,
  Tower = 3,
  NormalEnemy = 5,
  EliteEnemy = 6,
  BossEnemy = 7,
  NPC = 8,
  Other = 9,
};

/// The scripts' record of one character config id; field names are the scripts' keys.
struct VELK_REFLECT CharacterInfo {
  int32_t id = 0;
  /// The model's asset path; also the key of the character's pool.
  std::string modelPath;
  std::string name;
  /// An `EChaType` value.
  int32_t chaType = 0;
  /// The base attribute record is `attributeId` + `level` - 1.
  int32_t level = 0;
  /// Weapon config id given at creation to characters other than the main player.
  int32_t armsId = 0;
  int32_t attributeId = 0;
  int32_t activeSkillId = 0;
  int32_t skillId1 = 0;
  int32_t skillId2 = 0;
  int32_t skillId3 = 0;
  /// Seconds the corpse stays after a normal death (plus 1).
  float corpseTime = 0.0f;
  float burningCorpseTime = 0.0f;
  bool canattackRepel = false;
  /// An `EAIType` value; 0 for none.
  int32_t aiType = 0;
  int32_t leisure = 0;
  /// The radius of every distance test; scaled by the creation scale.
  float bodyRadius = 0.0f;
  float searchRadius = 0.0f;
  float hitEffectRadius = 0.0f;
  float followInnerDis = 0.0f;
  float followOuterDis = 0.0f;
  float followInnerDis2 = 0.0f;
  float followOuterDis2 = 0.0f;
  /// The id by which level scripts address the character.
  int32_t dialogId = 0;
  /// An `ECamp` value.
  int32_t camp = 0;
  int32_t pursuitMax = 0;
  /// Effect played on the character when a bullet hits it.
  int32_t hitEffect = 0;
  int32_t dieEffect = 0;
  int32_t burningDieEffect = 0;
  /// Turret axis of a tower: 1 x, 2 z, any other y.
  int32_t rotateAxis = 0;
  int32_t towerWidth = 0;
  int32_t towerHeight = 0;
  float bornDuration = 0.0f;
  int32_t bornEffectId = 0;
  int32_t deathEffectId = 0;
  int32_t burningDeathEffectId = 0;
  /// Seconds after which the character dies; 0 for unlimited.
  float maxLifeTime = 0.0f;
  float moveAnimSpeed = 0.0f;
  float hpUIHeigth = 0.0f;
  float hpUIWidth = 0.0f;
  /// Distance beyond which bullets are aimed at the target.
  float bulletDirToTarget = 0.0f;
  std::string bornAudio;
  std::string deathAudio;
  std::string roarAudio;
  std::string burningDeathAudio;
  /// Config id of a companion made with the character.
  int32_t subordinateId = 0;
  bool cannotBeSelected = false;
  bool prioritySearch = false;
  int32_t gender = 0;
  /// 1 for the insect kind.
  int32_t isZerg = 0;
  float ColliderRadius = 0.0f;
  /// Score added to the level when an enemy dies.
  int32_t rankPoint = 0;
};

}  // namespace Velk::ShootingGame
