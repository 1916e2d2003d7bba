#include "shooting/skills/u_shoot_skill_drag.h"

#include <utility>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/ui/rect_transform.h"
#include "shooting/runtime/power/shoot_power_manager.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_skill_manager.h"
#include "shooting/skills/shoot_skill_release_manager.h"
#include "ui/kit/lists/screen_space.h"

namespace Velk::ShootingGame {
namespace {

BaseSkillObj* ButtonSkill(int32_t index) {
  ShootSkillManager* skills = ShootSkillManager::TryInstance();
  return skills ? skills->GetActiveSkillDataByIndex(index) : nullptr;
}

bool IsClickRelease(const BaseSkillObj& skill) {
  return skill.info->releaseType == int32_t(SkillReleaseType::Click);
}

}  // namespace

bool UShootSkillDrag::Contains(const velk::PointerEventData& eventData) const {
  const auto* rect = velk::Cast<velk::RectTransform>(GetTransform());
  return rect && Velk::UI::ContainsScreenPoint(*rect, Velk::UI::UICamera(), eventData.position);
}

void UShootSkillDrag::OnPointerDown(velk::PointerEventData& eventData) {
  if (longPressListenEventCount <= 0) return;
  _bInRange = Contains(eventData);
  pressStartTime = velk::Time::UnscaledTime();
  isPress = true;
  isSendPressMsg = false;
}

void UShootSkillDrag::Update() {
  if (_skillIndex == -1 || !isPress || isSendPressMsg) return;
  if (velk::Time::UnscaledTime() - pressStartTime < longPressTime) return;
  if (_bDragSkill || _bClickSkill || !_bInRange) return;
  isSendPressMsg = true;
  lastSendTime = velk::Time::UnscaledTime();
  m_onLongPress(true);
}

void UShootSkillDrag::EndLongPress() {
  if (isSendPressMsg) m_onLongPress(false);
}

void UShootSkillDrag::OnPointerUp(velk::PointerEventData& eventData) {
  EndLongPress();
  isPress = false;
}

void UShootSkillDrag::OnBeginDrag(velk::PointerEventData& eventData) {
  _bDragSkill = false;
  _bInRange = Contains(eventData);
}

void UShootSkillDrag::OnDrag(velk::PointerEventData& eventData) {
  _bInRange = Contains(eventData);
  if (_bDragSkill || _skillIndex == -1) return;
  BaseSkillObj* skill = ButtonSkill(_skillIndex);
  _skillDataObj = skill;
  if (!skill || IsClickRelease(*skill) || _bInRange || !skill->MeetConditions()) return;
  // The aim starts only once the finger has left the button.
  ShootSkillReleaseManager::Instance()->StartReleaseSkillById(this, _skillIndex,
                                                              eventData.pointerId);
  _bDragSkill = true;
  EndLongPress();
}

void UShootSkillDrag::OnEndDrag(velk::PointerEventData& eventData) {
  _bDragSkill = false;
  _bInRange = false;
}

void UShootSkillDrag::OnPointerClick(velk::PointerEventData& eventData) {
  if (_skillIndex == -1 || isSendPressMsg) return;
  BaseSkillObj* skill = ButtonSkill(_skillIndex);
  _skillDataObj = skill;
  if (!skill) return;
  if (!IsClickRelease(*skill)) {
    if (_bDragSkill) return;
    if (_bClickSkill) {
      _bClickSkill = false;
      ShootSkillReleaseManager::Instance()->CancelSkill();
      return;
    }
    if (!skill->MeetConditions()) return;
    ShootSkillReleaseManager* release = ShootSkillReleaseManager::Instance();
    release->StartClickReleaseSkillById(this, _skillIndex);
    _bClickSkill = release->CheckSkillIsDragingByIndex(_skillIndex);
    return;
  }
  if (!skill->MeetConditions()) return;
  // Held across the release: the button's slot gets a fresh copy meanwhile.
  const velk::Ref<BaseSkillObj> released(skill);
  ShootSkillManager::Instance()->PlayActiveSkill(_skillIndex, nullptr, velk::Vector3::Zero(),
                                                 velk::Quaternion::Identity());
  PayCost(*released);
}

void UShootSkillDrag::PayCost(BaseSkillObj& skill) {
  const int32_t cost = skill.GetCheckNoConsume() ? 0 : -skill.GetConsume();
  if (ShootPowerManager* power = ShootPowerManager::TryInstance()) power->ChangePowerPoint(cost);
}

void UShootSkillDrag::OnCancelSkill() { _bClickSkill = false; }

void UShootSkillDrag::SetSkillData(int32_t skillIndex) {
  if (skillIndex < -1) {
    velk::LogError("a skill button cannot be bound to the index {}; it stays without a skill",
                   skillIndex);
    skillIndex = -1;
  }
  _skillIndex = skillIndex;
}

void UShootSkillDrag::AddLongPressListener(LongPressListener listener) {
  ++longPressListenEventCount;
  m_onLongPress.Add(std::move(listener));
}

void UShootSkillDrag::RemoveLongPressListener(LongPressListener listener) {
  if (longPressListenEventCount > 0) --longPressListenEventCount;
  m_onLongPress.Remove(listener);
}

}  // namespace Velk::ShootingGame
