/*
 * Moves, shows and retires the effect objects that belong to an arm on the map. SetEffectData
 * stores the request, then either shows the object already made or starts a load, whose callback
 * instantiates the prefab, calls ResLoadBack and ends in ShowArmEffect. From then on Tick places
 * and turns the object, and currStage carries the progress between the calls. An effect that has
 * ended sits in WaitReceive until Receive hides its object, which stays ready for the next
 * SetEffectData. The derived kinds read their own parameters before handing over to the base,
 * because the base may show the effect within the same call.
 */
#include "world/troops/effect/arm_effect.h"

#include <bit>
#include <cmath>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "common/effects/n_art_gfx_player.h"
#include "engine/anim/animation.h"
#include "engine/base/log.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/line_renderer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/fight/fight_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"
#include "world/troops/arm/r_arm.h"
#include "world/troops/effect/arm_effect_manager.h"

namespace {

constexpr float kDustAlpha = 0.5f;
constexpr float kDefaultFade = 0.5f;
constexpr float kLodScaleStep = 0.01f;
constexpr float kLineShare = 0.2f;
constexpr float kEmptyArmScale = 0.5f;
// Compared with a squared length, so a direction shorter than about 0.00001 counts as none.
constexpr float kMinDirection = 1e-10f;
constexpr int kLinePoints = 4;

/// Horizontal part of a direction; false when there is none.
bool Flat(velk::Vector3 v, velk::Vector3& out) {
  // The output is written even when the result is false, so test the result before using it. A
  // vertical direction such as (0, 5, 0) flattens to zero and gives false.
  out = {v.x, 0.0f, v.z};
  return out.SqrMagnitude() > kMinDirection;
}

// An unknown arm, or a missing castle manager, yields the world origin.
velk::Vector3 TargetPosition(int64_t uid, bool isArm) {
  if (isArm) {
    RArm* arm = ArmManager::Instance()->GetRArmy(uid);
    return arm ? arm->GetPosition() : velk::Vector3::Zero();
  }
  const CastleManager* castles = CastleManager::TryInstance();
  return castles ? castles->GetCastleWorldPos(uid) : velk::Vector3::Zero();
}

}  // namespace

ArmEffectBase::ArmEffectBase() = default;

ArmEffectBase::~ArmEffectBase() = default;

velk::Transform* ArmEffectBase::EffectObject() const { return effectObject.Get(); }

RArm* ArmEffectBase::Arm() const {
  // Looked up again only when the live render arms changed: until then the manager's map holds
  // the same arm under the id, and the arm is alive or not as the lookup would find it.
  const uint64_t stamp = ArmManager::AliveArmsStamp();
  if (stamp != _armSeenStamp) {
    // A miss is remembered like a hit: null stays the answer until the stamp changes.
    _armSeen = velk::Ref<RArm>(ArmManager::Instance()->GetRArmy(armId));
    _armSeenStamp = ArmManager::AliveArmsStamp();
  }
  return _armSeen.Get();
}

void ArmEffectBase::SetArmId(int64_t uid) {
  // The stamp follows the arm manager and knows nothing of this effect's id, so without this Arm
  // would go on returning the previous arm after a change of id.
  if (uid != armId) ForgetArm();
  armId = uid;
}

void ArmEffectBase::ForgetArm() const {
  _armSeen.Reset();
  _armSeenStamp = 0;
}

// Whole numbers are accepted as well, so an int64_t 3 reads as 3.0. A missing index, an empty
// parameter or a position gives the fallback.
float ArmEffectBase::FloatParm(size_t index, float fallback) const {
  if (index >= effectParms.size()) return fallback;
  const ArmEffectParm& parm = effectParms[index];
  if (const double* number = std::get_if<double>(&parm)) return float(*number);
  if (const int64_t* integer = std::get_if<int64_t>(&parm)) return float(*integer);
  return fallback;
}

// Stricter than FloatParm: a double is not converted, so 2.5 gives the fallback. ArmTargetEffect
// relies on this to tell an id from a time.
int64_t ArmEffectBase::IntParm(size_t index, int64_t fallback) const {
  if (index >= effectParms.size()) return fallback;
  const int64_t* integer = std::get_if<int64_t>(&effectParms[index]);
  return integer ? *integer : fallback;
}

