// The shared part of the maze buffs, the perks that the maze mode gives the main player for one
// level: the row's parameters read once and checked, and the steps every perk uses (its own
// attribute record, the holder's hit points, queued damage and heals, effects on characters). A
// perk whose row lacks a parameter it reads is logged and does nothing. The holder's buff table
// owns every perk.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"
#include "shooting/presentation/effect_entity.h"
#include "shooting/runtime/combat/damage_info.h"
#include "shooting/skills/base_buff_obj.h"

namespace Velk::ShootingGame {

class ChaState;
class PropertyInfo;

class VELK_REFLECT ShootMazeBuffBase : public BaseBuffObj {
 public:
  ~ShootMazeBuffBase() override;

  void DoStart() final;
  void DoUpdate() final;
  void DoDestroy() final;
  void OnHitAfter(DamageInfo* damageInfo, VELK_REF int32_t& value) final;
  void OnBeHurtAfter(DamageInfo* damageInfo, VELK_REF int32_t& value) final;

  /// The row lacked a parameter: the perk does nothing.
  VELK_PROPERTY bool GetIsInert() const { return _inert; }

 protected:
  /// `argCount`: how many of the row's `args` the perk reads.
  explicit ShootMazeBuffBase(size_t argCount) : _argCount(argCount) {}

  /// The perk's steps, run only while it has its parameters.
  virtual void Start() {}
  virtual void Update() {}
  virtual void Destroy() {}
  virtual void HitAfter(DamageInfo& damageInfo, int32_t& value) {}
  virtual void BeHurtAfter(DamageInfo& damageInfo, int32_t& value) {}

  /// The base start of every buff: the row's looping sound (only some perks play it).
  void StartLoopSound() { BaseBuffObj::DoStart(); }
  /// Parameter `index` of the row as an integer (nearest, halves to even).
  int32_t Arg(size_t index) const;
  /// Gives the perk a new, empty attribute record and returns it.
  PropertyInfo& MakeRecord();
  /// Rebuilds the holder's attributes.
  void Recompute() const;
  /// The holder's hit-point limit and its hit points over it (0 for a limit below 1).
  static int32_t HpLimit(const ChaState& character);
  static double HpRatio(const ChaState& character);
  /// trunc(`per` / 10,000 x the limit of `character`).
  static int32_t ShareOfLimit(const ChaState& character, double per);
  static void QueueDamage(ChaState* attacker, PropertyInfo* prop, ChaState* target,
                          int32_t fixedDamage, float damagePer, EDamageType type);
  static void QueueHeal(ChaState* target, int32_t amount);
  static EffectHandle EffectOn(int32_t effectId, ChaState* character);
  static void ChangePower(int32_t points);
  static int32_t PowerPoints();

 private:
  size_t _argCount;
  bool _inert = false;
};

}  // namespace Velk::ShootingGame
