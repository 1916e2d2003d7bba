// The roguelike upgrades that hold no weapon of their own: guns handed to the player, one-attribute
// bonuses, the four modifiers that the weapon upgrades read when they load, and a regeneration;
// also the three item buffs of the roguelike pickups, which act once when they start. Each is owned
// by the holder's buff table.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"
#include "shooting/skills/rogue/shoot_roguelike_buff.h"

namespace Velk::ShootingGame {

class PropertyInfo;

/// Gives the holder the gun that the level names, unless it already carries it.
class VELK_REFLECT ShootRoguelikeGunUpgrade : public ShootRoguelikeBuffBase {
 public:
  VELK_FIELD int32_t gunId = 1;
  /// Carried, never read.
  VELK_FIELD int32_t replaceGunId = 1;

 protected:
  explicit ShootRoguelikeGunUpgrade(const char* configFunction)
      : ShootRoguelikeBuffBase(configFunction, 1, {}) {}
  void ApplyConfig(const RogueConfigRow& row) override;
};

class VELK_REFLECT ShootRoguelikeBuff301201 : public ShootRoguelikeGunUpgrade {
 public:
  ShootRoguelikeBuff301201()
      : ShootRoguelikeGunUpgrade("ShootRogueBuffConfig.GetShootRoguelikeBuff301201Config") {}
};
class VELK_REFLECT ShootRoguelikeBuff301301 : public ShootRoguelikeGunUpgrade {
 public:
  ShootRoguelikeBuff301301()
      : ShootRoguelikeGunUpgrade("ShootRogueBuffConfig.GetShootRoguelikeBuff301301Config") {}
};
class VELK_REFLECT ShootRoguelikeBuff301401 : public ShootRoguelikeGunUpgrade {
 public:
  ShootRoguelikeBuff301401()
      : ShootRoguelikeGunUpgrade("ShootRogueBuffConfig.GetShootRoguelikeBuff301401Config") {}
};
class VELK_REFLECT ShootRoguelikeBuff301501 : public ShootRoguelikeGunUpgrade {
 public:
  ShootRoguelikeBuff301501()
      : ShootRoguelikeGunUpgrade("ShootRogueBuffConfig.GetShootRoguelikeBuff301501Config") {}
};

/// Sets one attribute of its own record to the level's value (not added to the last level's).
class VELK_REFLECT ShootRoguelikeAttributeUpgrade : public ShootRoguelikeBuffBase {
 public:
  /// A new, empty record, then the level's value.
  void DoStart() override;

 protected:
  using Field = float PropertyInfo::*;
  /// `real`: the value is taken as it is, else as the nearest integer.
  ShootRoguelikeAttributeUpgrade(const char* configFunction, Field field, bool real = false)
      : ShootRoguelikeBuffBase(configFunction, 1, {}), _field(field), _real(real) {}
  void ApplyConfig(const RogueConfigRow& row) override;

 private:
  Field _field;
  bool _real;
};

/// Attack.
class VELK_REFLECT ShootRoguelikeBuff301601 : public ShootRoguelikeAttributeUpgrade {
 public:
  ShootRoguelikeBuff301601();
};
/// Hit points.
class VELK_REFLECT ShootRoguelikeBuff301701 : public ShootRoguelikeAttributeUpgrade {
 public:
  ShootRoguelikeBuff301701();
};
/// Damage reduction.
class VELK_REFLECT ShootRoguelikeBuff301801 : public ShootRoguelikeAttributeUpgrade {
 public:
  ShootRoguelikeBuff301801();
};
/// Power gain.
class VELK_REFLECT ShootRoguelikeBuff301901 : public ShootRoguelikeAttributeUpgrade {
 public:
  ShootRoguelikeBuff301901();
};
/// Movement speed.
class VELK_REFLECT ShootRoguelikeBuff302301 : public ShootRoguelikeAttributeUpgrade {
 public:
  ShootRoguelikeBuff302301();
};
/// Pickup range.
class VELK_REFLECT ShootRoguelikeBuff302401 : public ShootRoguelikeAttributeUpgrade {
 public:
  ShootRoguelikeBuff302401();
};
/// Hit points, a family of its own that stacks apart from 301701.
class VELK_REFLECT ShootRoguelikeBuff302501 : public ShootRoguelikeAttributeUpgrade {
 public:
  ShootRoguelikeBuff302501();
};

/// Weapon cool-downs x (1 - `reduceCD`).
class VELK_REFLECT ShootRoguelikeBuff302001 : public ShootRoguelikeBuffBase {
 public:
  ShootRoguelikeBuff302001()
      : ShootRoguelikeBuffBase("ShootRogueBuffConfig.GetShootRoguelikeBuff302001Config", 1, {}) {}
  VELK_FIELD float reduceCD = 0.0f;

