/*
 * Implements a toggle and the group that coordinates several of them. A change runs through
 * UToggle::Set, which first settles the value against the group's rules, then updates the visuals,
 * tells the group, fires the toggle's own event and plays the tweens. The group switches the other
 * toggles off, moves its marker and reports the ids of the toggles that are on. A toggle is in the
 * group's list only while it is enabled, though it remembers its group in between. List positions
 * count from 0 and serve selection; ids are kept apart in `indexIdMap` and serve reporting.
 */
#include "ui/kit/u_toggle.h"
#include "common/audio/audio_manager.h"

#include <algorithm>
#include <bitset>
#include <functional>

#include "core/utility/scene_object_extensions.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "ui/kit/scale_tween.h"
#include "ui/kit/u_input.h"
#include "ui/kit/u_tween.h"
#include "ui/kit/ui_prefab_manifest.h"

namespace Velk::UI {
namespace {

constexpr float kPressedScale = 0.95f;
constexpr size_t kTweenControlCapacity = 10;
constexpr velk::Ease kPressEase = velk::Ease::InOutElastic;

void ShowObjects(const std::vector<velk::Weak<velk::SceneObject>>& objects, bool visible) {
  for (const velk::Weak<velk::SceneObject>& object : objects)
    if (object) SceneObjectExtensions::SetUIActive(object.Get(), visible);
}

}  // namespace

UToggleGroup* UToggle::GetGroup() const { return m_Group.Get(); }

void UToggle::SetGroup(UToggleGroup* group) {
  SetToggleGroup(group, true);
  PlayEffect(true);
}

void UToggle::SetToggleGroup(UToggleGroup* newGroup, bool setMemberValue) {
  // The old group has to let go before m_Group is overwritten. When setMemberValue is false,
  // newGroup is ignored and the toggle just joins its remembered group again. An inactive toggle
  // is not registered here; its OnEnable does that later.
  if (UToggleGroup* current = m_Group.Get()) current->UnregisterToggle(this);
  if (setMemberValue) m_Group = newGroup;
  if (UToggleGroup* group = m_Group.Get(); group && IsActive()) group->RegisterToggle(this);
}

UToggle::ToggleEvent& UToggle::onValueChanged() {
  if (!m_onValueChange) m_onValueChange = std::make_unique<ToggleEvent>();
  return *m_onValueChange;
}

void UToggle::RemoveListener(const velk::Delegate<void(bool)>& action) {
  if (m_onValueChange) m_onValueChange->RemoveListener(action);
}

void UToggle::RemoveAllListeners() {
  if (m_onValueChange) m_onValueChange->RemoveAllListeners();
}

bool UToggle::IsCanPlayForwardTween() const {
  return IsUnLimitTweenCount() || (tweenPlayLoopState & kTweenForwardLeft) != 0;
}

bool UToggle::IsCanPlayBackWardTween() const {
  return IsUnLimitTweenCount() || (tweenPlayLoopState & kTweenBackwardLeft) != 0;
}

void UToggle::SetTweenwardTweenCount(bool isOn) {
  if (IsUnLimitTweenCount()) return;
  // Each direction has one bit that stands for a play still left. Clearing it uses up that
  // direction for good, and the other keeps its own.
  tweenPlayLoopState &= uint8_t(~(isOn ? kTweenForwardLeft : kTweenBackwardLeft));
}

std::string UToggle::maskToString() const {
  std::string bits = std::bitset<32>(_cullMask).to_string();
  // Leading zeros are cut: a mask of 5 is shown as 101, and a mask of 0 as a single 0.
  const size_t first = bits.find('1');
  bits = first == std::string::npos ? "0" : bits.substr(first);
  return "掩码：" + bits;
}

void UToggle::ShowState() {
  if (velk::Graphic* tinted = m_Graphic.Get()) tinted->SetColor(m_IsOn ? OnColor : OffColor);
  if (UImage* image = viceImage.Get()) {
    image->SetSpriteName(m_IsOn ? viceImageOn : viceImageOff);
    image->SetNativeSize();
  }
  if (velk::CanvasGroup* group = canvasGroup.Get())
    group->SetAlpha(m_IsOn ? selectedAlpha : disabledAlpha);
  ShowObjects(controlObjs, m_IsOn);
  ShowObjects(reverseControlObjs, !m_IsOn);
}

void UToggle::Set(bool value, bool sendCallback, bool rePlay, bool bPlayTween) {
  const bool old = m_IsOn;
  if (value == old && !rePlay) return;
  // The new value is stored before the group is asked, so AnyTogglesOn does not count this toggle
  // when it is being switched off, and does count it while the others are switched off on its
  // behalf.
  m_IsOn = value;
  bool notify = false;
  if (UToggleGroup* group = m_Group.Get()) {
    // Switching off the last toggle that is on, in a group that must keep one, is turned back into
    // on here. The value then equals the old one, and without rePlay the method ends below with
    // nothing shown or sent. An inactive toggle does not take this branch, as NotifyToggleOn
    // throws for one that is not in the list.
    if (IsActive() && sendCallback &&
        (value || (!group->AnyTogglesOn() && !group->GetAllowSwitchOff()))) {
      m_IsOn = true;
      notify = true;
    } else if (!m_IsOn) {
      // In a single-choice group that must keep one on, a toggle going off stays quiet, since the
      // one that replaced it makes the report.
      notify = sendCallback && (group->allowMultipleSelection || group->GetAllowSwitchOff());
    }
  }
  if (m_IsOn == old && !rePlay) return;
  ShowState();
  if (notify) {
    UToggleGroup* group = m_Group.Get();
    if (m_IsOn) {
      group->NotifyToggleOn(this);
    } else {
      group->NotifyToggleOff(this);
    }
  }
  PlayEffect(toggleTransition == ToggleTransition::None);
  // The group has been told by now, so listeners of a toggle that went on find the others already
  // switched off.
  if (sendCallback && m_onValueChange) m_onValueChange->Invoke(m_IsOn);
  // Tween components play forward when on and backward when off, jumping to their end without
  // bPlayTween, while the budget allows; the panel's tween groups switch the same way.
  PlayTweens(bPlayTween);
  // The play is used up only after PlayTweens has checked it; the other way round even the first
  // play would be refused. It is used up even when the tweens only jumped to their end.
  SetTweenwardTweenCount(m_IsOn);
}

void UToggle::PlayTweens(bool bPlayTween) {
  const bool allowed = m_IsOn ? IsCanPlayForwardTween() : IsCanPlayBackWardTween();
  // With no play left the tween components stay as they are, while the panel's groups below still
  // jump to their end, so the panel shows the right state.
  if (allowed) {
    for (const auto& weak : tweenControls) {
      auto* tween = dynamic_cast<UTween*>(weak.Get());
      if (!tween) continue;
      if (m_IsOn) {
        tween->Restart(!bPlayTween);
      } else {
        tween->backPlay(!bPlayTween);
      }
    }
  }
  auto* manifest = dynamic_cast<::UI::StaticBindComponent::UIPrefabManifest*>(rootManifest.Get());
  if (!manifest) return;
  const int32_t shown = m_IsOn ? activeTweenGroup : hideTweenGroup;
  const int32_t other = m_IsOn ? hideTweenGroup : activeTweenGroup;
  // Group 0 means none. If the new state has no group, the opposite group is not finished either.
  if (shown == 0) return;
  // The opposite group is brought to its end first, so that it does not run on against the group
  // that starts now. With groups 1 for on and 2 for off, switching on finishes 2 and then plays 1.
  if (other != 0) manifest->ImmediateFinishTweenByGroup(other, true);
  if (bPlayTween && allowed) {
    manifest->PlayUITweenByGroup(shown, nullptr, true);
  } else {
    manifest->ImmediateFinishTweenByGroup(shown, true);
  }
}

void UToggle::PlayEffect(bool instant) {
  velk::Graphic* check = graphic.Get();
  if (!check) return;
  // `instant` shortens only the fade. The small pop from 0.95 to full size plays whenever the
  // toggle is on, also from OnEnable and Start.
  check->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : tweenTime, true);
  if (!m_IsOn) return;
  check->GetTransform()->SetLocalScale({kPressedScale, kPressedScale, kPressedScale});
  ScaleTween(check->GetTransform(), 1.0f, tweenTime, kPressEase);
}

