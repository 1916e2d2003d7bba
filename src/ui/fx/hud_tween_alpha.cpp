/*
 * Fades HUD elements in or out as the detail level enters or leaves their band, with one shared
 * fade engine behind two front ends. A level goes through BandTarget, which answers with a new
 * fade state or nothing, and RunFade then replaces the running tweens and moves the state on, with
 * a completion callback settling it as Show or HIDE. Both front ends pass their own fields by
 * reference in a FadeSubject, so the shared functions keep no state themselves. The component
 * hides by moving along z, while the manager's records queue an activation change. InitAlpha comes
 * before the first band check, so that an element starts from a known hidden state.
 */
#include "ui/fx/hud_tween_alpha.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "common/hooks/world_map_hooks.h"
#include "common/lod/map_lod.h"
#include "core/events/event_manager.h"
#include "core/events/event_type.h"
#include "core/sequence/action_sequence_manager.h"
#include "core/utility/scene_object_extensions.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Velk::UI {
namespace {

/// The fade a band asks for at `level`, when the state must change.
std::optional<HudFadeState> BandTarget(HudFadeState state, int32_t level, int32_t down,
                                       int32_t up) {
  // A fade still running counts as its end state, so repeated levels inside the band don't restart
  // it, while leaving the band in the middle of a fade-in turns it round at once.
  const bool showing = state == HudFadeState::ShowTween || state == HudFadeState::Show;
  // Both ends belong to the band. With 1 to 3, a shown element at level 3 stays as it is and at
  // level 4 gets HIDETween; back at 2 it gets ShowTween, even if the fade-out hasn't finished. A
  // band whose down is above its up matches no level.
  const bool inBand = down <= level && level <= up;
  if (inBand && !showing) return HudFadeState::ShowTween;
  if (!inBand && showing) return HudFadeState::HIDETween;
  return std::nullopt;
}

int32_t CurrentLevel() { return WorldMap().CurrentLodLevel(); }

velk::Tween* FadeGraphic(const velk::Object* owner, velk::Graphic* graphic, float alpha) {
  // The tween's callbacks run on later frames, when the graphic may be gone, so they hold it
  // weakly and do nothing to a dead one.
  velk::Weak<velk::Graphic> target(graphic);
  return velk::TweenManager::To(
      owner, [target] { return target ? target->GetColor().a : 0.0f; },
      [target](float value) {
        if (velk::Graphic* live = target.Get()) {
          // The colour is read anew at each step and only its alpha replaced, so a tint set by
          // other code during the fade survives.
          velk::Color color = live->GetColor();
          color.a = value;
          live->SetColor(color);
        }
      },
      alpha, HudFade::kSeconds);
}

velk::Tween* FadeGroup(const velk::Object* owner, velk::CanvasGroup* group, float alpha) {
  velk::Weak<velk::CanvasGroup> target(group);
  return velk::TweenManager::To(
      owner, [target] { return target ? target->GetAlpha() : 0.0f; },
      [target](float value) {
        if (velk::CanvasGroup* live = target.Get()) live->SetAlpha(value);
      },
      alpha, HudFade::kSeconds);
}

void Kill(velk::Weak<velk::Tween>& tween) {
  if (velk::Tween* live = tween.Get()) live->Kill(false);
  tween = nullptr;
}

/// What a fade works on: the element's graphic and group, the tweens it tracks, its state and
/// how it is switched on and off.
struct FadeSubject {
  // The state and both tween slots are references into the owner, so a subject passed by value
  // still changes the owner's own fields.
  const velk::Object* owner;
  velk::Graphic* graphic;
  velk::CanvasGroup* group;
  HudFadeState& state;
  velk::Weak<velk::Tween>& tracked;
  velk::Weak<velk::Tween>& companion;
  std::function<void(bool)> show;
};

/// Fades towards shown or hidden. The group's fade is the tracked one when there is a group; it
/// alone carries the delay, the easing and the completion.
void RunFade(HudFadeState target, FadeSubject subject) {
  // Both old tweens go first; otherwise an old and a new fade would write the same alpha against
  // each other.
  Kill(subject.tracked);
  Kill(subject.companion);
  const bool showing = target == HudFadeState::ShowTween;
  // Showing switches the element on before the fade, as the fade would otherwise run unseen.
  // Hiding switches it off only on completion.
  if (showing) subject.show(true);
  subject.state = target;
  const float alpha = showing ? 1.0f : 0.0f;
  velk::Tween* graphicFade =
      subject.graphic ? FadeGraphic(subject.owner, subject.graphic, alpha) : nullptr;
  velk::Tween* groupFade = subject.group ? FadeGroup(subject.owner, subject.group, alpha) : nullptr;
  velk::Tween* tracked = groupFade ? groupFade : graphicFade;
  if (!tracked) return;
  // The second tween is kept as well, so that a later Kill reaches both.
  if (groupFade && graphicFade) subject.companion = graphicFade;
  subject.tracked = tracked;
  tracked->SetEase(velk::Ease::InOutCubic);
  if (showing) tracked->SetDelay(HudFade::kShowDelay);
  // The subject ends with this call, but its references name the owner's fields, so these
  // addresses outlive it. They hold only while the owner lives, which is why the closure is bound
  // to the owner.
  HudFadeState* state = &subject.state;
  velk::Weak<velk::Tween>* slot = &subject.tracked;
  std::function<void(bool)> show = subject.show;
  tracked->OnComplete(velk::Delegate<void()>::Closure(subject.owner, [=] {
    *slot = nullptr;
    *state = showing ? HudFadeState::Show : HudFadeState::HIDE;
    if (!showing) show(false);
  }));
}

/// Alpha 0 at once, switched off, hidden.
void InitAlpha(FadeSubject subject) {
  // A fade left running would raise the alpha again after it is zeroed below.
  Kill(subject.tracked);
  Kill(subject.companion);
  if (velk::Graphic* graphic = subject.graphic) {
    velk::Color color = graphic->GetColor();
    color.a = 0.0f;
    graphic->SetColor(color);
  }
  if (subject.group) subject.group->SetAlpha(0.0f);
  subject.show(false);
  subject.state = HudFadeState::HIDE;
}

/// Queues the switching of the record's object, replacing one still waiting.
void SwitchRecord(HudComponentData& data, bool show) {
  // The comparison is with the last request, not with the object's actual state, which may lag
  // behind while an action waits in the queue.
  if (show == data.isShow) return;
  auto* actions = ActionSequenceManager::Instance();
  actions->RemoveAction(ActionSeqEnum::HUDComponent, data.Uid);
  velk::Weak<velk::RectTransform> root = data.root;
  actions->AppendAction(ActionSeqEnum::HUDComponent, data.Uid,
                        ActionSequenceManager::Action::Closure(nullptr, [root, show] {
                          if (velk::RectTransform* live = root.Get()) {
                            SceneObjectExtensions::SetUIActive(live, show);
                          }
                        }));
  // Set when the action is queued, not when it runs, so an opposite request made meanwhile is seen
  // as a change and replaces the waiting one.
  data.isShow = show;
}

}  // namespace

