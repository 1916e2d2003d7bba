// Navigation of the reuse list to an item, and the page navigation of any scroll view. The reuse
// list's navigation steps once a frame in the list's update: it waits a frame, or the content's
// glide, or the arrival cell's bounce, in stages; a newer navigation or the user's next drag
// cancels it.
#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "ui/kit/lists/u_scroll_view_reuse.h"
#include "ui/kit/scale_tween.h"
#include "ui/kit/u_scroll_rect.h"

namespace Velk::UI {
namespace {

// An immediate navigation goes from kWaitFrameThenPlace to kWaitFrameThenFinish. An animated one
// starts at kGliding, may pass through kBouncing, and also ends in kWaitFrameThenFinish.
enum Stage : int {
  kWaitFrameThenPlace = 0,
  kWaitFrameThenFinish,
  kGliding,
  kBouncing,
};

}  // namespace

// Turns a distance along the list into the content's anchored position: 300 becomes (0, 300) in a
// vertical list and (-300, 0) in a horizontal one.
velk::Vector2 UScrollViewReuse::GetLerpTo(float distance) const {
  return Vertical() ? velk::Vector2{0.0f, distance} : velk::Vector2{-distance, 0.0f};
}

void UScrollViewReuse::SetCellsAlpha(float alpha) const {
  for (const velk::Weak<UReuseCell>& cell : cells) {
    if (!cell) continue;
    // Cells without a CanvasGroup keep their look, so hiding has no effect on them.
    if (auto* group = cell->GetSceneObject()->GetComponent<velk::CanvasGroup>()) {
      group->SetAlpha(alpha);
    }
  }
}

// Abandons the navigation: its tween is killed and finishCb is dropped without being called here.
void UScrollViewReuse::CleanNavigationCTS() {
  if (!_navigation) return;
  if (velk::Tween* tween = _navigation->tween.Get()) tween->Kill();
  _navigation.reset();
}

void UScrollViewReuse::OnBegainDragScroll() {
  // Does nothing unless a navigation has set the flag, and clears it below, so only the first drag
  // after a navigation has an effect.
  if (!bAutoNaviChild) return;
  if (UScrollRect* scroll = scrollRect.Get()) {
    scroll->OnScrollBeginDrag.Remove(
        velk::Delegate<void()>(this, &UScrollViewReuse::OnBegainDragScroll));
  }
  bAutoNaviChild = false;
  // Cells hidden for the move come back even though the move is abandoned.
  const bool hid = _navigation && _navigation->hideChild;
  CleanNavigationCTS();
  if (hid) SetCellsAlpha(1.0f);
}

void UScrollViewReuse::navigationToIndex(int32_t index, velk::Delegate<void()> finishCb,
                                         bool bImmediateFinish, bool hideChild, float aniTime,
                                         int32_t ease, bool isShowJumpFinishAni, bool isFastLerp) {
  velk::SceneObject* object = GetSceneObject();
  UScrollRect* scroll = scrollRect.Get();
  velk::RectTransform* content = Content();
  // When any of these is missing or the list is inactive, nothing is changed and finishCb is not
  // called.
  if (!object || !object->IsActiveInHierarchy() || !scroll || !content) return;
  if (hideChild) SetCellsAlpha(0.0f);
  CleanNavigationCTS();
  // The flag also keeps the handler from being added twice when another navigation follows without
  // a drag in between.
  if (!bAutoNaviChild) {
    scroll->CallBeginDrag();
    scroll->OnScrollBeginDrag.Add(
        velk::Delegate<void()>(this, &UScrollViewReuse::OnBegainDragScroll));
    bAutoNaviChild = true;
  }

  // The negative offset stops half a spacing before the cell instead of exactly at its edge.
  LerpToChild(index, -spacing * 0.5f, bImmediateFinish, std::move(finishCb), aniTime, ease,
              isShowJumpFinishAni, isFastLerp, hideChild);
}

void UScrollViewReuse::LerpToChild(int32_t index, float offset, bool bImmediateFinish,
                                   velk::Delegate<void()> finishCb, float aniTime, int32_t ease,
                                   bool isShowJumpFinishAni, bool isFastLerp, bool hideChild) {
  velk::RectTransform* content = Content();
  if (!content) return;
  Navigation navigation;
  navigation.finishCb = std::move(finishCb);
  navigation.immediate = bImmediateFinish;
  navigation.fastLerp = isFastLerp;
  navigation.showJumpFinishAni = isShowJumpFinishAni;
  navigation.hideChild = hideChild;
  navigation.aniTime = aniTime;
  navigation.ease = ease;

  // Positions are calculated from the default cell size. With cells of 100, a spacing of 10 and a
  // view of 500, the pitch is 110 and d, the number of cells that fill the view, is 5.
  const float pitch = defaultCellSize + spacing;
  const float v = GetViewSize();
  const int32_t d = pitch > 0.0f ? int32_t(std::ceil(v / pitch)) : 1;
  // The last item that can still stand at the view's start. With 20 items and d at 5 it is 16.
  const int32_t last = DataCount() - d + 1;
  int32_t k = index;
  if (k <= last) {
    // `index` counts from 1, hence k - 1. With a pitch of 110 and an offset of -5, item 10 lies at
    // -5 + 990 = 985.
    navigation.target = offset + pitch * float(k - 1);
    navigation.reindex = navigation.target;
  } else {
    // Items past that limit share one target, the end of the content. Item 18 of 20 is handled as
    // item 16, and content of 2200 in a view of 500 stops at 1700.
    k = last;
    const velk::Vector2 size = content->GetSizeDelta();
    navigation.target = (Vertical() ? size.y : size.x) - v;
    navigation.reindex =
        Vertical() ? size.y - defaultCellSize * float(d) - float(contentPadding.bottom) : 0.0f;
  }
  navigation.k = k;
  navigation.goal = GetLerpTo(navigation.target);
  velk::Canvas::ForceUpdateCanvases();

  // Nothing moves yet: StepNavigation places the content when it next runs.
  if (bImmediateFinish) {
    navigation.stage = kWaitFrameThenPlace;
    _navigation = std::move(navigation);
    return;
  }
  const float j = GetCellSize(0) * float(d) * 2.0f;
  // For a far target and a short animation, the content is first put two views short of the target
  // and only the rest is animated. With cells of 100 and d at 5, j is 1000, so a target of 3000
  // starts from 2000.
  if (navigation.target > j && isFastLerp && aniTime < 0.5f) {
    const velk::Vector2 near = GetLerpTo(navigation.target - j);
    content->SetAnchoredPosition(near);
    // The cells are laid out again at the new place, starting from the zero-based index k - 1 less
    // two views. For k at 28 and d at 5 that is item 17.
    ForceUpdateCellsIndex(k - 2 * d - 1, near);
  }
  // Stored before the check below, because FinishNavigation works on the member.
  _navigation = std::move(navigation);
  if (!bAutoNaviChild) {
    FinishNavigation();
    return;
  }
  // `navigation` has been moved from, so the stored copy is the one to update from here on.
  Navigation& running = *_navigation;
  // The tween's callbacks hold the content weakly, so they do nothing if it is destroyed during
  // the glide.
  velk::Weak<velk::RectTransform> target = content;
  velk::Tweener<velk::Vector2>* tween = velk::TweenManager::To(
      content, [target] { return target ? target->GetAnchoredPosition() : velk::Vector2{}; },
      [target](velk::Vector2 p) {
        if (target) target->SetAnchoredPosition(p);
      },
      running.goal, aniTime);
  // The number is cast without a range check, so callers must pass a value of velk::Ease.
  tween->SetEase(static_cast<velk::Ease>(ease));
  running.tween = tween;
  running.stage = kGliding;
}

// Needs a running navigation, as the optional is used unchecked. A call changes the stage at most
// once and then returns, which is how the wait of one frame between stages comes about.
void UScrollViewReuse::StepNavigation() {
  Navigation& navigation = *_navigation;
  velk::RectTransform* content = Content();
  if (!content) {
    CleanNavigationCTS();
    return;
  }
  switch (navigation.stage) {
    case kWaitFrameThenPlace:
      content->SetAnchoredPosition(navigation.goal);
      if (navigation.fastLerp) {
        // `reindex` is used only here. It can differ from the goal when the target was limited to
        // the end of the list.
        ForceUpdateCellsIndex(navigation.k - 1, GetLerpTo(navigation.reindex));
      }
      navigation.stage = kWaitFrameThenFinish;
      return;
    case kGliding: {
      velk::Tween* tween = navigation.tween.Get();
      // A tween that has ended and one that no longer exists both count as arrived.
      if (tween && tween->IsActive()) return;
      // k counts from 1 and cells from 0. For a target near the end, k was lowered, so the cell
      // that bounces is the one at that limit and not the item asked for.
      velk::Transform* arrival = GetCellTransByIndex(navigation.k - 1);
      if (navigation.showJumpFinishAni && arrival) {
        velk::Sequence* bounce = velk::TweenManager::MakeSequence(arrival);
        bounce->Append(ScaleTween(arrival, 0.8f, 0.1f, velk::Ease::OutQuad));
        bounce->Append(ScaleTween(arrival, 1.1f, 0.15f, velk::Ease::OutQuad));
        bounce->Append(ScaleTween(arrival, 1.0f, 0.1f, velk::Ease::OutQuad));
        navigation.tween = bounce;
        navigation.stage = kBouncing;
        return;
      }
      navigation.stage = kWaitFrameThenFinish;
      return;
    }
    case kBouncing: {
      velk::Tween* tween = navigation.tween.Get();
      if (tween && tween->IsActive()) return;
      navigation.stage = kWaitFrameThenFinish;
      return;
    }
    case kWaitFrameThenFinish:
    default:
      FinishNavigation();
      return;
  }
}

void UScrollViewReuse::FinishNavigation() {
  if (!_navigation) return;
  // The navigation is moved out and the member cleared before finishCb runs, so the callback may
  // start a new navigation that is not wiped here.
  Navigation navigation = std::move(*_navigation);
  _navigation.reset();
  // Cells hidden for the move are shown again whether or not anyone waits for the end.
  if (navigation.finishCb.Body() || navigation.hideChild) SetCellsAlpha(1.0f);
  navigation.finishCb();
  if (UScrollRect* scroll = scrollRect.Get()) scroll->CallEndDrag();
}

void UScrollViewReuse::ForceUpdateCellsIndex(int32_t firstIndex, velk::Vector2 firstNewPos) {
  // The loop uses each cell without a null check, so dead references must be gone first.
  DropDeadCells();
  // Undoes the sign that GetLerpTo gives to horizontal positions, so p grows towards later items
  // on both axes.
  float p = Vertical() ? firstNewPos.y : -firstNewPos.x;
  int32_t i = firstIndex;
  for (const velk::Weak<UReuseCell>& ref : cells) {
    UReuseCell* cell = ref.Get();
    if (Vertical()) {
      // From y 300 with cells of 100 and a spacing of 10, the tops become -300, -410 and -520, or
      // the same values positive in a reversed list.
      cell->SetTop(scrollReverse ? p : -p);
    } else {
      cell->SetLeft(scrollReverse ? -p : p);
    }
    CrossPadding(*cell);
    p += spacing + GetCellSize(i);
    // The existing cells take consecutive data indices from firstIndex on, whatever they showed
    // before.
    UpdateCell(*cell, i);
    ++i;
  }
}

// Page navigation.

void UScrollViewNevigation::Init() {
  // Only empty references are looked up, so those already assigned stay. The fallback relies on
  // the child names given here.
  if (!scrollRect) scrollRect = GetSceneObject()->GetComponent<UScrollRect>();
  velk::Transform* own = GetTransform();
  if (!viewport && own) viewport = dynamic_cast<velk::RectTransform*>(own->Find("UViewport"));
  if (!content && own) {
    content = dynamic_cast<velk::RectTransform*>(own->Find("UViewport/UContent"));
  }
}

velk::Vector3 UScrollViewNevigation::ConvertLocalPosToWorldPos(velk::RectTransform& rect) {
  const velk::Rect r = rect.GetRect();
  const velk::Vector2 pivot = rect.GetPivot();
  // Moves from the pivot to the centre, so that rectangles with different pivots can be compared.
  // For a pivot of (0, 1) and a size of 200 by 100 the shift is (100, -50).
  const velk::Vector3 local =
      rect.GetLocalPosition() +
      velk::Vector3{(0.5f - pivot.x) * r.width, (0.5f - pivot.y) * r.height, 0.0f};
  velk::Transform* parent = rect.GetParent();
  // The local position is expressed in the parent's space, so the parent converts it. Without a
  // parent it is already a world position.
  return parent ? parent->TransformPoint(local) : local;
}

void UScrollViewNevigation::Nevigate(velk::RectTransform* item) {
  Init();
  UScrollRect* scroll = scrollRect.Get();
  velk::RectTransform* view = viewport.Get();
  velk::RectTransform* holder = content.Get();
  if (!item || !scroll || !view || !holder) return;
  velk::Transform* own = scroll->GetTransform();
  // Only the difference between the two centres is used below, so the origin they are measured
  // from does not matter.
  const velk::Vector3 itemCentre = own->InverseTransformDirection(ConvertLocalPosToWorldPos(*item));
  const velk::Vector3 viewCentre = own->InverseTransformDirection(ConvertLocalPosToWorldPos(*view));
  const velk::Vector2 free{holder->GetRect().width - view->GetRect().width,
                           holder->GetRect().height - view->GetRect().height};
  const velk::Vector2 from = scroll->GetNormalizedPosition();
  velk::Vector2 goal = from;
  // An axis on which the content is no larger than the view has nowhere to go.
  if (free.x > 0.0f) {
    // The distance between the centres becomes a share of the scrollable length. An item 150 right
    // of the view's centre with 600 free adds 0.25, so 0.2 becomes 0.45. Clamping stops at the
    // content's edges, where an item may stay off centre.
    goal.x = std::clamp(from.x - (viewCentre.x - itemCentre.x) / free.x, 0.0f, 1.0f);
  }
  if (free.y > 0.0f) {
    goal.y = std::clamp(from.y - (viewCentre.y - itemCentre.y) / free.y, 0.0f, 1.0f);
  }
  // Held weakly, so the callbacks do nothing if the scroll rect is destroyed before the tween
  // ends.
  velk::Weak<UScrollRect> target = scroll;
  velk::TweenManager::To(
      scroll, [target] { return target ? target->GetNormalizedPosition() : velk::Vector2{}; },
      [target](velk::Vector2 p) {
        if (target) target->SetNormalizedPosition(p);
      },
      goal, kDuration);
}

}  // namespace Velk::UI
