// The animation facade of one shooting character's model, which any mix of three back-ends may
// animate: a skeletal animator with named parameters, a baked role playing numbered clips, and a
// pre-animation action manager playing model timelines. The character states what the unit does;
// this turns it into parameter writes, one chosen baked clip and one chosen action. A component on
// the character's model, driven every frame by the character.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "world/actors/base/anim_type.h"

namespace velk {
class Animator;
class AnimatorController;
}  // namespace velk

class BakeRoleController;
class SpriteBakerAnimController;
namespace Velk::ShootingGame {

class ShootPreAniActionMgr;
enum class ShootPreAniType : int32_t;

class VELK_REFLECT UnitAnim : public velk::Component {
 public:
  using Action = velk::Delegate<void()>;

  UnitAnim();
  ~UnitAnim() override;

  /// Finds the back-ends not yet known among the active objects at or below the unit.
  void Init();
  void SetMoveAnimSpeed(float moveAnimSpeed);
  void SetFireAnimSpeed(float fireAnimSpeed);
  void SetDefaultAnimatorController();
  void SetRuntimeAnimatorController(velk::AnimatorController* controller);
  void SetFire(bool fire);
  void SetFirePose(bool firePose);
  void SetFillingBullets(bool fillingBullets);
  void SetAnimatorBool(const std::string& animName, bool b);
  void SetAnimatorTrigger(const std::string& animName);
  /// Switches a baked clip (an `AnimType` value) on or off.
  void SetBakeAnimBool(int32_t animName, bool b);
  void SetIsDead(bool dead, bool burning);
  void SetBorn();
  /// 0 ends the skill; for a baked role the index is the clip's `AnimType` value.
  void SetSkill(int32_t skillIdx);
  void SetMultistageIndex(int32_t index, bool meleeRecover);
  void SetCharge(bool charge);
  void SetMoveDirection(bool move, float vertical, float horizontal);
  void SetAnimator(velk::Animator* value);
  /// A baked role still in its attack clip.
  bool CheckAttackAnimNotEnd() const;
  void Pause();
  void Resume();
  void Reset();
  VELK_PROPERTY bool GetIsBakeRole() const { return bBakeRole; }
  void SetSelectEffect(bool select);
  void SetBulletTimeEffect(bool select);
  /// A baked role fades to transparent over `duration`, then `action` runs.
  void ToSetToTransparent(float duration, Action action);

  /// The baked role's step; the component's update calls it with the scaled frame time.
  VELK_NATIVE void StepBakeRole(float deltaTime);
  VELK_PROPERTY AnimType GetCurrBakeAnimType() const { return currBakeAnimType; }
  VELK_PROPERTY float GetCurrBakeAnimTime() const { return currBakeAnimTime; }
  VELK_PROPERTY ShootPreAniType GetCurrActionMgrAnimType() const { return currActionMgrAnimType; }
  VELK_PROPERTY float GetMoveAnimSpeed() const { return moveAnimSpeed; }
  VELK_PROPERTY float GetFireAnimSpeed() const { return fireAnimSpeed; }
  VELK_PROPERTY velk::Animator* GetAnimator() const;
  /// The clip lengths of a baked role, read at `Init`; tests and content tools set them directly.
  VELK_NATIVE void SetBakeClipLengths(float attack, float death, float deathA, float born,
                                      float bornA);
  /// Makes the unit a baked role on the given controllers (as `Init` does when it finds both).
  VELK_NATIVE void SetBakeRole(BakeRoleController* role, SpriteBakerAnimController* baker);

 protected:
  void Update() override;

 private:
  static bool IsDeathClip(AnimType type);
  void SwitchBake(AnimType type, bool on);
  void PlayBakeAnim();
  void PlayBake(AnimType type);
  void SwitchAction(ShootPreAniType index, bool on);
  void PlayActionMgrAnim();
  BakeRoleController* Role() const;

  VELK_FIELD velk::Weak<velk::Animator> animator;
  VELK_FIELD velk::Weak<BakeRoleController> bakeRoleController;
  VELK_FIELD velk::Weak<SpriteBakerAnimController> bakerAnimController;
  AnimType currBakeAnimType = AnimType::None;
  float currBakeAnimTime = 0.0f;
  velk::OrderedMap<AnimType, bool> bakeAnimState;
  float deathAnimTime = 0.0f;
  float deathAAnimTime = 0.0f;
  float attackAnimTime = 0.0f;
  float bornAnimTime = 0.0f;
  float bornAAnimTime = 0.0f;
  velk::Ref<velk::AnimatorController> defaultAnimatorController;
  bool animatorBoolFire = false;
  bool animatorBoolFirePose = false;
  bool animatorBoolFillingBullet = false;
  bool bBakeRole = false;
  VELK_FIELD velk::Weak<ShootPreAniActionMgr> actionMgr;
  velk::OrderedMap<ShootPreAniType, bool> ActionMgrState;
  /// `idle` (0) when made.
  ShootPreAniType currActionMgrAnimType{};
  float fireAnimSpeed = 0.0f;
  float moveAnimSpeed = 0.0f;
};

}  // namespace Velk::ShootingGame
