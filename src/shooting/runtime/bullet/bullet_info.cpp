/*
 * Derives a bullet's movement, damage timing and scaling settings from its gun type, computes the
 * power-storage limits for a character, and lists the effect prefabs that a table of bullets
 * names. Init overwrites stored settings, so it has to run before they are relied on; the two
 * limits read the character's bonus afresh on each call.
 */
#include "shooting/runtime/bullet/bullet_info.h"

#include <algorithm>

#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"

namespace Velk::ShootingGame {
namespace {

constexpr float kFullFactor = 10000.0f;

// A missing character and a missing property set both come out as null, which the callers treat as
// no bonus.
PropertyInfo* PropOf(const ChaState* character) {
  return character ? character->GetProperty() : nullptr;
}

}  // namespace

BulletInfo::BulletInfo() = default;
BulletInfo::~BulletInfo() = default;

void BulletInfo::Init() {
  auto flags = [this](bool onCreate, bool onUpdate) {
    scaleZOnCreate = onCreate;
    scaleZOnUpdate = onUpdate;
  };
  // Only Ray and RayPenetrate set scaleType; with the other types it keeps the value it had.
  switch (virtualGunType) {
    case EVirtualGunType::Ray:
      bulletMoveType = EBulletMoveType::None;
      bulletDamageCalculateType = EBulletDamageCalculateType::Delay;
      scaleType = EBulletScaleType::Ray;
      flags(true, false);
      break;
    case EVirtualGunType::Trailing:
      bulletMoveType = EBulletMoveType::FixedDirection;
      bulletDamageCalculateType = EBulletDamageCalculateType::Collider;
      flags(false, false);
      if (life < 2) life = 1;
      break;
    case EVirtualGunType::RayPenetrate:
      bulletMoveType = EBulletMoveType::None;
      bulletDamageCalculateType = EBulletDamageCalculateType::Collider;
      scaleType = EBulletScaleType::FullScreen;
      flags(true, false);
      break;
    case EVirtualGunType::Lock:
      bulletMoveType = EBulletMoveType::None;
      bulletDamageCalculateType = EBulletDamageCalculateType::Delay;
      flags(false, false);
      break;
    case EVirtualGunType::LockTrack:
      bulletMoveType = EBulletMoveType::Track;
      bulletDamageCalculateType = EBulletDamageCalculateType::MoveComplete;
      flags(false, false);
      break;
    case EVirtualGunType::FrontRange:
      bulletMoveType = EBulletMoveType::None;
      bulletDamageCalculateType = EBulletDamageCalculateType::Collider;
      flags(false, false);
      break;
    case EVirtualGunType::Parabola:
      bulletMoveType = EBulletMoveType::Parabola;
      bulletDamageCalculateType = EBulletDamageCalculateType::MoveCompleteCollider;
      flags(false, false);
      break;
    case EVirtualGunType::PowerStorage:
      bulletMoveType = EBulletMoveType::FixedDirection;
      bulletDamageCalculateType = EBulletDamageCalculateType::Collider;
      flags(false, false);
      if (life < 2) life = 1;
      effectOnPowerStorage.lifeTime = -1.0f;
      break;
    case EVirtualGunType::MeleeMultistageAttack:
      for (const velk::Ref<BulletInfo>& stage : multistageInfos) {
        if (!stage) continue;
        // Init is not called on the stages, so their type, movement and damage mode are set here
        // and their `life` is left as it is. The parent's own movement and damage mode stay
        // unchanged.
        stage->virtualGunType = EVirtualGunType::MeleeMultistageAttack;
        stage->bulletMoveType = EBulletMoveType::None;
        stage->bulletDamageCalculateType = EBulletDamageCalculateType::Collider;
      }
      break;
  }
  // Whatever the type and the stored value, a bullet ends up with at least one life.
  life = std::max(life, 1);
}

float BulletInfo::PowerStorageMaxDamage(ChaState* chaState) const {
  PropertyInfo* prop = PropOf(chaState);
  float bonus = prop ? prop->laserGunPowerStorageEffectPer : 0.0f;
  // The bonus is in ten-thousandths: a maximum of 200 with a bonus of 2500 gives 200 * 1.25 = 250.
  return powerStorageMaxDamage * (1.0f + bonus / kFullFactor);
}

float BulletInfo::PowerStorageMaxWidth(ChaState* chaState) const {
  PropertyInfo* prop = PropOf(chaState);
  float bonus = prop ? prop->laserGunPowerStorageEffectPer : 0.0f;
  // Width takes the same bonus as damage, so changing that property moves both limits together.
  return powerStorageMaxWidth * (1.0f + bonus / kFullFactor);
}

BulletInfoScriptObj::BulletInfoScriptObj() = default;
BulletInfoScriptObj::~BulletInfoScriptObj() = default;

std::vector<std::string> BulletInfoScriptObj::GetDependces() const {
  std::vector<std::string> paths;
  auto add = [&paths](const EffectInfo& effect) {
    // Paths are not made unique: a prefab used by two effects is listed twice.
    if (!effect.prefabPath.empty()) paths.push_back(effect.prefabPath);
  };
  for (const velk::Ref<BulletInfo>& row : gunList) {
    if (!row) continue;
    for (const EffectInfo* effect :
         {&row->effectBulletInfo, &row->effectBulletRifleReplaceInfo, &row->effectOnAnimStart,
          &row->effectOnAnimStart2, &row->effectOnFireInfo, &row->effectOnMoveComplete,
          &row->effectOnHitInfo, &row->effectSmokeInfo, &row->effectOnFireAndDissipate,
          &row->effectOnPowerStorage}) {
      add(*effect);
    }
    // A stage adds only these three effects, and stages of its own are not followed.
    for (const velk::Ref<BulletInfo>& stage : row->multistageInfos) {
      if (!stage) continue;
      add(stage->effectOnAnimStart);
      add(stage->effectOnAnimStart2);
      add(stage->effectOnHitInfo);
    }
  }
  return paths;
}

}  // namespace Velk::ShootingGame
