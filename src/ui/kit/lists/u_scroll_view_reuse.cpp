/*
 * Drives a list whose few cells are rebound and moved as the content scrolls. `InitWithData`
 * stores the script call and numbers the items, then `ReloadData` sizes the content, rebinds the
 * cells there are and creates cells until the view is covered. After that each scroll event goes
 * through `OnScrolled`, which carries cells from one end of `cells` to the other and fills what is
 * still open. The list order, the rising `dataIndex` values and the positions of neighbouring
 * cells must stay in step, because new places and indices are derived from the neighbour. Removal
 * runs over frames from `Update` and is completed in `LateUpdate`.
 */
#include "ui/kit/lists/u_scroll_view_reuse.h"

#include <algorithm>
#include <cmath>

#include "core/logging/logger.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "ui/kit/lists/screen_space.h"
#include "ui/kit/tween_layout_child_in.h"
#include "ui/kit/u_scroll_rect.h"

// The cell.

void UReuseCell::OnCreate() { rectTransform = dynamic_cast<velk::RectTransform*>(GetTransform()); }

// A failed lookup is not remembered: while the weak reference is empty, each call looks again, so
// this also works before `OnCreate` has run.
velk::RectTransform* UReuseCell::GetRectTransform() {
  if (!rectTransform) rectTransform = dynamic_cast<velk::RectTransform*>(GetTransform());
  return rectTransform.Get();
}

velk::RectTransform& UReuseCell::CellRect() {
  velk::RectTransform* rect = GetRectTransform();
  if (!rect) {
    throw velk::NullReferenceError("UReuseCell on " + GetSceneObject()->GetName() +
                                   ": the cell's object has no RectTransform");
  }
  return *rect;
}

void UReuseCell::ToBindLuaTable(const Velk::UI::CallLua_trans_obj& createCall) {
  _binding.Bind(createCall, GetTransform());
}

// `position` is the 1-based value from `cellData`, not `dataIndex`: the cell with `dataIndex` 4 is
// called with 5.
void UReuseCell::UpdateContent(int32_t position) {
  _binding.Call(_binding._cellChangeCall, position, "ChangeCell");
}

void UReuseCell::OnDestroy() {
  _binding.CallDestroy();
  _binding = {};
}

// Size delta equals the real size only along an axis where both anchors coincide. `CreateCell`
// copies the content's anchors, which coincide along the scroll axis, so the list uses width for
// rows and height for columns.
float UReuseCell::GetWidth() { return CellRect().GetSizeDelta().x; }
void UReuseCell::SetWidth(float value) {
  velk::RectTransform* rect = &CellRect();
  rect->SetSizeDelta({value, rect->GetSizeDelta().y});
}
float UReuseCell::GetHeight() { return CellRect().GetSizeDelta().y; }
void UReuseCell::SetHeight(float value) {
  velk::RectTransform* rect = &CellRect();
  rect->SetSizeDelta({rect->GetSizeDelta().x, value});
}
float UReuseCell::GetLeft() {
  velk::RectTransform* rect = &CellRect();
  return rect->GetAnchoredPosition().x + rect->GetRect().XMin();
}
// The edge setters shift the anchored position by the rect's own offset from it. With `XMin()` at
// -100, `SetLeft(20)` stores x = 120 and `GetLeft` gives 20 again. The size must therefore be
// final before an edge is set, and the other axis is reset to 0.
void UReuseCell::SetLeft(float value) {
  velk::RectTransform* rect = &CellRect();
  rect->SetAnchoredPosition({value - rect->GetRect().XMin(), 0.0f});
}
float UReuseCell::GetRight() {
  velk::RectTransform* rect = &CellRect();
  return rect->GetAnchoredPosition().x + rect->GetRect().XMax();
}
void UReuseCell::SetRight(float value) {
  velk::RectTransform* rect = &CellRect();
  rect->SetAnchoredPosition({value - rect->GetRect().XMax(), 0.0f});
}
float UReuseCell::GetTop() {
  velk::RectTransform* rect = &CellRect();
  return rect->GetAnchoredPosition().y + rect->GetRect().YMax();
}
void UReuseCell::SetTop(float value) {
  velk::RectTransform* rect = &CellRect();
  rect->SetAnchoredPosition({0.0f, value - rect->GetRect().YMax()});
}
float UReuseCell::GetBottom() {
  velk::RectTransform* rect = &CellRect();
  return rect->GetAnchoredPosition().y + rect->GetRect().YMin();
}
void UReuseCell::SetBottom(float value) {
  velk::RectTransform* rect = &CellRect();
  rect->SetAnchoredPosition({0.0f, value - rect->GetRect().YMin()});
}

