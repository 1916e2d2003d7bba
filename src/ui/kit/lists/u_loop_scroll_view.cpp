/*
 * Implements the axis-dependent half of the loop list. Sizes, vectors and bounds are converted to
 * one axis that grows towards later items, so a single recycling pass serves both directions. That
 * pass first jumps if the view has left the content entirely, then drops lines beyond the view at
 * either end, then adds lines where the view is short. The window from `itemTypeStart` to
 * `itemTypeEnd` is the state these steps share, and cells put aside on the way are released once
 * at the end.
 */
#include "ui/kit/lists/u_loop_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace Velk::UI {

void ULoopScrollView::OnCreate() {
  if (LoopHorizontal) {
    InitH();
  } else {
    InitY();
  }
  // Runs after `direction` is set, so the base class starts with the right axis.
  ULoopScrollAreaBase::OnCreate();
}

float ULoopScrollView::GetSize(velk::RectTransform* item) {
  return LoopHorizontal ? GetHSize(item) : GetVSize(item);
}

float ULoopScrollView::GetHSize(velk::RectTransform* item) {
  // With a grid the cell size is fixed and the item is not looked at. Both size methods include
  // the spacing, so a result is the pitch from one line to the next.
  if (velk::GridLayoutGroup* grid = Grid()) return ContentSpacing() + grid->GetCellSize().x;
  return ContentSpacing() + velk::LayoutUtility::GetPreferredSize(item, 0);
}

float ULoopScrollView::GetVSize(velk::RectTransform* item) {
  if (velk::GridLayoutGroup* grid = Grid()) return ContentSpacing() + grid->GetCellSize().y;
  float size = velk::LayoutUtility::GetPreferredSize(item, 1);
  // An item without a preferred height is measured by its current rectangle.
  if (size <= 0.0f && item) size = item->GetRect().height;
  return ContentSpacing() + size;
}

float ULoopScrollView::GetDimension(velk::Vector2 vector) {
  return LoopHorizontal ? -vector.x : vector.y;
}

// The inverse of GetDimension: 50 becomes (-50, 0) or (0, 50) and converts back to 50. Positive
// values bring later items into view, so the content moves left or up.
velk::Vector2 ULoopScrollView::GetVector(float value) {
  return LoopHorizontal ? velk::Vector2{-value, 0.0f} : velk::Vector2{0.0f, value};
}

bool ULoopScrollView::UpdateItems(velk::Bounds viewBounds, velk::Bounds contentBounds) {
  return LoopHorizontal ? UpdateItemsX(viewBounds, contentBounds)
                        : UpdateItemsY(viewBounds, contentBounds);
}

bool ULoopScrollView::UpdateItemsX(velk::Bounds view, velk::Bounds content) {
  return UpdateItemsAlong(Span{view.Min().x, view.Max().x}, Span{content.Min().x, content.Max().x},
                          true);
}

bool ULoopScrollView::UpdateItemsY(velk::Bounds view, velk::Bounds content) {
  // Later items lie lower: along the list is down the screen.
  return UpdateItemsAlong(Span{-view.Max().y, -view.Min().y},
                          Span{-content.Max().y, -content.Min().y}, false);
}

void ULoopScrollView::MoveAlong(float distance) {
  velk::RectTransform* rect = GetContent();
  velk::Vector2 at = rect->GetAnchoredPosition();
  if (LoopHorizontal) {
    at.x += distance;
  } else {
    at.y -= distance;
  }
  rect->SetAnchoredPosition(at);
}

