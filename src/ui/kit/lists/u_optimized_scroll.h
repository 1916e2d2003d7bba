// The recycling list for items of different sizes, adapted to script-built screens: item views
// are made from the list's template and bound to script tables, and the scripts add, remove,
// resize, refresh and scroll to items by index. The toolkit's recycling list does the layout,
// recycling, dragging and gliding. A component of the screen; its views end with it.
#pragma once

#include <cstdint>

#include "engine/base/delegate.h"
#include "engine/reflect/macros.h"
#include "engine/ui/recycling_list.h"
#include "ui/kit/lists/cell_binding.h"

namespace Velk::UI {

/// One item view of a `UOptimizedScroll` and the script table it was bound to when made.
class VELK_REFLECT OptimizedScrollCell : public velk::ItemViewHolder {
 public:
  using CallLua_t_i = Velk::UI::CallLua_t_i;
  using CallLua_t = Velk::UI::CallLua_t;

  /// Binds the view to the table that `createCall` returns for its root.
  void SetLuaCall(const CallLua_trans_obj& createCall);
  VELK_NATIVE const CellBinding& Binding() const { return _binding; }

 private:
  CellBinding _binding;
};

class VELK_REFLECT UOptimizedScroll : public velk::RecyclingList {
 public:
  /// Views further than this many items from a glide's target keep their content meanwhile.
  static constexpr int32_t kGlideRebindRange = 10;
  static constexpr const char* kInitTwice = "不要重复调用InitWithData，刷新布局使用RefreshData";

  void InitWithData(int32_t count, CallLua_trans_obj createCall);
  void RefreshData(int32_t count);
  /// Brings item `itemIndex` (clamped to the list) to `normalizedOffsetFromViewportStart` of the
  /// view, its point `normalizedPositionOfItemPivotToUse` first; at once or over `duration`.
  /// Lists of fewer than two items do nothing, and `onDone` is not called.
  void ScrollToIndex(int32_t itemIndex, float duration, float normalizedOffsetFromViewportStart,
                     float normalizedPositionOfItemPivotToUse, velk::Delegate<void()> onDone);
  void OnItemSizeChange(int32_t index, float size, bool itemEndEdgeStationary);
  void InsertCells(int32_t startIndex, int32_t count, bool freezeEndEdge, bool keepVelocity);
  void RemoveCells(int32_t starIndex, int32_t count, bool freezeEndEdge, bool keepVelocity);
  void UpdateCell(int32_t index);
  /// Also the scripts' way to start a drag on the list.
  void OnBeginDrag(velk::PointerEventData& eventData) override;

  VELK_NATIVE int32_t TargetIndex() const { return _tarIndexScrollTo; }

 protected:
  void OnCreate() override;
  velk::Ref<velk::ItemViewHolder> CreateViewHolder(int itemIndex) override;
  void UpdateViewHolder(velk::ItemViewHolder& holder) override;
  void OnBeforeRecycleOrDisableViewHolder(velk::ItemViewHolder& holder, int newItemIndex) override;
  void OnBeforeDestroyViewHolder(velk::ItemViewHolder& holder) override;

 private:
  void OnGlideDone(velk::Delegate<void()> onDone);

  CallLua_trans_obj _createCellLuaCall;
  int32_t _tarIndexScrollTo = -1;
};

}  // namespace Velk::UI
