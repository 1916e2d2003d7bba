/*
 * Shows or hides a pinned copy of one list row. `InitTrackData` picks the first state from the
 * list's scroll index and registers a handler; the list then reports the row coming into use or
 * leaving it, and `LateUpdate` compares the row with the show area in between. `staticTransHide`
 * remembers that this comparison has hidden the copy.
 */
#include "ui/fx/scroll_view_reuse_track_child.h"

#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "ui/kit/lists/u_scroll_view_reuse.h"

namespace Velk::UI {

void UIScrollViewReuseTrackChild::OnCreate() {
  // Read before `Pin` first moves the copy, as it is the fallback height when an anchor is
  // missing. The show area is measured only here too, so later moves of it are not followed.
  if (velk::RectTransform* copy = selfTrans.Get()) transYOffset = copy->GetLocalPosition().y;
  if (velk::RectTransform* show = showArena.Get()) showArenaRect = RectInRoot(show);
}

velk::Rect UIScrollViewReuseTrackChild::RectInRoot(velk::RectTransform* node) const {
  if (!node) return {};
  const velk::Rect own = node->GetRect();
  velk::Vector3 corner = node->TransformPoint({own.x, own.y, 0.0f});
  if (velk::RectTransform* root = rootTrans.Get()) corner = root->InverseTransformPoint(corner);
  return {corner.x, corner.y, own.width, own.height};
}

void UIScrollViewReuseTrackChild::InitTrackData(int32_t trackData) {
  UScrollViewReuse* list = scrollView.Get();
  if (trackData < 1) {
    curTrackData = -1;
    if (list) list->TrackChildWithData(-1, {});
    HideCopy();
    return;
  }
  if (!list) return;
  const int32_t shownMax = list->GetScrollReuseVisMaxIndex();
  // The list's own rectangle is its view.
  auto* view = dynamic_cast<velk::RectTransform*>(list->GetTransform());
  const float viewHeight = view ? view->GetRect().height : 0.0f;
  const int32_t rows = list->defaultCellSize > 0.0f
                           ? static_cast<int32_t>(std::ceil(viewHeight / list->defaultCellSize))
                           : 0;
  // With `shownMax` at 10 and 5 rows, positions from 10 up count as below, 1 to 3 as above, and 4
  // to 9 hide the copy.
  const bool below = trackData > shownMax - 1;
  const bool above = trackData < shownMax - 1 - rows;
  if (below || above) {
    Pin(below);
  } else {
    HideCopy();
  }
  // Set before registering, because the handler compares against it.
  curTrackData = trackData;
  list->TrackChildWithData(
      trackData, OnTrackChildChange(this, &UIScrollViewReuseTrackChild::OnTargetVisibleChange));
}

void UIScrollViewReuseTrackChild::Pin(bool bottom) {
  velk::RectTransform* copy = selfTrans.Get();
  if (!copy) return;
  copy->GetSceneObject()->SetActive(true);
  velk::RectTransform* anchor = bottom ? bottomPos.Get() : topPos.Get();
  float y = bottom ? transYOffset : -transYOffset;
  if (anchor) y = anchor->GetLocalPosition().y;
  copy->SetLocalPosition({0.0f, y, 0.0f});
}

void UIScrollViewReuseTrackChild::HideCopy() {
  if (velk::RectTransform* copy = selfTrans.Get()) copy->GetSceneObject()->SetActive(false);
}

void UIScrollViewReuseTrackChild::PinBeside(velk::RectTransform* target) {
  if (!target) return;
  Pin(RectInRoot(target).y < 0.0f);
}

void UIScrollViewReuseTrackChild::OnTargetVisibleChange(velk::Transform* target, bool visible,
                                                        int32_t usedIndex) {
  if (visible) {
    targetTransform = dynamic_cast<velk::RectTransform*>(target);
    PinBeside(targetTransform.Get());
  } else {
    // When position 8 is tracked, a `usedIndex` of 5 is less than 7 and pins the copy at the
    // bottom; 9 pins it at the top.
    Pin(usedIndex < curTrackData - 1);
    targetTransform.Reset();
    staticTransHide = false;
  }
  inViewPort = visible;
}

void UIScrollViewReuseTrackChild::LateUpdate() {
  velk::RectTransform* target = targetTransform.Get();
  if (!inViewPort || !target) return;
  const velk::Rect row = RectInRoot(target);
  const velk::Rect& show = showArenaRect;
  const bool overlaps = show.y <= row.y + row.height && row.y <= show.y + show.height;
  if (overlaps) {
    // The flag limits the work to the frame in which the overlap changes.
    if (staticTransHide) return;
    HideCopy();
    staticTransHide = true;
    return;
  }
  if (!staticTransHide) return;
  PinBeside(target);
  staticTransHide = false;
}

}  // namespace Velk::UI
