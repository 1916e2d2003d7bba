/*
 * Drives one baked soldier model: it chooses the clip, plays it on the child's
 * SpriteBakerAnimController, and starts the matching effects. A play runs from PlayAnimation
 * through PlayAnim to BindEffects, which also arms the countdown that Tick uses to play the next
 * idle. The effect hub is taken late: InitEffectHub notes that one is wanted, the setters remember
 * their values, and TakeHub hands them on at the first clip with a configured action. Fades and
 * sent headings live in a side block that exists only while needed. Init has to come before
 * playing; Disable readies the model for its next use.
 */
#include "world/troops/bake/bake_role_controller.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "battle/effects/effect_mngr.h"
#include "battle/effects/hub/p_effect_hub.h"
#include "battle/skills/skill_config_manager.h"
#include "engine/base/log.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/patch.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "world/actors/base/trans_agent.h"
#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/bake/sprite_baker_anim_controller.h"

namespace {

// Turns a frame offset into seconds: frame 15 is 0.5 s.
constexpr float kFramesPerSecond = 30.0f;
constexpr int32_t kOffsetRate = 3;
// Role ids from -100 up get an effect hub; -101 and below do not.
constexpr int32_t kLowestRoleWithEffects = -100;
constexpr float kDeathFadeSeconds = 0.5f;

/// Equal to the bit: a heading handed on again must be the very same value.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Comparing bits differs from ==: 0.0 and -0.0 count as different, and a NaN equals the same NaN.
bool SameBits(velk::Vector3 a, velk::Vector3 b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

}  // namespace

BakeRoleController::BakeRoleController() : _tick(new BakeRoleTickState()) {}

BakeRoleController::~BakeRoleController() {
  // The owner's memory reads as holding no controller from now on.
  if (_tick->bound) {
    _tick->bound = false;
  } else {
    delete _tick;
  }
}

// Moves the tick state into memory of the owner, values included. The former state is deleted if
// it was the controller's own, or just marked unbound if it was lent too. The owner must keep the
// memory in place until ReturnTickState or the controller's end, since _tick points into it.
void BakeRoleController::LendTickState(BakeRoleTickState* state) {
  if (!state || state == _tick) return;
  // A destroyed controller keeps its state: the owner's checks read it as no controller.
  if (!IsAlive()) {
    state->bound = false;
    return;
  }
  const bool lent = _tick->bound;
  *state = *_tick;
  // Set after the copy, which brought over the old state's flag.
  state->bound = true;
  if (lent) {
    _tick->bound = false;
  } else {
    delete _tick;
  }
  _tick = state;
}

// Copies the values back to the heap, after which the owner may free its memory. A state that is
// not the one now lent is ignored, so a late or repeated return does nothing.
void BakeRoleController::ReturnTickState(BakeRoleTickState* state) {
  if (!state || state != _tick || !_tick->bound) return;
  auto* own = new BakeRoleTickState(*state);
  // The copy was taken from a bound state; left set, the destructor would not delete it.
  own->bound = false;
  state->bound = false;
  _tick = own;
}

SpriteBakerAnimController* BakeRoleController::Player() const {
  return spriteBakerAnimController.Get();
}

// A death type in currPlayType works as a lock: PlayAnimation, IdleA, IdleC and Walk return at
// once until Disable sets the type back to None. PlayAnim itself does not check it.
bool BakeRoleController::IsDeathType(AnimType type) {
  return type == AnimType::Death || type == AnimType::DownDeath || type == AnimType::BendDeath;
}

bool BakeRoleController::IsIdleType(AnimType type) {
  return type == AnimType::Idle || type == AnimType::IdleA || type == AnimType::IdleB;
}

bool BakeRoleController::Init(int32_t roleId, int32_t renderQueue) {
  // Otherwise SetChildForward would take an angle sent to the former model as already sent and
  // leave the new one unturned.
  ForgetSentHeading();
  RoleID = roleId;
  _scale = 1.0f;
  velk::Transform* self = GetTransform();
  if (self && self->ChildCount() > 0) {
    velk::Transform* child = self->GetChild(0);
    if (auto* player = child->GetComponent<SpriteBakerAnimController>()) {
      spriteBakerAnimController = velk::Ref<SpriteBakerAnimController>(player);
      _bHaveBakerAnim = true;
      player->renderquque = renderQueue;
      player->Init();
    }
    // The child's x scale stands for the whole model when a hub is set up; without a child it
    // stays 1.
    _scale = child->GetLocalScale().x;
  }
  isRandomAnim = SkillConfigManager::Instance()->IsRoleAnimRandom(roleId);
  return true;
}

void BakeRoleController::OnEnable() {
  if (!onAwakePlay) return;
  Init(0, 0);
  PlayAnim(onAwakePlayAnimType, 0, AnimLayer::Layer0, true);
}

void BakeRoleController::InitRoleAnim(TransAgent* roleAgent) {
  if (RoleID >= kLowestRoleWithEffects) InitEffectHub(roleAgent);
}

void BakeRoleController::InitEffectHub(TransAgent* roleAgent) {
  if (Heading* heading = SentHeading()) heading->_hubForwardSent = false;
  _hubAgent = roleAgent;
  // The agent is a plain pointer, so its owner is held weakly beside it; TakeHub uses that to tell
  // whether the agent may still be handed on.
  _hubAgentOwner = roleAgent ? roleAgent->Owner() : velk::Weak<velk::Object>();
  Parallal::PEffectHub* hub = effectHub.Get();
  if (!hub) {
    // Without a running effect manager no hub would be made.
    const EffectMngr* effects = EffectMngr::TryInstance();
    if (!_hubWanted && effects && effects->IsStarted()) {
      _hubWanted = true;
      // A value that differs from the types about to be played, so that BindWithoutHub treats the
      // first one as a change.
      _hubAnimType = AnimType::AnimEnd;
    }
    return;
  }
  // A hub kept from earlier is set up again for the new agent and is not exchanged for another.
  hub->InitSoldier(roleAgent, GetTransform(), _scale);
  hub->InitRoleId(RoleID);
  hub->SetArmScale(armScale);
  if (isPosValid) hub->OnEnmyChange(enmyUid, enmyIsArm, enmyPos, target, offect);
}

// Takes a hub and replays what was set while there was none: role, scale, enemy, speed, layer and
// heading. A setter that should reach a late hub needs its value kept and passed on here. On
// failure _hubWanted stays set, so the next configured clip tries again.
Parallal::PEffectHub* BakeRoleController::TakeHub() {
  EffectMngr* effects = EffectMngr::TryInstance();
  Parallal::PEffectHub* hub = effects ? effects->SpawnEffectHub() : nullptr;
  if (!hub) return nullptr;
  effectHub = velk::Weak<Parallal::PEffectHub>(hub);
  _hubTaken = true;
  // An agent whose actor went meanwhile is not handed on: the hub would read it at once.
  hub->InitSoldier(_hubAgentOwner ? _hubAgent : nullptr, GetTransform(), _scale);
  hub->InitRoleId(RoleID);
  hub->SetArmScale(armScale);
  if (isPosValid) hub->OnEnmyChange(enmyUid, enmyIsArm, enmyPos, target, offect);
  hub->SetAnimSpeed(_currAnimSpeed);
  hub->SetCurrLayer(_hubLayer);
  if (Heading* heading = SentHeading(); heading && heading->_hubHeadingWanted) {
    hub->SetSoldierDir(heading->_sentHubForward, heading->_sentHubAngle);
    heading->_hubForwardSent = true;
  }
  return hub;
}

void BakeRoleController::BindWithoutHub(AnimType type) {
  // Repeats of one type are skipped, so a soldier attacking over and over logs the warning once
  // until its type changes.
  if (type == _hubAnimType) return;
  _hubAnimType = type;
  if (type == AnimType::Attack || type == AnimType::AttackUp)
    velk::LogWarning("roleid ={} 没有配置攻击特效", RoleID);
}

void BakeRoleController::RoleAnimEffectUid(int64_t uid) {
  if (Parallal::PEffectHub* hub = effectHub.Get()) hub->InitArmId(uid);
}

void BakeRoleController::SetEnmyPos(int64_t targetUId, bool isArm, velk::Vector3 pos,
                                    int32_t targetKind, float radius) {
  enmyUid = targetUId;
  enmyIsArm = isArm;
  enmyPos = pos;
  target = targetKind;
  offect = radius;
  // From now on the stored enemy is passed to any hub that is set up later.
  isPosValid = true;
  // While no hub was taken, the values are just stored, without looking up the weak reference.
  if (!_hubTaken) return;
  if (Parallal::PEffectHub* hub = effectHub.Get())
    hub->OnEnmyChange(targetUId, isArm, pos, targetKind, radius);
}

void BakeRoleController::SetSoldierScale(float scale) {
  armScale = scale;
  if (Parallal::PEffectHub* hub = effectHub.Get()) hub->SetArmScale(scale);
}

void BakeRoleController::SetSoldierSpeed(float speed) {
  _currAnimSpeed = speed;
  ReSetSpeed();
}

void BakeRoleController::ReSetSpeed() {
  // Layer0 is left alone here; it gets the new speed with the next PlayAnim.
  if (SpriteBakerAnimController* player = Player()) {
    player->SetSpeed(_currAnimSpeed, AnimLayer::Layer1);
    player->SetSpeed(_currAnimSpeed, AnimLayer::Layer2);
  }
  if (Parallal::PEffectHub* hub = effectHub.Get()) hub->SetAnimSpeed(_currAnimSpeed);
}

// Clamps where a plain cast would wrap: 40000 is kept as 32767, not as a negative layer.
int16_t BakeRoleController::KeptLayer(int32_t layer) {
  return static_cast<int16_t>(std::clamp<int32_t>(layer, INT16_MIN, INT16_MAX));
}

void BakeRoleController::SetLayer(int32_t layer) {
  _hubLayer = KeptLayer(layer);
  if (Parallal::PEffectHub* hub = effectHub.Get()) hub->SetCurrLayer(layer);
}

void BakeRoleController::SetEndAnimCallBack(int32_t count, Callback action) {
  // Without a hub the callback is dropped, not kept for later. With one, the next BindEffects
  // replaces it.
  if (Parallal::PEffectHub* hub = effectHub.Get()) hub->SetEndAnimCallBack(count, action);
}

BakeRoleController::Aside& BakeRoleController::MakeAside() {
  if (!_aside) _aside = std::make_unique<Aside>();
  return *_aside;
}

// Frees the side block once it holds neither fades nor a heading. References obtained from
// MakeAside or Fading must not be used after this call.
void BakeRoleController::DropAsideWhenIdle() {
  if (_aside && !_aside->fades && !_aside->heading.Holds()) _aside.reset();
}

void BakeRoleController::SetChildForward(float angle) {
  const Heading* sent = SentHeading();
  const bool sentBefore = sent && sent->_jointAngleSent;
  // Skips the joint when the angle is the very one sent before, which spares the work for soldiers
  // marching straight on.
  if (sentBefore && SameBits(angle, sent->_sentJointAngle)) return;
  SpriteBakerAnimController* player = Player();
  if (!player) return;
  Heading& heading = Turned();
  // Keeps the answer of TurnJoint: if it was false, the same angle is tried again on the next
  // call.
  heading._jointAngleSent =
      player->TurnJoint(velk::Quaternion::AngleAxis(angle, velk::Vector3::Up()), sentBefore);
  heading._sentJointAngle = angle;
}

void BakeRoleController::SetChildForward(velk::Vector3 forward, float angle) {
  // A heading sent is forgotten whenever the hub is given back or taken anew.
  const Heading* sent = SentHeading();
  if (sent && sent->_hubForwardSent && SameBits(angle, sent->_sentHubAngle) &&
      SameBits(forward, sent->_sentHubForward))
    return;
  Parallal::PEffectHub* hub = effectHub.Get();
  // With no hub and none wanted there is nobody to keep the heading for, and no side block is
  // made.
  if (!hub && !_hubWanted) return;
  Heading& heading = Turned();
  heading._sentHubAngle = angle;
  heading._sentHubForward = forward;
  // Tells TakeHub to hand this heading to a hub that is taken later.
  heading._hubHeadingWanted = true;
  if (!hub) return;
  hub->SetSoldierDir(forward, angle);
  heading._hubForwardSent = true;
}

void BakeRoleController::CloseChilForward() {
  if (Heading* heading = SentHeading()) {
    // Clearing both flags keeps a later hub from getting the old heading, and lets an equal
    // heading be sent again.
    heading->_hubForwardSent = false;
    heading->_hubHeadingWanted = false;
  }
  if (Parallal::PEffectHub* hub = effectHub.Get()) hub->CloseSoldierDir();
}

void BakeRoleController::TryClearEffect() { DeleteEffectHub(); }

void BakeRoleController::DeleteEffectHub() {
  if (Heading* heading = SentHeading()) {
    heading->_hubForwardSent = false;
    heading->_hubHeadingWanted = false;
  }
  // Turns effects off until the next InitEffectHub: without the want, BindEffects will not take a
  // new hub.
  _hubWanted = false;
  _hubAgent = nullptr;
  _hubAgentOwner = nullptr;
  Parallal::PEffectHub* hub = effectHub.Get();
  // The reference is dropped before the hub is handed back, so nothing here can reach a hub that
  // is already back with its manager.
  effectHub.Reset();
  _hubTaken = false;
  EffectMngr* effects = EffectMngr::TryInstance();
  if (hub && effects) effects->Retrieve(hub);
}

void BakeRoleController::SetPlayTimeIdle(bool play) { isPlayTimesIdle = play; }

// Besides allowing Layer1 in PlayAnimation, this flag keeps PlayAnim from starting effects; for
// such a model they come from ChildToAttack.
void BakeRoleController::SetUpAndDownPart(bool ispart) {
  isUpandDownPart = ispart;
  if (!ispart) return;
  if (SpriteBakerAnimController* player = Player()) player->ResetAlpha();
}

float BakeRoleController::GetPlayTime(AnimType anim) const {
  const SpriteBakerAnimController* player = Player();
  return player ? player->GetPlayTime(anim) : 0.0f;
}

bool BakeRoleController::IsAnimAvailable(AnimType type) const {
  const SpriteBakerAnimController* player = Player();
  return player && player->IsAnimAvailable(type);
}

void BakeRoleController::RepareAlpha() {
  if (SpriteBakerAnimController* player = Player()) player->RepareAlpha();
}

void BakeRoleController::SetAlpha(float alpha) {
  if (SpriteBakerAnimController* player = Player()) player->SetAlpha(alpha);
}

void BakeRoleController::ResetAlpha() {
  if (SpriteBakerAnimController* player = Player()) player->ResetAlpha();
}

void BakeRoleController::SetSelectEffect(bool select) {
  if (SpriteBakerAnimController* player = Player()) player->SetSelectEffect(select);
}

void BakeRoleController::SpriteBakerAnimReset() {
  if (SpriteBakerAnimController* player = Player()) player->CrossPlay(AnimType::Idle, 0, 0.0f);
}

int32_t BakeRoleController::GetAnimRandomOffset(AnimType type, int32_t rate) const {
  const SpriteBakerAnimController* player = Player();
  if (!isRandomAnim || !player || rate <= 0) return 0;
  // A clip of 30 frames at rate 3 gives a bound of 10, so soldiers start spread over its first
  // third. A clip of 2 frames gives 0 and starts at its beginning.
  const int32_t bound = player->GetFrameCount(type) / rate;
  if (bound <= 0) return 0;
  return velk::Random::Range(0, bound);
}

void BakeRoleController::PlayAnimation(AnimType type, bool useUpandDownPart, bool isOffect,
                                       bool playEffect) {
  if (IsDeathType(_tick->currPlayType)) return;
  // Normally the arm configuration maps the type for this role. In times-idle mode it is not
  // asked, and a clip that the model lacks becomes Idle.
  if (!isPlayTimesIdle) {
    type = ArmConfigManager::Instance()->GetAnimByRole(RoleID, type);
  } else if (SpriteBakerAnimController* player = Player(); player && !player->IsHaveAnim(type)) {
    type = AnimType::Idle;
  }
  const int32_t offset = isOffect ? GetAnimRandomOffset(type, kOffsetRate) : 0;
  const AnimLayer layer =
      useUpandDownPart && isUpandDownPart ? AnimLayer::Layer1 : AnimLayer::Layer0;
  PlayAnim(type, offset, layer, playEffect);
}

void BakeRoleController::PlayAnim(int32_t type, int32_t offset, AnimLayer layer, bool playEffect) {
  PlayAnim(static_cast<AnimType>(type), offset, layer, playEffect);
}

void BakeRoleController::PlayAnim(AnimType type, int32_t offset, AnimLayer layer, bool playEffect) {
  SpriteBakerAnimController* player = Player();
  if (!player) return;
  // Recorded before the clip is tried, so a death type locks out later plays even when Play
  // returns false.
  _tick->currPlayType = type;
  // ChildToAttack compares with this type, so a Layer0 play lets the same attack start again.
  if (layer == AnimLayer::Layer0) currChildPlayType = type;
  const bool started = player->Play(type, offset, _currAnimSpeed, layer);
  // Returning here skips BindEffects, so an idle countdown armed earlier keeps running.
  if (!started || !playEffect || isUpandDownPart) return;
  if (isPlayTimesIdle) {
    PlayRoleIdleEffect(true, type, offset, _currAnimSpeed);
  } else {
    PlayRoleAnimEffect(true, type, offset, _currAnimSpeed);
  }
}

void BakeRoleController::PlayRoleAnimEffect(bool play, AnimType type, int32_t offset,
                                            float changeSpeed) {
  BindEffects(false, play, type, offset, changeSpeed);
}

void BakeRoleController::PlayRoleIdleEffect(bool play, AnimType type, int32_t offset,
                                            float changeSpeed) {
  BindEffects(true, play, type, offset, changeSpeed);
}

void BakeRoleController::BindEffects(bool idleFlavour, bool play, AnimType type, int32_t offset,
                                     float changeSpeed) {
  // Any new clip first disarms the idle countdown; the end of this method arms it again for idles.
  _tick->timeChangeAnim = -1.0f;
  if (!play) return;
  const SpriteBakerAnimController* player = Player();
  const float allTime = player ? player->GetPlayTime(type) : 0.0f;
  const float speed = player ? player->GetSpeed(type) : 1.0f;
  const float startSeconds = static_cast<float>(offset) / kFramesPerSecond;
  Parallal::PEffectHub* hub = effectHub.Get();
  // The configuration is read only when its answer could matter, that is with a hub or the want of
  // one.
  const RoleAction* action = hub || _hubWanted ? SkillConfigManager::Instance()->GetRoleAnim(
                                                     RoleID, static_cast<int32_t>(type))
                                               : nullptr;
  // A clip without a configured action takes no hub, so a soldier that merely stands or walks
  // without effects does not occupy one.
  if (!hub && action) hub = TakeHub();
  if (!hub && _hubWanted && !action) {
    nextPlayType = AnimType::None;
    BindWithoutHub(type);
  } else if (hub) {
    // With a loop count, the hub gets PlayEndAnimCallBack to run after that many loops, and
    // nextPlayType says what follows. Otherwise both are cleared, or the clip before this one
    // could still chain its follower.
    if (action && action->loopCount > 0) {
      nextPlayType = static_cast<AnimType>(action->nextActionType);
      hub->SetEndAnimCallBack(action->loopCount,
                              Callback(this, &BakeRoleController::PlayEndAnimCallBack));
    } else {
      nextPlayType = AnimType::None;
      hub->SetEndAnimCallBack(0, Callback());
    }
    hub->ChangeAnim(type, allTime, startSeconds, speed, changeSpeed,
                    idleFlavour ? type == AnimType::Idle : true);
  }
  // In times-idle mode each idle type arms the countdown; otherwise the role must also pass the
  // IsHaveRatAnim check for Idle.
  const bool arm = idleFlavour ? IsIdleType(type)
                               : IsIdleType(type) && ArmConfigManager::Instance()->IsHaveRatAnim(
                                                         RoleID, AnimType::Idle);
  if (!arm) return;
  _tick->currTime = 0.0f;
  // What is left of the clip after the random start: 2 s with an offset of 15 frames at speed 1
  // leaves 1.5 s.
  _tick->timeChangeAnim = allTime - startSeconds * speed;
}

bool BakeRoleTickPatched() {
  // The slot is looked up once, on the first call, but its patch is read each time, so one put in
  // later is noticed.
  static const velk::PatchSlot* const slot = [] {
    std::span<const velk::MethodInfo> ticks =
        velk::ClassOf<BakeRoleController>().FindMethods("Tick");
    return ticks.empty() ? nullptr : ticks.front().slot;
  }();
  return slot && slot->patch;
}

void BakeRoleController::Tick(float deltaTime) {
  BakeRoleTickState& tick = *_tick;
  // Zero or less means disarmed; BindEffects writes -1 for that.
  if (tick.timeChangeAnim <= 0.0f) return;
  tick.currTime += deltaTime;
  if (tick.currTime < tick.timeChangeAnim) return;
  // Reset before playing: if the new clip does not start, the next try comes a whole interval
  // later and not on the next frame.
  tick.currTime = 0.0f;
  if (!isPlayTimesIdle) {
    PlayAnimation(AnimType::Idle, false, true, true);
    return;
  }
  // With randomRunTime at 3, the index goes 1, 2, 3 through three plain idles. At 4 IdleA plays, a
  // new run length is drawn and the index returns to 1.
  if (randomSkillIndex > randomRunTime) {
    randomRunTime =
        static_cast<int8_t>(velk::Random::Range(playRandomSkillMinLimit, playRandomSkillMaxLimit));
    randomSkillIndex = 1;
    PlayAnimation(AnimType::IdleA, false, true, true);
  } else {
    randomSkillIndex += 1;
    PlayAnimation(AnimType::Idle, false, true, true);
  }
}

void BakeRoleController::PlayEndAnimCallBack() {
  if (nextPlayType == AnimType::None) return;
  PlayAnim(nextPlayType, 0, AnimLayer::Layer0, true);
}

void BakeRoleController::IdleA() {
  if (IsDeathType(_tick->currPlayType)) return;
  const AnimType type = ArmConfigManager::Instance()->GetAnimByRole(RoleID, AnimType::IdleA);
  PlayAnim(type, GetAnimRandomOffset(type, kOffsetRate), PlainLayer(), true);
}

void BakeRoleController::IdleC() {
  if (IsDeathType(_tick->currPlayType)) return;
  const AnimType type = ArmConfigManager::Instance()->GetAnimByRole(RoleID, AnimType::IdleC);
  PlayAnim(type, GetAnimRandomOffset(type, kOffsetRate), PlainLayer(), true);
}

void BakeRoleController::Walk(bool playEffect) {
  if (IsDeathType(_tick->currPlayType)) return;
  // A model without a walk clip runs instead. Unlike IdleA and IdleC, the type is not mapped
  // through the arm configuration.
  const AnimType type = IsAnimAvailable(AnimType::Walk) ? AnimType::Walk : AnimType::Run;
  PlayAnim(type, GetAnimRandomOffset(type, kOffsetRate), PlainLayer(), playEffect);
}

// Plays an attack on Layer2 at speed 1, whatever speed the soldier has, and starts its effects. It
// leaves currPlayType alone, so the rest of the class does not see this clip as the current one.
bool BakeRoleController::ChildToAttack(AnimType anim) {
  if (anim == currChildPlayType) return false;
  SpriteBakerAnimController* player = Player();
  const int32_t offset = GetAnimRandomOffset(anim, kOffsetRate);
  // Set before Play, so an attack that could not start is not tried again until another type has
  // taken its place.
  currChildPlayType = anim;
  if (!player || !player->Play(anim, offset, 1.0f, AnimLayer::Layer2)) return false;
  PlayRoleAnimEffect(true, anim, offset, 1.0f);
  return true;
}

bool BakeRoleController::IsFading() const {
  const Fades* fades = RunningFades();
  return fades && (fades->diedTweener.Get() || fades->transparentTweener.Get());
}

BakeRoleController::Fades& BakeRoleController::Fading() {
  Aside& aside = MakeAside();
  if (!aside.fades) aside.fades = std::make_unique<Fades>();
  return *aside.fades;
}

// Frees the fade block when no tween runs and no callback waits. A Fades reference or pointer held
// by the caller may dangle after this, so fetch it anew through RunningFades.
void BakeRoleController::DropFadesWhenIdle() {
  const Fades* fades = RunningFades();
  if (!fades || fades->diedTweener.Get() || fades->transparentTweener.Get()) return;
  if (fades->unloadAction || fades->transparentCallback) return;
  _aside->fades.reset();
  DropAsideWhenIdle();
}

void BakeRoleController::Death(Callback back) {
  // A body that is already dying does not start over; the second caller is answered at once.
  if (IsDeathType(_tick->currPlayType)) {
    if (back) back();
    return;
  }
  PlayAnim(AnimType::Death, 0, AnimLayer::Layer0, true);
  RepareAlpha();
  SetAlpha(1.0f);
  Fades& fades = Fading();
  KillTween(fades.diedTweener);
  // Places the fade at the end of the clip: a death of 2 s waits 1.5 s and fades over the last 0.5
  // s. A clip shorter than 0.5 s starts fading at once and the fade outlasts it.
  const float delay = std::max(0.0f, GetPlayTime(AnimType::Death) - kDeathFadeSeconds);
  // The setter holds the controller weakly, so a step that comes after its end does nothing.
  velk::Weak<BakeRoleController> self(this);
  velk::Tweener<float>* tween = velk::TweenManager::To(
      this, nullptr,
      [self](float value) {
        if (BakeRoleController* controller = self.Get()) controller->SetAlpha(value);
      },
      0.0f, kDeathFadeSeconds);
  tween->From(1.0f)->SetDelay(delay);
  tween->OnComplete(Callback::Closure(this, [this, back] {
    ResetAlpha();
    // The body stays faded out in its own block under the opaque look; its shadow goes with it.
    if (SpriteBakerAnimController* player = Player()) player->HideShadow();
    // The finished tween is cleared first, so the fade block can be freed. The callback comes last
    // because it may start new work on this controller.
    if (Fades* running = RunningFades()) running->diedTweener = nullptr;
    DropFadesWhenIdle();
    if (back) back();
  }));
  fades.diedTweener = tween;
}

void BakeRoleController::ToSetToTransparent(float start, float end, float time, Callback back,
                                            Callback unload) {
  Fades& fades = Fading();
  // Callbacks of an earlier fade are overwritten without being run. `unload` is for the case where
  // AutoRecovery breaks the fade off; a fade that finishes drops it and runs `back`.
  fades.unloadAction = std::move(unload);
  fades.transparentCallback = std::move(back);
  RepareAlpha();
  KillTween(fades.transparentTweener);
  velk::Weak<BakeRoleController> self(this);
  velk::Tweener<float>* tween = velk::TweenManager::To(
      this, nullptr,
      [self](float value) {
        if (BakeRoleController* controller = self.Get()) controller->SetAlpha(value);
      },
      end, time);
  tween->From(start);
  tween->OnComplete(Callback::Closure(this, [this, end] {
    ResetAlpha();
    // Only a fade to nothing takes the shadow away; a fade in leaves it.
    if (end <= 0.0f) {
      if (SpriteBakerAnimController* player = Player()) player->HideShadow();
    }
    // The callback may start the next fade: take it out before it runs.
    Callback done;
    if (Fades* running = RunningFades()) {
      done = std::move(running->transparentCallback);
      running->transparentTweener = nullptr;
      running->unloadAction = nullptr;
      running->transparentCallback = nullptr;
    }
    DropFadesWhenIdle();
    if (done) done();
  }));
  fades.transparentTweener = tween;
}

void BakeRoleController::KillTween(velk::Weak<velk::Tween>& tween) {
  if (velk::Tween* running = tween.Get()) running->Kill(false);
  // Killed without completing, so the completion callback and the caller's `back` do not run.
  tween = nullptr;
}

void BakeRoleController::OnCollect() {
  Fades* fades = RunningFades();
  if (!fades) return;
  KillTween(fades->transparentTweener);
  KillTween(fades->diedTweener);
  // Callbacks still waiting keep the block alive, which lets AutoRecovery run `unload` after this.
  DropFadesWhenIdle();
}

// Breaks the fade off when the pool wants the model back. The model is reset and disabled first,
// and `unload` is moved out and run last, since it may hand the model to its next user. The fade's
// own callback is discarded.
void BakeRoleController::AutoRecovery() {
  OnCollect();
  ResetAlpha();
  Disable();
  Callback unload;
  if (Fades* fades = RunningFades()) {
    unload = std::move(fades->unloadAction);
    fades->unloadAction = nullptr;
    fades->transparentCallback = nullptr;
  }
  DropFadesWhenIdle();
  if (unload) unload();
}

void BakeRoleController::Disable() {
  ForgetSentHeading();
  // Lifts the death lock, so a pooled model can play again.
  _tick->currPlayType = AnimType::None;
  currChildPlayType = AnimType::None;
  nextPlayType = AnimType::None;
  if (SpriteBakerAnimController* player = Player()) {
    // Puts the model on the start of Idle before the player is disabled, so its next use does not
    // open on the old pose.
    SpriteBakerAnimReset();
    player->Disable();
  }
  isPlayTimesIdle = false;
  DeleteEffectHub();
  DropAsideWhenIdle();
}

void BakeRoleController::OnDestroy() {
  _takesAims = false;
  // Takes the state back if it is lent, so the owner's memory no longer counts as bound to this
  // controller.
  ReturnTickState(_tick);
  DeleteEffectHub();
  if (SpriteBakerAnimController* player = Player()) player->Destroy();
  spriteBakerAnimController = nullptr;
  _bHaveBakerAnim = false;
}