std::string UToggle::ClickSound(bool on) const {
  if (muteToggleSound) return {};
  const std::string& path = on ? clickClipPath : clickOffClipPath;
  return path.empty() ? kClickSound : path;
}

void UToggle::OnPointerClick(velk::PointerEventData& eventData) {
  if (eventData.button != velk::PointerButton::Left) return;
  const float now = velk::Time::RealtimeSinceStartup();
  const UInput* input = UInput::TryInstance();
  // Rejected clicks do not renew the time stamp, so steady tapping still gets through once per
  // interval. Real time is used, so a paused or slowed game does not stretch the wait.
  if (now - _lastClickTime < kClickInterval || (input && input->banTapScreen)) return;
  _lastClickTime = now;
  if (IsActive() && IsInteractable()) SetIsOn(!m_IsOn);
  // The sound follows the state after the click, so a switch-off that the group refused plays the
  // sound for on. A toggle that cannot be interacted with still sounds.
  if (const std::string sound = ClickSound(m_IsOn); !sound.empty()) {
    AudioManager::Instance()->PlayUISound(sound);
  }
}

void UToggle::OnSubmit(velk::BaseEventData&) {
  // A submit has neither the click interval nor a sound.
  if (IsActive() && IsInteractable()) SetIsOn(!m_IsOn);
}

