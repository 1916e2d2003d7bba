// How a character moves, turns, animates and looks, and the operations its AI steers it with.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "engine/anim/animator.h"
#include "engine/base/clock.h"
#include "engine/base/convert.h"
#include "engine/base/text.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "shooting/map/map_info.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/presentation/unit_anim.h"
#include "shooting/presentation/unit_bind_manager.h"
#include "shooting/presentation/unit_move.h"
#include "shooting/presentation/unit_rotate.h"
#include "shooting/runtime/bullet/bullet_info.h"
#include "shooting/runtime/bullet/bullet_manager.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shoot_ai_manager.h"
#include "shooting/runtime/level/game_define.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_skill_manager.h"
#include "world/actors/base/render_entity.h"

namespace Velk::ShootingGame {

namespace {

// Turns movement and facing orders into motion, keeps the animator and materials in step, and
// supplies the checks and moves the AI uses. Input arrives as orders in shared fields such as
// `_moveByOrder` and `_rotateToOrder`; ForcedMoveAndRotate overrides them with event or skill
// orders, and UpdateMovement and UpdateRotation carry them out. ForcedMoveAndRotate has to come
// before UpdateMovement, which reads its event flag, and UpdateAnimParams after it, since it shows
// the movement results. Controller loads and fades finish later through callbacks that compare
// `chaId` with the value they captured.
constexpr float kArriveDistance = 0.1f;
constexpr float kTinyLength = 0.00001f;
/// A follow target at least this far away is jumped to rather than walked to.
constexpr float kFollowJumpDistance = 15.0f;
// Thirty candidates at 12 degree steps make exactly one full circle; change the two constants
// together.
constexpr int kOffsetCandidates = 30;
constexpr float kOffsetStep = 12.0f;
/// Towers whose config ids lie in this range face along their root, not their turret.
constexpr int32_t kRootFacingTowerFirst = 2003300;
// The end is exclusive, so ids 2003300 through 2003399 are in the range.
constexpr int32_t kRootFacingTowerCount = 100;

velk::Vector3 Flat(velk::Vector3 v) { return {v.x, 0.0f, v.z}; }

// Lengths under the threshold give zero instead of a division by almost nothing, so a character
// already at its goal gets no move.
velk::Vector3 NormalizedOrZero(velk::Vector3 v) {
  const float length = v.Magnitude();
  return length < kTinyLength ? velk::Vector3::Zero() : v / length;
}

// Degrees around the vertical axis with +z as zero: +x gives 90 and -x gives -90, so the result
// lies between -180 and 180.
float HeadingDegrees(velk::Vector3 delta) {
  return std::atan2(delta.x, delta.z) * velk::Mathf::Rad2Deg;
}

MapInfo* LevelMap() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  return level ? level->mapInfo.Get() : nullptr;
}

bool WallBetween(velk::Vector3 from, velk::Vector3 to) {
  MapInfo* map = LevelMap();
  // Without a level map nothing blocks the line, and two points that coincide have no direction to
  // cast along, so both cases answer false.
  if (!map) return false;
  const velk::Vector3 delta = to - from;
  const float length = delta.Magnitude();
  if (length < kTinyLength) return false;
  velk::Vector3 point;
  return map->CheckBoxColliderByRay(from, delta / length, length, point);
}

/// The next waypoint toward `to`, or nothing when the map has no path.
std::optional<velk::Vector3> PathStep(velk::Vector3 from, velk::Vector3 to) {
  MapInfo* map = LevelMap();
  if (!map) return std::nullopt;
  velk::Vector3 point = from;
  if (!map->FindPath(from, to, point)) return std::nullopt;
  return point;
}

}  // namespace

// Falls back to the root when there is no separate turning node; the result is null only if the
// root is gone as well.
velk::Transform* ChaState::GetRotateNode() const {
  if (velk::Transform* node = _rotateNode.Get()) return node;
  return transform.Get();
}

velk::Vector3 ChaState::GetForward() const {
  velk::Transform* root = transform.Get();
  if (!root) return velk::Vector3::Forward();
  const int32_t id = characterInfo.id;
  const bool rootFacing =
      id >= kRootFacingTowerFirst && id < kRootFacingTowerFirst + kRootFacingTowerCount;
  if (characterInfo.chaType == int32_t(EChaType::Tower) && !rootFacing) {
    // The facing of these towers is the negated up axis of the turning node. The root was checked
    // above, so GetRotateNode has at least that to return.
    return -GetRotateNode()->GetUp();
  }
  return root->GetForward();
}

