/*
 * Moves a portrait's head between its rest place and a spot beside the fight, keeps the connecting
 * line fitted to it, and runs the timed entries of its animation sets. Init must come first, since
 * Update does nothing before it. ToFight and FightEnd switch the state; the motion happens in
 * Update, where MoveHead takes a target from GetEndDir, eases the head towards it and has
 * PlaceLine refit the line. midVec and midVec1 are scratch values shared by these steps, so the
 * order of calls matters: midVec holds the target and later the line's size, midVec1 a world spot
 * under test and later the line's position.
 */
#include "battle/modelskill/role_head_anim.h"

#include <algorithm>
#include <cmath>

#include "battle/modelskill/role_head_anim_item.h"
#include "battle/modelskill/role_head_anim_manager.h"
#include "engine/anim/animator.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "ui/fx/hud_manager.h"
#include "world/actors/fight/fight_manager.h"
#include "world/troops/effect/arm_effect.h"
#include "world/troops/effect/arm_effect_manager.h"

namespace {

constexpr const char* kEffectFolder = "models/prefabs/";
/// A portrait at rest is put back to its rest place every this many frames plus one.
constexpr int kRestResetFrames = 5;
/// Frames between two sidestep searches in a fight.
constexpr int kSidestepFrames = 21;
/// A fight starts this many frames into the sidestep count, so the first search is on frame 11.
constexpr int kFirstSidestepOffset = 10;
// Squared, so the slide home ends within 0.2 units of the rest place.
constexpr float kArrivedSqrDistance = 0.04f;
constexpr float kClashSqrDistance = 0.5f;
constexpr float kLineHeightFactor = 0.6f;
constexpr int kSidestepStep = 10;
constexpr int kSidestepLimit = 140;

}  // namespace

// Positive degrees turn counter-clockwise: (0, 1) turned by 90 becomes (-1, 0).
velk::Vector2 RoleHeadAnim::Turned(velk::Vector2 direction, float degrees) {
  const velk::Vector3 turned = velk::Quaternion::AngleAxis(degrees, velk::Vector3::Forward()) *
                               velk::Vector3(direction.x, direction.y, 0.0f);
  return {turned.x, turned.y};
}

void RoleHeadAnim::Init() {
  animList.clear();
  // Set before the head check, so Update still ticks the entries of a portrait without a head.
  _inited = true;
  velk::Transform* head = headTrans.Get();
  if (!head) return;
  initPos = head->GetLocalPosition();
  _animator = velk::Weak<velk::Animator>(head->GetSceneObject()->GetComponent<velk::Animator>());
}

// The offset between positions measured from the portrait's origin and the head's local positions:
// add it to a head position, subtract it from a target. The parent's rotation and scale are not
// considered.
velk::Vector3 RoleHeadAnim::HeadParentLocal() const {
  velk::Transform* head = headTrans.Get();
  velk::Transform* parent = head ? head->GetParent() : nullptr;
  return parent ? parent->GetLocalPosition() : velk::Vector3::Zero();
}

void RoleHeadAnim::AddEffect(const std::vector<AnimItem>& itemList) {
  RoleHeadAnimManager* pool = RoleHeadAnimManager::Instance();
  for (const AnimItem& item : itemList) {
    velk::Ref<RoleHeadAnimItem> entry = pool->GetSkillShowItem(item.animType, item.path);
    if (entry->Type() == RoleHeadType::ShowEffect) {
      entry->SetParent(effectParent.Get());
      entry->SetEffectShow(false);
    }
    entry->Show(this, item.dealyTime, item.showTime);
    animList.push_back(std::move(entry));
  }
}

void RoleHeadAnim::PlaySets(const std::vector<HeadAnim>& sets, int32_t skillNum) {
  // A negative number plays nothing and a large one is capped: with 2 sets, a skillNum of 5 plays
  // both.
  const size_t count = std::min(sets.size(), size_t(std::max(skillNum, 0)));
  for (size_t i = 0; i < count; ++i)
    AddEffect(sets[i].list);
}

void RoleHeadAnim::PlayAttack(int32_t skillNum) { PlaySets(attackPlayAnimList, skillNum); }

void RoleHeadAnim::PlayArmEffect(int32_t skillNum) {
  if (isArm) PlaySets(attackArmPlayStarAnimList, skillNum);
}

void RoleHeadAnim::PlayLock() { AddEffect(lockPlayAnim.list); }

void RoleHeadAnim::PlayRceiveAttack() { AddEffect(receiveAttackPlayAnim.list); }

void RoleHeadAnim::PlayAnim(const std::string& path) {
  if (velk::Animator* animator = _animator.Get()) animator->Play(path, 0, -1.0f);
}