// A new band takes effect at the next ShowHud or OnCameraLodChange.
void HudTweenAlpha::SetShowHUDLevel(int32_t down, int32_t up) {
  downLevel = down;
  upLevel = up;
}

// The reset puts the state back to HIDE, so calling this on a shown element fades it in again from
// zero if the level is in the band.
void HudTweenAlpha::ShowHud() {
  SetInitAlpha();
  SetCurrLod(CurrentLevel());
}

void HudTweenAlpha::OnCameraLodChange(int32_t level) { SetCurrLod(level); }

void HudTweenAlpha::DestroyHud() {
  _graphic = nullptr;
  _group = nullptr;
  KillFades();
}

// The completion callback writes to this component's fields, so no fade may outlast it.
void HudTweenAlpha::OnDestroy() { KillFades(); }

void HudTweenAlpha::KillFades() {
  Kill(currTweener);
  Kill(_companionTweener);
}

void HudTweenAlpha::SetInitAlpha() {
  InitAlpha({this, _graphic.Get(), _group.Get(), currStatue, currTweener, _companionTweener,
             [this](bool show) { SetObjShow(show); }});
}

void HudTweenAlpha::SetCurrLod(int32_t level) {
  if (auto target = BandTarget(currStatue, level, downLevel, upLevel)) ShowTween(*target);
}

// Keeps x and y but overwrites z with 0 or kHiddenZ; any other z the element had is not restored.
void HudTweenAlpha::SetObjShow(bool show) {
  isShow = show;
  velk::Transform* own = GetTransform();
  const velk::Vector3 at = own->GetLocalPosition();
  own->SetLocalPosition({at.x, at.y, show ? 0.0f : kHiddenZ});
}

void HudTweenAlpha::ShowTween(HudFadeState target) {
  RunFade(target, {this, _graphic.Get(), _group.Get(), currStatue, currTweener, _companionTweener,
                   [this](bool show) {
                     // Skips only showing what is already shown, as when a fade-in interrupts a
                     // fade-out: isShow is still true and the position needs no change. Hiding is
                     // written each time.
                     if (show != isShow || !show) SetObjShow(show);
                   }});
}

