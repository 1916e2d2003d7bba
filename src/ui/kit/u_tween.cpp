/*
 * Runs one tween at a time per component between a from-state and a to-state that subclasses
 * supply, and keeps a registry of components by group key. Play, backPlay and Restart share one
 * path: stop the old tween, put the starting state, let the subclass make the new tween, set it up
 * paused, then start or move it. The direction noted on the way later picks the finish callback.
 * Components with a non-zero TweenGroup enter the registry on creation and leave it on
 * destruction.
 */
#include "ui/kit/u_tween.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "ui/kit/ui_prefab_manifest.h"

namespace Velk::UI {
namespace {

// How far the tween goes when asked to jump "immediately": one second, which is the end only for
// tweens of at most a second.
constexpr float kImmediatePosition = 1.0f;
constexpr size_t kGroupCapacity = 200;

// Builds the offsets that swap an In curve with its Out curve: InSine gets 1 and becomes OutSine,
// OutSine gets -1 and becomes InSine. InOut curves keep 0 because they are the same in both
// directions. The step of three relies on the enum order, so a curve added between sine and bounce
// must keep the groups of three.
constexpr std::array<int32_t, 38> MakeReverseEase() {
  std::array<int32_t, 38> table{};
  // Every curve family from sine to bounce is In, Out, InOut in that order.
  for (int in = static_cast<int>(velk::Ease::InSine); in <= static_cast<int>(velk::Ease::InBounce);
       in += 3) {
    table[in] = 1;
    table[in + 1] = -1;
  }
  table[static_cast<int>(velk::Ease::InFlash)] = 1;
  table[static_cast<int>(velk::Ease::OutFlash)] = -1;
  return table;
}

}  // namespace

const std::array<int32_t, 38> UTween::ReverseEase = MakeReverseEase();

velk::Transform* UTween::TargetTrans() const { return GetTransform(); }

velk::Ease UTween::GetCurDirEase(velk::Ease forward, bool bForward) {
  if (bForward) return forward;
  const int number = static_cast<int>(forward);
  // A number outside the table has no offset and comes back unchanged, which also keeps the lookup
  // below in range.
  if (number < 0 || number >= static_cast<int>(ReverseEase.size())) return forward;
  return static_cast<velk::Ease>(number + ReverseEase[number]);
}

bool UTween::HasActiveTween() const {
  const velk::Tween* tween = _tweener.Get();
  return tween && tween->IsActive();
}

velk::Tween* UTween::_InitTweener() {
  Stop();
  _tweener = InitializedTweener();
  // Must be set before OnInitTweener, which chooses the delay and the ease by it.
  bPlayForward = true;
  OnInitTweener();
  return _tweener.Get();
}

velk::Tween* UTween::_InitBackTweener() {
  Stop();
  _tweener = InitializedBackTweener();
  bPlayForward = false;
  OnInitTweener();
  return _tweener.Get();
}

void UTween::OnInitTweener() {
  velk::Tween* tween = _tweener.Get();
  if (!tween) return;
  tween->SetDelay(bPlayForward ? delay : 0.0f);
  tween->SetEase(GetCurDirEase(easeType, bPlayForward));
  tween->SetLoops(loopCount, loopType);
  tween->OnComplete(velk::Delegate<void()>(this, &UTween::OnTweenComplete));
  tween->OnUpdate(velk::Delegate<void()>(this, &UTween::OnTweenUpdate));
  tween->Pause();
}

void UTween::OnTweenComplete() {
  // The direction at the moment of completion decides, so a callback that restarts the other
  // way is reported by that way's callback.
  velk::Delegate<void()>& finish = bPlayForward ? tweenerFinish : rewindFinish;
  if (finish) finish();
}

void UTween::OnTweenUpdate() {
  if (onUpdateBack) onUpdateBack();
}

void UTween::Play() {
  Stop();
  // The subclass builds its tween from the current state, so the from-state has to be in place
  // first; otherwise the tween would start wherever the previous one was interrupted.
  setFromState();
  if (velk::Tween* tween = _InitTweener()) tween->PlayForward();
}

void UTween::Stop() {
  if (HasActiveTween()) _tweener->Kill(false);
}

void UTween::backPlay(bool immediate) {
  Stop();
  SetToState();
  velk::Tween* tween = _InitBackTweener();
  if (!tween) return;
  if (immediate) {
    tween->Goto(kImmediatePosition, false);
  } else {
    tween->PlayForward();
  }
}

void UTween::Restart(bool immediate) {
  Stop();
  setFromState();
  velk::Tween* tween = _InitTweener();
  if (!tween) return;
  if (immediate) {
    tween->Goto(kImmediatePosition, false);
  } else {
    tween->Restart(true);
  }
}

void UTween::Pause() {
  if (HasActiveTween()) _tweener->Pause();
}

void UTween::TryImmediateFinish(float position) {
  if (HasActiveTween()) {
    _tweener->Goto(position, false);
    return;
  }
  // The comparisons are exact: 0 and 1 put a state without making a tween, while 0.5 makes a
  // forward tween and moves it half a second in.
  if (position == 0.0f) {
    setFromState();
  } else if (position == 1.0f) {
    SetToState();
  } else if (velk::Tween* tween = CreateNewTween()) {
    tween->Goto(position, false);
  }
}

velk::Tween* UTween::CreateNewTween() {
  Stop();
  setFromState();
  return _InitTweener();
}

velk::Tween* UTween::CreateBackNewTween() {
  Stop();
  SetToState();
  return _InitBackTweener();
}

void UTween::ResetUI() {
  Stop();
  setFromState();
}

void UTween::OnCreate() {
  if (TweenGroup != 0) {
    auto* panel = dynamic_cast<::UI::StaticBindComponent::UIPrefabManifest*>(panelfest.Get());
    if (!panel) {
      panel = GetComponentInParent<::UI::StaticBindComponent::UIPrefabManifest>(true);
      panelfest = panel;
    }
    if (panel) {
      // Kept so that OnDestroy can build the same key without searching for the panel again: group
      // 3 in a panel with id 1000 gives 1003 both times. TweenGroup must therefore not change in
      // between. Without a panel the component joins no group.
      panelId = panel->PanelId;
      UITweenGroupManager::Instance()->AddPanelGroupTween(TweenGroup + panelId, this);
    }
  }
  if (bAwakePlay) Play();
}

void UTween::OnDestroy() {
  Stop();
  if (TweenGroup == 0) return;
  if (auto* groups = UITweenGroupManager::TryInstance()) {
    groups->RemovePanelGroupTween(TweenGroup + panelId, this);
  }
}

UITweenGroupManager::UITweenGroupManager() { _panelTweenGroup.reserve(kGroupCapacity); }

void UITweenGroupManager::AddPanelGroupTween(int32_t key, UTween* tween) {
  if (velk::IsNull(tween)) return;
  auto& members = _panelTweenGroup[key];
  // Adding a component twice leaves one entry, at its first place in the order.
  const bool present = std::any_of(members.begin(), members.end(),
                                   [tween](const auto& member) { return member.Get() == tween; });
  if (!present) members.emplace_back(tween);
}

void UITweenGroupManager::RemovePanelGroupTween(int32_t key, UTween* tween) {
  auto found = _panelTweenGroup.find(key);
  if (found == _panelTweenGroup.end()) return;
  // Members destroyed without leaving go too, so a group never fills with dead entries.
  std::erase_if(found->second, [tween](const velk::Weak<UTween>& member) {
    return !member || member.Get() == tween;
  });
}

// The pointer leads into the map itself: Destroy invalidates it, and members must not be added or
// removed while it is being walked. GetTweensByGroupId gives a separate list instead.
const std::vector<velk::Weak<UTween>>* UITweenGroupManager::FindTweensByGroupId(int32_t key) const {
  auto found = _panelTweenGroup.find(key);
  return found == _panelTweenGroup.end() ? nullptr : &found->second;
}

std::vector<UTween*> UITweenGroupManager::GetTweensByGroupId(int32_t key) const {
  std::vector<UTween*> live;
  if (const auto* members = FindTweensByGroupId(key)) {
    for (const auto& member : *members) {
      if (UTween* tween = member.Get()) live.push_back(tween);
    }
  }
  return live;
}

// Components that still exist do not come back by themselves, since they join only in OnCreate;
// their later removal finds no key and does nothing.
void UITweenGroupManager::Destroy() { _panelTweenGroup.clear(); }

}  // namespace Velk::UI