bool ArmEffectBase::VectorParm(size_t index, velk::Vector3& out) const {
  if (index >= effectParms.size()) return false;
  const velk::Vector3* vector = std::get_if<velk::Vector3>(&effectParms[index]);
  // On a mismatch the caller's value is left untouched.
  if (vector) out = *vector;
  return vector != nullptr;
}

const std::string& ArmEffectBase::GetPath() const {
  // Static, so that the returned reference stays valid when no path has been set yet.
  static const std::string kNone;
  return effectPath ? *effectPath : kNone;
}

void ArmEffectBase::SetEffectData(int64_t uid, const std::string& path, float scale,
                                  std::vector<ArmEffectParm> parms) {
  SetArmId(uid);
  if (!effectPath || *effectPath != path) {
    ArmEffectManager* manager = ArmEffectManager::TryInstance();
    effectPath = manager ? manager->SharePath(path) : std::make_shared<const std::string>(path);
  }
  effectScale = scale;
  effectParms = std::move(parms);
  // Set before showing, because overrides build on it: ArmMoveEffect replaces it with ShowTween,
  // and ArmPreEffect would refuse to show while a reused effect still stood at WaitReceive.
  currStage = ArmEffectStage::ShowIng;
  // An existing object is shown without comparing it with the path, so an effect must be reused
  // for the path its object was made from.
  if (isHaveObj) {
    ShowArmEffect();
  } else {
    LoadRes();
  }
}

void ArmEffectBase::LoadRes() {
  // A held reference means that a load was already started. New data set in the meantime needs no
  // second load, since the callback shows the effect with whatever the fields hold by then.
  if (assetRef) return;
  // The callback may run after the effect is gone, so it holds a weak reference instead of keeping
  // the effect alive.
  velk::Weak<ArmEffectBase> self(this);
  assetRef = ResManager::Instance()->AsyncLoad(
      GetPath(), ResManager::LoadCallback::Closure(this, [self](velk::Object* asset) {
        if (ArmEffectBase* effect = self.Get()) effect->OnLoaded(asset);
      }));
}

void ArmEffectBase::OnLoaded(velk::Object* asset) {
  // A load can finish after Destroy, and an instance made then would miss the clean-up done there.
  if (isDestroyed) return;
  auto* prefab = velk::Cast<velk::PrefabAsset>(asset);
  if (!prefab) {
    velk::LogError("ArmEffect: {} did not load", GetPath());
    return;
  }
  velk::SceneObject* instance = prefab->Instantiate(nullptr);
  if (!instance) return;
  velk::Transform* object = instance->GetTransform();
  ArmEffectManager* manager = ArmEffectManager::Instance();
  object->SetParent(manager->GetRoot(), true);
  object->SetLocalScale(velk::Vector3::One() * effectScale);
  effectObject = object;
  isHaveObj = true;
  // The order matters here. ResLoadBack reads effectObject, so the object is stored first, and
  // ShowArmEffect uses the renderers, clips, scale or stage that ResLoadBack leaves behind. The
  // player is likewise initialised before SetEffectShow plays it.
  ResLoadBack();
  NArtToolkit::NArtGFXPlayer* player = instance->GetComponent<NArtToolkit::NArtGFXPlayer>();
  gfxPlayer = velk::Weak<NArtToolkit::NArtGFXPlayer>(player);
  if (player) player->Init();
  ShowArmEffect();
}

void ArmEffectBase::ShowArmEffect() { SetEffectShow(true); }

void ArmEffectBase::SetEffectShow(bool isShow) {
  velk::Transform* object = effectObject.Get();
  if (!object) return;
  // Each show or hide puts effectScale back, so an override that wants another scale must set it
  // after calling the base.
  object->SetLocalScale(velk::Vector3::One() * effectScale);
  object->GetSceneObject()->SetActive(isShow);
  if (NArtToolkit::NArtGFXPlayer* player = gfxPlayer.Get()) {
    // Stopping first makes a reused effect start over, and on hiding it leaves nothing playing.
    player->Stop();
    if (isShow) player->Play(NArtToolkit::NArtGFXPlayer::WorldQuality(), false);
  }
}

void ArmEffectBase::Tick(float deltaTime) {
  Actor::Tick(deltaTime);
  SetPos();
}

void ArmEffectBase::SetPos() {
  if (velk::Transform* object = effectObject.Get()) object->SetPosition(GetArmPos());
}

velk::Vector3 ArmEffectBase::GetArmPos() const {
  RArm* arm = Arm();
  return arm ? arm->GetPosition() : velk::Vector3::Zero();
}

