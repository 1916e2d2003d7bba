// A scroll view for long lists whose items differ in size: it keeps only the item views near the
// viewport, laid out along one axis from each item's own size, and hands views that scroll out
// back for reuse. Subclasses make and bind the views (`CreateViewHolder`, `UpdateViewHolder`);
// the list inserts, removes and resizes items by index, jumps or glides to an item, and keeps
// the drag, inertia and elasticity of the scroll view it extends.
#pragma once

#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/ui/scroll_rect.h"

namespace velk {

class RectTransform;

/// One item view: its root rectangle and the item it shows. Subclasses keep their own parts.
class VELK_REFLECT ItemViewHolder : public Object {
 public:
  /// Copies `itemTemplate` under `parent`, activates it and collects the views.
  void Init(RectTransform& itemTemplate, RectTransform& parent, int itemIndex);
  RectTransform* GetRoot() const;
  int GetItemIndex() const { return _itemIndex; }
  VELK_NATIVE void SetItemIndex(int index) { _itemIndex = index; }

 protected:
  /// Finds the parts of the view below the root; runs once after `Init`.
  virtual void CollectViews() {}

 private:
  Weak<RectTransform> _root;
  int _itemIndex = -1;
};

class VELK_REFLECT RecyclingList : public ScrollRect {
 public:
  RecyclingList();
  ~RecyclingList() override;

  /// The item template: an inactive rectangle; its size along the axis is the default size.
  RectTransform* GetItemTemplate() const;
  void SetItemTemplate(RectTransform* itemTemplate);
  float GetSpacing() const { return _spacing; }
  void SetSpacing(float spacing) { _spacing = spacing; }
  /// Space before the first item and after the last.
  float GetPaddingStart() const { return _paddingStart; }
  void SetPaddingStart(float padding) { _paddingStart = padding; }
  float GetPaddingEnd() const { return _paddingEnd; }
  void SetPaddingEnd(float padding) { _paddingEnd = padding; }
  /// A size change of an item stops a running glide when set.
  bool GetCancelAnimationsOnSizeChange() const { return _cancelAnimationsOnSizeChange; }
  void SetCancelAnimationsOnSizeChange(bool cancel) { _cancelAnimationsOnSizeChange = cancel; }

  /// Forgets every item and lays out `count` of the default size. With the end edge stationary
  /// the content keeps its end where it was; without velocity kept, the content stops.
  void ResetItems(int count, bool contentPanEndEdgeStationary = false, bool keepVelocity = false);
  int GetItemsCount() const { return static_cast<int>(_sizes.size()); }
  /// `count` items of the default size before item `index`, or `count` items from `index` on.
  /// Indices outside the list are clamped; a count below 1 does nothing.
  void InsertItems(int index, int count, bool contentPanEndEdgeStationary = false,
                   bool keepVelocity = false);
  void RemoveItems(int index, int count, bool contentPanEndEdgeStationary = false,
                   bool keepVelocity = false);
  /// Gives one item a new size along the axis and lays the list out again; with the item's end
  /// edge stationary, the content moves so that the item's end stays in place. Returns the size.
  float RequestChangeItemSizeAndUpdateLayout(int index, float size,
                                             bool itemEndEdgeStationary = false,
                                             bool computeVisibility = true);
  float GetItemSize(int index) const;
  /// Distance of the item's start from the content's start.
  float GetItemOffset(int index) const;

  /// Moves the content so that the point `itemPivot` (0 start, 1 end) of the item lies at
  /// `viewportOffset` (0 start, 1 end) of the viewport.
  void ScrollTo(int index, float viewportOffset = 0.0f, float itemPivot = 0.0f);
  /// The same as a glide over `duration` seconds of real time; `onDone` runs when it arrives.
  /// False, and nothing starts, while another glide runs and `overrideCurrent` is not set.
  bool SmoothScrollTo(int index, float duration, float viewportOffset, float itemPivot,
                      Delegate<void()> onDone = {}, bool overrideCurrent = false);
  bool IsAnimating() const { return _glide.active; }
  /// Rebinds the view of an item when it is shown.
  void ForceUpdateViewHolderIfVisible(int index);
  /// The view of an item when it is shown, else null.
  ItemViewHolder* GetViewHolderIfVisible(int index) const;
  int VisibleCount() const { return static_cast<int>(_visible.size()); }
  /// Runs the visibility pass once more after the current one (bindings that changed sizes).
  void ScheduleComputeVisibilityTwinPass() { _twinPass = true; }
  /// Shows the views of the items in the viewport now.
  void ComputeVisibility();

  VELK_NATIVE void OnBeginDrag(PointerEventData& eventData) override;

 protected:
  /// Makes the view of an item (the list places and binds it afterwards).
  virtual Ref<ItemViewHolder> CreateViewHolder(int itemIndex) = 0;
  /// Binds a new or reused view to its item index.
  virtual void UpdateViewHolder(ItemViewHolder& holder) = 0;
  /// Before a view goes back to the pool (hidden), or is disabled with the list.
  virtual void OnBeforeRecycleOrDisableViewHolder(ItemViewHolder& holder, int newItemIndex) {}
  /// Before a view is destroyed.
  virtual void OnBeforeDestroyViewHolder(ItemViewHolder& holder) {}

  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

  VELK_FIELD Weak<RectTransform> _itemTemplate;
  VELK_FIELD float _spacing = 0.0f;
  VELK_FIELD float _paddingStart = 0.0f;
  VELK_FIELD float _paddingEnd = 0.0f;
  VELK_FIELD bool _cancelAnimationsOnSizeChange = true;

 private:
  struct Glide {
    bool active = false;
    float from = 0.0f;
    float to = 0.0f;
    float duration = 0.0f;
    float elapsed = 0.0f;
    Delegate<void()> onDone;
  };

  bool IsVertical() const { return GetVertical() || !GetHorizontal(); }
  float DefaultSize() const;
  float ViewportLength() const;
  /// How far the content is scrolled from its start.
  float ScrollOffset() const;
  void SetScrollOffset(float offset);
  float ClampOffset(float offset) const;
  float OffsetFor(int index, float viewportOffset, float itemPivot) const;
  /// Rebuilds the offsets and the content's size; keeps the end edge when asked.
  void Relayout(bool endEdgeStationary);
  void Place(ItemViewHolder& holder) const;
  void Recycle(size_t visibleIndex, int newItemIndex);
  void RecycleAll();
  void DestroyAll();
  void ShiftIndices(int from, int delta);

  std::vector<float> _sizes;
  /// Start of each item from the content's start, and one past the last.
  std::vector<float> _offsets{0.0f};
  std::vector<Ref<ItemViewHolder>> _visible;
  std::vector<Ref<ItemViewHolder>> _pool;
  Glide _glide;
  bool _twinPass = false;
};

}  // namespace velk