velk::Transform* ChaState::GetBindPointTRS(const std::string& key) const {
  UnitBindManager* points = _bindPoints.Get();
  // A character without a bind manager uses its root for every key.
  if (!points) return transform.Get();
  return points->GetBindPointByKey(const_cast<ChaState*>(this), key);
}

UnitMove* ChaState::GetUnitMove() const { return _unitMove.Get(); }
UnitAnim* ChaState::GetUnitAnim() const { return _unitAnim.Get(); }
UnitRotate* ChaState::GetUnitRotate() const { return _unitRotate.Get(); }
UnitBindManager* ChaState::GetBindManager() const { return _bindPoints.Get(); }
velk::Animator* ChaState::GetAnimator() const { return _animator.Get(); }

// Height is ignored, and a later order in the same step replaces the earlier one instead of adding
// to it.
void ChaState::OrderMoveBy(velk::Vector3 move) {
  _moveByOrder.x = move.x;
  _moveByOrder.z = move.z;
}

// The remainder keeps its sign: 725 becomes 5 and -370 becomes -10.
void ChaState::OrderRotateTo(float degree) { _rotateToOrder = std::fmod(degree, 360.0f); }

// A new order replaces both the target and the callback, so the callback of an unfinished move is
// dropped without being run.
void ChaState::OrderEventMoveTo(velk::Vector3 targetPos, Callback callBack) {
  _eventMoveToOrder = {targetPos.x, 0.0f, targetPos.z};
  _eventMoveToCallBack = std::move(callBack);
}

void ChaState::OrderSkillMoveTo(velk::Vector3 targetPos, float speed) {
  _skillMoveToOrder = {targetPos.x, 0.0f, targetPos.z};
  _skillMoveSpeed = speed;
}

// The zero vector means that there is no skill move, which ForcedMoveAndRotate tests by length.
void ChaState::ClearSkillMoveTo() {
  _skillMoveToOrder = velk::Vector3::Zero();
  _skillMoveSpeed = 0.0f;
}

void ChaState::OrderSkillRotateTo(float degree) { _skillRotateToOrder = degree; }

void ChaState::AddForceMove(const MovePreorder& movePreorder) {
  _additionalMove.push_back(movePreorder);
}

// `dir` is used as a world position: the node's own position is subtracted to get the look vector.
// If the two coincide there is nothing to turn to, and the callback runs at once.
void ChaState::RotateToDir(velk::Vector3 dir, float duration, Callback cb) {
  velk::Transform* node = GetRotateNode();
  if (!node) return;
  const velk::Vector3 look = dir - node->GetPosition();
  if (look.SqrMagnitude() < kTinyLength * kTinyLength) {
    if (cb) cb();
    return;
  }
  const velk::Weak<velk::Transform> weakNode(node);
  velk::Tween* tween = velk::TweenManager::To(
      node, [weakNode] { return weakNode->GetRotation(); },
      [weakNode](velk::Quaternion value) { weakNode->SetRotation(value); },
      velk::Quaternion::LookRotation(look), duration);
  if (cb) tween->OnComplete(cb);
}