 protected:
  void ApplyConfig(const RogueConfigRow& row) override;
};

/// Weapon active durations x (1 + `addDuration`).
class VELK_REFLECT ShootRoguelikeBuff302201 : public ShootRoguelikeBuffBase {
 public:
  ShootRoguelikeBuff302201()
      : ShootRoguelikeBuffBase("ShootRogueBuffConfig.GetShootRoguelikeBuff302201Config", 1, {}) {}
  VELK_FIELD float addDuration = 1.0f;

 protected:
  void ApplyConfig(const RogueConfigRow& row) override;
};

/// Weapon ranges and scale x (1 + `addRange`).
class VELK_REFLECT ShootRoguelikeBuff302601 : public ShootRoguelikeBuffBase {
 public:
  ShootRoguelikeBuff302601()
      : ShootRoguelikeBuffBase("ShootRogueBuffConfig.GetShootRoguelikeBuff302601Config", 1, {}) {}
  VELK_FIELD float addRange = 1.0f;

 protected:
  void ApplyConfig(const RogueConfigRow& row) override;
};

/// Projectile speeds x (1 + `addSpeed`).
class VELK_REFLECT ShootRoguelikeBuff302701 : public ShootRoguelikeBuffBase {
 public:
  ShootRoguelikeBuff302701()
      : ShootRoguelikeBuffBase("ShootRogueBuffConfig.GetShootRoguelikeBuff302701Config", 1, {}) {}
  VELK_FIELD float addSpeed = 1.0f;

 protected:
  void ApplyConfig(const RogueConfigRow& row) override;
};

/// Heals a share of the hit-point limit every `data1` seconds; a new level keeps the interval's
/// progress.
class VELK_REFLECT ShootRoguelikeBuff302101 : public ShootRoguelikeBuffBase {
 public:
  ShootRoguelikeBuff302101()
      : ShootRoguelikeBuffBase("ShootRogueBuffConfig.GetShootRoguelikeBuff302101Config", 2, {}) {}
  /// Seconds between heals.
  VELK_FIELD float data1 = 0.0f;
  /// The heal, in 1/10,000 of the hit-point limit.
  VELK_FIELD float data2 = 0.0f;
  VELK_FIELD float currDuration = 0.0f;

 protected:
  void ApplyConfig(const RogueConfigRow& row) override;
  bool Step(float dt) override;
};

/// Clears the map: the bosses take the item's amount, the other enemies die, those of kind
/// `Other` are left.
class VELK_REFLECT ShootRoguelikeItem4 : public BaseBuffObj {
 public:
  void DoStart() override;
};

/// Collects every experience drop on the map.
class VELK_REFLECT ShootRoguelikeItem5 : public BaseBuffObj {
 public:
  void DoStart() override;
};

/// The blood package: heals the holder by the item's share of its hit-point limit.
class VELK_REFLECT ShootRoguelikeItem6 : public BaseBuffObj {
 public:
  void DoStart() override;
};

}  // namespace Velk::ShootingGame