// Closing changes the stage and leaves the object visible; hiding it is the work of Receive.
void ArmEffectBase::CloseEffect() { currStage = ArmEffectStage::WaitReceive; }

void ArmEffectBase::CloseEffectImmediately() { currStage = ArmEffectStage::WaitReceive; }

void ArmEffectBase::ReShowEffectData() { currStage = ArmEffectStage::ShowIng; }

// Keeps the instance and the asset reference, so that the next SetEffectData takes the branch
// without a load.
void ArmEffectBase::Receive() {
  if (velk::Transform* object = effectObject.Get()) object->SetLocalPosition(velk::Vector3::Zero());
  SetEffectShow(false);
  currStage = ArmEffectStage::CloseIng;
}

void ArmEffectBase::Destroy() {
  Actor::Destroy();
  // The reference is empty when no load was ever started, and the object may be missing when the
  // load has not finished, so each is checked on its own.
  if (assetRef) assetRef->Release();
  assetRef.Reset();
  if (velk::Transform* object = effectObject.Get()) object->GetSceneObject()->Destroy();
  effectObject.Reset();
  gfxPlayer.Reset();
  isHaveObj = false;
  ForgetArm();
}

void ArmCommonEffect::SetEffectData(int64_t uid, const std::string& path, float scale,
                                    std::vector<ArmEffectParm> parms) {
  _time = 0.0f;
  // Stored first because FloatParm reads the member, then moved on to the base, which stores them
  // again. Parameter 0 is the close time and parameter 1 the yaw: {3, 90.0} closes after 3 and
  // turns by 90, while an empty list means no close time and no turn.
  effectParms = std::move(parms);
  _closeTime = FloatParm(0, -1.0f);
  _yaw = FloatParm(1, 0.0f);
  ArmEffectBase::SetEffectData(uid, path, scale, std::move(effectParms));
}

void ArmCommonEffect::ShowArmEffect() {
  ArmEffectBase::ShowArmEffect();
  if (velk::Transform* object = effectObject.Get())
    object->SetLocalRotation(velk::Quaternion::Euler(0.0f, _yaw, 0.0f));
}

void ArmCommonEffect::Tick(float deltaTime) {
  ArmEffectBase::Tick(deltaTime);
  // A negative close time means that the effect runs until it is closed from outside, while 0 ends
  // it on the first tick.
  if (_closeTime < 0.0f || IsWaitReceive()) return;
  // Counts from SetEffectData, with or without a loaded object. With a close time of 1 and ticks
  // of 0.4 the sum goes 0.4, 0.8, 1.2, so the third tick ends the effect.
  _time += deltaTime;
  if (_time >= _closeTime) currStage = ArmEffectStage::WaitReceive;
}

void ArmLodEffect::ShowArmEffect() {
  ArmCommonEffect::ShowArmEffect();
  velk::Transform* object = effectObject.Get();
  if (!object) return;
  ArmManager* arms = ArmManager::Instance();
  if (auto* renderer = object->GetSceneObject()->GetComponentInChildren<velk::MeshRenderer>(true)) {
    RArm* arm = Arm();
    const LArm* logic = arm ? arm->_lArm() : nullptr;
    velk::MaterialPropertyBlock block;
    // The renderer's current block is read first, so that the colour is added to the values it
    // already holds.
    renderer->GetPropertyBlock(block);
    block.SetColor("_MainColor", arms->GetLodModelColor(logic && logic->IsMyself));
    renderer->SetPropertyBlock(&block);
  }
  // Comes after the base call, which has just set effectScale; for this kind the manager's scale
  // takes its place.
  ApplyScale(arms->GetlodScale());
}

void ArmLodEffect::ApplyScale(float scale) {
  _appliedScale = scale;
  if (velk::Transform* object = effectObject.Get())
    object->SetLocalScale(velk::Vector3::One() * scale);
}

void ArmLodEffect::Tick(float deltaTime) {
  ArmCommonEffect::Tick(deltaTime);
  const float scale = ArmManager::Instance()->GetlodScale();
  // Compared with the scale last applied, not with that of the last frame, so slow changes add up.
  // From 1.0, the scales 1.004 and 1.008 are skipped and 1.012 is applied.
  if (effectObject && std::fabs(scale - _appliedScale) > kLodScaleStep) ApplyScale(scale);
}