// An event move comes first and returns early, so skill orders wait until it has finished.
void ChaState::ForcedMoveAndRotate() {
  const velk::Vector3 position = Position();
  const velk::Vector3 eventDelta = _eventMoveToOrder - position;
  // The first length test asks whether an order exists, the second whether the target is still
  // more than 0.1 away. From the origin to (3, 0, 4) at speed 5 the move is (3, 0, 4) and the
  // heading about 36.9 degrees.
  if (_eventMoveToOrder.Magnitude() > kArriveDistance && eventDelta.Magnitude() > kArriveDistance) {
    _bEventControlMove = true;
    const velk::Vector3 move = NormalizedOrZero(eventDelta) * _prop->GetMoveSpeed(0.0f);
    OrderMoveBy(move);
    _rotateToOrder = HeadingDegrees(eventDelta);
    return;
  }
  _bEventControlMove = false;
  _eventMoveToOrder = velk::Vector3::Zero();
  if (_eventMoveToCallBack) {
    // The callback is taken out and the field cleared before the call, so it can order another
    // event move with its own callback without having that wiped afterwards.
    const Callback done = std::move(_eventMoveToCallBack);
    _eventMoveToCallBack = {};
    done();
  }
  const velk::Vector3 skillDelta = _skillMoveToOrder - position;
  if (_skillMoveToOrder.Magnitude() > kArriveDistance && skillDelta.Magnitude() > kArriveDistance &&
      _skillMoveSpeed > 0.0f) {
    OrderMoveBy(NormalizedOrZero(skillDelta) * _skillMoveSpeed);
    _rotateToOrder = HeadingDegrees(skillDelta);
  } else {
    _skillMoveToOrder = velk::Vector3::Zero();
  }
  // Applied last, so it overrides the heading set by the skill move. Zero means no order, and the
  // value stays in force until it is set again.
  if (_skillRotateToOrder != 0.0f) _rotateToOrder = _skillRotateToOrder;
}

void ChaState::UpdateMovement(float deltaTime) {
  // Cleared before any early return, so a character that cannot move is not animated as walking.
  _isMoving = false;
  _moveForwardShare = 0.0f;
  _moveSideShare = 0.0f;
  UnitMove* move = _unitMove.Get();
  velk::Transform* root = transform.Get();
  if (!move || !root) {
    _moveByOrder = velk::Vector3::Zero();
    return;
  }
  // Judged before the checks below can cancel the order, so even a blocked attempt to move
  // triggers the switch. The limit of 1e-10 is a length of 0.00001 squared.
  const bool ordered = _moveByOrder.SqrMagnitude() >= 1e-10f;
  if (_useLightSaber && ordered) SwitchLightsaber(false, true, true);
  const ChaControlState control = GetControlState();
  // Event moves skip both the control state and the attack check; other orders are dropped if
  // either forbids them.
  if (!_bEventControlMove) {
    const WeaponObj* weapon = GetCurrWeaponObj(false);
    const bool blockedByAttack =
        IsAttacking() && weapon && !weapon->GetWeaponInfo()->canMoveInAttack;
    if (!control.canMove || blockedByAttack) _moveByOrder = velk::Vector3::Zero();
  }
  _isMoving = (_bEventControlMove || control.canMove) && _moveByOrder.SqrMagnitude() >= 1e-10f;
  // Adding the move to the root's position and converting back expresses it in the root's own
  // axes. A move straight to the character's right gives a side share of 1 and a forward share of
  // 0.
  velk::Vector3 local = root->InverseTransformPoint(root->GetPosition() + _moveByOrder);
  if (local.Magnitude() > kTinyLength) {
    local = local.Normalized();
    _moveSideShare = local.x;
    _moveForwardShare = local.z;
  }
  // Forced moves are summed apart from the ordered one and are not gated by `canMove`, so a held
  // character can still be pushed.
  velk::Vector3 forced = velk::Vector3::Zero();
  for (MovePreorder& preorder : _additionalMove)
    forced = forced + preorder.VeloInTime(deltaTime);
  // Runs after the sampling above, so an entry whose duration has run out by now still adds its
  // last velocity.
  std::erase_if(_additionalMove, [](const MovePreorder& p) { return p.duration <= 0.0f; });
  move->MoveBy(_moveByOrder, forced);
  move->DoUpdate(deltaTime, this);
  // The order lasts one step; whoever wants continued motion must issue it again.
  _moveByOrder = velk::Vector3::Zero();
}

void ChaState::UpdateRotation(float deltaTime) {
  UnitRotate* rotate = _unitRotate.Get();
  if (!rotate || !GetControlState().canRotate) return;
  // During a multistage attack the facing is locked except in the intervals between attacks.
  if (IsMultistageAttacking() && !IsInAttackInterval()) return;
  ChaState* target = GetAttackTarget();
  // While attacking or in the fire pose, the target's direction replaces whatever heading was
  // ordered, unless a skill is running.
  if (target && (IsAttacking() || IsFirePose()) && !_isSkilling) {
    const velk::Vector3 look = Flat(target->Position() - Position());
    // A target directly above, below or at the same spot has no ground direction, so the earlier
    // heading stands.
    if (look.SqrMagnitude() > 0.0f) {
      float yaw = velk::Quaternion::LookRotation(look).EulerAngles().y;
      if (yaw < 0.0f) yaw += 360.0f;
      _rotateToOrder = yaw;
    }
  }
  // Unlike the move order, the heading is not cleared, so turning goes on over later steps until
  // it is reached.
  rotate->RotateTo(_rotateToOrder);
  rotate->DoUpdate(deltaTime);
}