bool ULoopScrollView::Jump(Span view, Span& content, bool forward, bool floorLimit) {
  const int32_t cc = GetContentConstraintCount();
  const float sp = ContentSpacing();
  const int32_t window = itemTypeEnd - itemTypeStart;
  const float size = content.max - content.min;
  // The average pitch of the current lines. For 5 lines over 500 with a spacing of 10 it is (500 -
  // 40) / 5 + 10 = 102. The lower limit of 1 avoids a division by zero.
  const float step =
      (size - sp * float(std::max(1, CurrentLines()) - 1)) / float(std::max(1, CurrentLines())) +
      sp;
  int32_t lines = 0;
  if (forward) {
    // The highest start that still leaves a full window, or -1 for a list without bounds. For 100
    // items and a window of 12 it is 88, and 85 when rounded down to lines of 5.
    int32_t maxStart = -1;
    if (totalCount >= 0) {
      maxStart = std::max(0, totalCount - window);
      if (floorLimit) maxStart = maxStart / cc * cc;
    }
    ReturnToTempPool(true, window);
    itemTypeStart = itemTypeEnd;
    lines = step > 0.0f ? int32_t(std::floor((view.min - content.max) / step)) : 0;
    if (maxStart >= 0 && itemTypeStart + lines * cc > maxStart) {
      // The difference can be negative, which moves the start back, and must round down. With a
      // limit of 88, a start of 95 and lines of 5, -7 / 5 gives -2 and a start of 85, whereas
      // truncation would give 90, past the limit.
      lines = int32_t(std::floor(float(maxStart - itemTypeStart) / float(cc)));
    }
    itemTypeStart += lines * cc;
  } else {
    ReturnToTempPool(false, window);
    itemTypeEnd = itemTypeStart;
    lines = step > 0.0f ? int32_t(std::floor((content.min - view.max) / step)) : 0;
    if (totalCount >= 0 && itemTypeStart - lines * cc < 0) {
      lines = int32_t(std::floor(float(itemTypeStart) / float(cc)));
    }
    itemTypeStart -= lines * cc;
  }
  if (totalCount >= 0) itemTypeStart = std::max(itemTypeStart, 0);
  // The window is left empty, and Grow fills it from the new start.
  itemTypeEnd = itemTypeStart;
  const float jump = step * float(lines);
  // The content moves by the lines skipped, and by the old window when the list grows from its
  // start edge, so that the new lines begin where the view is.
  const bool windowMoves = forward != reverseDirection;
  MoveAlong((forward ? 1.0f : -1.0f) * (jump + (windowMoves ? size : 0.0f)));
  const float centre =
      (content.min + content.max) * 0.5f + (forward ? 1.0f : -1.0f) * (size * 0.5f + jump);
  content = Span{centre, centre};
  return true;
}

template <class Beyond>
bool ULoopScrollView::Prune(bool atEnd, Beyond&& beyond) {
  // The first line goes without asking `beyond`, as the caller has already tested that case. A
  // size of 0 means nothing more could be removed and ends the loop.
  float removed = atEnd ? DeleteItemAtEnd() : DeleteItemAtStart();
  const bool changed = removed > 0.0f;
  while (removed > 0.0f && beyond(removed)) {
    const float r = atEnd ? DeleteItemAtEnd() : DeleteItemAtStart();
    if (r <= 0.0f) break;
    removed += r;
  }
  return changed;
}

template <class Short>
bool ULoopScrollView::Grow(bool atEnd, Short&& shortBy) {
  float added = atEnd ? NewItemAtEnd() : NewItemAtStart();
  const bool changed = added > 0.0f;
  // The caller's span is not updated while lines are added, so the predicate gets the running
  // total.
  while (added > 0.0f && shortBy(added)) {
    const float a = atEnd ? NewItemAtEnd() : NewItemAtStart();
    if (a <= 0.0f) break;
    added += a;
  }
  return changed;
}

bool ULoopScrollView::UpdateItemsAlong(Span view, Span content, bool backFirst) {
  if (!GetContent()) return false;
  bool changed = false;
  const bool floorLimit = LoopHorizontal;
  for (int pass = 0; pass < 2; ++pass) {
    // Pass 0 looks forward unless `backFirst` is set, and pass 1 looks the other way. After a jump
    // the window is empty, so the check below skips the second pass.
    const bool forward = (pass == 0) != backFirst;
    if (itemTypeStart >= itemTypeEnd) continue;
    if (forward && view.min > content.max) changed |= Jump(view, content, true, floorLimit);
    if (!forward && view.max < content.min) changed |= Jump(view, content, false, floorLimit);
  }
  const float lo = content.min;
  const float hi = content.max;
  // With hi at 1000, a threshold of 100 and the view ending at 850, a line goes because 850 < 900.
  // If it measured 60, the next stays, as 850 is not below 840.
  if (view.max < hi - threshold) {
    changed |= Prune(true, [&](float removed) { return view.max < hi - threshold - removed; });
  }
  if (view.min > lo + threshold) {
    changed |= Prune(false, [&](float removed) { return view.min > lo + threshold + removed; });
  }
  const float ahead = float(offectCount);
  // `ahead` only decides on the first line. Further ones are added just while the view still
  // reaches past the content.
  if (view.max > hi - ahead) {
    changed |= Grow(true, [&](float added) { return view.max > hi + added; });
  }
  if (view.min < lo + ahead) {
    changed |= Grow(false, [&](float added) { return view.min < lo - added; });
  }
  if (changed) ClearTempPool();
  return changed;
}

}  // namespace Velk::UI