void UToggle::ScaleTo(float scale) {
  velk::Transform* target = nullptr;
  if (tweenScaleTarget == ConstDefine::TweenScaleTarget::All) target = GetTransform();
  if (tweenScaleTarget == ConstDefine::TweenScaleTarget::Target && GetTargetGraphic())
    target = GetTargetGraphic()->GetTransform();
  // Any other setting leaves the target empty, and the press shows no scaling.
  if (target) ScaleTween(target, scale, tweenTime, kPressEase);
}

void UToggle::OnPointerDown(velk::PointerEventData& eventData) {
  velk::Selectable::OnPointerDown(eventData);
  ScaleTo(kPressedScale);
}

void UToggle::OnPointerUp(velk::PointerEventData& eventData) {
  velk::Selectable::OnPointerUp(eventData);
  ScaleTo(1.0f);
}

void UToggle::OnCreate() {
  velk::Selectable::OnCreate();
  if (!tweenAnimation.empty()) {
    tweenControls.reserve(kTweenControlCapacity);
    for (const auto& object : tweenAnimation) {
      if (!object) continue;
      for (UTween* tween : object->GetComponents<UTween>())
        tweenControls.emplace_back(tween);
    }
  }
  // The panel is looked up only when a tween group is set; otherwise PlayTweens stops at the empty
  // reference.
  if (activeTweenGroup != 0 || hideTweenGroup != 0) {
    rootManifest = GetComponentInParent<::UI::StaticBindComponent::UIPrefabManifest>(true);
  }
}

void UToggle::OnEnable() {
  velk::Selectable::OnEnable();
  // The group is kept while the toggle is disabled, and this puts the toggle back into its list.
  SetToggleGroup(m_Group.Get(), false);
  PlayEffect(true);
}

void UToggle::OnDisable() {
  if (UToggleGroup* group = m_Group.Get()) group->UnregisterToggle(this);
  velk::Selectable::OnDisable();
}

void UToggle::Start() {
  velk::Selectable::Start();
  PlayEffect(true);
}

void UToggle::OnDestroy() {
  RemoveAllListeners();
  for (const auto& weak : tweenControls) {
    if (auto* tween = dynamic_cast<UTween*>(weak.Get())) tween->Stop();
  }
  velk::Selectable::OnDestroy();
}

void UToggleGroup::RegisterToggle(UToggle* toggle) {
  if (!toggle) return;
  // A toggle is listed once. New ones go to the end, and SelectIndex counts positions in this
  // list, so a toggle that leaves and returns comes last.
  for (const velk::Weak<UToggle>& known : m_Toggles)
    if (known.Get() == toggle) return;
  m_Toggles.emplace_back(toggle);
}