void ChaState::UpdateAnimParams() {
  UnitAnim* anim = _unitAnim.Get();
  if (!anim) return;
  if (IsMultistageAttacking()) {
    // Needs a non-empty launcher list whenever IsMultistageAttacking is true. The index is shifted
    // by one because 0 tells the animator that no multistage attack is running.
    const BulletLauncher* first = GetBulletLaunchers().front().Get();
    anim->SetMultistageIndex(first->GetCurrMultistageIndex() + 1, first->GetIsInMultistageEnd());
    anim->SetFire(false);
  } else {
    anim->SetMultistageIndex(0, false);
    anim->SetFire(IsAttacking());
  }
  anim->SetCharge(IsInPowerStorage());
  anim->SetFireAnimSpeed(_prop->GetAttackSpeedMultiply());
  // The bonus counts in ten-thousandths: 2500 gives a factor of 1.25, and -12000 would give -0.2
  // but is held at 0 so that the animation never runs backwards.
  anim->SetMoveAnimSpeed(characterInfo.moveAnimSpeed *
                         std::max(1.0f + _prop->moveSpeedPerAnim / 10000.0f, 0.0f));
  anim->SetFirePose(_firePoseDuration > 0.0f);
  anim->SetMoveDirection(_isMoving, _moveForwardShare, _moveSideShare);
}

void ChaState::PlaySkillAnim(int32_t skillAnim) {
  if (UnitAnim* anim = _unitAnim.Get()) anim->SetSkill(skillAnim);
  SetIsSkilling(true);
}

void ChaState::StopSkill() {
  if (UnitAnim* anim = _unitAnim.Get()) anim->SetSkill(0);
  SetIsSkilling(false);
}

void ChaState::SetIsSkilling(bool value) {
  // The interval starts only on the change from skilling to not skilling, so repeated stops do not
  // restart it.
  if (_isSkilling && !value) _skillIntervalCD = kSkillInterval;
  _isSkilling = value;
}

bool ChaState::PlayEventAnim(const std::string& animName, bool b) {
  UnitAnim* anim = _unitAnim.Get();
  if (!anim) return false;
  if (anim->GetIsBakeRole()) {
    // Baked characters address their animations by number, so the name is parsed: "12" gives 12,
    // and text that is not a number gives 0.
    anim->SetBakeAnimBool(velk::TruncToInt(std::strtof(animName.c_str(), nullptr)), b);
  } else {
    anim->SetAnimatorBool(animName, b);
  }
  return true;
}

void ChaState::SwitchAnimControll(const std::string& path, Callback callBack) {
  IsSwitchingWeapons = true;
  // Each request takes a new stamp, and only the newest may clear the switching flag. If a second
  // load starts before the first arrives, the first leaves the flag set for the second.
  const uint32_t stamp = ++_animSwitchStamp;
  // Paths that differ only in letter case share one cache entry; the load itself uses the path as
  // given.
  const std::string key = velk::AsciiToLower(path);
  UnitAnim* anim = _unitAnim.Get();
  // The flag is cleared on every way out, so that a missing animator or path never
  // leaves the launchers waiting for a swap that cannot come.
  if (!_animator || key.empty() || !anim) {
    IsSwitchingWeapons = false;
    return;
  }
  if (velk::Ref<velk::AnimatorController>* cached = _aniControllerDict.Find(key)) {
    anim->SetRuntimeAnimatorController(cached->Get());
    IsSwitchingWeapons = false;
    if (callBack) callBack();
    return;
  }
  const int32_t life = chaId;
  auto arrived = ResManager::LoadCallback::Closure(
      this, [this, life, stamp, key, callBack](velk::Object* asset) {
        // A different `chaId` means the object now serves another life, so a load requested by the
        // former one is discarded.
        if (chaId != life) return;
        if (stamp == _animSwitchStamp) IsSwitchingWeapons = false;
        if (_aniControllerDict.Find(key)) return;
        velk::Ref<velk::AnimatorController> controller(velk::Cast<velk::AnimatorController>(asset));
        _aniControllerDict.Set(key, controller);
        if (UnitAnim* current = _unitAnim.Get())
          current->SetRuntimeAnimatorController(controller.Get());
        if (callBack) callBack();
      });
  assetReferences.push_back(ResManager::Instance()->AsyncLoad(path, arrived));
}