void ArmMoveEffect::SetEffectData(int64_t uid, const std::string& path, float scale,
                                  std::vector<ArmEffectParm> parms) {
  effectParms = std::move(parms);
  _fadeTime = FloatParm(0, kDefaultFade);
  ArmEffectBase::SetEffectData(uid, path, scale, std::move(effectParms));
}

void ArmMoveEffect::ResLoadBack() {
  _renderers.clear();
  if (velk::Transform* object = effectObject.Get()) {
    for (velk::Renderer* renderer :
         object->GetSceneObject()->GetComponentsInChildren<velk::Renderer>(true))
      _renderers.emplace_back(renderer);
  }
}

void ArmMoveEffect::SetAlpha(float alpha) {
  // Remembered apart from the materials, because the next fade starts from this value.
  _alpha = alpha;
  for (const velk::Weak<velk::Renderer>& weak : _renderers) {
    velk::Renderer* renderer = weak.Get();
    if (!renderer) continue;
    if (velk::Material* material = renderer->GetMaterial())
      material->SetColor("_TintColor", {1.0f, 1.0f, 1.0f, alpha});
  }
}

void ArmMoveEffect::StopFade() {
  if (velk::Tween* fade = _fade.Get()) fade->Kill();
  _fade.Reset();
}

void ArmMoveEffect::FadeTo(float end, ArmEffectStage after) {
  // One fade at a time: two tweens running together would both write the alpha, and the older one
  // could set its own final stage later.
  StopFade();
  // The tween's callbacks hold the effect weakly, so a step that comes after the effect is gone
  // changes nothing.
  velk::Weak<ArmMoveEffect> self(this);
  velk::Tween* fade = velk::TweenManager::To(
      this, [self] { return self ? self->_alpha : 0.0f; },
      [self](float alpha) {
        if (ArmMoveEffect* effect = self.Get()) effect->SetAlpha(alpha);
      },
      end, _fadeTime);
  fade->OnComplete(velk::Delegate<void()>::Closure(this, [self, after] {
    ArmMoveEffect* effect = self.Get();
    if (!effect) return;
    // The finished tween is let go before the stage changes, so a later StopFade finds nothing to
    // kill.
    effect->_fade.Reset();
    effect->currStage = after;
  }));
  _fade = fade;
}

void ArmMoveEffect::ShowArmEffect() {
  ArmEffectBase::ShowArmEffect();
  if (!effectObject) return;
  // The fade starts from the current alpha, which on a reused effect is left over from its last
  // use.
  SetAlpha(0.0f);
  currStage = ArmEffectStage::ShowTween;
  FadeTo(kDustAlpha, ArmEffectStage::ShowIng);
}

void ArmMoveEffect::ReShowEffectData() {
  // Acts during a fade-out and otherwise does nothing. The dust rises again from its current
  // alpha, for example from 0.2 to 0.5, without dropping to 0 first.
  if (currStage != ArmEffectStage::CloseTween) return;
  StopFade();
  currStage = ArmEffectStage::ShowTween;
  FadeTo(kDustAlpha, ArmEffectStage::ShowIng);
}

void ArmMoveEffect::CloseEffect() {
  StopFade();
  // With no object there is nothing to fade, so the effect is done at once.
  if (!effectObject) {
    currStage = ArmEffectStage::WaitReceive;
    return;
  }
  currStage = ArmEffectStage::CloseTween;
  // A close during the fade-in, say at 0.2, first jumps to 0.5, so the fade-out runs over the
  // whole range.
  SetAlpha(kDustAlpha);
  FadeTo(0.0f, ArmEffectStage::WaitReceive);
}

void ArmMoveEffect::Tick(float deltaTime) {
  ArmEffectBase::Tick(deltaTime);
  velk::Transform* object = effectObject.Get();
  RArm* arm = Arm();
  const LArm* logic = arm ? arm->_lArm() : nullptr;
  velk::Vector3 back;
  // The heading is negated, so the dust faces against the march. An arm without a horizontal
  // heading leaves the last rotation in place.
  if (object && logic && Flat(-logic->GetCurDir(), back)) object->SetRotation(LookingAlong(back));
}

