// The component on the root of every model whose animation is baked into vertex data: soldier
// bodies, animated buildings, map animals. It turns animation requests into plays on the
// `SpriteBakerAnimController` of the model's first child, ties them to the model's effects, runs
// the idle cycle, the death fade and the transparency fades, and serves the animation action
// queue and the soldier pool through their interfaces. Owned by the model object.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "world/actors/base/anim_type.h"
#include "world/troops/bake/anim_interfaces.h"
#include "world/troops/bake/bake_role_tick_state.h"

namespace velk {
class Transform;
class Tween;
}  // namespace velk

class SpriteBakerAnimController;
class TransAgent;

namespace Parallal {
class PEffectHub;
}  // namespace Parallal

class VELK_REFLECT BakeRoleController : public velk::Component,
                                        public Velk::Anim::IAnimationBase,
                                        public Velk::Anim::IPlayDeath,
                                        public Velk::Anim::IPlayResetAlpha,
                                        public Velk::Anim::IPlayToSetToTransparent,
                                        public IModelRecovery {
 public:
  using Callback = velk::Delegate<void()>;

  BakeRoleController();
  ~BakeRoleController() override;

  /// Always true.
  bool Init(int32_t roleId, int32_t renderQueue);
  /// Native: the agent is the owner's cached transform.
  VELK_NATIVE void InitRoleAnim(TransAgent* roleAgent);
  VELK_NATIVE void InitEffectHub(TransAgent* roleAgent);
  void RoleAnimEffectUid(int64_t uid);
  void SetEnmyPos(int64_t targetUId, bool isArm, velk::Vector3 pos, int32_t target, float offect);
  void SetSoldierScale(float scale);
  void SetSoldierSpeed(float speed);
  void SetLayer(int32_t layer);
  void SetEndAnimCallBack(int32_t count, Callback action);
  void SetChildForward(float angle);
  void SetChildForward(velk::Vector3 forward, float angle);
  void CloseChilForward();
  void TryClearEffect();
  VELK_NATIVE void DeleteEffectHub();
  void SetPlayTimeIdle(bool play);
  void SetUpAndDownPart(bool ispart);
  AnimType GetCurrAnimType() const { return _tick->currPlayType; }
  float GetPlayTime(AnimType anim) const;
  bool IsAnimAvailable(AnimType type) const;
  void RepareAlpha();
  void SetAlpha(float alpha);
  void ResetAlpha() override;
  void SetSelectEffect(bool select);
  void SpriteBakerAnimReset();
  void SetBulletTimeEffect(bool select) {}
  void SetRoleAnimEndLock() {}
  int32_t GetModelUID() override { return modelUID; }
  void SetModelUid(int32_t uid) { modelUID = uid; }
  bool IsMySelf() const { return isMyself; }
  void SetMySelf(bool self) { isMyself = self; }
  int32_t GetRoleId() const { return RoleID; }
  static int32_t GetAnimTypeInt(AnimType index) { return static_cast<int32_t>(index); }

  void PlayAnim(AnimType type, int32_t offect, AnimLayer layer, bool playEffect);
  void PlayAnim(int32_t type, int32_t offect, AnimLayer layer, bool playEffect);
  void PlayAnimation(AnimType type, bool useUpandDownPart, bool isOffect, bool playEffect) override;
  void IdleA();
  void IdleC();
  void Walk(bool playEffect);
  bool ChildToAttack(AnimType anim);
  void Death(Callback back) override;
  void ToSetToTransparent(float start, float end, float time, Callback back,
                          Callback unload) override;
  void OnCollect();
  void AutoRecovery() override;
  void Disable();
  void Tick(float deltaTime);

  VELK_NATIVE int32_t GetAnimRandomOffset(AnimType type, int32_t rate) const;
  VELK_NATIVE void PlayRoleIdleEffect(bool play, AnimType type, int32_t offset, float changeSpeed);
  VELK_NATIVE void PlayRoleAnimEffect(bool play, AnimType type, int32_t offset, float changeSpeed);
  VELK_NATIVE void ReSetSpeed();
  VELK_NATIVE void PlayEndAnimCallBack();

  VELK_PROPERTY float GetScale() const { return _scale; }
  VELK_PROPERTY bool GetOnAwakePlay() const { return onAwakePlay; }
  VELK_PROPERTY void SetOnAwakePlay(bool value) { onAwakePlay = value; }
  VELK_PROPERTY AnimType GetOnAwakePlayAnimType() const { return onAwakePlayAnimType; }
  VELK_PROPERTY void SetOnAwakePlayAnimType(AnimType value) { onAwakePlayAnimType = value; }

  VELK_NATIVE SpriteBakerAnimController* Player() const;
  VELK_NATIVE float IdleTimerLimit() const { return _tick->timeChangeAnim; }
  /// Keeps the tick state in `state`, memory of the owner that ticks the controller, until the
  /// owner takes it back or the controller is destroyed; the values move along both ways. The
  /// owner must take it back before the memory goes.
  VELK_NATIVE void LendTickState(BakeRoleTickState* state);
  /// Takes the tick state back into the controller when `state` holds it.
  VELK_NATIVE void ReturnTickState(BakeRoleTickState* state);
  VELK_NATIVE bool IsFading() const;
  /// Whether the controller still takes aims (`SetEnmyPos`): false once it is destroyed.
  VELK_NATIVE bool TakesAims() const { return _takesAims; }

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  static bool IsDeathType(AnimType type);
  static bool IsIdleType(AnimType type);
  AnimLayer PlainLayer() const { return isUpandDownPart ? AnimLayer::Layer1 : AnimLayer::Layer0; }
  void BindEffects(bool idleFlavour, bool play, AnimType type, int32_t offset, float changeSpeed);
  /// Takes the due hub from the effect manager and tells it what it would have been told.
  Parallal::PEffectHub* TakeHub();
  /// What the hub does with an animation that has no effects, while no hub is taken.
  void BindWithoutHub(AnimType type);
  void KillTween(velk::Weak<velk::Tween>& tween);
  /// What a running fade keeps: the death fade and the transparency fade with the callbacks given
  /// with it. Made by a fade's start and let go once no fade runs and no callback waits, so a body
  /// that shows no fade keeps none.
  struct Fades {
    velk::Weak<velk::Tween> diedTweener;
    velk::Weak<velk::Tween> transparentTweener;
    Callback unloadAction;
    Callback transparentCallback;
  };
  Fades& Fading();
  void DropFadesWhenIdle();
  /// The upper part's heading as last handed to the player and to the hub: a two-part figure
  /// that aims repeats it every tick, and an unchanged heading need reach neither again. With the
  /// heading that a hub is to show once taken (`_hubHeadingWanted`). A heading with no flag set
  /// holds nothing: its values are read only under their flags.
  struct Heading {
    float _sentJointAngle = 0.0f;
    float _sentHubAngle = 0.0f;
    velk::Vector3 _sentHubForward;
    bool _jointAngleSent = false;
    bool _hubForwardSent = false;
    bool _hubHeadingWanted = false;

    bool Holds() const { return _jointAngleSent || _hubForwardSent || _hubHeadingWanted; }
  };
  /// What few bodies keep: the heading of an upper part that turned, and a running fade. Made by
  /// the first turn or fade and let go once the heading holds nothing and no fade is kept, so
  /// that a body that neither turns nor fades keeps none.
  struct Aside {
    Heading heading;
    std::unique_ptr<Fades> fades;
  };
  Aside& MakeAside();
  void DropAsideWhenIdle();
  Heading* SentHeading() const { return _aside ? &_aside->heading : nullptr; }
  Heading& Turned() { return MakeAside().heading; }
  Fades* RunningFades() const { return _aside ? _aside->fades.get() : nullptr; }
  /// The player or the hub may have lost the heading last handed on; the next one goes out.
  void ForgetSentHeading() {
    if (Heading* heading = SentHeading()) {
      heading->_jointAngleSent = false;
      heading->_hubForwardSent = false;
    }
  }
  /// A layer kept for a hub taken later. Layers are 0 to 31; a value beyond the two bytes, which
  /// no layer is, is kept as the nearest end, so that it stays as far from a layer.
  static int16_t KeptLayer(int32_t layer);
  /// A player was found on the model's first child, and not let go since.
  bool HaveBakerAnim() const { return _bHaveBakerAnim; }

  // The fields lie in 32-byte groups by who reads them together: blocks of the controller's size
  // come at 32-byte steps, so a group at a 32-byte offset lies in one line.

  /// Where the tick state lives: the owner's memory while it is lent (`bound` is set only in
  /// lent memory), else the controller's own, which it owns and lets go when the state is lent:
  /// the bodies of a crowd lend theirs to their soldiers for all their lives.
  BakeRoleTickState* _tick;
  int32_t RoleID = 0;
  int32_t modelUID = 0;
  // What a target's move reads and writes (`SetEnmyPos`): the tells of a fight, one to each
  // attacker every frame, reach this group alone.
  int64_t enmyUid = 0;
  velk::Vector3 enmyPos;
  int32_t target = 0;
  float offect = 0.0f;
  /// The enemy last given (`SetEnmyPos`) is valid, and a troop: whole bytes, which every tell
  /// writes.
  bool isPosValid = false;
  bool enmyIsArm = false;
  /// `effectHub` was taken and not given back: without one a tell need not look the hub up.
  bool _hubTaken : 1 = false;
  /// Cleared when the controller is destroyed, so that a tell can pass it by without reading
  /// the object's first line.
  bool _takesAims : 1 = true;
  /// The animation last bound while a hub is due and none is taken.
  AnimTypeByte _hubAnimType = AnimType::AnimEnd;
  // What a turning upper body reads every tick (the heading sent, the player, the hub, the clip
  // of its upper part).
  /// The model's effect hub, owned by the effect manager until it is given back. Taken on first
  /// use: the first play of an animation that the role's skill configuration gives effects. Until
  /// then the controller keeps what the hub would be told (the agent, the layer, the heading; the
  /// enemy, scale and speed it keeps anyway), so that most soldiers, whose marches and idles show
  /// no effect, never take one.
  velk::Weak<Parallal::PEffectHub> effectHub;
  std::unique_ptr<Aside> _aside;
  /// Held, not observed: a turning vehicle reaches it every tick. Let go when the model goes; a
  /// player destroyed with its object reads as null.
  velk::Ref<SpriteBakerAnimController> spriteBakerAnimController;
  AnimTypeByte currChildPlayType = AnimType::None;
  AnimTypeByte nextPlayType = AnimType::None;
  /// The idle cycle's counter and limit, both small: the limit is drawn from
  /// [`playRandomSkillMinLimit`, `playRandomSkillMaxLimit`), the same for every model.
  int8_t randomSkillIndex = 1;
  int8_t randomRunTime = 4;
  /// A hub is due (`InitEffectHub` ran and no hub was given back since); with its agent, and
  /// the animation last bound and the layer of its effects.
  bool _hubWanted : 1 = false;
  bool isUpandDownPart : 1 = false;
  bool isPlayTimesIdle : 1 = false;
  bool isRandomAnim : 1 = false;
  bool isMyself : 1 = false;
  bool _bHaveBakerAnim : 1 = false;
  VELK_FIELD bool onAwakePlay = false;
  int16_t _hubLayer = 0;
  float armScale = 1.0f;
  float _currAnimSpeed = 1.0f;
  float _scale = 1.0f;
  VELK_FIELD AnimType onAwakePlayAnimType = AnimType::Idle;
  /// The agent a hub is to follow, while the actor behind it lives.
  TransAgent* _hubAgent = nullptr;
  velk::Weak<velk::Object> _hubAgentOwner;
  static constexpr int32_t playRandomSkillMinLimit = 2;
  static constexpr int32_t playRandomSkillMaxLimit = 4;
};