void ChaState::ResetAnimControll() {
  const WeaponObj* weapon = GetCurrWeaponObj(false);
  if (weapon && !weapon->GetWeaponInfo()->aniControllerPath.empty()) {
    // Only a weapon that names a controller path switches; a missing weapon or an empty path
    // returns to the default controller.
    SwitchWeaponAnim();
  } else if (UnitAnim* anim = _unitAnim.Get()) {
    anim->SetDefaultAnimatorController();
  }
}

void ChaState::SwitchWeaponAnim() {
  const WeaponObj* weapon = GetCurrWeaponObj(false);
  if (!_animator || !weapon || weapon->GetWeaponInfo()->aniControllerPath.empty()) return;
  SwitchAnimControll(weapon->GetWeaponInfo()->aniControllerPath, {});
}

void ChaState::PauseAnim() {
  if (UnitAnim* anim = _unitAnim.Get()) anim->Pause();
}

void ChaState::ResumeAnim() {
  if (UnitAnim* anim = _unitAnim.Get()) anim->Resume();
}

void ChaState::InitRenderers() {
  _objRenderes.clear();
  // One property block is created on first use and reused for all renderers, since ForEachBlock
  // refills it for each.
  if (!_objMPB) _objMPB = velk::MakeRef<velk::MaterialPropertyBlock>();
  velk::SceneObject* object = transform ? transform->GetSceneObject() : nullptr;
  if (!object) return;
  for (velk::Renderer* renderer : object->GetComponentsInChildren<velk::Renderer>(true)) {
    // Renderers without a shared material are left out of the list that the effects and fades work
    // on.
    if (renderer->GetSharedMaterial()) {
      _objRenderes.push_back(velk::MakeRef<RenderEntity>(renderer, 0));
    }
  }
}

namespace {

template <class F>
void ForEachBlock(const std::vector<velk::Ref<RenderEntity>>& renderers,
                  velk::MaterialPropertyBlock* block, F&& write) {
  if (!block) return;
  for (const velk::Ref<RenderEntity>& entity : renderers) {
    velk::Renderer* renderer = entity ? entity->GetRenderer() : nullptr;
    if (!renderer) continue;
    // Reads the renderer's current block before writing, because setting a block replaces the
    // whole of it. Otherwise changing the alpha would wipe the selection and darkness values, or
    // carry over those of the previous renderer.
    renderer->GetPropertyBlock(*block);
    write(*block);
    renderer->SetPropertyBlock(block);
  }
}

}  // namespace

void ChaState::ChangeSelectEffect(bool select) {
  if (select == _bSelect) return;
  _bSelect = select;
  UnitAnim* anim = _unitAnim.Get();
  // Baked characters take the effect through their UnitAnim, so the renderer blocks are not
  // touched for them.
  if (anim && anim->GetIsBakeRole()) {
    anim->SetSelectEffect(select);
    return;
  }
  const velk::Color color = select ? _selectColor : velk::Color(1.0f, 1.0f, 1.0f, 1.0f);
  ForEachBlock(_objRenderes, _objMPB.Get(), [&](velk::MaterialPropertyBlock& block) {
    // Deselecting writes neutral values, because the block keeps the old ones until they are
    // overwritten.
    block.SetInt("_Fresnel", select ? 1 : 0);
    block.SetColor("_FresnelColor", color);
    block.SetFloat("_FresnelPower", select ? 4.0f : 1.0f);
  });
}

