/*
 * Keeps just enough cells to fill the view and re-uses them as the scroll position moves. A
 * position reaches `CarouselScrollView::UpdatePosition`, which works out the first visible item,
 * grows the pool if needed, gives each cell its item and place, and hides the rest. A cell then
 * poses its animator and tells its script table about a new item or about standing at the centre.
 * `InitWithData` has to store the create callback and the template before it refreshes, because
 * that refresh makes and binds the cells.
 */
#include "ui/kit/lists/carousel_scroll_view.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/lua/lua_convert.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "ui/kit/lists/carousel_scroller.h"

namespace Velk::UI {

// The cell. Errors raised by its script functions pass to the caller, as with any call.

void Cell::ToBindLuaTable(const CallLua_trans_obj& createCall) {
  _binding.Bind(createCall, GetTransform());
}

bool Cell::IsVisible() const {
  const velk::SceneObject* object = GetSceneObject();
  return object && object->GetActiveSelf();
}

void Cell::SetVisible(bool visible) {
  if (velk::SceneObject* object = GetSceneObject()) object->SetActive(visible);
}

void Cell::UpdateContent(int32_t itemData) {
  currIndex = itemData;
  if (_binding._cellChangeCall.IsValid() && _binding._cellTable.IsValid()) {
    _binding._cellChangeCall.Call(velk::LuaValue(_binding._cellTable), int64_t(itemData));
  }
}

// The place is stored even while the animator is inactive, so that `OnEnable` can apply the pose
// later. The select call is repeated on each update that finds the cell at the centre, not just on
// arrival.
void Cell::UpdatePosition(float position) {
  currentPosition = position;
  auto* animator = GetComponent<velk::Animator>();
  if (animator && animator->IsActiveAndEnabled()) {
    // Speed 0 holds the pose of the place in the view.
    animator->Play("scroll", -1, position);
    animator->SetSpeed(0.0f);
  }
  const double at = position;
  if (at > kCentreFrom && at < kCentreTo && _binding._cellSelectCall.IsValid() &&
      _binding._cellTable.IsValid()) {
    _binding._cellSelectCall.Call(velk::LuaValue(_binding._cellTable), int64_t(currIndex));
  }
}

void Cell::OnEnable() { UpdatePosition(currentPosition); }

void Cell::OnDestroy() { _binding.CallDestroy(); }

// The view.

int32_t CarouselScrollView::CircularIndex(int32_t i, int32_t size) {
  // Wraps both ways: with size 5, index -1 gives 4, -7 gives 3 and 6 gives 1. An empty list gives
  // 0, which avoids a remainder by zero.
  if (size < 1) return 0;
  if (i < 0) return size - 1 + (i + 1) % size;
  return i % size;
}

void CarouselScrollView::UpdateContents(std::vector<int32_t> itemsSource) {
  ItemsSource = std::move(itemsSource);
  Refresh();
}

void CarouselScrollView::GrowPool(int32_t size) {
  velk::SceneObject* prefab = CellPrefab();
  velk::Transform* container = cellContainer.Get();
  // A view without a usable template shows nothing; it says so once, not on every move.
  if (!prefab) {
    if (!badTemplateLogged) velk::LogError("Carousel {} has no cell template", GetName());
    badTemplateLogged = true;
    return;
  }
  while (int32_t(pool.size()) < size) {
    velk::SceneObject* made = velk::SceneObject::Instantiate(*prefab, container);
    auto* cell = made ? made->GetComponent<Cell>() : nullptr;
    if (!cell) {
      if (!badTemplateLogged) {
        velk::LogError("Carousel {}: its cell template {} has no Cell", GetName(),
                       prefab->GetName());
      }
      badTemplateLogged = true;
      if (made) made->Destroy();
      return;
    }
    cell->SetVisible(false);
    cell->ToBindLuaTable(createCellLuaCall);
    pool.emplace_back(cell);
  }
}

void CarouselScrollView::UpdatePosition(float position, bool forceRefresh) {
  if (!initialized) {
    // Set before the call, so a position update made from within `Initialize` does not start it
    // again.
    initialized = true;
    Initialize();
  }
  currentPosition = position;
  if (cellInterval <= 0.0f) return;
  // With interval 0.2, offset 0.5 and position 0, `p` is -2.5, the first index -2 and its place
  // 0.1. An empty pool then grows to ceil(0.9 / 0.2) = 5 cells, and item 0 stands at 0.5.
  const float p = position - scrollOffset / cellInterval;
  const int32_t firstIndex = int32_t(std::ceil(p));
  const float firstPosition = (float(firstIndex) - p) * cellInterval;
  if (firstPosition + cellInterval * float(pool.size()) < 1.0f) {
    GrowPool(int32_t(std::ceil((1.0f - firstPosition) / cellInterval)));
  }
  const int32_t count = int32_t(ItemsSource.size());
  const int32_t size = int32_t(pool.size());
  for (int32_t i = 0; i < size; ++i) {
    int32_t index = firstIndex + i;
    // The slot comes from the index before looping, so an item keeps its cell while the view moves
    // and only cells that leave one end get new content.
    Cell* cell = pool[size_t(CircularIndex(index, size))].Get();
    if (!cell) continue;
    if (loop) index = CircularIndex(index, count);
    const float place = cellInterval * float(i) + firstPosition;
    // Without `loop`, places before the first or after the last item stay empty; with no items
    // every cell is hidden.
    if (index < 0 || index >= count || place > 1.0f) {
      cell->SetVisible(false);
      continue;
    }
    if (forceRefresh || cell->Index != index || !cell->IsVisible()) {
      cell->Index = index;
      cell->SetVisible(true);
      cell->UpdateContent(ItemsSource[size_t(index)]);
    }
    cell->UpdatePosition(place);
  }
}

void ScaleScrollView::Initialize() {
  CarouselScrollView::Initialize();
  if (Scroller* drive = scroller.Get()) {
    drive->OnValueChanged(velk::Delegate<void(float)>(this, &ScaleScrollView::OnScrolled));
  }
}

void ScaleScrollView::InitWithData(int32_t count, CallLua_trans_obj createCall,
                                   velk::SceneObject* cellObj) {
  std::vector<int32_t> items;
  for (int32_t i = 1; i <= count; ++i)
    items.push_back(i);
  createCellLuaCall = std::move(createCall);
  if (cellObj) cellPrefab = cellObj;
  UpdateContents(std::move(items));
  if (Scroller* drive = scroller.Get()) drive->SetTotalCount(count);
}

void ScaleScrollView::SetPos(float pos) {
  // Positions count from 0 and item numbers from 1, so position 2 brings item number 3 to the
  // place `scrollOffset`.
  if (Scroller* drive = scroller.Get()) drive->ScrollTo(pos, kSetPosDuration, Ease::OutCubic, {});
}

}  // namespace Velk::UI