// Both arguments are insets, so the top one is negated: top 10 and bottom 20 give an offset
// minimum of 20 and a maximum of -10.
void UReuseCell::SetOffsetVertical(float top, float bottom) {
  velk::RectTransform* rect = &CellRect();
  rect->SetOffsetMin({rect->GetOffsetMin().x, bottom});
  rect->SetOffsetMax({rect->GetOffsetMax().x, -top});
}

void UReuseCell::SetOffsetHorizontal(float left, float right) {
  velk::RectTransform* rect = &CellRect();
  rect->SetOffsetMin({left, rect->GetOffsetMin().y});
  rect->SetOffsetMax({-right, rect->GetOffsetMax().y});
}

void UReuseCell::SetAnchors(velk::Vector2 min, velk::Vector2 max) {
  velk::RectTransform* rect = &CellRect();
  rect->SetAnchorMin(min);
  rect->SetAnchorMax(max);
}

// The clamp matters to `StepRemoval`, whose progress can run past 1: a progress of 1.1 asks for
// -0.1 and gets 0 rather than a mirrored cell.
void UReuseCell::SetScale(float s) {
  s = std::clamp(s, 0.0f, 1.0f);
  GetTransform()->SetLocalScale({s, s, s});
}

void UReuseCell::setSibIndex(int32_t index) { GetTransform()->SetSiblingIndex(index); }