void ChaState::ChangeTimeEffect(bool select) {
  if (select == _bTime) return;
  // The state is stored before the baked branch, so a repeated call with the same value does
  // nothing for either kind of character.
  _bTime = select;
  UnitAnim* anim = _unitAnim.Get();
  if (anim && anim->GetIsBakeRole()) {
    anim->SetBulletTimeEffect(select);
    return;
  }
  const float darkness = select ? GameDefine::SINGLE_DARKNESS : 1.0f;
  ForEachBlock(_objRenderes, _objMPB.Get(), [&](velk::MaterialPropertyBlock& block) {
    block.SetFloat("_GlobalDarknessEnabled", darkness);
  });
}

// Has no effect until InitRenderers has built the renderer list and the property block.
void ChaState::SetAlpha(float alpha) {
  ForEachBlock(_objRenderes, _objMPB.Get(),
               [&](velk::MaterialPropertyBlock& block) { block.SetFloat("_AlphaScale", alpha); });
}

void ChaState::ResetMaterial() {
  for (const velk::Ref<RenderEntity>& entity : _objRenderes) {
    if (entity) entity->ResetShareMat();
  }
  // The block's alpha outlives the material reset, so after a fade to 0 it must be put back to 1
  // or the character would stay invisible.
  SetAlpha(1.0f);
}

void ChaState::FadeTo(float duration, Callback action) {
  // A fade already under way wins; the second request is dropped together with its action.
  if (isFadeToing) return;
  isFadeToing = true;
  const int32_t life = chaId;
  UnitAnim* anim = _unitAnim.Get();
  if (anim && anim->GetIsBakeRole()) {
    anim->ToSetToTransparent(duration, Callback::Closure(this, [this, life, action] {
                               if (chaId != life) return;
                               isFadeToing = false;
                               if (action) action();
                             }));
    return;
  }
  // The list is rebuilt so that renderers added since the last time fade too.
  InitRenderers();
  for (const velk::Ref<RenderEntity>& entity : _objRenderes) {
    if (!entity) continue;
    entity->CheckTransparentMat();
    if (velk::Renderer* renderer = entity->GetRenderer()) {
      renderer->SetShadowCastingMode(velk::ShadowCastingMode::Off);
    }
  }
  // The value is shared by the getter and setter, which the tween calls long after this method has
  // returned, so it cannot be a plain local.
  auto alpha = std::make_shared<float>(1.0f);
  velk::Tween* tween = velk::TweenManager::To(
      this, [alpha] { return *alpha; },
      [this, alpha](float value) {
        *alpha = value;
        SetAlpha(value);
      },
      0.0f, duration);
  tween->OnComplete(Callback::Closure(this, [this, life, action] {
    // If the character has started another life during the fade, the materials and flag of that
    // life are left alone.
    if (chaId != life) return;
    ResetMaterial();
    if (action) action();
    isFadeToing = false;
  }));
}

void ChaState::PlayEffect(int32_t effectId, velk::Vector3 offest, const std::string& audioPath) {
  // A character that is not viewed plays neither the effect nor the sound.
  if (!IsSetViewed) return;
  ShootEffectManager* effects = ShootEffectManager::TryInstance();
  velk::Transform* root = transform.Get();
  // An id of zero or less skips the effect but still lets the sound play.
  if (effectId > 0 && effects && root) {
    if (std::optional<EffectInfo> info = effects->GetEffectInfoByConfigId(effectId)) {
      effects->CreateEffect(*info, this, offest, root->GetRotation(), true);
    }
  }
  if (!audioPath.empty()) {
    if (auto* audio = ShootAudioManager::TryInstance()) audio->PlaySound(audioPath, nullptr, true);
  }
}

// -1 means no override, so the configured type applies.
int32_t ChaState::GetAIType() const { return aiType == -1 ? characterInfo.aiType : aiType; }

bool ChaState::AIPlaySkill(BaseSkillObj* skillObj) {
  ShootSkillManager::Instance()->PlaySkill(skillObj);
  return false;
}

void ChaState::SetFollowTarget(ChaState* target) {
  // The offset points to the side of the target on which this character stands, so it need not
  // walk around it. Without a target the old offset stays, but the follow checks return before
  // using it.
  if (target) followOffset = target->GetRandomOffsetPos(Position());
  _followTarget = ChaLink(target);
}

ChaState* ChaState::GetFollowTarget() const { return _followTarget.Get(); }

