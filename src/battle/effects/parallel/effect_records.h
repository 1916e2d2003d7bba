// The plain records of the parallel effect system: one `HubData` per effect hub (the soldier or
// city building that fires effects) and one `AffectData` per effect, kept in flat arrays that the
// effect job reads in one block, and the job's result per effect. They hold values only, so a whole
// array copies at once; their layouts are fixed and checked below.
#pragma once

#include <cstdint>

#include "battle/effects/bullet_type.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace Parallal {

#pragma pack(push, 4)
/// What the job needs of a hub: the model's pose, its target and the fixed facing.
struct HubData {
  velk::Quaternion soldierRot = velk::Quaternion::Identity();
  velk::Matrix4x4 soldierMat = velk::Matrix4x4::Identity();
  velk::Vector3 enmyPos;
  float enmyRadius = 0.0f;
  /// Degrees about the up axis applied to effect offsets while the facing is fixed.
  float angle = 0.0f;
  /// The hub's initial scale times the arm's scale.
  float effectScale = 1.0f;
  /// 1 while the facing is fixed.
  int32_t isReDir = 0;
  int64_t enemyUid = 0;
  /// 1 when the target is an arm, else a building.
  uint8_t enemyIsArm = 0;
  /// The model's position: the pivot of the fixed facing.
  velk::Vector3 tangePos;
  /// The model's own scale given when the hub was bound.
  float initScale = 1.0f;
};
#pragma pack(pop)

/// The motion values of a homing missile.
struct MissileBulletData {
  /// Seconds after the start at which the turn-rate increment switches.
  float turnTime;
  /// Degrees per second; never below 0.1 at the start.
  float rotationRat;
  /// Added to the turn rate every frame before `turnTime`.
  float turnAddSpeed1;
  /// Added every frame after `turnTime`.
  float turnAddSpeed2;
  /// Added to the speed every frame while the missile faces within 30 degrees of its target.
  float acceleratedVeocity;
  /// Units per second.
  float speed;
};

/// The motion value of a trail: the time cut from its flight. It shares its place with the
/// missile's `turnTime`.
struct TileBulletData {
  float showTime;
};

/// `AffectData::flags` bit 0: the record takes part in the job and its effect gets the result.
inline constexpr int16_t kAffectValid = 1;

/// What the job needs of one effect.
struct AffectData {
  velk::Vector3 position;
  velk::Quaternion rotation = velk::Quaternion::Identity();
  /// The effect's clock in seconds; -1 in a reset record.
  float currTime = -1.0f;
  /// Clock value at which the effect shows.
  float startTime = -1.0f;
  /// Clock value at which it ends; negative: no end by time.
  float endTime = -1.0f;
  velk::Vector3 endPos;
  velk::Vector3 startPos;
  /// Offset from the model (the item's `initOffect`).
  velk::Vector3 initPos;
  /// Euler degrees relative to the model (the item's `initQua`).
  velk::Vector3 initDir;
  float initScale = 0.0f;
  BulletType type = BulletType::showEffect;
  /// Slot of the owning hub's record; negative: no hub.
  int16_t hubIdx = -1;
  int16_t flags = 0;
  float speedScale = 0.0f;
  /// `type` says which member is meaningful.
  union {
    MissileBulletData missileData;
    TileBulletData tileData;
  };

  AffectData() : missileData{} {}
};

/// The job's result for one effect.
struct AffectRetData {
  velk::Vector3 position;
  velk::Quaternion rotation;
  velk::Vector3 localScale;
  velk::Vector3 endPos;
  /// Squared distance to the end point.
  float sqrDist = 0.0f;
  float rotationRat = 0.0f;
  float speed = 0.0f;
};

static_assert(sizeof(HubData) == 136);
static_assert(sizeof(AffectData) == 128);
static_assert(sizeof(AffectRetData) == 64);
static_assert(std::is_trivially_copyable_v<HubData>);
static_assert(std::is_trivially_copyable_v<AffectData>);

}  // namespace Parallal
