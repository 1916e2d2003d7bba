/*
 * Chooses animation clips and fight turns for several kinds of soldier on top of the shared
 * soldier and role actor. For a whole-body soldier an attack request only sets turnToAttack, and
 * the fight tick plays the clip once SetFrightDir returns true. A flier puts start and stop clips
 * around its run and moves on from them by one pending timer. A half-body soldier swings its upper
 * part toward the enemy a share at a time, keeps that turn in a record made on first use, and
 * tells the group's walk through ownTick when its ticks must not be passed over.
 */
#include "world/troops/soldier/soldier_kinds.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/time/timer_system.h"
#include "engine/scene/transform.h"
#include "world/actors/fight/fight_manager.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/soldier/soldier_manager.h"

namespace {

using ArmRState = GameDefine::ArmRState;

// Below this product of two lengths one of the vectors is practically zero, so no angle is taken
// between them.
constexpr float kMinLengthProduct = 1e-15f;
constexpr float kAimedAngle = 1.0f;
// Share of the remaining gap closed by one call, not an angle per second. If a frame runs both
// SetFrightDir and Tick with an unchanged aim, 0.9 * 0.95 = 0.855 of the gap is left.
constexpr float kFightTurnRate = 0.1f;
constexpr float kTickTurnRate = 0.05f;
constexpr float kNearAim = 1e-5f;

/// `Vector3::Magnitude`'s sum, of lanes at hand.
float LengthOf(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

bool BodySoldier::IsFightTurn() const {
  return rStage == ArmRState::IN_FIGHT || (rStage == ArmRState::FightMove && isPlayFollow);
}

void BodySoldier::UpdateMoveDir(velk::Vector3 dir) {
  // While the fight steers the soldier, headings from movement are dropped, or the two would pull
  // it in different directions.
  if (IsFightTurn()) return;
  RoleActor::UpdateDir(dir);
}

void BodySoldier::PlayAnim(AnimType type) {
  switch (type) {
    case AnimType::Attack:
      lastPlay = AnimType::Attack;
      turnToAttack = true;
      return;
    case AnimType::Run:
      lastPlay = AnimType::Run;
      // A soldier that follows its target attacks while it runs, so the run clip gives way to a
      // follow-attack clip where the body has one. Clearing turnToAttack drops an attack still
      // waiting, which would otherwise replace this clip in the next fight tick.
      if (isInFrighting && isPlayFollow) {
        turnToAttack = false;
        if (IsPlayUP() && IsHaveAnim(AnimType::FollowAttackUp)) {
          RoleActor::PlayAnim(AnimType::FollowAttackUp);
        } else if (IsHaveAnim(AnimType::FollowAttack)) {
          PlayAnimation(AnimType::FollowAttack, false, true, true);
        } else {
          RoleActor::PlayAnim(AnimType::Run);
        }
        return;
      }
      RoleActor::PlayAnim(AnimType::Run);
      return;
    case AnimType::Idle:
      lastPlay = AnimType::Idle;
      RoleActor::PlayAnim(AnimType::Idle);
      return;
    default:
      RoleActor::PlayAnim(type);
      return;
  }
}

void BodySoldier::FightLogicTick() {
  FindEnmySolider();
  if (!IsFightTurn() || !SetFrightDir() || !turnToAttack) return;
  // Cleared before playing, so that one request starts one clip instead of restarting it in each
  // tick.
  turnToAttack = false;
  // A run asked for after the attack request wins: lastPlay holds the newer wish, while
  // turnToAttack may still be set from the older one.
  if (lastPlay == AnimType::Run) {
    PlayAnim(AnimType::Run);
    return;
  }
  if (IsPlayUP() && IsHaveAnim(AnimType::AttackUp)) {
    RoleActor::PlayAnim(AnimType::AttackUp);
  } else {
    RoleActor::PlayAnim(AnimType::Attack);
  }
  lastPlay = AnimType::Attack;
}

FlySoldier::~FlySoldier() { CancelPending(); }

bool FlySoldier::IsFightTurn() const { return isInFrighting && rStage == ArmRState::IN_FIGHT; }

void FlySoldier::UpdateMoveDir(velk::Vector3 dir) {
  if (IsFightTurn()) return;
  RoleActor::UpdateDir(dir);
}

void FlySoldier::CancelPending() {
  // A negative id means that no timer is pending, so repeated calls are harmless.
  if (_pendingTimer < 0) return;
  TimerSystem::Instance().DelTimer(_pendingTimer);
  _pendingTimer = -1;
}

// The body of a flier's timer callback: the flier, held weakly with the life it had, and the two
// clips, in a 48-byte block (a closure's body with the same captures took 64).
class FlySoldier::PendingPlay final : public TimerCallback::Callable {
 public:
  PendingPlay(FlySoldier* flier, AnimType after, AnimType next)
      : _flier(flier), _stamp(flier->LifeStamp()), _after(after), _next(next) {}

  void Invoke() const override {
    FlySoldier* flier = _flier.Get();
    // The weak reference alone is not enough: a pooled flier can outlive the use that started the
    // timer, and the stamp tells the two apart.
    if (!flier || flier->LifeStamp() != _stamp) return;
    // The timer has fired, so its id is forgotten before anything can try to delete it.
    flier->_pendingTimer = -1;
    // Another clip took over during the wait, and the late switch must not cut it off.
    if (flier->GetCurrRoleAnim() != _after) return;
    // None stands for a choice left until now: a fight that began during the start clip can turn
    // the run into the follow attack.
    flier->RoleActor::PlayAnim(_next == AnimType::None ? flier->MoveClip() : AnimType(_next));
  }
  bool Alive() const override { return bool(_flier); }
  bool Equals(const TimerCallback::Callable& other) const override { return this == &other; }

 private:
  velk::Weak<FlySoldier> _flier;
  uint32_t _stamp;
  ByteEnum<AnimType> _after;
  ByteEnum<AnimType> _next;
};

void FlySoldier::PlayAfter(AnimType after, AnimType next) {
  // At most one switch is pending, so a newer start or stop clip replaces the older one's
  // follow-up.
  CancelPending();
  BakeRoleController* controller = roleController.Get();
  if (!controller) return;
  _pendingTimer = TimerSystem::Instance().DelaySeconds(
      controller->GetPlayTime(after),
      TimerCallback(std::make_shared<const PendingPlay>(this, after, next)));
}

AnimType FlySoldier::MoveClip() const {
  if (isInFrighting && isPlayFollow && IsHaveAnim(AnimType::FollowAttack))
    return AnimType::FollowAttack;
  return AnimType::Run;
}

void FlySoldier::PlayIdle() {
  if (BakeRoleController* controller = roleController.Get()) {
    // Repeated idle requests end here, so they do not restart the stop clip. Without a controller
    // lastPlay stays as it was, and a later request with a body is still handled in full.
    if (lastPlay == AnimType::Idle) return;
    lastPlay = AnimType::Idle;
    // The stop clip follows only a real run. If idle comes during the start clip, idle plays at
    // once, and the pending switch to the run finds a different clip and does nothing.
    if (controller->GetCurrAnimType() == AnimType::Run && IsHaveAnim(AnimType::RunEnd)) {
      RoleActor::PlayAnim(AnimType::RunEnd);
      PlayAfter(AnimType::RunEnd, AnimType::Idle);
      return;
    }
  }
  RoleActor::PlayAnim(AnimType::Idle);
}

void FlySoldier::PlayWalk() {
  if (lastPlay == AnimType::Run || isInFrighting) return;
  BakeRoleController* controller = roleController.Get();
  if (controller) {
    lastPlay = AnimType::Run;
    if (IsHaveAnim(AnimType::RunStart)) {
      // The start clip plays as itself: the role actor's mapping would show the stop clip, and
      // the delayed switch to the run waits for the start clip.
      PlayAnimation(AnimType::RunStart, false, false, true);
      PlayAfter(AnimType::RunStart, AnimType::None);
      return;
    }
  }
  RoleActor::PlayAnim(MoveClip());
}

void FlySoldier::PlayAnim(AnimType type) {
  switch (type) {
    case AnimType::Idle:
      PlayIdle();
      return;
    case AnimType::Run:
      PlayWalk();
      return;
    case AnimType::Attack:
      lastPlay = AnimType::Attack;
      turnToAttack = true;
      return;
    default:
      RoleActor::PlayAnim(type);
      return;
  }
}

void FlySoldier::FightLogicTick() {
  FindEnmySolider();
  if (!IsFightTurn() || !SetFrightDir() || !turnToAttack) return;
  turnToAttack = false;
  lastPlay = AnimType::Attack;
  PlayAnim(AnimType::Attack);
}

void FlySoldier::SetToAttack(int64_t uid, int32_t group) {
  Soldier::SetToAttack(uid, group);
  lastPlay = AnimType::Attack;
  PlayAnim(AnimType::Attack);
}

void FlySoldier::SetToEndAttack() {
  Soldier::SetToEndAttack();
  turnToAttack = false;
}

void FlySoldier::ClearRef() {
  CancelPending();
  Soldier::ClearRef();
  // Forgotten so that the first idle or run of the next use is not taken for a repeat.
  lastPlay = AnimType::None;
}

void FlySoldier::Disable() {
  CancelPending();
  Soldier::Disable();
  lastPlay = AnimType::None;
}

HalfBodySoldier::Turn& HalfBodySoldier::MakeTurn() {
  if (!_turn) _turn = std::make_unique<Turn>();
  return *_turn;
}

// Moves the upper part's direction by the share rat toward dir, hands the controller its signed
// angle from the body's heading, and returns whether it is close enough to dir. The blend is never
// normalised. Starting at (0, 0, 1) with dir (1, 0, 0) and rat 0.1, one call gives (0.1, 0, 0.9);
// ten calls leave about 35% of the gap.
bool HalfBodySoldier::SetChildToEndDir(velk::Vector3 dir, float rat) {
  Turn& turn = MakeTurn();
  turn.sldierEndDir = dir;
  rat = std::clamp(rat, 0.0f, 1.0f);
  // `childStartDir + (dir - childStartDir) * rat` lane by lane, and the angle to the heading from
  // those lanes: worked out through temporaries, every step had reloaded its vector from stores
  // that it could not read back at once.
  const velk::Vector3 from = turn.childStartDir;
  const float x = from.x + (dir.x - from.x) * rat;
  const float y = from.y + (dir.y - from.y) * rat;
  const float z = from.z + (dir.z - from.z) * rat;
  const velk::Vector3 start(x, y, z);
  turn.childStartDir = start;
  const velk::Vector3 heading = GetDir();
  const bool noAngle =
      LengthOf(x, y, z) * LengthOf(heading.x, heading.y, heading.z) < kMinLengthProduct;
  float theta = noAngle ? 0.0f : velk::Vector3::Angle(start, heading);
  // Angle carries no side, so the sign comes from the level cross product. With heading (0, 0, 1)
  // and start (0.1, 0, 0.9) it is 0.1, and theta stays positive.
  const float cross = heading.z * x - heading.x * z;
  if (cross <= 0.0f) theta = -theta;
  if (BakeRoleController* controller = roleController.Get()) {
    controller->SetChildForward(theta);
    controller->SetChildForward(start, theta);
  }
  // A zero direction has nothing to turn to and counts as reached, so callers do not wait on it.
  if (dir.Magnitude() * start.Magnitude() < kMinLengthProduct) return true;
  return velk::Vector3::Angle(dir, start) < kAimedAngle;
}

bool HalfBodySoldier::SetFrightDir() {
  if (!isInFrighting) return false;
  FindEnmySolider();
  if (!roleController) return false;
  velk::Vector3 aim;
  if (enmyObj) {
    velk::Transform* drawn = target.Get();
    const velk::Vector3 from = drawn ? drawn->GetPosition() : transAgent.GetPosition();
    const velk::Vector3 to = enmyPos - from;
    // An enemy on the same spot gives no direction to normalise.
    aim = to.Magnitude() < kNearAim ? velk::Vector3::Zero() : to.Normalized();
  } else {
    aim = FightManager::Instance()->GetFrightDir(parentUid);
  }
  // Height is dropped, so the upper part turns only about the vertical axis.
  return SetChildToEndDir({aim.x, 0.0f, aim.z}, kFightTurnRate);
}

// The upper part turns in every tick of a fight, and while it turns back after one: the group's
// walk must not pass over those ticks.
void HalfBodySoldier::RefreshOwnTick() { _walk->ownTick = isInFrighting || TurnToNormal(); }

void HalfBodySoldier::FightLogicTick() { SetFrightDir(); }

void HalfBodySoldier::SetToAttack(int64_t uid, int32_t group) {
  if (BakeRoleController* controller = roleController.Get()) controller->SetUpAndDownPart(true);
  Soldier::SetToAttack(uid, group);
  Turn& turn = MakeTurn();
  // Both ends start at the present heading, so the swing begins where the body faces and not at a
  // direction left from an earlier fight.
  turn.childStartDir = GetDir();
  turn.sldierEndDir = GetDir();
  SetFrightDir();
  turnToAttack = true;
  RefreshOwnTick();
}

void HalfBodySoldier::PlayAnim(AnimType type) {
  if (type == AnimType::Attack) turnToAttack = true;
  RoleActor::PlayAnim(type);
}

void HalfBodySoldier::Tick(float deltaTime) {
  // For these clips the base tick is skipped as well, and the upper part stays as it is.
  if (SoldierManager::Instance()->IsDreathAnimType(CurrentPlay())) return;
  Soldier::Tick(deltaTime);
  if (!isInFrighting) {
    if (TurnToNormal() && SetChildToEndDir(GetDir(), kTickTurnRate)) {
      // The turn back is done, so the group's walk may pass over this soldier's ticks again.
      // SetChildToEndDir has made the record, so _turn is not null here.
      _turn->turnToNormal = false;
      RefreshOwnTick();
    }
    return;
  }
  if (!turnToAttack || !SetChildToEndDir(MakeTurn().sldierEndDir, kTickTurnRate)) return;
  const AnimType clip = IsPlayUP() ? AnimType::AttackUp : AnimType::Attack;
  if (BakeRoleController* controller = roleController.Get()) {
    controller->ChildToAttack(clip);
  } else {
    // Without a controller the clip is kept, and LoadEndPlayAnim hands it over once a body is
    // there.
    _turn->childAnim = clip;
  }
}

void HalfBodySoldier::LoadEndPlayAnim() {
  Soldier::LoadEndPlayAnim();
  if (!isInFrighting) return;
  BakeRoleController* controller = roleController.Get();
  if (!controller) return;
  if (const AnimType clip = ChildAnim(); clip != AnimType::None) controller->ChildToAttack(clip);
  controller->SetUpAndDownPart(true);
}

void HalfBodySoldier::SetToEndAttack() {
  if (BakeRoleController* controller = roleController.Get()) {
    controller->SetUpAndDownPart(false);
    controller->CloseChilForward();
    controller->ChildToAttack(controller->GetCurrAnimType());
  }
  Soldier::SetToEndAttack();
  // Set after the fight ends, this lets Tick bring the upper part back to the heading from its
  // last aim, and RefreshOwnTick must follow so that those ticks are run.
  MakeTurn().turnToNormal = true;
  RefreshOwnTick();
}

void HalfBodySoldier::ClearRef() {
  if (BakeRoleController* controller = roleController.Get()) {
    controller->SetUpAndDownPart(false);
    controller->SetChildForward(0.0f);
  }
  if (_turn) _turn->turnToNormal = false;
  Soldier::ClearRef();
  RefreshOwnTick();
}

void HalfBodySoldier::Enable() {
  Soldier::Enable();
  // A clip kept from an earlier use must not be played on the next body.
  if (_turn) _turn->childAnim = AnimType::None;
}

void HalfBodySoldier::Disable() {
  if (_turn) _turn->childAnim = AnimType::None;
  Soldier::Disable();
  if (_turn) _turn->turnToNormal = false;
  RefreshOwnTick();
}

void FortSoldier::FightLogicTick() {
  Soldier::FightLogicTick();
  // The enemy is looked up first, so that the turn works with the current one.
  FindEnmySolider();
  Soldier::SetFrightDir();
}