// True when no wall stands between the two and the target lies within the weapon's attack
// distance.
bool ChaState::AICheckAttackTargetDistnace() {
  ChaState* target = GetAttackTarget();
  if (!target) return false;
  velk::Vector3 start = Position();
  if (characterInfo.camp == int32_t(ECamp::Our)) {
    const ShootAIManager* ai = ShootAIManager::TryInstance();
    const bool automatic =
        IsMainPlayer() && ai && ai->GetGameAutoBattleType() == GameAutoBattleType::Automatic;
    const WeaponObj* weapon = GetCurrWeaponObj(false);
    BulletManager* bullets = BulletManager::TryInstance();
    // The bind point name is cached from the weapon's first ballistic entry. It is looked up again
    // on each call only for the main player in automatic battle.
    if ((muzzleBindPointName.empty() || automatic) && weapon && bullets &&
        !weapon->GetWeaponInfo()->ballistic.empty()) {
      const int32_t first = weapon->GetWeaponInfo()->ballistic.front();
      if (const BulletInfo* info = bullets->GetBulletInfoById(first)) {
        muzzleBindPointName = info->effectBulletInfo.bindPointName;
      }
    }
    if (!muzzleBindPointName.empty()) {
      if (velk::Transform* muzzle = GetBindPointTRS(muzzleBindPointName)) {
        start = muzzle->GetPosition();
      }
    }
  }
  // The line starts at the muzzle for the Our camp if one was found, otherwise at the character's
  // position.
  if (WallBetween(start, target->Position())) return false;
  const WeaponObj* weapon = GetCurrWeaponObj(false);
  return weapon && weapon->GetWeaponInfo()->attackDistance >= GroundGap(*this, *target);
}

bool ChaState::AICheckFollowAttackTargetEnd() const {
  ChaState* target = GetAttackTarget();
  if (!target || target->IsCannotBeSelected()) return true;
  // A wall keeps the pursuit going even when the target is within pursuit distance.
  if (WallBetween(Position(), target->Position())) return false;
  const WeaponObj* weapon = GetCurrWeaponObj(false);
  return weapon && weapon->GetWeaponInfo()->pursuitDistance >= GroundGap(*this, *target);
}

namespace {

/// The distance from a follower to its follow point, both body radii taken off.
float FollowGap(const ChaState& follower, const ChaState& target) {
  const velk::Vector3 point = Flat(target.Position()) + follower.followOffset;
  // With 5 between the ground points and radii of 0.5 each, the gap is 4; it turns negative when
  // the bodies overlap the point.
  return (Flat(follower.Position()) - point).Magnitude() - follower.characterInfo.bodyRadius -
         target.characterInfo.bodyRadius;
}

}  // namespace

bool ChaState::AICheckFollowTargetStart() const {
  const WeaponObj* weapon = GetCurrWeaponObj(false);
  // A weapon that forbids moving in an attack may start following only during the attack interval.
  if (!IsInAttackInterval() && weapon && !weapon->GetWeaponInfo()->canMoveInAttack) return false;
  const ChaState* target = GetFollowTarget();
  if (!target) return false;
  const float limit =
      GetAttackTarget() ? aiFollowOuterDistanceHasAttackTarget : aiFollowOuterDistance;
  // Starting uses the outer distance and ending the inner one, so that with outer above inner the
  // character does not flicker between following and standing. With limits 4 and 2 and an offset
  // of length 1, it starts above 5 and stops at 3.
  return FollowGap(*this, *target) > limit + followOffset.Magnitude();
}

bool ChaState::AICheckFollowTargetEnd() const {
  const ChaState* target = GetFollowTarget();
  if (!target) return true;
  const float limit =
      GetAttackTarget() ? aiFollowInnerDistanceHasAttackTarget : aiFollowInnerDistance;
  return FollowGap(*this, *target) <= limit + followOffset.Magnitude();
}

void ChaState::AIPlayDie() {
  if (UnitAnim* anim = _unitAnim.Get()) anim->SetIsDead(true, _burningDeath);
}

void ChaState::AIPlayIdle() {
  _moveByOrder = velk::Vector3::Zero();
  CancelAttack(false);
  // The death pose is taken back only for a living character, so idling does not raise a dead one.
  if (!IsDead) {
    if (UnitAnim* anim = _unitAnim.Get()) anim->SetIsDead(false, false);
  }
}

