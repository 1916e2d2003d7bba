/*
 * Keeps two parallel arrays, item sizes and the offsets summed from them, and shows pooled views
 * for the items whose span crosses the viewport. Every change to the items edits `_sizes` first,
 * then runs `Relayout` to rebuild the offsets and move the shown views, then usually
 * `ComputeVisibility` to swap views in and out. The scroll position is not stored apart: it is
 * read from and written to the content's anchored position, so drags, inertia and glides all act
 * on one value. `LateUpdate` runs the base movement, then a running glide, then the visibility
 * pass. `_visible` stays sorted by item index, and a holder is either there or in `_pool`.
 */
#include "engine/ui/recycling_list.h"

#include <algorithm>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace velk {

namespace {

/// Visibility passes in one call at most: the pass and the twin a binding asked for.
constexpr int kMaxPasses = 2;

/// The first index in [0, count) for which `past` holds, or count; `past` must hold for every
/// index after the first one it holds for.
template <class Past>
int FirstIndex(int count, Past&& past) {
  // Everything below `low` is known to fail and everything from `high` on to hold, so the two meet
  // at the answer. An empty range returns 0.
  int low = 0;
  int high = count;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (past(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

}  // namespace

void ItemViewHolder::Init(RectTransform& itemTemplate, RectTransform& parent, int itemIndex) {
  // The template is inactive, so its copy has to be switched on. The holder has only a weak link
  // to the copy, and a copy without a RectTransform leaves the root null, which
  // `ComputeVisibility` reports.
  SceneObject* copy = SceneObject::Instantiate(*itemTemplate.GetSceneObject(), &parent);
  copy->SetActive(true);
  _root = Weak<RectTransform>(dynamic_cast<RectTransform*>(copy->GetTransform()));
  _itemIndex = itemIndex;
  // Runs last because an override looks for its parts below the root set above.
  CollectViews();
}

RectTransform* ItemViewHolder::GetRoot() const { return _root.Get(); }

// Both axes are on in the base; with the horizontal one off the list starts as a vertical one.
// `IsVertical` also picks vertical when both flags are equal.
RecyclingList::RecyclingList() { SetHorizontal(false); }

RecyclingList::~RecyclingList() = default;

RectTransform* RecyclingList::GetItemTemplate() const { return _itemTemplate.Get(); }

void RecyclingList::SetItemTemplate(RectTransform* itemTemplate) {
  _itemTemplate = Weak<RectTransform>(itemTemplate);
}

float RecyclingList::DefaultSize() const {
  const RectTransform* item = _itemTemplate.Get();
  if (!item) return 0.0f;
  const Rect r = item->GetRect();
  return IsVertical() ? r.height : r.width;
}

float RecyclingList::ViewportLength() const {
  const RectTransform* viewport = GetViewport();
  if (!viewport) return 0.0f;
  const Rect r = viewport->GetRect();
  return IsVertical() ? r.height : r.width;
}

float RecyclingList::ScrollOffset() const {
  const RectTransform* content = GetContent();
  if (!content) return 0.0f;
  const Vector2 at = content->GetAnchoredPosition();
  // Scrolling on moves the content up or left, so an offset of 120 is y = 120 in a vertical list
  // and x = -120 in a horizontal one.
  return IsVertical() ? at.y : -at.x;
}

void RecyclingList::SetScrollOffset(float offset) {
  const RectTransform* content = GetContent();
  if (!content) return;
  Vector2 at = content->GetAnchoredPosition();
  if (IsVertical()) {
    at.y = offset;
  } else {
    at.x = -offset;
  }
  // Goes through the base setter, which leaves a switched-off axis where it is.
  SetContentAnchoredPosition(at);
}

float RecyclingList::ClampOffset(float offset) const {
  const float total = _offsets.back() + _paddingEnd;
  // The inner max keeps the upper bound from going below 0, which `std::clamp` needs: 300 of
  // content in a 500 viewport gives the range 0 to 0.
  return std::clamp(offset, 0.0f, std::max(total - ViewportLength(), 0.0f));
}

float RecyclingList::GetItemSize(int index) const {
  return index >= 0 && index < GetItemsCount() ? _sizes[size_t(index)] : 0.0f;
}

float RecyclingList::GetItemOffset(int index) const {
  if (_sizes.empty()) return _paddingStart;
  // An index outside the list takes the nearest item's offset, while `GetItemSize` gives 0 for it,
  // so `OffsetFor` then aims at that item's start whatever the pivot.
  return _offsets[size_t(std::clamp(index, 0, GetItemsCount() - 1))];
}

float RecyclingList::OffsetFor(int index, float viewportOffset, float itemPivot) const {
  // With an item at 400 of size 100, both pivots 0.5 and a viewport of 300, this is 400 + 50 - 150
  // = 300, which centers the item. The result is not limited to the scroll range; callers pass it
  // through `ClampOffset`.
  return GetItemOffset(index) + itemPivot * GetItemSize(index) - viewportOffset * ViewportLength();
}

void RecyclingList::Relayout(bool endEdgeStationary) {
  // Read before the offsets are rebuilt, as the old end is needed to hold the end edge below.
  const float oldTotal = _offsets.back() + _paddingEnd;
  _offsets.resize(_sizes.size() + 1);
  float at = _paddingStart;
  for (size_t i = 0; i < _sizes.size(); ++i) {
    _offsets[i] = at;
    // Spacing goes between items, not after the last. Sizes 100 and 50 with spacing 10 and start
    // padding 5 give offsets 5 and 115, and an end of 165.
    at += _sizes[i] + (i + 1 < _sizes.size() ? _spacing : 0.0f);
  }
  _offsets.back() = _sizes.empty() ? _paddingStart : at;
  const float total = _offsets.back() + _paddingEnd;
  if (RectTransform* content = GetContent()) {
    // The content starts at the viewport's top (or left) and grows towards the end.
    if (IsVertical()) {
      content->SetAnchorMin({0.0f, 1.0f});
      content->SetAnchorMax({1.0f, 1.0f});
      content->SetPivot({0.5f, 1.0f});
    } else {
      content->SetAnchorMin({0.0f, 0.0f});
      content->SetAnchorMax({0.0f, 1.0f});
      content->SetPivot({0.0f, 0.5f});
    }
    content->SetSizeWithCurrentAnchors(
        IsVertical() ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal, total);
  }
  // Scrolling by the growth keeps the distance from the view to the content's end: 60 more content
  // at offset 200 gives 260.
  if (endEdgeStationary) SetScrollOffset(ScrollOffset() + (total - oldTotal));
  // Shown views are placed by their item index, so callers that insert or remove must shift the
  // indices before they get here.
  for (const Ref<ItemViewHolder>& holder : _visible)
    Place(*holder);
}

void RecyclingList::Place(ItemViewHolder& holder) const {
  RectTransform* root = holder.GetRoot();
  const int index = holder.GetItemIndex();
  // Also skips a holder whose view is gone or whose index no longer names an item.
  if (!root || index < 0 || index >= GetItemsCount()) return;
  const float offset = _offsets[size_t(index)];
  const float size = _sizes[size_t(index)];
  if (IsVertical()) {
    root->SetAnchorMin({0.0f, 1.0f});
    root->SetAnchorMax({1.0f, 1.0f});
    root->SetPivot({0.5f, 1.0f});
    root->SetSizeDelta({0.0f, size});
    root->SetAnchoredPosition({0.0f, -offset});
  } else {
    root->SetAnchorMin({0.0f, 0.0f});
    root->SetAnchorMax({0.0f, 1.0f});
    root->SetPivot({0.0f, 0.5f});
    root->SetSizeDelta({size, 0.0f});
    root->SetAnchoredPosition({offset, 0.0f});
  }
}

void RecyclingList::Recycle(size_t visibleIndex, int newItemIndex) {
  // This copy of the reference keeps the holder alive once it is erased from `_visible`.
  Ref<ItemViewHolder> holder = _visible[visibleIndex];
  _visible.erase(_visible.begin() + static_cast<ptrdiff_t>(visibleIndex));
  // The hook runs while the view is still active and the holder still has its old index.
  OnBeforeRecycleOrDisableViewHolder(*holder, newItemIndex);
  if (RectTransform* root = holder->GetRoot()) root->GetSceneObject()->SetActive(false);
  holder->SetItemIndex(-1);
  _pool.push_back(holder);
}

void RecyclingList::RecycleAll() {
  while (!_visible.empty())
    Recycle(_visible.size() - 1, -1);
}

void RecyclingList::DestroyAll() {
  auto destroy = [this](std::vector<Ref<ItemViewHolder>>& holders) {
    for (const Ref<ItemViewHolder>& holder : holders) {
      if (!holder) continue;
      OnBeforeDestroyViewHolder(*holder);
      if (RectTransform* root = holder->GetRoot()) root->GetSceneObject()->Destroy();
    }
    holders.clear();
  };
  destroy(_visible);
  destroy(_pool);
}

void RecyclingList::ShiftIndices(int from, int delta) {
  for (const Ref<ItemViewHolder>& holder : _visible) {
    // One delta for the whole tail keeps `_visible` sorted, which the binary search in
    // `ComputeVisibility` relies on.
    if (holder->GetItemIndex() >= from) holder->SetItemIndex(holder->GetItemIndex() + delta);
  }
}

void RecyclingList::ResetItems(int count, bool contentPanEndEdgeStationary, bool keepVelocity) {
  // Items that stay visible are not bound again by the visibility pass, so sending all views back
  // first is what makes each shown item bind afresh.
  RecycleAll();
  _sizes.assign(size_t(std::max(count, 0)), DefaultSize());
  Relayout(contentPanEndEdgeStationary);
  if (!keepVelocity) StopMovement();
  SetScrollOffset(ClampOffset(ScrollOffset()));
  ComputeVisibility();
}

void RecyclingList::InsertItems(int index, int count, bool contentPanEndEdgeStationary,
                                bool keepVelocity) {
  if (count < 1) return;
  index = std::clamp(index, 0, GetItemsCount());
  _sizes.insert(_sizes.begin() + index, size_t(count), DefaultSize());
  ShiftIndices(index, count);
  Relayout(contentPanEndEdgeStationary);
  if (!keepVelocity) StopMovement();
  ComputeVisibility();
}

void RecyclingList::RemoveItems(int index, int count, bool contentPanEndEdgeStationary,
                                bool keepVelocity) {
  if (count < 1 || index >= GetItemsCount()) return;
  index = std::max(index, 0);
  count = std::min(count, GetItemsCount() - index);
  // Walks backwards since `Recycle` erases from the vector. Views of removed items must go before
  // the shift, or their old indices would clash with those of the items that move down.
  for (size_t i = _visible.size(); i-- > 0;) {
    const int shown = _visible[i]->GetItemIndex();
    if (shown >= index && shown < index + count) Recycle(i, -1);
  }
  ShiftIndices(index + count, -count);
  _sizes.erase(_sizes.begin() + index, _sizes.begin() + index + count);
  Relayout(contentPanEndEdgeStationary);
  if (!keepVelocity) StopMovement();
  // The content may now be shorter than the old offset allowed, so the position is pulled back
  // into range before views are chosen.
  SetScrollOffset(ClampOffset(ScrollOffset()));
  ComputeVisibility();
}

float RecyclingList::RequestChangeItemSizeAndUpdateLayout(int index, float size,
                                                          bool itemEndEdgeStationary,
                                                          bool computeVisibility) {
  if (index < 0 || index >= GetItemsCount()) {
    LogError("Recycling list {} has no item {} to resize ({} items)", GetSceneObject()->GetName(),
             index, GetItemsCount());
    return 0.0f;
  }
  // Sizes must not be negative: the searches in `ComputeVisibility` need item ends that do not
  // decrease with the index.
  size = std::max(size, 0.0f);
  const float change = size - _sizes[size_t(index)];
  _sizes[size_t(index)] = size;
  if (_cancelAnimationsOnSizeChange) _glide.active = false;
  Relayout(false);
  // The item's end moved by `change`, and scrolling by the same amount holds it still on screen.
  if (itemEndEdgeStationary) SetScrollOffset(ScrollOffset() + change);
  if (computeVisibility) ComputeVisibility();
  return size;
}

void RecyclingList::ScrollTo(int index, float viewportOffset, float itemPivot) {
  if (_sizes.empty()) return;
  _glide.active = false;
  StopMovement();
  SetScrollOffset(ClampOffset(OffsetFor(index, viewportOffset, itemPivot)));
  ComputeVisibility();
}

bool RecyclingList::SmoothScrollTo(int index, float duration, float viewportOffset, float itemPivot,
                                   Delegate<void()> onDone, bool overrideCurrent) {
  // A refused call does not keep or run its `onDone`. With `overrideCurrent` the running glide is
  // replaced and its own `onDone` is dropped without being called.
  if (_glide.active && !overrideCurrent) return false;
  if (_sizes.empty()) return false;
  // Not a positive number (zero, negative, NaN): a jump, so that a glide always ends.
  if (!(duration > 0.0f)) {
    ScrollTo(index, viewportOffset, itemPivot);
    onDone();
    return true;
  }
  StopMovement();
  // The target is fixed here from the current layout and is not recomputed while the glide runs; a
  // fresh struct also sets the elapsed time back to 0.
  _glide = {true,     ScrollOffset(), ClampOffset(OffsetFor(index, viewportOffset, itemPivot)),
            duration, 0.0f,           std::move(onDone)};
  return true;
}

void RecyclingList::ForceUpdateViewHolderIfVisible(int index) {
  if (ItemViewHolder* holder = GetViewHolderIfVisible(index)) UpdateViewHolder(*holder);
}

ItemViewHolder* RecyclingList::GetViewHolderIfVisible(int index) const {
  for (const Ref<ItemViewHolder>& holder : _visible) {
    if (holder->GetItemIndex() == index) return holder.Get();
  }
  return nullptr;
}

void RecyclingList::ComputeVisibility() {
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    _twinPass = false;
    const int count = GetItemsCount();
    const float start = ScrollOffset();
    const float end = start + ViewportLength();
    // Items are ordered by offset: the first whose end passes the view's start, the last that
    // starts before its end.
    int first = 0;
    // The range 0 to -1 is empty, so without items, content or a template each shown view is
    // recycled and none is made.
    int last = -1;
    if (count > 0 && GetContent() && _itemTemplate.Get()) {
      first =
          FirstIndex(count, [&](int i) { return _offsets[size_t(i)] + _sizes[size_t(i)] > start; });
      // With items of 100, no spacing, offset 150 and a viewport of 200, the view spans 150 to
      // 350. Item 1 is the first to end past 150 and item 4 the first to start at 350 or later, so
      // items 1 to 3 are shown.
      last = FirstIndex(count, [&](int i) { return _offsets[size_t(i)] >= end; }) - 1;
    }
    // Recycling comes before filling, so views that just left the viewport serve the items coming
    // in and fewer are created.
    for (size_t i = _visible.size(); i-- > 0;) {
      const int shown = _visible[i]->GetItemIndex();
      if (shown < first || shown > last) Recycle(i, -1);
    }
    for (int index = first; index <= last; ++index) {
      if (GetViewHolderIfVisible(index)) continue;
      Ref<ItemViewHolder> holder;
      if (!_pool.empty()) {
        holder = _pool.back();
        _pool.pop_back();
      } else {
        holder = CreateViewHolder(index);
        if (!holder || !holder->GetRoot()) {
          LogError("Recycling list {} got no view for item {}", GetSceneObject()->GetName(), index);
          // The item stays without a view, and the next pass tries again.
          continue;
        }
      }
      holder->SetItemIndex(index);
      holder->GetRoot()->GetSceneObject()->SetActive(true);
      Place(*holder);
      const auto at = std::lower_bound(
          _visible.begin(), _visible.end(), index,
          [](const Ref<ItemViewHolder>& h, int i) { return h->GetItemIndex() < i; });
      _visible.insert(at, holder);
      // Binding comes after the insert, so that a binding which resizes its item has this view
      // moved by `Relayout` too.
      UpdateViewHolder(*holder);
    }
    // The flag is cleared as each pass starts, so a request made during the second pass does not
    // lead to a third.
    if (!_twinPass) break;
  }
}

void RecyclingList::OnBeginDrag(PointerEventData& eventData) {
  // Any button's drag ends the glide, as this comes before the base checks the button; `onDone`
  // does not run.
  _glide.active = false;
  ScrollRect::OnBeginDrag(eventData);
}

void RecyclingList::LateUpdate() {
  ScrollRect::LateUpdate();
  if (_glide.active) {
    _glide.elapsed += Time::UnscaledDeltaTime();
    const float t = std::min(_glide.elapsed / _glide.duration, 1.0f);
    // Eases out: half the time covers 0.75 of the way.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    SetScrollOffset(_glide.from + (_glide.to - _glide.from) * eased);
    if (t >= 1.0f) {
      _glide.active = false;
      // The delegate is moved out and the glide marked finished before the call, so that `onDone`
      // can start another glide without it being overwritten here.
      Delegate<void()> done = std::move(_glide.onDone);
      _glide.onDone = {};
      ComputeVisibility();
      done();
      return;
    }
  }
  ComputeVisibility();
}

void RecyclingList::OnDisable() {
  _glide.active = false;
  // Sizes and offsets are kept, so a later visibility pass can refill the view from the pool.
  RecycleAll();
  ScrollRect::OnDisable();
}

void RecyclingList::OnDestroy() {
  // Destroys the pooled views as well as the shown ones, each after its hook has run.
  DestroyAll();
  ScrollRect::OnDestroy();
}

}  // namespace velk
