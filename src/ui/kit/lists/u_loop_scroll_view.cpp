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
  ULoopScrollAreaBase::OnCreate();
}

float ULoopScrollView::GetSize(velk::RectTransform* item) {
  return LoopHorizontal ? GetHSize(item) : GetVSize(item);
}

float ULoopScrollView::GetHSize(velk::RectTransform* item) {
  if (velk::GridLayoutGroup* grid = Grid()) return ContentSpacing() + grid->GetCellSize().x;
  return ContentSpacing() + velk::LayoutUtility::GetPreferredSize(item, 0);
}

float ULoopScrollView::GetVSize(velk::RectTransform* item) {
  if (velk::GridLayoutGroup* grid = Grid()) return ContentSpacing() + grid->GetCellSize().y;
  float size = velk::LayoutUtility::GetPreferredSize(item, 1);
  if (size <= 0.0f && item) size = item->GetRect().height;
  return ContentSpacing() + size;
}

float ULoopScrollView::GetDimension(velk::Vector2 vector) {
  return LoopHorizontal ? -vector.x : vector.y;
}

velk::Vector2 ULoopScrollView::GetVector(float value) {
  return LoopHorizontal ? velk::Vector2{-value, 0.0f} : velk::Vector2{0.0f, value};
}

bool ULoopScrollView::UpdateItems(velk::Bounds viewBounds, velk::Bounds contentBounds) {
  return LoopHorizontal ? UpdateItemsX(viewBounds, contentBounds)
                        : UpdateItemsY(viewBounds, contentBounds);
}

template <class Beyond>
bool ULoopScrollView::Prune(bool atEnd, Beyond&& beyond) {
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
  while (added > 0.0f && shortBy(added)) {
    const float a = atEnd ? NewItemAtEnd() : NewItemAtStart();
    if (a <= 0.0f) break;
    added += a;
  }
  return changed;
}

bool ULoopScrollView::UpdateItemsY(velk::Bounds view, velk::Bounds content) {
  velk::RectTransform* rect = GetContent();
  if (!rect) return false;
  const int32_t cc = GetContentConstraintCount();
  const float sp = ContentSpacing();
  const float viewMin = view.Min().y;
  const float viewMax = view.Max().y;
  bool changed = false;
  const auto pitch = [&](float size) {
    const int32_t lines = std::max(1, CurrentLines());
    return (size - sp * float(lines - 1)) / float(lines) + sp;
  };
  if (viewMax < content.Min().y && itemTypeStart < itemTypeEnd) {
    const int32_t window = itemTypeEnd - itemTypeStart;
    const int32_t maxStart = totalCount >= 0 ? std::max(0, totalCount - window) : -1;
    const float size = content.Size().y;
    const float step = pitch(size);
    ReturnToTempPool(true, window);
    itemTypeStart = itemTypeEnd;
    int32_t lines = step > 0.0f ? int32_t(std::floor((content.Min().y - viewMax) / step)) : 0;
    if (maxStart >= 0 && itemTypeStart + lines * cc > maxStart) {
      lines = int32_t(std::floor(float(maxStart - itemTypeStart) / float(cc)));
    }
    itemTypeStart += lines * cc;
    if (totalCount >= 0) itemTypeStart = std::max(itemTypeStart, 0);
    itemTypeEnd = itemTypeStart;
    const float jump = step * float(lines);
    velk::Vector2 at = rect->GetAnchoredPosition();
    at.y -= jump + (reverseDirection ? 0.0f : size);
    rect->SetAnchoredPosition(at);
    content.center.y -= size * 0.5f + jump;
    content.extents = {};
    changed = true;
  }
  if (viewMin > content.Max().y && itemTypeStart < itemTypeEnd) {
    const int32_t window = itemTypeEnd - itemTypeStart;
    const float size = content.Size().y;
    const float step = pitch(size);
    ReturnToTempPool(false, window);
    itemTypeEnd = itemTypeStart;
    int32_t lines = step > 0.0f ? int32_t(std::floor((viewMin - content.Max().y) / step)) : 0;
    if (totalCount >= 0 && itemTypeStart - lines * cc < 0) {
      lines = int32_t(std::floor(float(itemTypeStart) / float(cc)));
    }
    itemTypeStart -= lines * cc;
    if (totalCount >= 0) itemTypeStart = std::max(itemTypeStart, 0);
    itemTypeEnd = itemTypeStart;
    const float jump = step * float(lines);
    velk::Vector2 at = rect->GetAnchoredPosition();
    at.y += jump + (reverseDirection ? size : 0.0f);
    rect->SetAnchoredPosition(at);
    content.center.y += size * 0.5f + jump;
    content.extents = {};
    changed = true;
  }
  const float lo = content.Min().y;
  const float hi = content.Max().y;
  if (viewMin > lo + threshold) {
    changed |= Prune(true, [&](float removed) { return viewMin > lo + threshold + removed; });
  }
  if (viewMax < hi - threshold) {
    changed |= Prune(false, [&](float removed) { return viewMax < hi - threshold - removed; });
  }
  if (viewMin < lo + float(offectCount)) {
    changed |= Grow(true, [&](float added) { return viewMin < lo - added; });
  }
  if (viewMax > hi - float(offectCount)) {
    changed |= Grow(false, [&](float added) { return viewMax > hi + added; });
  }
  if (changed) ClearTempPool();
  return changed;
}