void RoleHeadAnim::ShowArmEffect(const std::string& path, float time) {
  // A common effect on the owner's army, shown for `time` seconds.
  ArmEffectManager::Instance()->ShowArmEffect(myId, ArmEffectType::Common, kEffectFolder + path,
                                              1.0f, {ArmEffectParm(double(time))});
}

void RoleHeadAnim::ReceiveAnim() {
  // Moved out first, so the loop is not disturbed if receiving an entry reaches animList.
  auto running = std::move(animList);
  animList.clear();
  for (auto& entry : running)
    if (entry && !entry->IsEnd()) entry->Receive();
}

void RoleHeadAnim::Update() {
  if (!_inited) return;
  for (size_t i = 0; i < animList.size();) {
    // This extra reference keeps the entry alive through its Tick even if the list drops it
    // meanwhile.
    velk::Ref<RoleHeadAnimItem> entry = animList[i];
    if (!entry || entry->IsEnd()) {
      animList.erase(animList.begin() + ptrdiff_t(i));
      continue;
    }
    entry->Tick();
    ++i;
  }
  if (isFight || isMoveBack) {
    MoveHead();
  } else if (++tickCount > kRestResetFrames) {
    tickCount = 0;
    ToUserInitPos();
  }
  velk::Transform* head = headTrans.Get();
  velk::Transform* follower = headTransFollow1.Get();
  if (head && follower) follower->SetLocalScale(head->GetLocalScale());
}

void RoleHeadAnim::GetEndDir() {
  if (!isFight) {
    midVec = {initPos.x, initPos.y};
    return;
  }
  velk::Vector2 direction{0.0f, 1.0f};
  FightManager* fights = FightManager::TryInstance();
  isFindOther = fights && fights->GetFrightSceneDir(myId, direction);
  // Searching is spread out over frames; the angle found last is applied to the fresh direction on
  // the frames between.
  if (++tickSpace >= kSidestepFrames) {
    tickSpace = 0;
    CheckMovePos(direction);
  }
  if (moveAngle != 0) direction = Turned(direction, float(moveAngle));
  midVec = direction * float(fightLength);
}

void RoleHeadAnim::MoveHead() {
  velk::Transform* head = headTrans.Get();
  if (!head) return;
  GetEndDir();
  if (isFindOther) ChangeSkillIconPos();
  velk::Vector3 target{midVec.x, midVec.y, midVec1.z};
  const velk::Vector3 current = head->GetLocalPosition();
  // The fight target is measured from the portrait's origin and needs converting, while the rest
  // place is already in the head's local space.
  if (isFight) {
    target = target - HeadParentLocal();
  } else if ((target - current).SqrMagnitude() < kArrivedSqrDistance) {
    isMoveBack = false;
  }
  velk::Vector3 next;
  // A fight begun without a tween jumps to its place on the first frame that has a direction, then
  // eases like the others. At a lerpData of 0.07, a head 100 units away is 93 away after one frame
  // and 86.49 after two.
  if (!isTweenStart && isFindOther) {
    next = target;
    isTweenStart = true;
  } else {
    next = velk::Vector3::Lerp(current, target, std::clamp(lerpData, 0.0f, 1.0f));
  }
  SetHeadTransPos(next);
  PlaceLine(next, true);
}

void RoleHeadAnim::PlaceLine(velk::Vector3 headLocal, bool turn) {
  velk::RectTransform* line = lineTrans.Get();
  if (!line) return;
  const velk::Vector3 position = headLocal + HeadParentLocal();
  midVec1 = position;
  line->SetLocalPosition(position);
  if (turn) {
    float angle = 0.0f;
    const float length = position.Magnitude();
    if (length >= 1e-15f)
      angle = std::acos(std::clamp(position.x / length, -1.0f, 1.0f)) * velk::Mathf::Rad2Deg;
    // The arc cosine only gives 0 to 180 degrees, so the sign of y picks the half. The result
    // points the line's up axis from the origin to the head: (0, 230) gives 90 + 270 = 360, no
    // turn, and (230, 0) gives 270, a quarter turn clockwise.
    const float turnBy = position.y > 0.0f ? angle + 270.0f : 270.0f - angle;
    line->SetLocalRotation(velk::Quaternion::AngleAxis(turnBy, velk::Vector3::Forward()));
  } else {
    line->SetLocalRotation(velk::Quaternion::Identity());
  }
  // Comes after the line is placed, because the size is worked out from its local position.
  RushLineSize();
}

void RoleHeadAnim::SetHeadTransPos(velk::Vector3 pos) {
  if (velk::Transform* head = headTrans.Get()) head->SetLocalPosition(pos);
  if (velk::Transform* follower = headTransFollow1.Get()) follower->SetLocalPosition(pos);
}

void RoleHeadAnim::RushLineSize() {
  velk::RectTransform* line = lineTrans.Get();
  if (!line) return;
  const velk::Vector2 size{line->GetSizeDelta().x,
                           kLineHeightFactor * line->GetLocalPosition().Magnitude()};
  // The width is kept and the height follows the distance: a head 230 units out gives 0.6 * 230 =
  // 138.
  line->SetSizeDelta(size);
  midVec = size;
}