velk::Quaternion ArmMoveEffect::LookingAlong(velk::Vector3 back) {
  // Bits are compared instead of values, so 0.0 and -0.0 count as different headings and the kept
  // rotation is exactly the one computed for this input.
  const bool same = std::bit_cast<uint32_t>(back.x) == std::bit_cast<uint32_t>(_lookedAlong.x) &&
                    std::bit_cast<uint32_t>(back.y) == std::bit_cast<uint32_t>(_lookedAlong.y) &&
                    std::bit_cast<uint32_t>(back.z) == std::bit_cast<uint32_t>(_lookedAlong.z);
  if (!same) {
    _look = velk::Quaternion::LookRotation(back);
    _lookedAlong = back;
  }
  return _look;
}

void ArmMoveEffect::Destroy() {
  // Stopped before the base destroys the object, so that no fade goes on writing to its materials.
  StopFade();
  _renderers.clear();
  ArmEffectBase::Destroy();
}

void ArmTargetEffect::SetEffectData(int64_t uid, const std::string& path, float scale,
                                    std::vector<ArmEffectParm> parms) {
  effectParms = std::move(parms);
  // Only an id names the target: the world facade's mark passes a time here.
  _target = IntParm(0, FightManager::Instance()->GetEnemyUid(uid));
  // Decided once for each SetEffectData: a target that is not a known arm at this moment is
  // treated as a castle from then on.
  _targetIsArm = ArmManager::Instance()->GetRArmy(_target) != nullptr;
  ArmEffectBase::SetEffectData(uid, path, scale, std::move(effectParms));
}

void ArmTargetEffect::Tick(float deltaTime) {
  ArmEffectBase::Tick(deltaTime);
  velk::Transform* object = effectObject.Get();
  if (!object) return;
  // Runs from the target to the mark, so the mark faces away from its target. With the target at
  // the origin and the mark at (3, 0, 4) the facing is (0.6, 0, 0.8). The base tick has already
  // moved the mark, so the direction fits this frame.
  const velk::Vector3 toEffect = object->GetPosition() - TargetPosition(_target, _targetIsArm);
  velk::Vector3 facing;
  // A target right at the mark keeps the last facing.
  if (Flat(toEffect.Normalized(), facing)) object->SetForward(facing);
}

void ArmLineEffect::SetEffectData(int64_t uid, const std::string& path, float scale,
                                  std::vector<ArmEffectParm> parms) {
  constexpr size_t kLineParms = 4;
  velk::Vector3 start;
  velk::Vector3 end;
  // Exactly four parameters in this order: target id, close time, start offset, end offset. They
  // are checked before the move, since a moved-from list could no longer be tested. On a mismatch
  // the earlier target, offsets and times stay in use.
  const bool valid = parms.size() == kLineParms && std::holds_alternative<int64_t>(parms[0]) &&
                     !std::holds_alternative<std::monostate>(parms[1]) &&
                     std::holds_alternative<velk::Vector3>(parms[2]) &&
                     std::holds_alternative<velk::Vector3>(parms[3]);
  if (valid) {
    effectParms = std::move(parms);
    _target = IntParm(0, -1);
    _closeTime = FloatParm(1, -1.0f);
    VectorParm(2, start);
    VectorParm(3, end);
    _mOffset = start;
    _tarOffset = end;
    _time = 0.0f;
    _targetIsArm = ArmManager::Instance()->GetRArmy(_target) != nullptr;
  } else {
    velk::LogError("--->");
  }
  ArmEffectBase::SetEffectData(uid, path, scale, effectParms);
}

void ArmLineEffect::ResLoadBack() {
  _lines.clear();
  if (velk::Transform* object = effectObject.Get()) {
    for (velk::LineRenderer* line :
         object->GetSceneObject()->GetComponentsInChildren<velk::LineRenderer>(true))
      _lines.emplace_back(line);
  }
}

void ArmLineEffect::Tick(float deltaTime) {
  ArmEffectBase::Tick(deltaTime);
  // The list is filled by ResLoadBack, so the time starts to count once the lines exist, unlike in
  // ArmCommonEffect, where it also runs during the load.
  if (_closeTime < 0.0f || _lines.empty() || IsWaitReceive()) return;
  RArm* arm = Arm();
  const LArm* logic = arm ? arm->_lArm() : nullptr;
  const velk::Vector3 armPos = logic ? logic->GetCurPosition() : velk::Vector3::Zero();
  // The points are relative to the arm: its position is subtracted from the target's, while the
  // start offset is used as it is.
  const velk::Vector3 target =
      FightManager::Instance()->GetUidPos(_target, _targetIsArm) - armPos + _tarOffset;
  const velk::Vector3 from = _mOffset;
  const velk::Vector3 span = target - from;
  // The inner points lie a fifth of the way in from either end. From x = 0 to x = 10 the four
  // points are at 0, 2, 8 and 10.
  const velk::Vector3 points[kLinePoints] = {from, from + span * kLineShare,
                                             target - span * kLineShare, target};
  for (const velk::Weak<velk::LineRenderer>& weak : _lines) {
    if (velk::LineRenderer* line = weak.Get()) {
      line->SetPositionCount(kLinePoints);
      line->SetPositions(points);
    }
  }
  _time += deltaTime;
  if (_time >= _closeTime) currStage = ArmEffectStage::WaitReceive;
}