void UToggleGroup::UnregisterToggle(UToggle* toggle) {
  std::erase_if(m_Toggles, [toggle](const velk::Weak<UToggle>& t) { return t.Get() == toggle; });
}

void UToggleGroup::ValidateToggleIsInGroup(UToggle* toggle) const {
  const bool known = toggle && std::any_of(m_Toggles.begin(), m_Toggles.end(),
                                           [toggle](const auto& t) { return t.Get() == toggle; });
  if (known) return;
  throw velk::ArgumentError(fmt::format("Toggle {} is not part of ToggleGroup {}",
                                        toggle ? toggle->GetName() : std::string("null"),
                                        GetName()));
}

int32_t UToggleGroup::IdOf(const UToggle* toggle) const {
  // 0 means "no id", which is why FillGroup starts at 1 and ReportChange leaves zeros out.
  if (!toggle) return 0;
  auto found = indexIdMap.find(toggle->InstanceId());
  return found == indexIdMap.end() ? 0 : found->second;
}

bool UToggleGroup::AnyTogglesOn() const { return FirstActiveToggle() != nullptr; }

std::vector<UToggle*> UToggleGroup::ActiveToggles() const {
  std::vector<UToggle*> on;
  for (const velk::Weak<UToggle>& toggle : m_Toggles)
    if (toggle && toggle->GetIsOn()) on.push_back(toggle.Get());
  return on;
}

UToggle* UToggleGroup::FirstActiveToggle() const {
  for (const velk::Weak<UToggle>& toggle : m_Toggles)
    if (toggle && toggle->GetIsOn()) return toggle.Get();
  return nullptr;
}

void UToggleGroup::NotifyToggleOn(UToggle* toggle) {
  ValidateToggleIsInGroup(toggle);
  if (!allowMultipleSelection) {
    // Switching a toggle off runs listeners that may enable, disable or regroup toggles, so the
    // loop walks a copy of the list. The other methods that switch toggles copy it for the same
    // reason.
    const std::vector<velk::Weak<UToggle>> toggles = m_Toggles;
    for (const velk::Weak<UToggle>& other : toggles)
      if (other && other.Get() != toggle) other->SetIsOn(false);
  }
  MoveGraphicToTraget(toggle->GetTransform(), true);
  // The report comes after the others are off, so a single-choice group does not list the old
  // toggle beside the new one.
  ReportChange();
}

void UToggleGroup::NotifyToggleOff(UToggle* toggle) {
  ValidateToggleIsInGroup(toggle);
  // The marker stays visible only while some toggle with an id is on. In a group that must keep
  // one on there is nothing to hide.
  if (moveGraphic && m_AllowSwitchOff) {
    bool shown = false;
    for (UToggle* on : ActiveToggles())
      shown = shown || IdOf(on) != 0;
    SceneObjectExtensions::SetUIActive(moveGraphic->GetSceneObject(), shown);
  }
  ReportChange();
}

void UToggleGroup::ReportChange() {
  if (!OnToggleChange) return;
  std::vector<int32_t> ids;
  // Ids follow the order of registration: with ids 1, 2 and 3 in that order, and the first and
  // last on, the list is {1, 3}.
  for (UToggle* on : ActiveToggles())
    if (const int32_t id = IdOf(on)) ids.push_back(id);
  // An empty list is sent only when the group allows several toggles or none. Otherwise it is just
  // a passing state, or the toggle that is on has no id.
  if (allowMultipleSelection || m_AllowSwitchOff || !ids.empty()) OnToggleChange(ids);
}

