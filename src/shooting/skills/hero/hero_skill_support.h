// The small vocabulary that the hero skills and buffs share: time marks, target searches, queued
// damage, buffs given to a character, effects made from a path or a config id, one-shot and loop
// sounds, and the dead-caster check. Used by the .cpp files of this folder only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "shooting/presentation/effect_entity.h"
#include "shooting/runtime/combat/damage_info.h"
#include "shooting/skills/base_buff_obj.h"

namespace Velk::ShootingGame {

class BaseSkillObj;
class ChaState;
class PropertyInfo;
class ShootEffectManager;

namespace hero {

/// A mark `mark` is reached by the step from `previous` to `now` when previous < mark <= now.
inline bool Reached(float previous, float now, float mark) {
  return previous < mark && mark <= now;
}
/// The inclusive form: previous <= mark <= now, so a mark at 0 fires in the first step.
inline bool ReachedInclusive(float previous, float now, float mark) {
  return previous <= mark && mark <= now;
}

/// The living, selectable enemies (camp 0) whose body circle meets a circle of `radius` at
/// `pivot`, in list order.
std::vector<velk::Ref<ChaState>> EnemiesWithin(float radius, velk::Vector3 pivot,
                                               int32_t excludeChaId = 0);
/// The same for a box of `size` (x across, z along) centred at `pivot` and turned by `yaw`.
std::vector<velk::Ref<ChaState>> EnemiesInBox(velk::Vector3 size, velk::Vector3 pivot, float yaw);

/// Queues one hit. Without a damage manager (between levels) nothing is queued.
void Damage(ChaState* attacker, PropertyInfo* attackProp, ChaState* target, int32_t fixedDamage,
            float damagePer, EDamageType type = EDamageType::Attack);

/// Makes buff `buffId` for `holder` and adds it; the releaser is set first when given. Returns
/// the new object whether or not the holder kept it; null for a missing holder or id 0.
velk::Ref<BaseBuffObj> GiveBuff(int32_t buffId, ChaState* holder, ChaState* releaser = nullptr);

/// The yaw of a rotation in degrees within [0, 360).
float YawOf(velk::Quaternion rotation);
/// The yaw that looks from `from` to `to` in the ground plane, in degrees within [0, 360).
float YawTowards(velk::Vector3 from, velk::Vector3 to);
/// The unit vector from `from` to `to`; the zero vector when they are closer than 0.00001.
velk::Vector3 DirectionOrZero(velk::Vector3 from, velk::Vector3 to);
/// The point with its height set to 0.
inline velk::Vector3 Flat(velk::Vector3 point) { return {point.x, 0.0f, point.z}; }

/// The level's effect manager; null between levels, when nothing is shown (a buff that ends at the
/// level's end must not make a new one).
ShootEffectManager* Effects();
/// An effect made from a template path at a world position (key 0).
EffectHandle EffectAt(const std::string& path, const std::string& bindPoint, float lifeTime,
                      bool single, velk::Vector3 position, velk::Quaternion rotation,
                      bool playDirect = false);
/// An effect made from a template path on a character's bind point; nothing without one.
EffectHandle EffectOn(const std::string& path, const std::string& bindPoint, float lifeTime,
                      bool single, ChaState* holder, velk::Quaternion rotation,
                      bool playDirect = false);
/// An effect of a configuration id on a character; nothing for an unknown id or no character.
EffectHandle ConfigEffectOn(int32_t effectId, ChaState* holder, velk::Quaternion rotation);
/// The same at a world position.
EffectHandle ConfigEffectAt(int32_t effectId, velk::Vector3 position, velk::Quaternion rotation);
/// The rotation of a character's root; the identity without one.
velk::Quaternion RotationOf(const ChaState* character);

/// A one-shot on the level's own source with the per-clip limit; silent between levels.
void PlayOnce(const std::string& audioPath);
/// One looping sound started by a skill: the pooled source and the use it was given, so that a
/// source handed on to another owner since is never stopped.
class LoopSound {
 public:
  /// Starts `audioPath` looping (stopping what this handle played before); silent between levels.
  void Start(const std::string& audioPath);
  void Stop();

 private:
  velk::Ref<velk::Object> _source;
  uint32_t _stamp = 0;
};

/// The walk-up and the clock of a skill with a release point: while its clock is still 0 the
/// caster walks towards the release point (marked as casting when `casting` is set) and the
/// update does nothing else; once in range the clock advances by `deltaTime`, and its first
/// advance plays the caster's skill animation `anim`. The clock before this update's advance, or
/// none while the caster still walks (or has gone before it arrived).
std::optional<float> WalkUpAndAdvance(BaseSkillObj& skill, ChaState* caster, float deltaTime,
                                      bool casting, int32_t anim);

/// When the caster is dead or gone: ends its skill animation, finishes the skill, returns true.
bool DeadCheck(BaseSkillObj& skill);

/// The integer at `index` of a buff's `args`; none (logged) when the row is shorter.
std::optional<int32_t> ArgAt(const BaseBuffObj& buff, size_t index);
/// The effect config id at `index` of a buff's `effectId`; 0 (no effect) when the row is shorter.
int32_t EffectIdAt(const BaseBuffObj& buff, size_t index);

}  // namespace hero
}  // namespace Velk::ShootingGame