namespace Velk::UI {

// Set-up, data and layout.

velk::RectTransform* UScrollViewReuse::Content() const {
  UScrollRect* scroll = scrollRect.Get();
  return scroll ? scroll->GetContent() : nullptr;
}

void UScrollViewReuse::OnCreate() {
  rectTransform = dynamic_cast<velk::RectTransform*>(GetTransform());
  scrollRect = GetSceneObject()->GetComponent<UScrollRect>();
  UScrollRect* scroll = scrollRect.Get();
  if (velk::RectTransform* content = Content()) {
    struct Setup {
      velk::Vector2 min, max;
    };
    // The anchors pin the content to the edge the list grows from and stretch it across the other
    // axis. The cells later take the same anchors, so their edges are measured from that same
    // side.
    const Setup setup = Vertical()
                            ? (scrollReverse ? Setup{{0, 0}, {1, 0}} : Setup{{0, 1}, {1, 1}})
                            : (scrollReverse ? Setup{{1, 0}, {1, 1}} : Setup{{0, 0}, {0, 1}});
    content->SetAnchorMin(setup.min);
    content->SetAnchorMax(setup.max);
    content->SetAnchoredPosition({});
    // A zero delta makes the content follow its parent across the list; the extent along the list
    // comes later from `CalcContentSize`.
    content->SetSizeDelta({});
  }
  if (scroll) {
    scroll->SetVertical(Vertical());
    scroll->SetHorizontal(!Vertical());
    scroll->AddValueChangedListener(
        velk::Delegate<void(velk::Vector2)>(this, &UScrollViewReuse::OnScrolled));
  }
  // Matches where the first reload puts the list, so the first scroll delta has a true origin.
  scrollPosition = StartPosition();
  if (velk::SceneObject* cell = cellObject.Get()) cell->SetActive(false);
}

// A null `cellObj` keeps the template already held in `cellObject`. Without a usable template the
// call ends before any data is filled, and `bInit` keeps its value, so a list never set up goes on
// ignoring scroll events.
void UScrollViewReuse::InitWithData(int32_t count, CallLua_trans_obj createCall,
                                    velk::SceneObject* cellObj) {
  createCellLuaCall = std::move(createCall);
  if (cellObj) cellObject = cellObj;
  velk::SceneObject* cell = cellObject.Get();
  if (!cell || !cell->GetComponent<UReuseCell>()) {
    Logger::LogError(kNoTemplate);
    return;
  }
  cell->SetActive(false);
  fillData(count);
  ReloadData(true);
  // Set after the first reload, so the event which that reload raises does not reach the recycling
  // code.
  bInit = true;
}

// Without `isReset` the scroll offset stays and the present cells are rebound to the indices they
// already hold; those beyond the new count are hidden.
void UScrollViewReuse::RefreshData(int32_t count, bool isReset) {
  fillData(count);
  ReloadData(isReset);
}

// The values are plain positions: a count of 3 gives 1, 2, 3, and a count of 0 or less leaves the
// list empty.
void UScrollViewReuse::fillData(int32_t count) {
  cellData.clear();
  for (int32_t i = 1; i <= count; ++i)
    cellData.push_back(i);
}

void UScrollViewReuse::ReloadData(bool isReset) {
  UScrollRect* scroll = scrollRect.Get();
  if (!scroll) return;
  const bool inertia = scroll->GetInertia();
  // The size has to come first, since a normalised position is a share of the scrollable length.
  CalcContentSize();
  if (isReset) {
    const velk::Vector2 start = StartPosition();
    // Inertia is off during the jump so that leftover speed cannot carry the content away from the
    // start; the saved setting returns at the end.
    scroll->SetInertia(false);
    scroll->StopMovement();
    scroll->SetNormalizedPosition(start);
    scroll->GetOnValueChanged().Invoke(start);
    // Before the list is set up the event is not followed; the next move is measured from here.
    scrollPosition = start;
  }
  // Existing cells are rebound and chained before filling, because new cells continue from the
  // last one's index and edge.
  UpdateCells();
  FillCells();
  scroll->SetInertia(inertia);
}

// Gives (0, 1) for both forward directions, (0, 0) for a reversed column and (1, 1) for a reversed
// row.
velk::Vector2 UScrollViewReuse::StartPosition() const {
  // The edge the list grows from: the top or the left, and for a reversed list the bottom or
  // the right. Measured from anywhere else, the first move would recycle the wrong way and make
  // a cell for every item it passed.
  return {!Vertical() && scrollReverse ? 1.0f : 0.0f, Vertical() && scrollReverse ? 0.0f : 1.0f};
}

float UScrollViewReuse::GetViewSize() const {
  velk::RectTransform* view = rectTransform.Get();
  if (!view) return 0.0f;
  return Vertical() ? view->GetRect().height : view->GetRect().width;
}

// Spacing counts between items only: three cells of 200 with spacing 20 make 640, and padding of
// 10 at both ends makes 660. In a view of 800 the content becomes 800, as it is never shorter than
// the view.
void UScrollViewReuse::CalcContentSize() {
  velk::RectTransform* content = Content();
  if (!content) return;
  float sum = 0.0f;
  for (int32_t i = 0; i < DataCount(); ++i)
    sum += GetCellSize(i) + (i > 0 ? spacing : 0.0f);
  const float padding =
      Vertical() ? float(contentPadding.Vertical()) : float(contentPadding.Horizontal());
  const float size = std::max(sum + padding, GetViewSize());
  velk::Vector2 delta = content->GetSizeDelta();
  if (Vertical()) {
    delta.y = size;
  } else {
    delta.x = size;
  }
  content->SetSizeDelta(delta);
}

// A destroyed cell leaves an empty weak reference in the list. Methods that use `Get()` without a
// null check rely on this having run first.
void UScrollViewReuse::DropDeadCells() {
  cells.remove_if([](const velk::Weak<UReuseCell>& cell) { return !cell; });
}

std::vector<UReuseCell*> UScrollViewReuse::Cells() const {
  std::vector<UReuseCell*> out;
  for (const velk::Weak<UReuseCell>& cell : cells) {
    if (cell) out.push_back(cell.Get());
  }
  return out;
}

// Edges, measured from the content's start edge in the list's direction.

float UScrollViewReuse::ActiveHeadEdge() const {
  velk::RectTransform* content = Content();
  if (!content) return 0.0f;
  const velk::Vector2 p = content->GetAnchoredPosition();
  const velk::Rect size = content->GetRect();
  if (Vertical()) return (scrollReverse ? size.height - p.y : p.y) - activePadding;
  return (scrollReverse ? size.width + p.x : -p.x) - activePadding;
}

float UScrollViewReuse::ActiveTailEdge() const {
  velk::RectTransform* content = Content();
  velk::RectTransform* view = rectTransform.Get();
  if (!content || !view) return 0.0f;
  const velk::Vector2 p = content->GetAnchoredPosition();
  const velk::Rect size = content->GetRect();
  const velk::Rect v = view->GetRect();
  if (Vertical()) {
    return (scrollReverse ? size.height - p.y : p.y) + v.height + activePadding;
  }
  return (scrollReverse ? size.width + p.x + v.width : v.width - p.x) + activePadding;
}

// Forward columns run into negative y, so the sign is turned to make distances grow along the
// list: a first cell with its top at -220 starts at 220.
float UScrollViewReuse::CellsHeadEdge() const {
  UReuseCell* head = cells.empty() ? nullptr : cells.front().Get();
  if (Vertical()) {
    if (!head) return float(scrollReverse ? contentPadding.bottom : contentPadding.top);
    return scrollReverse ? head->GetBottom() : -head->GetTop();
  }
  if (!head) return float(scrollReverse ? contentPadding.right : contentPadding.left);
  return scrollReverse ? -head->GetRight() : head->GetLeft();
}

float UScrollViewReuse::CellsTailEdge() const {
  UReuseCell* last = cells.empty() ? nullptr : cells.back().Get();
  if (Vertical()) {
    if (!last) return float(scrollReverse ? contentPadding.top : contentPadding.bottom);
    return scrollReverse ? last->GetTop() : -last->GetBottom();
  }
  if (!last) return float(scrollReverse ? contentPadding.left : contentPadding.right);
  return scrollReverse ? -last->GetLeft() : last->GetRight();
}

// Returns the raw coordinate that the cell setters take, not the positive distance of
// `CellsHeadEdge`; a forward column has values of 0 and below here.
float UScrollViewReuse::LeadingEdge(UReuseCell& cell) const {
  if (Vertical()) return scrollReverse ? cell.GetBottom() : cell.GetTop();
  return scrollReverse ? cell.GetRight() : cell.GetLeft();
}

void UScrollViewReuse::SetLeadingEdge(UReuseCell& cell, float edge) const {
  if (Vertical()) {
    if (scrollReverse) {
      cell.SetBottom(edge);
    } else {
      cell.SetTop(edge);
    }
  } else if (scrollReverse) {
    cell.SetRight(edge);
  } else {
    cell.SetLeft(edge);
  }
  // Must follow the edge setter, which has just zeroed the position on the cross axis; the insets
  // put it right again.
  CrossPadding(cell);
}

void UScrollViewReuse::CrossPadding(UReuseCell& cell) const {
  if (Vertical()) {
    cell.SetOffsetHorizontal(float(contentPadding.left), float(contentPadding.right));
  } else {
    cell.SetOffsetVertical(float(contentPadding.top), float(contentPadding.bottom));
  }
}

// In a forward column, a previous bottom of -200 and spacing 20 put the new top at -220. Reversed
// columns and forward rows add the spacing, reversed rows subtract it.
void UScrollViewReuse::PlaceAfter(UReuseCell& cell, UReuseCell& previous) const {
  if (Vertical()) {
    SetLeadingEdge(cell,
                   scrollReverse ? previous.GetTop() + spacing : previous.GetBottom() - spacing);
  } else {
    SetLeadingEdge(cell,
                   scrollReverse ? previous.GetLeft() - spacing : previous.GetRight() + spacing);
  }
}

// The mirror of `PlaceAfter`: it sets the trailing edge, so the cell ends one spacing before
// `next`. A next top of -220 puts this cell's bottom at -200.
void UScrollViewReuse::PlaceBefore(UReuseCell& cell, UReuseCell& next) const {
  if (Vertical()) {
    if (scrollReverse) {
      cell.SetTop(next.GetBottom() - spacing);
    } else {
      cell.SetBottom(next.GetTop() + spacing);
    }
  } else if (scrollReverse) {
    cell.SetLeft(next.GetRight() + spacing);
  } else {
    cell.SetRight(next.GetLeft() - spacing);
  }
  CrossPadding(cell);
}

// Cells.

void UScrollViewReuse::FillCells() {
  DropDeadCells();
  if (!Content()) return;
  // An empty list starts again from item 0.
  if (cells.empty() && !CreateCell(0)) return;
  // With a view of 500, cells of 200 and spacing 20, the tail goes 200, 420, 640; 500 is less than
  // 660, so three cells are enough. The data count is not asked: cells past the last item are
  // created too and hidden by `UpdateCell`, ready for when a refresh adds items.
  while (ActiveTailEdge() >= CellsTailEdge() + spacing) {
    UReuseCell* last = cells.back().Get();
    const int32_t next = last ? last->dataIndex + 1 : 0;
    // A cell without extent would never fill the view.
    if (GetCellSize(next) + spacing <= 0.0f) {
      Logger::LogError("Reuse list " + GetName() + ": a cell pitch of 0 or less stops the filling");
      return;
    }
    if (!CreateCell(next)) return;
  }
}

UReuseCell* UScrollViewReuse::CreateCell(int32_t index) {
  velk::SceneObject* item = cellObject.Get();
  velk::RectTransform* content = Content();
  if (!item || !content) return nullptr;
  velk::SceneObject* made = velk::SceneObject::Instantiate(*item);
  auto* cell = made ? made->GetComponent<UReuseCell>() : nullptr;
  if (!cell) {
    Logger::LogError(kNoTemplate);
    // The copy already exists in the scene, so it has to be destroyed when it turns out to have no
    // cell component.
    if (made) made->Destroy();
    return nullptr;
  }
  // A cell made while the list flies in waits hidden until the fly-in ends.
  if (auto* flyIn = GetSceneObject()->GetComponent<TweenLayoutChildIn>();
      flyIn && !flyIn->bFadeInFinish) {
    flyIn->InitNewChildTweenIn(made->GetTransform());
  }
  made->SetActive(true);
  // Anchors and parent come before size and edges, because the rect that the edge setters read
  // depends on them.
  cell->SetAnchors(content->GetAnchorMin(), content->GetAnchorMax());
  made->GetTransform()->SetParent(content, false);
  // Puts each new cell before its siblings, so the child order runs against the item order: 2, 1,
  // 0. The two move methods keep whichever order is chosen here.
  if (!overLayCreate) made->GetTransform()->SetAsFirstSibling();
  // The script table is bound before `UpdateCell` below, which already calls into it.
  OnCreateCell(*cell);
  UReuseCell* last = cells.empty() ? nullptr : cells.back().Get();
  const float size = GetCellSize(cell->dataIndex);
  if (Vertical()) {
    cell->SetHeight(size);
  } else {
    cell->SetWidth(size);
  }
  // Only the first cell takes its place from the padding; the others follow from the cell before
  // them.
  if (last) {
    PlaceAfter(*cell, *last);
  } else if (Vertical()) {
    SetLeadingEdge(*cell,
                   scrollReverse ? float(contentPadding.bottom) : -float(contentPadding.top));
  } else {
    SetLeadingEdge(*cell,
                   scrollReverse ? -float(contentPadding.right) : float(contentPadding.left));
  }
  UpdateCell(*cell, index);
  cells.emplace_back(cell);
  return cell;
}

void UScrollViewReuse::OnCreateCell(UReuseCell& cell) { cell.ToBindLuaTable(createCellLuaCall); }

// Rebinds a cell and reports the tracked item. The leave report comes first and carries the new
// index, so rebinding the tracked cell to its own item gives a leave and then an enter. With no
// tracked item, -1 never matches, as the data holds values from 1 up.
void UScrollViewReuse::UpdateCell(UReuseCell& cell, int32_t index) {
  const int32_t count = DataCount();
  const int32_t old = cell.dataIndex;
  if (old >= 0 && old < count && cellData[size_t(old)] == trackChildData) {
    targetChildObserve(cell.GetTransform(), false, index);
  }
  cell.dataIndex = index;
  // An index outside the data is still stored and the cell only hidden. It keeps its slot in the
  // chain, so its neighbours can go on deriving indices and places from it.
  if (index < 0 || index >= count) {
    cell.GetSceneObject()->SetActive(false);
    return;
  }
  cell.GetSceneObject()->SetActive(true);
  const int32_t position = cellData[size_t(index)];
  cell.UpdateContent(position);
  if (position == trackChildData) targetChildObserve(cell.GetTransform(), true, index);
}

void UScrollViewReuse::updateNode(UReuseCell& cell, UReuseCell& previous) {
  UpdateCell(cell, previous.dataIndex + 1);
  PlaceAfter(cell, previous);
}

// The first cell keeps its index and place, and the others are numbered and placed from it, which
// closes gaps left by destroyed cells.
void UScrollViewReuse::UpdateCells() {
  DropDeadCells();
  if (cells.empty()) return;
  UReuseCell* previous = cells.front().Get();
  UpdateCell(*previous, previous->dataIndex);
  for (auto it = std::next(cells.begin()); it != cells.end(); ++it) {
    // A script may destroy a cell while it is being rebound.
    UReuseCell* cell = it->Get();
    if (!cell || !previous) break;
    updateNode(*cell, *previous);
    previous = cell;
  }
}

void UScrollViewReuse::ClearChild() {
  for (const velk::Weak<UReuseCell>& cell : cells) {
    if (cell) cell->GetSceneObject()->Destroy();
  }
  cells.clear();
}

void UScrollViewReuse::TrackChildWithData(int32_t cellId, OnTrackChildChange targetChangeCb) {
  trackChildData = cellId;
  targetChildObserve = std::move(targetChangeCb);
}

// Scrolling.

void UScrollViewReuse::OnScrolled(velk::Vector2 pos) {
  if (!bInit) return;
  // The delta is taken from the last position handled, so `scrollPosition` is stored only once the
  // cells have been moved and filled.
  ReuseCells(pos - scrollPosition);
  FillCells();
  scrollPosition = pos;
}

void UScrollViewReuse::ReuseCells(velk::Vector2 delta) {
  DropDeadCells();
  if (cells.empty()) return;
  // Only the sign of the move counts. A forward column goes from 1 at the top to 0 at the bottom,
  // so a change from 1.0 to 0.8 heads for the tail; rows count the other way, and reversal flips
  // either.
  float along = Vertical() ? delta.y : delta.x;
  if (scrollReverse) along = -along;
  if (along == 0.0f) return;
  const bool towardsHead = Vertical() ? along > 0.0f : along < 0.0f;
  // Each move rebinds one cell; the loop ends when the edge condition no longer holds, and at
  // most one pass over the cells per call is needed for any in-view jump.
  const size_t limit = cells.size() * 4 + 16;
  // The cap bounds the work of one event: three cells allow 28 moves.
  for (size_t moves = 0; moves < limit; ++moves) {
    DropDeadCells();
    // A move places one cell against another, so at least two are needed.
    if (cells.size() < 2) break;
    if (towardsHead) {
      UReuseCell* last = cells.back().Get();
      // The last cell moves once it lies wholly beyond the window. If it spans 440 to 640, that is
      // when the window's tail edge is at 440 or less.
      if (!(ActiveTailEdge() <= CellsTailEdge() - GetCellSize(last->dataIndex))) break;
      MoveCellLastToFirst();
    } else {
      UReuseCell* head = cells.front().Get();
      // The first cell moves once its far edge is passed: a cell from 0 to 200 goes to the end
      // when the window starts at 200 or later.
      if (!(ActiveHeadEdge() >= CellsHeadEdge() + GetCellSize(head->dataIndex))) break;
      MoveCellFirstToLast();
    }
  }
}

void UScrollViewReuse::MoveCellLastToFirst() {
  if (cells.size() < 2) return;
  velk::Weak<UReuseCell> lastRef = cells.back();
  UReuseCell* last = lastRef.Get();
  UReuseCell* head = cells.front().Get();
  PlaceBefore(*last, *head);
  last->setSibIndex(0);
  // Pulled back beyond the start, a head of index 0 gives this cell -1. It is then hidden but
  // placed, and returns to the tail when the content comes back.
  UpdateCell(*last, head->dataIndex - 1);
  velk::Transform* moved = last->GetTransform();
  if (!overLayCreate && moved) moved->SetAsLastSibling();
  cells.pop_back();
  cells.push_front(lastRef);
}

void UScrollViewReuse::MoveCellFirstToLast() {
  if (cells.size() < 2) return;
  velk::Weak<UReuseCell> headRef = cells.front();
  UReuseCell* head = headRef.Get();
  UReuseCell* last = cells.back().Get();
  // Place and index both come from the present last cell, so they are read before the list itself
  // is changed.
  PlaceAfter(*head, *last);
  head->GetTransform()->SetAsLastSibling();
  UpdateCell(*head, last->dataIndex + 1);
  velk::Transform* moved = head->GetTransform();
  if (!overLayCreate && moved) moved->SetAsFirstSibling();
  cells.pop_front();
  cells.push_back(headRef);
}

// Removal.

void UScrollViewReuse::removeIndex(int32_t index) {
  if (cellData.empty()) return;
  // A removal still running is finished first, so that its cell goes to the end as well.
  if (deleteIndex != -1) {
    // Full progress with a step of 0 snaps the following cells to their targets. This happens
    // before the data shrinks again, so the earlier removal is completed with its own count.
    curEscapeScale = 1.0f;
    StepRemoval(0.0f);
    extractCellToLast(deleteIndex);
    deleteIndex = -1;
    curEscapeScale = 0.0f;
  }
  // As the data is only 1..count, dropping the last number fits the removal of any item; the
  // cells' later shift in index does the rest.
  cellData.pop_back();
  deleteIndex = index;
}

// Progress grows by `escapeScaleSpeed` per second, so a speed of 5 takes 0.2 s. If no cell shows
// the removed item, nothing moves, but the progress still runs on to completion.
void UScrollViewReuse::StepRemoval(float dt) {
  curEscapeScale += dt * float(escapeScaleSpeed);
  const float t = std::clamp(curEscapeScale, 0.0f, 1.0f);
  DropDeadCells();
  bool found = false;
  float target = 0.0f;
  const float step = GetCellSize(deleteIndex) + spacing;
  // The sign in which coordinates grow along the list: -1 for forward columns and reversed rows, 1
  // for the other two.
  const float grow = (Vertical() != scrollReverse) ? -1.0f : 1.0f;
  for (const velk::Weak<UReuseCell>& ref : cells) {
    UReuseCell* cell = ref.Get();
    if (!found) {
      if (cell->dataIndex != deleteIndex) continue;
      found = true;
      cell->SetScale(1.0f - curEscapeScale);
      target = LeadingEdge(*cell);
      continue;
    }
    if (cell->dataIndex <= deleteIndex) continue;
    const float edge = LeadingEdge(*cell);
    // The blend starts from the cell's present edge each frame, so the glide is not linear, but a
    // `t` of 1 lands exactly. For a removed top of -220, the next cell at -440 and `t` 0.5 give
    // -330.
    SetLeadingEdge(*cell, edge + (target - edge) * t);
    target += step * grow;
  }
}

// Recycles the removed cell at the tail. With cells 2, 3, 4 and item 3 removed, cell 4 becomes 3
// and the freed cell becomes 4 behind it. The cell just before the removed one is rebound to its
// own index.
void UScrollViewReuse::extractCellToLast(int32_t index) {
  DropDeadCells();
  if (cells.empty()) return;
  auto removed = cells.end();
  for (auto it = cells.begin(); it != cells.end(); ++it) {
    UReuseCell* cell = it->Get();
    if (cell->dataIndex == index - 1) {
      UpdateCell(*cell, index - 1);
    } else if (cell->dataIndex == index && removed == cells.end()) {
      removed = it;
    } else if (removed != cells.end() && cell->dataIndex > index) {
      UpdateCell(*cell, cell->dataIndex - 1);
    }
  }
  if (removed != cells.end()) {
    velk::Weak<UReuseCell> ref = *removed;
    cells.erase(removed);
    UReuseCell* cell = ref.Get();
    cell->GetTransform()->SetAsLastSibling();
    // The removal shrank this cell, so its scale is restored before it shows another item.
    cell->SetScale(1.0f);
    if (UReuseCell* last = cells.empty() ? nullptr : cells.back().Get()) {
      updateNode(*cell, *last);
    } else {
      UpdateCell(*cell, 0);
    }
    cells.push_back(ref);
  }
  DropDeadCells();
  UReuseCell* head = cells.empty() ? nullptr : cells.front().Get();
  // When the removed item lay before the first cell, no cell leaves, yet the cells are rebound so
  // the scripts can show the shifted items. This reads `deleteIndex`, so callers clear it only
  // afterwards.
  if (head && deleteIndex < head->dataIndex) UpdateCells();
  CalcContentSize();
}

void UScrollViewReuse::Update() {
  if (deleteIndex != -1) StepRemoval(velk::Time::DeltaTime());
  if (_navigation) StepNavigation();
}

// Runs after `Update` has advanced the progress, so a removal that reaches 1 is completed in the
// same frame.
void UScrollViewReuse::LateUpdate() {
  if (deleteIndex == -1 || curEscapeScale < 1.0f) return;
  extractCellToLast(deleteIndex);
  deleteIndex = -1;
  curEscapeScale = 0.0f;
}

void UScrollViewReuse::OnDisable() { CleanNavigationCTS(); }

void UScrollViewReuse::OnDestroy() {
  CleanNavigationCTS();
  if (UScrollRect* scroll = scrollRect.Get()) {
    // Removal needs a delegate equal to the one registered in `OnCreate`, with the same object and
    // method.
    scroll->RemoveValueChangedListener(
        velk::Delegate<void(velk::Vector2)>(this, &UScrollViewReuse::OnScrolled));
    scroll->OnScrollBeginDrag.Remove(
        velk::Delegate<void()>(this, &UScrollViewReuse::OnBegainDragScroll));
  }
}

// Queries.

int32_t UScrollViewReuse::GetScrollReuseVisMaxIndex() const {
  velk::RectTransform* view = rectTransform.Get();
  if (cells.empty() || !view) return 0;
  const velk::Camera* camera = UICamera();
  int32_t m = 0;
  for (const velk::Weak<UReuseCell>& ref : cells) {
    UReuseCell* cell = ref.Get();
    if (!cell) continue;
    const velk::Vector2 p = ScreenPoint(camera, cell->GetRectTransform()->WorldCorners()[1]);
    if (ContainsScreenPoint(*view, camera, p)) m = std::max(m, cell->dataIndex);
  }
  if (m < 1) return m;
  return std::min(m + 1, DataCount());
}

// Takes the 0-based index and gives null when no cell currently holds that item, as for one
// scrolled far out of view.
velk::Transform* UScrollViewReuse::GetCellTransByIndex(int32_t index) const {
  for (const velk::Weak<UReuseCell>& cell : cells) {
    if (cell && cell->dataIndex == index) return cell->GetTransform();
  }
  return nullptr;
}

}  // namespace Velk::UI