void ArmPreEffect::ResLoadBack() {
  if (velk::Transform* object = effectObject.Get()) {
    _animation = velk::Weak<velk::Animation>(
        object->GetSceneObject()->GetComponentInChildren<velk::Animation>(true));
  }
  // Catches a close that came during the load. OnLoaded calls ShowArmEffect next, which returns at
  // WaitReceive, so the start animation of an effect already closed does not play.
  const bool closed = currStage == ArmEffectStage::CloseTween ||
                      currStage == ArmEffectStage::WaitReceive ||
                      currStage == ArmEffectStage::CloseIng;
  if (closed) currStage = ArmEffectStage::WaitReceive;
}

void ArmPreEffect::ShowArmEffect() {
  if (currStage == ArmEffectStage::WaitReceive) return;
  currStage = ArmEffectStage::ShowTween;
  ArmEffectBase::ShowArmEffect();
  // Drops a countdown left from an earlier close.
  _closeIn = -1.0f;
  PlayClip("a_ui_armselmove_start");
  if (velk::Animation* clips = _animation.Get()) {
    // Queued after PlayClip, which stops the other clips and would otherwise cut the loop off.
    clips->PlayQueued("a_ui_armselmove_loop", velk::QueueMode::CompleteOthers,
                      velk::PlayMode::StopAll);
  }
  RArm* arm = Arm();
  const bool hasGroups = arm && !arm->Groups().empty();
  // Replaces the scale the base has just set: full size for an arm with groups, half size for one
  // without groups or not found.
  if (velk::Transform* object = effectObject.Get())
    object->SetLocalScale(velk::Vector3::One() * (hasGroups ? 1.0f : kEmptyArmScale));
}

void ArmPreEffect::ReShowEffectData() {
  // An effect already on show is left alone, so that its start clip does not begin again.
  if (currStage == ArmEffectStage::ShowTween || currStage == ArmEffectStage::ShowIng) return;
  // Must come first, because ShowArmEffect returns at WaitReceive. Without an object yet, this
  // stage also lets the pending load show the effect when it arrives.
  currStage = ArmEffectStage::ShowIng;
  if (effectObject) ShowArmEffect();
}

void ArmPreEffect::CloseAfter(float seconds) {
  currStage = ArmEffectStage::CloseTween;
  _closeIn = seconds;
}

float ArmPreEffect::PlayClip(const char* name) {
  velk::Animation* clips = _animation.Get();
  if (!clips || !clips->Play(name, velk::PlayMode::StopAll)) return 0.0f;
  velk::AnimationState* state = clips->GetState(name);
  return state ? state->GetLength() : 0.0f;
}

// Without a clip player (or the clip) the effect closes at once rather than never.
void ArmPreEffect::CloseEffect() { CloseAfter(PlayClip("a_ui_armselmove_end")); }

void ArmPreEffect::CloseEffectImmediately() { CloseAfter(PlayClip("a_ui_armselmove_fade")); }

void ArmPreEffect::TweenShowBack() { PlayClip("a_ui_armselmove_loop"); }

void ArmPreEffect::Tick(float deltaTime) {
  ArmEffectBase::Tick(deltaTime);
  // A negative value means that no countdown is running. A length of 0 passes this test and ends
  // on the next tick; a clip of 0.5 with ticks of 0.2 goes 0.3, 0.1, -0.1 and ends on the third.
  if (currStage != ArmEffectStage::CloseTween || _closeIn < 0.0f) return;
  _closeIn -= deltaTime;
  if (_closeIn <= 0.0f) {
    _closeIn = -1.0f;
    currStage = ArmEffectStage::WaitReceive;
  }
}