void UToggleGroup::MoveGraphicToTraget(velk::Transform* target, bool tweenMove) {
  // The earlier move is stopped before a new target is set, or two tweens would pull the marker at
  // once.
  if (playMoveTween && playMoveTween->IsActive()) playMoveTween->Kill();
  playMoveTween = nullptr;
  velk::RectTransform* marker = moveGraphic.Get();
  auto* rect = dynamic_cast<velk::RectTransform*>(target);
  if (!marker || !rect) return;
  SceneObjectExtensions::SetUIActive(marker->GetSceneObject(), true);
  const int axis = verticalMove ? 1 : 0;
  // The toggle's anchored position is used as it is, so the marker lines up only if both have
  // matching parents and anchors. The other axis is left alone.
  const float goal = rect->GetAnchoredPosition()[axis];
  if (!tweenMove) {
    velk::Vector2 position = marker->GetAnchoredPosition();
    position[axis] = goal;
    marker->SetAnchoredPosition(position);
    return;
  }
  // The tween holds the marker weakly, so a marker destroyed during the move is simply skipped.
  velk::Weak<velk::RectTransform> weak = marker;
  velk::Tween* tween = velk::TweenManager::To(
      marker, [weak, axis] { return weak ? weak->GetAnchoredPosition()[axis] : 0.0f; },
      [weak, axis](float value) {
        if (!weak) return;
        velk::Vector2 position = weak->GetAnchoredPosition();
        position[axis] = value;
        weak->SetAnchoredPosition(position);
      },
      goal, tweenTime);
  tween->SetEase(easeType);
  playMoveTween = tween;
}

std::vector<UToggle*> UToggleGroup::ChildToggles() const {
  // While the group wakes, the objects below it may not count as active in the hierarchy yet:
  // their own flags up to the group decide.
  std::vector<UToggle*> shown;
  for (UToggle* toggle : GetSceneObject()->GetComponentsInChildren<UToggle>(true)) {
    bool active = true;
    for (velk::Transform* node = toggle->GetTransform(); node && node != GetTransform();
         node = node->GetParent())
      active = active && node->GetSceneObject()->GetActiveSelf();
    if (active) shown.push_back(toggle);
  }
  return shown;
}

void UToggleGroup::FillGroup() {
  indexIdMap.clear();
  int32_t next = 0;
  for (UToggle* toggle : ChildToggles()) {
    // Direct children join on their own; a toggle deeper down must already name this group.
    const bool belongs =
        toggle->GetTransform()->GetParent() == GetTransform() || toggle->GetGroup() == this;
    if (!belongs || !toggle->GetSceneObject()->GetActiveSelf()) continue;
    toggle->SetGroup(this);
    // Ids run without gaps over the toggles that join: for A, an inactive B and C, A gets 1 and C
    // gets 2. Ids set through SetChildToggle are lost, since the map was cleared above.
    indexIdMap[toggle->InstanceId()] = ++next;
  }
  if (next == 0)
    velk::LogWarning("{} No Toggles found in Children. Is your scene set up correctly ?",
                     GetName());
}

void UToggleGroup::OnCreate() {
  velk::UIBehaviour::OnCreate();
  FillGroup();
}

void UToggleGroup::OnDestroy() {
  // The callback is dropped first, so the rest of the teardown cannot report a change to it.
  OnToggleChange = nullptr;
  velk::UIBehaviour::OnDestroy();
}

void UToggleGroup::SelectWhere(const std::function<bool(int32_t)>& selected, bool silentSet,
                               bool tweenMove, bool rePlay) {
  const std::vector<velk::Weak<UToggle>> toggles = m_Toggles;
  for (size_t i = 0; i < toggles.size(); ++i) {
    UToggle* toggle = toggles[i].Get();
    if (!toggle) continue;
    // The index is the position in the copied list, counted from 0, and not the id: position 0
    // usually belongs to the toggle that reports 1.
    const bool on = selected(int32_t(i));
    if (silentSet) {
      toggle->silentSet(on, rePlay);
    } else {
      // A toggle that is already on reports itself again: the marker and the change event fire.
      if (on && toggle->GetIsOn()) NotifyToggleOn(toggle);
      toggle->SetIsOn(on);
    }
    // This repeats the move for the caller's tweenMove: with false it stops the tween that
    // NotifyToggleOn started and puts the marker in place at once. If several toggles are
    // selected, the marker ends at the last one.
    if (on) MoveGraphicToTraget(toggle->GetTransform(), tweenMove);
  }
}