void ChaState::AIMoveTo(velk::Vector3 moveTo, bool cancelAttack) {
  const WeaponObj* weapon = GetCurrWeaponObj(false);
  // A weapon that forbids moving in an attack cancels it whatever the argument says, since
  // UpdateMovement would otherwise throw the order away.
  if (cancelAttack || (weapon && !weapon->GetWeaponInfo()->canMoveInAttack)) CancelAttack(false);
  const float speed = _prop->GetMoveSpeed(0.0f);
  const velk::Vector3 delta = moveTo - Position();
  // A goal closer than one frame of travel is set directly, which avoids overshooting and turning
  // back. At speed 5 and a frame of 0.02 seconds that is anything nearer than 0.1.
  if (delta.Magnitude() < speed * velk::Time::DeltaTime()) {
    if (velk::Transform* root = transform.Get()) root->SetPosition(moveTo);
    _moveByOrder = velk::Vector3::Zero();
    return;
  }
  _rotateToOrder = HeadingDegrees(delta);
  OrderMoveBy(NormalizedOrZero(delta) * speed);
}

void ChaState::AIPlayMoveToAttackTarget() {
  ChaState* target = GetAttackTarget();
  if (!target) return;
  const velk::Vector3 position = Position();
  std::optional<velk::Vector3> step = PathStep(position, target->Position());
  if (!step) {
    // If the target's centre cannot be reached, the path aims at the edge of its body on this
    // side. For a target at (10, 0, 0) with radius 2, seen from the origin, that is (8, 0, 0).
    const velk::Vector3 toSelf = NormalizedOrZero(Flat(position - target->Position()));
    step = PathStep(position, target->Position() + toSelf * target->characterInfo.bodyRadius);
  }
  if (step) AIMoveTo(*step, false);
}

void ChaState::AIPlayMoveToFollowTarget() {
  ChaState* target = GetFollowTarget();
  if (!target) return;
  const velk::Vector3 position = Position();
  const velk::Vector3 targetPosition = target->Position();
  if (velk::Vector3::Distance(position, targetPosition) >= kFollowJumpDistance) {
    if (velk::Transform* root = transform.Get()) {
      root->SetPosition(targetPosition + target->GetRandomOffsetPos(position));
    }
    return;
  }
  // A positive product means the character is on the same side of the target as its offset, so the
  // path does not lead through the target.
  if (velk::Vector3::Dot(position - targetPosition, followOffset) > 0.0f) {
    if (std::optional<velk::Vector3> step = PathStep(position, targetPosition + followOffset)) {
      AIMoveTo(*step, GetAttackTarget() == nullptr);
      return;
    }
  }
  // Reached when the offset lies on the far side or has no path; no move is ordered now, and the
  // next call tries the new offset.
  followOffset = target->GetRandomOffsetPos(position);
}

velk::Vector3 ChaState::GetRandomOffsetPos(velk::Vector3 position) {
  // The ring of unit directions is built on first use and kept.
  if (offsetPosList.empty()) {
    offsetPosList.reserve(kOffsetCandidates);
    for (int i = 0; i < kOffsetCandidates; ++i) {
      const velk::Quaternion turn =
          velk::Quaternion::AngleAxis(float(i) * kOffsetStep, velk::Vector3::Up());
      offsetPosList.push_back(turn * velk::Vector3::Forward());
    }
  }
  // The zero vector asks for any direction; other positions limit the choice to the half circle
  // facing them. For a position straight along +z, 15 of the 30 candidates remain.
  const bool all = position == velk::Vector3::Zero();
  const velk::Vector3 toward = position - Position();
  int counted = 0;
  for (const velk::Vector3& candidate : offsetPosList) {
    if (all || velk::Vector3::Dot(candidate, toward) >= 0.0f) ++counted;
  }
  if (counted == 0) return velk::Vector3::Zero();
  int pick = velk::Random::Range(0, counted);
  for (const velk::Vector3& candidate : offsetPosList) {
    // Must be the exact opposite of the counting test above, so that the picked index lands on a
    // counted candidate.
    if (!all && velk::Vector3::Dot(candidate, toward) < 0.0f) continue;
    if (pick-- == 0) return candidate;
  }
  return velk::Vector3::Zero();
}

}  // namespace Velk::ShootingGame
