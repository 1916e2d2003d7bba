/*
 * Staggers one set of tweens per active cell and tears that set down when the list has to settle.
 * `Play` hides the content, then `PlayTween` drops earlier tweens, puts the cells at their start
 * values and keeps the fade of the last one; `Update` polls that fade and runs the finishing pass.
 * In a sequence, the start callback of the timer from `InitializedTweener` calls `PlayTween`
 * instead. Cells, tweens and content can disappear during a run, so they are held weakly and
 * resolved before use.
 */
#include "ui/kit/tween_layout_child_in.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "ui/kit/lists/u_loop_cell.h"
#include "ui/kit/lists/u_loop_scroll_area_base.h"
#include "ui/kit/u_scroll_rect.h"

namespace Velk::UI {
namespace {

// Compared with a squared length, so offsets shorter than about 1e-5 units count as no movement.
constexpr float kSameSqr = 1e-10f;

// Adds a group only where there is none, so replaying over the same cells keeps reusing their
// groups.
velk::CanvasGroup* GroupOf(velk::Transform& transform) {
  velk::SceneObject* object = transform.GetSceneObject();
  auto* group = object->GetComponent<velk::CanvasGroup>();
  return group ? group : object->AddComponent<velk::CanvasGroup>();
}

}  // namespace

// Looks for a `UScrollRect` first; the loop area is tried only when there is none. The drag
// handlers are attached here, so drags have no effect on the fly-in until the content has been
// asked for once.
velk::Transform* TweenLayoutChildIn::InitRootChild() {
  velk::SceneObject* object = GetSceneObject();
  velk::Transform* content = nullptr;
  const auto subscribe = [this](velk::MulticastDelegate<void()>& begin,
                                velk::MulticastDelegate<void()>& end) {
    begin += velk::Delegate<void()>(this, &TweenLayoutChildIn::OnDragBeginLayout);
    end += velk::Delegate<void()>(this, &TweenLayoutChildIn::OnDragEndLayout);
  };
  if (auto* scroll = object->GetComponent<UScrollRect>()) {
    content = scroll->GetContent();
    subscribe(scroll->OnScrollBeginDrag, scroll->OnScrollEndDrag);
  } else if (auto* loop = object->GetComponent<ULoopScrollAreaBase>()) {
    content = loop->GetContent();
    subscribe(loop->OnScrollBeginDrag, loop->OnScrollEndDrag);
  }
  if (!content) velk::LogError("列表动画没有viewport");
  return content;
}

// The weak cache makes the lookup run again if the content object was destroyed.
velk::Transform* TweenLayoutChildIn::RootContent() {
  if (!rootContent) rootContent = InitRootChild();
  return rootContent.Get();
}

velk::CanvasGroup* TweenLayoutChildIn::ContentGroup() {
  if (!rootContentGroup) {
    if (velk::Transform* content = RootContent()) rootContentGroup = GroupOf(*content);
  }
  return rootContentGroup.Get();
}

// Uses only the cached group and creates none, so it does nothing until `ContentGroup` has found
// one.
void TweenLayoutChildIn::SetContentAlpha(float alpha) {
  if (velk::CanvasGroup* group = rootContentGroup.Get()) group->SetAlpha(alpha);
}

// One alpha on the content hides all cells together, so none shows at its final place before
// `AnimateCell` has set its start values.
void TweenLayoutChildIn::setFromState() {
  if (velk::CanvasGroup* group = ContentGroup()) group->SetAlpha(0.0f);
}

void TweenLayoutChildIn::Play() {
  setFromState();
  PlayTween();
}

// Kills the cell tweens without sending them to their end, so cells keep the values they had
// reached.
void TweenLayoutChildIn::Stop() {
  UTween::Stop();
  ClearTweens(false);
}

void TweenLayoutChildIn::backPlay(bool) { RushTweenFinish(); }

void TweenLayoutChildIn::TryImmediateFinish(float) { ImmediateLayoutFinish(); }

velk::Tween* TweenLayoutChildIn::InitializedTweener() {
  velk::Transform* content = RootContent();
  const int children = content ? content->ChildCount() : 0;
  // Gives the length of the timer: 12 children at 0.2 s make 2.4 s, an empty list still gets 0.2
  // s, and 150 children are cut to 99, or 19.8 s.
  const int counted = std::clamp(children, 1, kMaxTimedChildren);
  velk::Transform* own = GetTransform();
  velk::Weak<velk::Transform> target(own);
  // The tween serves as a clock. It drives only the z scale and reads x and y afresh at each step,
  // so a scale animation on the same object is kept.
  auto* timer = velk::TweenManager::To(
      own, [target] { return target ? target->GetLocalScale().z : 1.0f; },
      [target](float z) {
        if (velk::Transform* live = target.Get()) {
          const velk::Vector3 scale = live->GetLocalScale();
          live->SetLocalScale({scale.x, scale.y, z});
        }
      },
      1.0f, intervalTime * static_cast<float>(counted));
  timer->OnStart(velk::Delegate<void()>(this, &TweenLayoutChildIn::OnTimerStart));
  _tempTween = timer;
  return timer;
}

void TweenLayoutChildIn::OnTimerStart() {
  velk::Tween* timer = _tempTween.Get();
  // Only a timer at its very start on a visible object begins the fly-in. Otherwise the content is
  // shown at once, because `setFromState` may have left it at alpha 0.
  if (timer && timer->Elapsed() == 0.0f && GetSceneObject()->IsActiveInHierarchy()) {
    PlayTween();
    return;
  }
  if (timer) timer->Goto(0.0f, false);
  SetContentAlpha(1.0f);
}

void TweenLayoutChildIn::StopTween() {
  _collecting = false;
  _lastFade = nullptr;
  ClearTweens(false);
  bFadeInFinish = true;
}

// `StopTween` comes first, so a replay cannot leave two tweens driving the same cell.
void TweenLayoutChildIn::PlayTween() {
  velk::Transform* content = RootContent();
  StopTween();
  // While the list is dragged no fly-in starts, but the content must still be made visible after
  // `Play` hid it.
  if (bCancelPlay) {
    SetContentAlpha(1.0f);
    return;
  }
  bFadeInFinish = false;
  if (!content) return;
  ClearTweens(false);
  velk::Tween* last = bLayoutContent ? CollectLayoutChild(*content) : CollectGridChild(*content);
  // The content shows from now on; the cells themselves start at `alphaFrom`.
  if (velk::CanvasGroup* group = ContentGroup()) group->SetAlpha(1.0f);
  // Null means that no cell could be animated. There is no fade to wait for then, so the finishing
  // pass runs now and releases held cells.
  if (last) {
    _lastFade = last;
    _collecting = true;
    return;
  }
  bFadeInFinish = true;
  RushTweenFinish();
}

// The last fade has the longest delay and all cell tweens share `duraction`, so its end means the
// others are done. With 5 cells, 0.2 s apart and 0.3 s long, it starts at 0.8 s and ends at 1.1 s.
// A fade that is gone or inactive also counts as ended.
void TweenLayoutChildIn::Update() {
  if (!_collecting) return;
  const velk::Tween* last = _lastFade.Get();
  if (last && last->IsActive() && !last->IsComplete()) return;
  _collecting = false;
  _lastFade = nullptr;
  bFadeInFinish = true;
  RushTweenFinish();
}

// Fades the container but moves and scales its first child, so the container's own position is
// untouched. Without a child that has a `RectTransform` it returns null and changes nothing. The
// delay is `order` times the interval: order 3 at 0.2 s starts after 0.6 s.
velk::Tween* TweenLayoutChildIn::AnimateCell(velk::Transform& container,
                                             velk::Transform* loopCellOwner, int order) {
  if (container.ChildCount() == 0) return nullptr;
  auto* target = dynamic_cast<velk::RectTransform*>(container.GetChild(0));
  if (!target) return nullptr;
  velk::CanvasGroup* group = GroupOf(container);
  // Set now and not when the tween starts, or the cell would be visible during its delay.
  group->SetAlpha(alphaFrom);
  const float startDelay = intervalTime * static_cast<float>(order);
  velk::Weak<velk::RectTransform> moved(target);
  const auto keep = [&](velk::Tween* tween) {
    tween->SetEase(easeType)->SetDelay(startDelay)->SetAutoKill(true);
    tweens.emplace_back(tween);
  };
  if ((ChildFrom - childTo).SqrMagnitude() >= kSameSqr) {
    target->SetAnchoredPosition(ChildFrom);
    keep(velk::TweenManager::To(
        target, [moved] { return moved ? moved->GetAnchoredPosition() : velk::Vector2{}; },
        [moved](velk::Vector2 at) {
          if (velk::RectTransform* live = moved.Get()) live->SetAnchoredPosition(at);
        },
        childTo, duraction));
  }
  velk::Weak<velk::CanvasGroup> faded(group);
  velk::Tween* fade = velk::TweenManager::To(
      group, [faded] { return faded ? faded->GetAlpha() : 0.0f; },
      [faded](float alpha) {
        if (velk::CanvasGroup* live = faded.Get()) live->SetAlpha(alpha);
      },
      alphaTo, duraction);
  keep(fade);
  if (scaleTween) {
    target->SetLocalScale({scaleFrom.x, scaleFrom.y, 0.0f});
    keep(velk::TweenManager::To(
        target, [moved] { return moved ? moved->GetLocalScale() : velk::Vector3{}; },
        [moved](velk::Vector3 scale) {
          if (velk::RectTransform* live = moved.Get()) live->SetLocalScale(scale);
        },
        velk::Vector3{scaleTo.x, scaleTo.y, 1.0f}, duraction));
  }
  // In layout mode the owner is the row, so `TweenEnd` runs for each item whose fade completes: up
  // to three times for a row of three.
  if (endCallbacks && loopCellOwner) {
    velk::Weak<ULoopCell> cell(loopCellOwner->GetSceneObject()->GetComponent<ULoopCell>());
    fade->OnComplete(velk::Delegate<void()>::Closure(group, [cell] {
      if (ULoopCell* live = cell.Get()) live->TweenEnd();
    }));
  }
  return fade;
}

// The child index is the order, so skipped cells leave a gap: with only children 0 and 2 active,
// the delays are 0 and 0.4 s at the default interval.
velk::Tween* TweenLayoutChildIn::CollectGridChild(velk::Transform& content) {
  velk::Tween* last = nullptr;
  for (int i = 0; i < content.ChildCount(); ++i) {
    velk::Transform* cell = content.GetChild(i);
    if (!cell->GetSceneObject()->GetActiveSelf()) continue;
    if (velk::Tween* fade = AnimateCell(*cell, cell, i)) last = fade;
  }
  return last;
}

velk::Tween* TweenLayoutChildIn::CollectLayoutChild(velk::Transform& content) {
  velk::Tween* last = nullptr;
  int order = 0;
  for (int r = 0; r < content.ChildCount(); ++r) {
    velk::Transform* row = content.GetChild(r);
    if (!row->GetSceneObject()->GetActiveSelf()) continue;
    for (int i = 0; i < row->ChildCount(); ++i) {
      velk::Transform* item = row->GetChild(i);
      if (!item->GetSceneObject()->GetActiveSelf()) continue;
      if (velk::Tween* fade = AnimateCell(*item, row, order)) last = fade;
      // Counts active items across rows, so a second row after three active items begins at order
      // 3. An item that yields no fade still uses up its place.
      ++order;
    }
  }
  return last;
}

void TweenLayoutChildIn::ClearTweens(bool finish) {
  std::vector<velk::Weak<velk::Tween>> running;
  // Emptying the member first keeps the loop valid if a tween callback starts or clears tweens on
  // this component.
  running.swap(tweens);
  for (const auto& weak : running) {
    velk::Tween* tween = weak.Get();
    if (!tween) continue;
    if (finish && tween->IsActive() && tween->IsPlaying()) tween->Goto(kCellFinishPosition, false);
    tween->Kill(false);
  }
}

// Running tweens go to their end before held cells are revealed; clearing the held list keeps this
// pass from touching those groups again later.
void TweenLayoutChildIn::RushTweenFinish() {
  ClearTweens(true);
  for (const auto& weak : newCreateChildAlphas) {
    if (velk::CanvasGroup* group = weak.Get()) group->SetAlpha(alphaTo);
  }
  newCreateChildAlphas.clear();
}

void TweenLayoutChildIn::ImmediateLayoutFinish() {
  // Reset first, so `Update` does not run a second finishing pass for the same fly-in.
  _collecting = false;
  _lastFade = nullptr;
  RushTweenFinish();
  SetContentAlpha(1.0f);
  bFadeInFinish = true;
}

// Holds the same objects that `AnimateCell` fades: the cell itself in a grid, its active items in
// a layout. A group held twice is only set to `alphaTo` twice.
void TweenLayoutChildIn::InitNewChildTweenIn(velk::Transform* cell) {
  if (velk::IsNull(cell)) return;
  const auto hold = [this](velk::Transform& held) {
    velk::CanvasGroup* group = GroupOf(held);
    group->SetAlpha(alphaFrom);
    newCreateChildAlphas.emplace_back(group);
  };
  if (!bLayoutContent) {
    hold(*cell);
    return;
  }
  for (int i = 0; i < cell->ChildCount(); ++i) {
    velk::Transform* item = cell->GetChild(i);
    if (item->GetSceneObject()->GetActiveSelf()) hold(*item);
  }
}

void TweenLayoutChildIn::OnDragBeginLayout() {
  // Stays set until the drag ends, so a `PlayTween` call in between shows the content without
  // animating it.
  bCancelPlay = true;
  ImmediateLayoutFinish();
}

void TweenLayoutChildIn::OnDragEndLayout() { bCancelPlay = false; }

}  // namespace Velk::UI
