/*
 * Connects the toolkit's recycling list to script tables. Each view is bound to a table when it is
 * created, and the list's later callbacks for updating, recycling and destroying it are forwarded
 * to that binding. `_tarIndexScrollTo` holds the target of a running glide, or -1, and lets views
 * far from the target skip their update until the glide ends or the user drags.
 */
#include "ui/kit/lists/u_optimized_scroll.h"

#include <algorithm>
#include <cstdlib>

#include "core/logging/logger.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace Velk::UI {

void OptimizedScrollCell::SetLuaCall(const CallLua_trans_obj& createCall) {
  _binding.Bind(createCall, GetRoot());
}

void UOptimizedScroll::OnCreate() {
  // Items resized by their bindings must not stop a glide that is under way.
  SetCancelAnimationsOnSizeChange(false);
  velk::RecyclingList::OnCreate();
}

void UOptimizedScroll::InitWithData(int32_t count, CallLua_trans_obj createCall) {
  // A repeated call is logged but still carried out. Bindings are made in CreateViewHolder, so the
  // new `createCall` applies to views created from then on.
  if (_createCellLuaCall.Body()) Logger::LogError(kInitTwice);
  // Must be stored before the reset, since any view created from here on is bound through it.
  _createCellLuaCall = std::move(createCall);
  ResetItems(count, false, false);
}

void UOptimizedScroll::RefreshData(int32_t count) { ResetItems(count, false, false); }

velk::Ref<velk::ItemViewHolder> UOptimizedScroll::CreateViewHolder(int itemIndex) {
  velk::RectTransform* itemTemplate = GetItemTemplate();
  velk::RectTransform* content = GetContent();
  if (!itemTemplate || !content) return {};
  velk::Ref<OptimizedScrollCell> cell = velk::MakeRef<OptimizedScrollCell>();
  // Init comes before the binding, which is made on the view's root.
  cell->Init(*itemTemplate, *content, itemIndex);
  cell->SetLuaCall(_createCellLuaCall);
  return cell;
}

void UOptimizedScroll::UpdateViewHolder(velk::ItemViewHolder& holder) {
  const int index = holder.GetItemIndex();
  // With a target of 50, item 40 is updated and item 39 is not, which spares script calls for
  // items that only fly past.
  if (_tarIndexScrollTo >= 0 && std::abs(index - _tarIndexScrollTo) > kGlideRebindRange) return;
  if (auto* cell = dynamic_cast<OptimizedScrollCell*>(&holder)) {
    const CellBinding& binding = cell->Binding();
    // Scripts receive indices counted from 1.
    binding.Call(binding._cellChangeCall, int64_t(index) + 1, "ChangeCell");
  }
  ScheduleComputeVisibilityTwinPass();
}

void UOptimizedScroll::OnBeforeRecycleOrDisableViewHolder(velk::ItemViewHolder& holder,
                                                          int newItemIndex) {
  velk::RecyclingList::OnBeforeRecycleOrDisableViewHolder(holder, newItemIndex);
  auto* cell = dynamic_cast<OptimizedScrollCell*>(&holder);
  velk::RectTransform* root = holder.GetRoot();
  // A view that is already inactive in the hierarchy is recycled without telling the script.
  if (!cell || !root || !root->GetSceneObject()->IsActiveInHierarchy()) return;
  cell->Binding().Call(cell->Binding()._funReveive, "OnCellReceive");
}

void UOptimizedScroll::OnBeforeDestroyViewHolder(velk::ItemViewHolder& holder) {
  velk::RecyclingList::OnBeforeDestroyViewHolder(holder);
  if (auto* cell = dynamic_cast<OptimizedScrollCell*>(&holder)) cell->Binding().CallDestroy();
}

void UOptimizedScroll::ScrollToIndex(int32_t itemIndex, float duration,
                                     float normalizedOffsetFromViewportStart,
                                     float normalizedPositionOfItemPivotToUse,
                                     velk::Delegate<void()> onDone) {
  const int32_t last = GetItemsCount() - 1;
  if (last < 1) return;
  // In a list of 20, an index of 25 becomes 19 and -3 becomes 0.
  itemIndex = itemIndex < 0 ? 0 : std::min(itemIndex, last);
  if (duration <= 0.0f) {
    ScrollTo(itemIndex, normalizedOffsetFromViewportStart, normalizedPositionOfItemPivotToUse);
    onDone();
    return;
  }
  const int32_t running = _tarIndexScrollTo;
  // Set before the glide is requested, so that views updated during that call already see the
  // target. The previous value is kept in case the request is refused, and `onDone` is then not
  // called here.
  _tarIndexScrollTo = itemIndex;
  const bool started = SmoothScrollTo(
      itemIndex, duration, normalizedOffsetFromViewportStart, normalizedPositionOfItemPivotToUse,
      velk::Delegate<void()>::Closure(this, [this, onDone] { OnGlideDone(onDone); }), false);
  // A glide already under way keeps going, with its own target; this one never starts.
  if (!started) _tarIndexScrollTo = running;
}

void UOptimizedScroll::OnGlideDone(velk::Delegate<void()> onDone) {
  // Cleared before the callback, so a glide started by `onDone` keeps its own target.
  _tarIndexScrollTo = -1;
  onDone();
}

void UOptimizedScroll::OnItemSizeChange(int32_t index, float size, bool itemEndEdgeStationary) {
  RequestChangeItemSizeAndUpdateLayout(index, size, itemEndEdgeStationary, true);
}

void UOptimizedScroll::InsertCells(int32_t startIndex, int32_t count, bool freezeEndEdge,
                                   bool keepVelocity) {
  InsertItems(startIndex, count, freezeEndEdge, keepVelocity);
}

void UOptimizedScroll::RemoveCells(int32_t starIndex, int32_t count, bool freezeEndEdge,
                                   bool keepVelocity) {
  RemoveItems(starIndex, count, freezeEndEdge, keepVelocity);
}

void UOptimizedScroll::UpdateCell(int32_t index) { ForceUpdateViewHolderIfVisible(index); }

void UOptimizedScroll::OnBeginDrag(velk::PointerEventData& eventData) {
  // The user takes over, so views at any distance are updated again.
  _tarIndexScrollTo = -1;
  velk::RecyclingList::OnBeginDrag(eventData);
}

}  // namespace Velk::UI