void ArmNotFollowEffect::SetEffectData(int64_t uid, const std::string& path, float scale,
                                       std::vector<ArmEffectParm> parms) {
  effectParms = std::move(parms);
  // Set ahead of the base call, because GetArmPos below must already find the new arm.
  SetArmId(uid);
  _lifeTime = FloatParm(0, -1.0f);
  _time = 0.0f;
  const velk::Vector3 armPos = GetArmPos();
  velk::Vector3 ground;
  // A given position supplies x and z, and the height comes from the arm: (10, 0, 20) with the arm
  // at height 3 gives (10, 3, 20). It must be known before the base call, which may show the
  // effect at once.
  _place = VectorParm(1, ground) ? velk::Vector3(ground.x, armPos.y, ground.z) : armPos;
  ArmEffectBase::SetEffectData(uid, path, scale, std::move(effectParms));
}

void ArmNotFollowEffect::ShowArmEffect() {
  ArmEffectBase::ShowArmEffect();
  // Tick does not place this kind, so its position has to be set on showing.
  if (velk::Transform* object = effectObject.Get()) object->SetPosition(_place);
}

void ArmNotFollowEffect::ReShowEffectData() {
  ArmEffectBase::ReShowEffectData();
  _time = 0.0f;
  // A repeated request moves the effect to where the arm stands now, even if the first one gave a
  // position, and its lifetime starts again.
  _place = GetArmPos();
  if (velk::Transform* object = effectObject.Get()) object->SetPosition(_place);
}

void ArmNotFollowEffect::Tick(float deltaTime) {
  // Past ArmEffectBase's tick, which would move the effect with its arm.
  Actor::Tick(deltaTime);  // NOLINT(bugprone-parent-virtual-call)
  // Here 0 means no time limit, as do negative values, unlike the close time of ArmCommonEffect.
  if (_lifeTime <= 0.0f || IsWaitReceive()) return;
  _time += deltaTime;
  if (_time >= _lifeTime) currStage = ArmEffectStage::WaitReceive;
}

int32_t ArmFollowDirEffect::ColourIndex(int32_t type) {
  switch (type) {
    case 1:
      return static_cast<int32_t>(FightManager::FightColor::Green);
    case 2:
      return static_cast<int32_t>(FightManager::FightColor::Blue);
    case 3:
      return static_cast<int32_t>(FightManager::FightColor::Red);
    default:
      // Covers type 0 as well, which is what a missing parameter gives.
      return static_cast<int32_t>(FightManager::FightColor::White);
  }
}

void ArmFollowDirEffect::SetEffectData(int64_t uid, const std::string& path, float scale,
                                       std::vector<ArmEffectParm> parms) {
  effectParms = std::move(parms);
  _colourType = int32_t(IntParm(0, 0));
  SetArmId(uid);
  // The arm's radius replaces the caller's scale, which remains when the arm is not found.
  if (RArm* arm = Arm()) scale = arm->GetFormatRadius();
  ArmEffectBase::SetEffectData(uid, path, scale, std::move(effectParms));
}

void ArmFollowDirEffect::Follow() {
  velk::Transform* object = effectObject.Get();
  RArm* arm = Arm();
  if (!object || !arm) return;
  velk::Vector3 dir;
  // An arm without a horizontal direction keeps the ring's last rotation.
  if (Flat(arm->GetDir(), dir)) object->SetRotation(velk::Quaternion::LookRotation(dir));
}

void ArmFollowDirEffect::ResLoadBack() {
  // Read again because the arm may have appeared or changed its radius during the load. The new
  // scale reaches the object in the ShowArmEffect call that follows.
  if (RArm* arm = Arm()) effectScale = arm->GetFormatRadius();
  Follow();
}

void ArmFollowDirEffect::ShowArmEffect() {
  ArmEffectBase::ShowArmEffect();
  velk::Transform* object = effectObject.Get();
  if (!object) return;
  auto* renderer = object->GetSceneObject()->GetComponentInChildren<velk::MeshRenderer>(true);
  if (!renderer) return;
  const auto colour = static_cast<FightManager::FightColor>(ColourIndex(_colourType));
  velk::MaterialPropertyBlock block;
  renderer->GetPropertyBlock(block);
  block.SetColor("_TinitColor", FightManager::Instance()->GetColor(colour));
  renderer->SetPropertyBlock(&block);
}

void ArmFollowDirEffect::Tick(float deltaTime) {
  ArmEffectBase::Tick(deltaTime);
  Follow();
}