void RoleHeadAnim::ChangeSkillIconPos() {
  isRight = midVec.x < 0.0f;
  velk::RectTransform* icon = skillTrans.Get();
  size_t slot = 0;
  // An x of exactly 0 counts as the right side.
  if (midVec.x < 0.0f) slot = isTapArmy ? 2 : 1;
  if (!icon || slot >= skillTransPos.size()) return;
  icon->SetAnchoredPosition({skillTransPos[slot].x, skillTransPos[slot].y});
}

void RoleHeadAnim::DirToWorldPostion(velk::Vector2 normal) {
  velk::Transform* head = headTrans.Get();
  velk::Transform* parent = head ? head->GetParent() : nullptr;
  const velk::Vector3 local =
      velk::Vector3(normal.x * float(fightLength), normal.y * float(fightLength), midVec1.z) -
      HeadParentLocal();
  // Left in midVec1 for CheckMovePos to test; PlaceLine later overwrites it with a local position.
  midVec1 = parent ? parent->TransformPoint(local) : local;
}

// Starts from the direct line each time, so a portrait returns to it once the spot is free.
// Otherwise it tries 10, -10, 20, -20 and so on up to 140, -140; if 10 clashes and -10 is free,
// moveAngle stays -10. When no spot is free, the last angle tried, -140, stands.
void RoleHeadAnim::CheckMovePos(velk::Vector2 normal) {
  moveAngle = 0;
  DirToWorldPostion(normal);
  auto* hud = Velk::UI::HudManager::Instance();
  if (!hud->CheckMove(this, midVec1)) return;
  // Sidestep by growing angles, alternating sides, until the spot is free.
  for (int step = kSidestepStep; step <= kSidestepLimit; step += kSidestepStep) {
    for (int angle : {step, -step}) {
      moveAngle = angle;
      DirToWorldPostion(Turned(normal, float(angle)));
      if (!hud->CheckMove(this, midVec1)) return;
    }
  }
}

bool RoleHeadAnim::IsCheckToMove(velk::Vector3 pos, int32_t moveLevel) const {
  // The limit is squared, about 0.71 world units. The level test is strict, so a portrait gives
  // way only to lower numbers and does not clash with itself.
  return (pos - GetHeadPos()).SqrMagnitude() < kClashSqrDistance && avoidLevel < moveLevel;
}

velk::Vector3 RoleHeadAnim::GetHeadPos() const {
  velk::Transform* head = headTrans.Get();
  return head ? head->GetPosition() : velk::Vector3::Zero();
}

void RoleHeadAnim::ToFight(int64_t id, bool isTween, bool arm) {
  isFindOther = false;
  myId = id;
  isArm = arm;
  isFight = true;
  isTweenStart = isTween;
  // The count is preset rather than cleared, which brings the first search forward.
  tickSpace = kFirstSidestepOffset;
  Velk::UI::HudManager::Instance()->ResignAnim(this, avoidLevel);
  ChangeSkillIconPos();
}

void RoleHeadAnim::FightEnd() {
  ReceiveAnim();
  isFight = false;
  isFindOther = false;
  isMoveBack = true;
  enemyId = -1;
  // The HUD may already be gone when a fight ends, so it is not created just to unregister.
  if (auto* hud = Velk::UI::HudManager::TryInstance()) {
    hud->UnResignAnim(static_cast<int32_t>(InstanceId()));
  }
}

void RoleHeadAnim::ToUserInitPos() {
  isFight = false;
  isMoveBack = false;
  SetHeadTransPos(initPos);
  PlaceLine(initPos, false);
}

void RoleHeadAnim::ToMonsterInitPos() {
  isFight = false;
  isMoveBack = false;
  SetHeadTransPos(velk::Vector3::Zero());
  PlaceLine(velk::Vector3::Zero(), false);
}

// Unlike FightEnd, this drops the slide home, so the next rest reset in Update puts the head
// straight back.
void RoleHeadAnim::Receive() {
  ReceiveAnim();
  isFight = false;
  isMoveBack = false;
  isTapArmy = false;
}

void RoleHeadAnim::SetIsTapArmy(bool istap) {
  isTapArmy = istap;
  ChangeSkillIconPos();
}

void RoleHeadAnim::OnDestroyObj() {
  isFight = false;
  _animator.Reset();
  effectParent.Reset();
  // Running entries are destroyed here, not received as in ReceiveAnim.
  for (auto& entry : animList)
    if (entry && !entry->IsEnd()) entry->Destroy();
  animList.clear();
  _inited = false;
  headTrans.Reset();
  headTransFollow1.Reset();
  lineTrans.Reset();
}
