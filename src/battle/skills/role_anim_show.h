// The records of the role effect asset ("Asset/roleSkillConfig"): per role kind the effects and
// bullets that each of its animations starts, its fight and march sounds, how its soldiers aim and
// whether its animations start at a random phase. Content authors them; the skill configuration
// indexes them and the effect hubs, soldiers and render arms read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

/// Six extra values of a bullet, read by kind: a missile takes the first five as turn time, turn
/// rate, first and second turn acceleration and acceleration; a classic show effect above 1 in the
/// first is placed in world space; a parallel show or lasting effect waits with its hit effect
/// until its clock reaches the sixth when that is above 0.
struct VELK_REFLECT Otherparm {
  float otherParm1 = 0.0f;
  float otherParm2 = 0.0f;
  float otherParm3 = 0.0f;
  float otherParm4 = 0.0f;
  float otherParm5 = 0.0f;
  float otherParm6 = 0.0f;
};

/// One effect or projectile that an animation starts.
class VELK_REFLECT BulletItem : public velk::Object {
 public:
  /// A new record with the same values.
  VELK_NATIVE velk::Ref<BulletItem> Clone() const;

  /// Seconds from the start of the pass to the showing; scaled by the animation's speed.
  VELK_FIELD float delayShowTime = 0.0f;
  /// A `BulletType`: selects the effect's class and motion.
  VELK_FIELD int32_t bulletType = 0;
  /// The drawn effect's asset path; also the key of the per-pass count limit.
  VELK_FIELD std::string objPath;
  /// Start offset in the model's frame, scaled by the effect's scale.
  VELK_FIELD velk::Vector3 initOffect;
  /// Euler degrees applied after the model's rotation.
  VELK_FIELD velk::Vector3 initQua;
  /// A lasting effect aims at its end point.
  VELK_FIELD bool bTargetDir = false;
  VELK_FIELD float scale = 0.0f;
  /// A lasting effect stretches its depth to its end point.
  VELK_FIELD bool bZScale = false;
  /// World units a second for flying kinds; for a beam the time until it touches its target.
  VELK_FIELD float speed = 0.0f;
  /// Seconds of showing, scaled by the animation's speed; negative: no end by time, and the
  /// effect may be given back as soon as its hub lets it go.
  VELK_FIELD float maxTime = 0.0f;
  VELK_FIELD Otherparm otherParm;
  /// Ids of hit effects (`AttachObj::id`) separated by "|"; empty for none.
  VELK_FIELD std::string attachId;
  /// Seconds before the effect's sound starts.
  VELK_FIELD float soundDelay = 0.0f;
  /// Carried in the data; nothing reads it.
  VELK_FIELD std::string soundSetPath;
  /// The effect's sound clip; empty for none.
  VELK_FIELD std::string soundPath;
  /// The sound loops for the effect's life instead of playing once.
  VELK_FIELD bool isLoop = false;
};

/// The effects of one animation of a role kind.
class VELK_REFLECT RoleAction : public velk::Object {
 public:
  /// A new record with the same values, holding the same bullet records (not copies of them).
  VELK_NATIVE velk::Ref<RoleAction> Clone() const;

  /// The `AnimType` this record belongs to.
  VELK_FIELD int32_t actionType = 0;
  /// The effects of the animation, in start order.
  VELK_FIELD std::vector<velk::Ref<BulletItem>> bulletItem;
  /// Above 0: after that many passes the model switches to `nextActionType`.
  VELK_FIELD int32_t loopCount = 0;
  VELK_FIELD int32_t nextActionType = 0;
};

/// One role kind, keyed by the role id of soldiers and models.
class VELK_REFLECT RoleItem : public velk::Object {
 public:
  VELK_FIELD int32_t roleId = 0;
  /// At most one record per animation kind.
  VELK_FIELD std::vector<velk::Ref<RoleAction>> roleAnim;
  /// The looping fight ambience of the role's render arms.
  VELK_FIELD std::string battleSound;
  /// The march sound of the role's render arms.
  VELK_FIELD std::string runSound;
  /// An `AttackTarget`: 0 the role's soldiers aim at single soldiers, 1 at the enemy arm.
  VELK_FIELD int32_t attackArea = 0;
  /// The role's animations start at a random phase.
  VELK_FIELD bool animRandom = false;
};

/// The role effect asset.
class VELK_REFLECT RoleAnimShow : public velk::Object {
 public:
  VELK_FIELD std::vector<velk::Ref<RoleItem>> roleItem;
};

/// One city animation show. Declared with the battle records; nothing in the client reads it.
class VELK_REFLECT CityItem : public velk::Object {
 public:
  VELK_FIELD int32_t AnimID = 0;
  VELK_FIELD std::string cityName;
  VELK_FIELD int32_t lowAttackLod = 0;
  VELK_FIELD int32_t heightAttackLod = 0;
  VELK_FIELD std::string rotationName;
  VELK_FIELD std::string rotationAx;
  VELK_FIELD int32_t beforeAnim = 0;
  VELK_FIELD int32_t attackAnim = 0;
  VELK_FIELD velk::Ref<RoleAction> roleAnim;
  VELK_FIELD float roleAnimAllTime = 0.0f;
  VELK_FIELD int32_t afterAnim = 0;
};

/// The city animation show asset; nothing in the client loads it.
class VELK_REFLECT CityAnimShow : public velk::Object {
 public:
  VELK_FIELD std::vector<velk::Ref<CityItem>> cityItem;
};
