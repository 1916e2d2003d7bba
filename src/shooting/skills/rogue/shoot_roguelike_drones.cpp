/*
 * Arms a drone teammate with the weapon of the buff's level and switches its permission to attack
 * on and off in turn. A load reads the weapon and both phase lengths, takes a drone if the buff
 * has none yet, and re-arms it. The step only advances the phase clock. The phase and its clock
 * survive a reload, so new lengths apply to the phase already running.
 */
#include "shooting/skills/rogue/shoot_roguelike_drones.h"

#include "engine/base/log.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"

namespace Velk::ShootingGame {
namespace {

constexpr int32_t kDroneA = 299996;
constexpr int32_t kDroneB = 299997;

}  // namespace

ShootRoguelikeDroneBuff::ShootRoguelikeDroneBuff(const char* configFunction, int32_t droneConfigId,
                                                 bool recheck)
    : ShootRoguelikeBuffBase(configFunction, 3,
                             {RogueModifier::ReduceCD, RogueModifier::AddDuration}),
      _droneConfigId(droneConfigId),
      _recheck(recheck) {}

ShootRoguelikeBuff300401::ShootRoguelikeBuff300401()
    : ShootRoguelikeDroneBuff("ShootRogueBuffConfig.GetShootRoguelikeBuff300401Config", kDroneA,
                              true) {}

ShootRoguelikeBuff300501::ShootRoguelikeBuff300501()
    : ShootRoguelikeDroneBuff("ShootRogueBuffConfig.GetShootRoguelikeBuff300501Config", kDroneB,
                              false) {}

void ShootRoguelikeDroneBuff::ApplyConfig(const RogueConfigRow& row) {
  _weaponId = row.Int(0);
  _attackStatusDuration = row.Seconds(1) * DurationFactor();
  _idleStatusDuration = row.Seconds(2) * CooldownFactor();
  CharacterManager* registry = CharacterManager::TryInstance();
  if (!registry) return;
  if (!_droneTaken) FindOrMakeDrone();
  ChaState* drone = uavChaState.Get();
  if (!drone) return;
  WeaponInfo* weapon = registry->GetWeaponConfigById(_weaponId);
  // A row with another id stands for a missing one. The new phase lengths are already in force by
  // then; only the re-arming is left out.
  if (weapon->id != _weaponId) {
    velk::LogError("{}: no weapon row {}; the drone keeps its weapon", GetConfigFunction(),
                   _weaponId);
    return;
  }
  velk::Ref<PropertyInfo> weaponProp = registry->GetPropertyConfigById(weapon->attributeId);
  // The running attack is cancelled before the weapon under it changes.
  drone->CancelAttack(true);
  drone->CollectWeapon(weapon, weaponProp.Get(), false);
  if (_recheck) drone->AttrRecheck();
}

void ShootRoguelikeDroneBuff::FindOrMakeDrone() {
  CharacterManager* registry = CharacterManager::Instance();
  ChaState* drone = registry->GetChaStateByConfigId(_droneConfigId);
  // A unit already registered under this config id is adopted; a new one is made at the holder's
  // position only when there is none.
  if (!drone) drone = registry->CreateTeammate(_droneConfigId, 1, HolderPosition(), 0.0f);
  // Once found or made, the drone stays the buff's whatever becomes of it; a drone that could not
  // be made is looked for again at the next load.
  _droneTaken = drone != nullptr;
  uavChaState = ChaLink(drone);
}

bool ShootRoguelikeDroneBuff::Step(float dt) {
  ChaState* drone = uavChaState.Get();
  if (step == 1.0f) {
    currAttackStatusDuration += dt;
    // The test is strict and the excess is dropped: with a length of 2 s and updates of 0.5 s the
    // clock reads 2.0 without switching, and the phase ends on the fifth update, at 2.5.
    if (currAttackStatusDuration > _attackStatusDuration) {
      step = 2.0f;
      currAttackStatusDuration = 0.0f;
      currIdleStatusDuration = 0.0f;
      if (drone) drone->timelineControlState.canAttack = false;
    }
  } else if (step == 2.0f) {
    currIdleStatusDuration += dt;
    if (currIdleStatusDuration > _idleStatusDuration) {
      step = 1.0f;
      currAttackStatusDuration = 0.0f;
      currIdleStatusDuration = 0.0f;
      if (drone) drone->timelineControlState.canAttack = true;
    }
  }
  return true;
}

}  // namespace Velk::ShootingGame
