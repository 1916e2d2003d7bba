/*
 * Tracks the rounds of a held weapon: the magazine starts full from the shared record, shots spend
 * rounds and reloads restore them.
 */
#include "shooting/runtime/bullet/weapon_info.h"

#include "engine/scene/transform.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/level/map_event_show.h"

namespace Velk::ShootingGame {

WeaponObj::WeaponObj(WeaponInfo* info, PropertyInfo* property)
    : weaponProp(property),
      _weaponInfo(info ? velk::Ref<WeaponInfo>(info) : velk::MakeRef<WeaponInfo>()) {
  // Reads _weaponInfo, not the argument, so a null record gives 0 rounds.
  ammo = _weaponInfo->ammunitionNumber;
}

WeaponObj::~WeaponObj() = default;

bool WeaponObj::NeedFillingBullets() const { return ammo < 1 && _weaponInfo->ammunitionNumber > 0; }

void WeaponObj::FillingBullets() {
  if (_weaponInfo->singleFilling) {
    // With a magazine of 6 and 4 rounds left this gives 5; the other branch gives 6.
    if (ammo < _weaponInfo->ammunitionNumber) ammo += 1;
  } else {
    ammo = _weaponInfo->ammunitionNumber;
  }
}

void WeaponObj::ConsumeBullet() {
  if (ammo > 0) {
    ammo -= 1;
    launchCount += 1;
  }
  MapEventShow::WeaponBulletChange(true);
}

}  // namespace Velk::ShootingGame