HudComponentData::HudComponentData(velk::RectTransform* root, velk::Graphic* graphic,
                                   velk::CanvasGroup* group, int32_t downLevel, int32_t upLevel)
    : root(root),
      graphic(graphic),
      group(group),
      downLevel(downLevel),
      upLevel(upLevel),
      Uid(static_cast<int32_t>(InstanceId())) {}

// The vector holds references, so growing past this capacity moves no record and the pointers from
// Enter stay good.
HudTweenAlphaManager::HudTweenAlphaManager() { _hudComponentData.reserve(kInitialCapacity); }

void HudTweenAlphaManager::OnCreate() {
  EventManager::Instance()->AddListener(EEventType::LodChange,
                                        MessageListener(this, &HudTweenAlphaManager::OnLodChange));
  _listening = true;
}

void HudTweenAlphaManager::OnDestroy() {
  if (!_listening) return;
  if (auto* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::LodChange,
                           MessageListener(this, &HudTweenAlphaManager::OnLodChange));
  }
  _listening = false;
}

// The returned pointer is borrowed: the list holds the reference, until Exit drops it. Each call
// makes a new record, even for a root that already has one.
HudComponentData* HudTweenAlphaManager::Enter(velk::RectTransform* root, velk::Graphic* graphic,
                                              velk::CanvasGroup* group, int32_t downLevel,
                                              int32_t upLevel) {
  auto data = velk::MakeRef<HudComponentData>(root, graphic, group, downLevel, upLevel);
  _hudComponentData.push_back(data);
  SetInitAlpha(*data);
  SetCurrLod(CurrentLevel(), *data);
  return data.Get();
}

void HudTweenAlphaManager::Exit(HudComponentData* data) {
  auto found = std::find_if(_hudComponentData.begin(), _hudComponentData.end(),
                            [data](const auto& kept) { return kept.Get() == data; });
  if (found == _hudComponentData.end()) return;
  // This reference keeps the record alive once its slot is overwritten, so that its fades can
  // still be killed below.
  velk::Ref<HudComponentData> leaving = *found;
  *found = std::move(_hudComponentData.back());
  _hudComponentData.pop_back();
  Kill(leaving->currTweener);
  Kill(leaving->companionTweener);
}

void HudTweenAlphaManager::OnCameraLodChange(int32_t level, HudComponentData* data) {
  if (!velk::IsNull(data)) SetCurrLod(level, *data);
}

void HudTweenAlphaManager::SetShowHUDLevel(int32_t down, int32_t up, HudComponentData* data) {
  if (velk::IsNull(data)) return;
  data->downLevel = down;
  data->upLevel = up;
  SetCurrLod(CurrentLevel(), *data);
}

void HudTweenAlphaManager::OnLodChange(IMessage* message) {
  const auto* change = dynamic_cast<const LodIdChange*>(message);
  if (!change) return;
  // A fade's switching may enter or drop records: walk a copy.
  const std::vector<velk::Ref<HudComponentData>> records = _hudComponentData;
  // A record entered during the walk is not visited here, but Enter has already evaluated it at
  // the current level.
  for (const auto& data : records) {
    if (data) SetCurrLod(change->lodId, *data);
  }
}

void HudTweenAlphaManager::SetInitAlpha(HudComponentData& data) {
  // Capturing the record by reference is enough here, because InitAlpha calls the switch before it
  // returns and doesn't keep it. ShowTween's switch is kept for the completion and needs a weak
  // reference.
  InitAlpha({&data, data.graphic.Get(), data.group.Get(), data.currStatue, data.currTweener,
             data.companionTweener, [this, &data](bool show) { SetObjShow(data, show); }});
}

void HudTweenAlphaManager::SetCurrLod(int32_t level, HudComponentData& data) {
  if (auto target = BandTarget(data.currStatue, level, data.downLevel, data.upLevel)) {
    ShowTween(*target, data);
  }
}

void HudTweenAlphaManager::SetObjShow(HudComponentData& data, bool show) {
  SwitchRecord(data, show);
}

void HudTweenAlphaManager::ShowTween(HudFadeState target, HudComponentData& data) {
  // The completion may come after this manager is gone: the switching needs only the record.
  velk::Weak<HudComponentData> weak(&data);
  RunFade(target, {&data, data.graphic.Get(), data.group.Get(), data.currStatue, data.currTweener,
                   data.companionTweener, [weak](bool show) {
                     if (HudComponentData* live = weak.Get()) SwitchRecord(*live, show);
                   }});
}

}  // namespace Velk::UI
