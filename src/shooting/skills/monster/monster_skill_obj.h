// The shared ground of the monster and boss skills: the skill's own clock with its "at T" moments,
// the end of a skill whose caster is gone, and the few ways these skills touch the level (the
// player's side in a shape, a hit, an effect, a sound, a buff). Every monster and boss skill class
// derives from it; the skill manager owns the objects like any other skill.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/presentation/effect_entity.h"
#include "shooting/skills/base_skill_obj.h"

namespace Velk::ShootingGame {

class ChaState;
struct Shape;

class VELK_REFLECT MonsterSkillObj : public BaseSkillObj {
 public:
  MonsterSkillObj();
  ~MonsterSkillObj() override;

  /// The phase of the skill's state machine.
  int32_t step = 0;
  /// Copied from the configuration when the skill starts.
  int32_t configFixedDamage = 0;
  float configDamagePer = 0.0f;

  /// The step from `prev` to `now` reached `moment`: prev < moment <= now.
  static bool Reached(float prev, float now, float moment) {
    return prev < moment && moment <= now;
  }
  /// A ground direction turned by a yaw in degrees (a positive yaw turns +z towards +x).
  static velk::Vector3 TurnByYaw(velk::Vector3 direction, float yaw);
  /// The yaw of a direction on the ground, in [0, 360).
  static float YawOf(velk::Vector3 direction);
  /// The yaw of a rotation, in [0, 360).
  static float YawOf(velk::Quaternion rotation);

 protected:
  /// Keeps the clock's value as the frame's previous one and advances it.
  void AdvanceClock(float deltaTime);
  /// Restarts the clock, so that the next phase counts its moments from this frame.
  void RestartClock();
  /// This frame's step of the clock reached `moment`.
  bool At(float moment) const { return Reached(prevTime, timeElapsed, moment); }
  /// The clock stood at 0 when the frame began.
  bool FirstFrame() const { return prevTime == 0.0f; }

  /// Copies the configured damage into `configFixedDamage` and `configDamagePer`.
  void CopyDamage();
  /// Opens a frame of a skill that starts its animation on its first frame and then needs its
  /// caster: plays `animation` then, ends the skill when the caster is gone or dead, and advances
  /// the clock. The living caster, or null when the skill ended.
  ChaState* BeginAnimatedFrame(int32_t animation, float deltaTime);
  /// The living caster; otherwise the skill ends (stopping a dead caster's skill animation) and
  /// null is returned.
  ChaState* LivingCasterOrFinish();
  /// Ends the skill, stopping the caster's skill animation when there is a caster.
  void StopAndFinish();

  /// The characters of the player's side whose bodies meet `shape` at `pivot` turned by `yaw`.
  static std::vector<velk::Ref<ChaState>> OurSideIn(const Shape& shape, velk::Vector3 pivot,
                                                    float yaw = 0.0f);
  /// The monsters' side around the caster, nearest first, without the caster.
  std::vector<velk::Ref<ChaState>> MonstersAround(float radius) const;
  /// Queues the skill's damage on `target` from the caster.
  void Hit(ChaState* target);
  /// Queues the skill's damage on `target` with the caster's attributes but no attacker, so that
  /// no hook of the caster runs.
  void HitWithoutAttacker(ChaState* target);
  /// Gives `target` a new buff of `buffId`, crediting `releaser` when there is one. Ids of 0 or
  /// less stand for no buff.
  static void GiveBuff(ChaState* target, int32_t buffId, ChaState* releaser = nullptr);
  /// A one-shot sound on the level's own source, with the per-clip limit.
  static void PlaySound(const std::string& path);
  /// An effect on a character's bind point, following it.
  static EffectHandle EffectOn(ChaState* character, const std::string& path,
                               const std::string& bindPoint, float lifeTime, bool single,
                               velk::Quaternion rotation);
  /// A free-standing effect at a position.
  static EffectHandle EffectAt(velk::Vector3 position, const std::string& path, float lifeTime,
                               bool single, velk::Quaternion rotation);
  /// The base conditions, then the caster's attack target within the skill's range.
  bool MeetRangeConditions();
  /// Where a ground move from `pivot` to `target` leaves the walkable area of the level's map,
  /// else the target on the ground.
  static velk::Vector3 WalkableEnd(velk::Vector3 pivot, velk::Vector3 target);
  /// The world position of a bind point of the character.
  static velk::Vector3 BindPointPosition(const ChaState& character, const std::string& name);
  /// The rotation of the character's root.
  static velk::Quaternion RotationOf(const ChaState& character);
  /// Places the character's root at `position`.
  static void PlaceAt(ChaState& character, velk::Vector3 position);

  /// The clock's value when the frame began.
  float prevTime = 0.0f;
};

}  // namespace Velk::ShootingGame