bool ULoopScrollView::UpdateItemsX(velk::Bounds view, velk::Bounds content) {
  velk::RectTransform* rect = GetContent();
  if (!rect) return false;
  const int32_t cc = GetContentConstraintCount();
  const float sp = ContentSpacing();
  const float viewMin = view.Min().x;
  const float viewMax = view.Max().x;
  bool changed = false;
  const auto pitch = [&](float size) {
    const int32_t lines = std::max(1, CurrentLines());
    return (size - sp * float(lines - 1)) / float(lines) + sp;
  };
  if (viewMax < content.Min().x && itemTypeStart < itemTypeEnd) {
    const int32_t window = itemTypeEnd - itemTypeStart;
    const float size = content.Size().x;
    const float step = pitch(size);
    ReturnToTempPool(false, window);
    itemTypeEnd = itemTypeStart;
    int32_t lines = step > 0.0f ? int32_t(std::floor((content.Min().x - viewMax) / step)) : 0;
    if (totalCount >= 0 && itemTypeStart - lines * cc < 0) {
      lines = int32_t(std::floor(float(itemTypeStart) / float(cc)));
    }
    itemTypeStart -= lines * cc;
    if (totalCount >= 0) itemTypeStart = std::max(itemTypeStart, 0);
    itemTypeEnd = itemTypeStart;
    const float jump = step * float(lines);
    velk::Vector2 at = rect->GetAnchoredPosition();
    at.x -= jump + (reverseDirection ? size : 0.0f);
    rect->SetAnchoredPosition(at);
    content.center.x -= size * 0.5f + jump;
    content.extents = {};
    changed = true;
  }
  if (viewMin > content.Max().x && itemTypeStart < itemTypeEnd) {
    const int32_t window = itemTypeEnd - itemTypeStart;
    const int32_t maxStart = totalCount >= 0 ? std::max(0, totalCount - window) / cc * cc : -1;
    const float size = content.Size().x;
    const float step = pitch(size);
    ReturnToTempPool(true, window);
    itemTypeStart = itemTypeEnd;
    int32_t lines = step > 0.0f ? int32_t(std::floor((viewMin - content.Max().x) / step)) : 0;
    if (maxStart >= 0 && itemTypeStart + lines * cc > maxStart) {
      lines = int32_t(std::floor(float(maxStart - itemTypeStart) / float(cc)));
    }
    itemTypeStart += lines * cc;
    if (totalCount >= 0) itemTypeStart = std::max(itemTypeStart, 0);
    itemTypeEnd = itemTypeStart;
    const float jump = step * float(lines);
    velk::Vector2 at = rect->GetAnchoredPosition();
    at.x += jump + (reverseDirection ? 0.0f : size);
    rect->SetAnchoredPosition(at);
    content.center.x += size * 0.5f + jump;
    content.extents = {};
    changed = true;
  }
  const float lo = content.Min().x;
  const float hi = content.Max().x;
  if (viewMax < hi - threshold) {
    changed |= Prune(true, [&](float removed) { return viewMax < hi - threshold - removed; });
  }
  if (viewMin > lo + threshold) {
    changed |= Prune(false, [&](float removed) { return viewMin > lo + threshold + removed; });
  }
  if (viewMax > hi - float(offectCount)) {
    changed |= Grow(true, [&](float added) { return viewMax > hi + added; });
  }
  if (viewMin < lo + float(offectCount)) {
    changed |= Grow(false, [&](float added) { return viewMin < lo - added; });
  }
  if (changed) ClearTempPool();
  return changed;
}

}  // namespace Velk::UI