void UToggleGroup::SelectIndex(int32_t index, bool silentSet, bool tweenMove, bool rePlay) {
  SelectWhere([index](int32_t i) { return i == index; }, silentSet, tweenMove, rePlay);
}

void UToggleGroup::SelectIndexList(const std::vector<int32_t>& indexList, bool silentSet,
                                   bool tweenMove, bool rePlay) {
  SelectWhere(
      [&indexList](int32_t i) {
        return std::find(indexList.begin(), indexList.end(), i) != indexList.end();
      },
      silentSet, tweenMove, rePlay);
}

void UToggleGroup::ResetGroup() {
  const std::vector<velk::Weak<UToggle>> toggles = m_Toggles;
  for (size_t i = 0; i < toggles.size(); ++i)
    if (toggles[i]) toggles[i]->silentSet(i == 0, false);
  if (!toggles.empty() && toggles[0]) MoveGraphicToTraget(toggles[0]->GetTransform(), false);
}

void UToggleGroup::SetAllTogglesOff() {
  // Set refuses to switch off the last toggle of a group that must keep one, so the rule is lifted
  // for the loop and then put back. Meanwhile each toggle that goes off reports the shrinking
  // list, down to an empty one.
  const bool allowed = m_AllowSwitchOff;
  m_AllowSwitchOff = true;
  const std::vector<velk::Weak<UToggle>> toggles = m_Toggles;
  for (const velk::Weak<UToggle>& toggle : toggles)
    if (toggle) toggle->SetIsOn(false);
  m_AllowSwitchOff = allowed;
}

void UToggleGroup::ActiveAll() {
  // A single-choice group cannot have all toggles on, so the call does nothing there.
  if (!allowMultipleSelection) return;
  const std::vector<velk::Weak<UToggle>> toggles = m_Toggles;
  for (const velk::Weak<UToggle>& toggle : toggles)
    if (toggle) toggle->SetIsOn(true);
}

void UToggleGroup::disActiveAll() {
  if (!allowMultipleSelection) return;
  const std::vector<velk::Weak<UToggle>> toggles = m_Toggles;
  for (const velk::Weak<UToggle>& toggle : toggles)
    if (toggle) toggle->SetIsOn(false);
}

void UToggleGroup::SetToggleCanClick(bool canClick) {
  for (const velk::Weak<UToggle>& toggle : m_Toggles)
    if (toggle) toggle->SetInteractable(canClick);
}

void UToggleGroup::SetChildToggle(UToggle* child, int32_t index) {
  if (!child) {
    velk::LogError("Toggle group {}: no toggle to give the id {}", GetName(), index);
    return;
  }
  // This sets only the reported id. The toggle is not added to the list, and an id of 0 would keep
  // it out of the reports.
  indexIdMap[child->InstanceId()] = index;
}

void UToggleGroup::RemoveToggleByIndex(int32_t index) {
  // This index counts the shown toggles below the group in child order, not the registration order
  // that SelectIndex uses. The remaining ids are not renumbered: removing the second of 1, 2 and 3
  // leaves 1 and 3.
  const std::vector<UToggle*> toggles = ChildToggles();
  if (index < 0 || size_t(index) >= toggles.size()) return;
  UToggle* toggle = toggles[size_t(index)];
  indexIdMap.erase(toggle->InstanceId());
  if (toggle->GetGroup() == this) toggle->SetGroup(nullptr);
}

void UToggleGroup::rebindGroup() {
  // SetGroup(nullptr) erases the toggle from this very list. Walking from the end means only
  // entries already visited shift, so none is skipped.
  for (size_t i = m_Toggles.size(); i-- > 0;) {
    UToggle* toggle = m_Toggles[i].Get();
    if (!toggle) continue;
    const velk::SceneObject* object = toggle->GetSceneObject();
    if (!object->IsActiveInHierarchy() && toggle->GetGroup() == this) toggle->SetGroup(nullptr);
  }
  // Filling again gives the remaining toggles new ids without gaps and takes in children that have
  // become active.
  FillGroup();
}

}  // namespace Velk::UI
