// The base of every skill of the shooting mini-game, of a hero, a tower, a monster or a boss: the
// configuration it was made from, its cooldown, cost and release rules, and the virtual steps that
// the skill classes fill. A skill object is made by `ShootSkillManager`, started at most once and
// owned by whoever holds it (a skill button, a caster's skill map, the manager's running list).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/skill_info.h"

namespace Velk::ShootingGame {

class ChaState;
class DamageInfo;

class VELK_REFLECT BaseSkillObj : public velk::Object {
 public:
  BaseSkillObj();
  ~BaseSkillObj() override;

  /// The configuration, shared with every skill made from the same id; never null.
  VELK_NATIVE std::shared_ptr<const SkillInfo> info;
  /// The class key the object was made with; a fresh copy is made with the same key.
  int32_t skillClassType = 0;
  /// Seconds since the skill started, kept by the skill classes.
  float timeElapsed = 0.0f;
  /// Seconds of cooldown left; counted down without a floor, ready at 0 or less.
  float CD = 0.0f;
  /// Set when started, cleared when the manager retires the finished skill.
  bool isRunning = false;
  /// Set by the skill class when its work is done.
  bool isFinish = false;
  /// The aimed position; the zero vector means none.
  velk::Vector3 releasePos;
  velk::Quaternion releaseRotate;

  /// A copy of the configuration, for the scripts.
  VELK_PROPERTY SkillInfo GetSkillInfo() const { return *info; }
  /// The owning character while it lives the life the skill was made in; null for a skill made in
  /// code or once the character went back to its pool.
  VELK_PROPERTY ChaState* GetCaster() const;
  VELK_PROPERTY void SetCaster(ChaState* caster);
  /// The target locked at release, under the same rule.
  VELK_PROPERTY ChaState* GetLockSkillTarget() const;
  VELK_PROPERTY void SetLockSkillTarget(ChaState* target);

  // The steps of the skill classes, in slot order.

  /// The skill begins. The base sets `isRunning` and plays one of the voice clips.
  virtual void DoStart();
  /// One frame of a running skill, with the scaled frame time.
  virtual void DoUpdate(float deltaTime) {}
  /// The caster is about to deal damage; the skill may change the pending record.
  virtual void OnHitBefore(DamageInfo* damageInfo) {}
  /// The caster is about to receive damage.
  virtual void OnBeHurtBefore(DamageInfo* damageInfo) {}
  /// The skill is retired: release what it made. Characters and effects may have gone already.
  virtual void DoDestroy() {}
  /// Whether the skill may be released now: ready, caster alive, enough power, no skill pause.
  virtual bool MeetConditions();

  /// Power points of one release: `consume` less the caster's fixed reduction; may be 0 or less.
  VELK_PROPERTY int32_t GetConsume() const;
  /// A random draw that, when true, lets one release cost nothing.
  VELK_PROPERTY bool GetCheckNoConsume() const;

  /// Sets up the object and its cooldown (the initial one with `initial`).
  VELK_NATIVE void Init(ChaState* caster, std::shared_ptr<const SkillInfo> skillInfo,
                        int32_t classType, bool initial);
  /// Keeps caster and configuration only; the cooldown stays as it is.
  VELK_NATIVE void Init(ChaState* caster, std::shared_ptr<const SkillInfo> skillInfo);
  /// Makes this object a fresh copy of `other`, with the full cooldown.
  void CopyData(BaseSkillObj& other);
  void SetReleaseData(ChaState* lockTarget, velk::Vector3 position, velk::Quaternion rotation);
  /// Walks the caster towards the release point; true once it is in range.
  bool MoveToReleasePos();

 private:
  velk::Weak<ChaState> _caster;
  int32_t _casterChaId = 0;
  velk::Weak<ChaState> _lockSkillTarget;
  int32_t _lockSkillTargetChaId = 0;
};

}  // namespace Velk::ShootingGame
