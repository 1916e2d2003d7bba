// The cell pool of the loop list: the window of items that have cells, the marks that a refill or
// a recycling pass puts on cells it may reuse, lines added and removed at either end, the footer,
// and the refills.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/logging/logger.h"
#include "core/utility/scene_object_extensions.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "ui/kit/lists/u_loop_cell.h"
#include "ui/kit/lists/u_loop_scroll_area_base.h"
#include "ui/kit/lists/u_set_content_pos.h"
#include "ui/kit/tween_layout_child_in.h"

namespace Velk::UI {
namespace {

// Rounds up, so a partly filled last line counts as a line: 7 items at 3 a line give 3. The
// divisor must not be 0, which GetContentConstraintCount ensures by returning at least 1.
int32_t CeilLines(int32_t items, int32_t perLine) {
  return int32_t(std::ceil(float(items) / float(perLine)));
}

}  // namespace

// The grid is looked up on the content's object and kept. While none is found the search is
// repeated on the next call, so a grid that appears later is still picked up.
velk::GridLayoutGroup* ULoopScrollAreaBase::Grid() {
  if (!m_GridLayout) {
    if (velk::RectTransform* content = m_Content.Get()) {
      m_GridLayout = content->GetSceneObject()->GetComponent<velk::GridLayoutGroup>();
    }
  }
  return m_GridLayout.Get();
}

bool ULoopScrollAreaBase::HasGrid() { return Grid() != nullptr; }

// Cells per line: columns when the list scrolls vertically, rows when it scrolls horizontally, and
// 1 without a grid. The value is read once and cached. CaculateCount writes the same cache, so a
// count it works out replaces one read earlier. The floor of 1 matters because the callers divide
// and take remainders by it.
int32_t ULoopScrollAreaBase::GetContentConstraintCount() {
  if (!m_ContentConstraintCountInit) {
    m_ContentConstraintCountInit = true;
    m_ContentConstraintCount = 1;
    if (velk::GridLayoutGroup* grid = Grid()) {
      m_ContentConstraintCount = std::max(1, grid->GetConstraintCount());
    }
  }
  return m_ContentConstraintCount;
}

float ULoopScrollAreaBase::ContentSpacing() {
  if (m_ContentSpaceInit) return m_ContentSpacing;
  m_ContentSpaceInit = true;
  m_ContentSpacing = 0.0f;
  velk::RectTransform* content = m_Content.Get();
  if (!content) return m_ContentSpacing;
  if (auto* group =
          content->GetSceneObject()->GetComponent<velk::HorizontalOrVerticalLayoutGroup>())
    m_ContentSpacing = group->GetSpacing();
  // A grid has the last word: its spacing along the scroll axis replaces what a horizontal or
  // vertical group gave. The absolute value keeps the result a distance even if the grid uses
  // negative spacing.
  if (velk::GridLayoutGroup* grid = Grid()) {
    m_ContentSpacing = std::fabs(LoopHorizontal ? grid->GetSpacing().x : grid->GetSpacing().y);
  }
  return m_ContentSpacing;
}

int32_t ULoopScrollAreaBase::StartLine() {
  return CeilLines(itemTypeStart, GetContentConstraintCount());
}

int32_t ULoopScrollAreaBase::CurrentLines() {
  return CeilLines(itemTypeEnd - itemTypeStart, GetContentConstraintCount());
}

int32_t ULoopScrollAreaBase::TotalLines() {
  return CeilLines(totalCount, GetContentConstraintCount());
}

// Turns a Flexible grid into one with a fixed number of cells per line, worked out from the
// parent's rectangle. Because the constraint is no longer Flexible afterwards, later calls return
// at the first check unless something sets it back. It has to run before a refill, since window
// indices are rounded to whole lines of this size.
void ULoopScrollAreaBase::CaculateCount() {
  velk::GridLayoutGroup* grid = Grid();
  if (!grid || grid->GetConstraint() != velk::GridLayoutGroup::Constraint::Flexible) return;
  const bool horizontal = LoopHorizontal;
  const velk::Rect view = grid->GetRectTransform()->ParentRect();
  const velk::RectOffset padding = grid->GetPadding();
  const velk::Vector2 cell = grid->GetCellSize();
  const velk::Vector2 spacing = grid->GetSpacing();
  const float avail = horizontal ? view.height - float(padding.top) + float(padding.bottom)
                                 : view.width - float(padding.left) + float(padding.right);
  const float pitch = horizontal ? cell.y + spacing.y : cell.x + spacing.x;
  // A view narrower than one cell still holds one cell a line.
  int32_t n = pitch > 0.0f ? int32_t(std::floor(avail / pitch)) : 1;
  n = std::max(n, 1);
  const velk::TextAnchor alignment = grid->GetChildAlignment();
  const bool centred = alignment == velk::TextAnchor::UpperCenter ||
                       alignment == velk::TextAnchor::MiddleCenter ||
                       alignment == velk::TextAnchor::LowerCenter;
  // Centred alignments leave the padding alone. For the others, half of the leftover width becomes
  // leading padding: in a vertical list with 350 available, a spacing of 10 and 3 cells at a pitch
  // of 110, (10 + 350 - 330) / 2 adds 15 to initOffect.
  if (!centred) {
    velk::RectOffset padded = padding;
    if (horizontal) {
      padded.top = initOffect + int32_t(std::trunc((avail - float(n) * pitch) * 0.5f));
    } else {
      padded.left = initOffect + int32_t(std::trunc((spacing.x + avail - float(n) * pitch) * 0.5f));
    }
    grid->SetPadding(padded);
  }
  grid->SetConstraint(horizontal ? velk::GridLayoutGroup::Constraint::FixedRowCount
                                 : velk::GridLayoutGroup::Constraint::FixedColumnCount,
                      n);
  // Written straight into the cache, so that a count read while the grid was still Flexible does
  // not survive.
  m_ContentConstraintCountInit = true;
  m_ContentConstraintCount = n;
}

// Only counts marks; no cell moves. Marked cells stay in usingCells and under the content, the
// first deletedItemTypeStart entries and the last deletedItemTypeEnd ones, until GetFromTempPool
// reuses them or ClearTempPool takes them out. Live cells are the ones in between.
void ULoopScrollAreaBase::ReturnToTempPool(bool fromStart, int32_t count) {
  if (fromStart) {
    deletedItemTypeStart += count;
  } else {
    deletedItemTypeEnd += count;
  }
}

// Makes a cell from the template under the list itself; GetFromTempPool then moves it under the
// content. Returns null without a template or when the copy has no ULoopCell, and in the second
// case destroys the copy so that it does not stay in the scene.
ULoopCell* ULoopScrollAreaBase::MakeCell() {
  velk::SceneObject* item = cellItem.Get();
  if (!item) {
    Logger::LogError("Loop list " + GetName() + " has no cell template");
    return nullptr;
  }
  velk::SceneObject* made = velk::SceneObject::Instantiate(*item, GetTransform());
  auto* cell = made ? made->GetComponent<ULoopCell>() : nullptr;
  if (!cell) {
    Logger::LogError(kMissingCell);
    if (made) made->Destroy();
    return nullptr;
  }
  cell->Init(createCellLuaCall);
  // A cell made while the list flies in waits hidden until the fly-in ends.
  if (auto* flyIn = GetSceneObject()->GetComponent<TweenLayoutChildIn>();
      flyIn && !flyIn->bFadeInFinish) {
    flyIn->InitNewChildTweenIn(cell->GetTransform());
  }
  return cell;
}

// Gives item itemIdx a cell and puts it at the end of the live cells if isCount is true, otherwise
// at their start. Cells marked at the front are used first, then those marked at the back, then
// the unused queue, and only then is a new one made. On null, no cell was bound, and the caller
// must leave its window index as if the item had not been added.
velk::RectTransform* ULoopScrollAreaBase::GetFromTempPool(int32_t itemIdx, bool isCount) {
  velk::RectTransform* content = m_Content.Get();
  if (!content) return nullptr;
  ULoopCell* cell = nullptr;
  int target = 0;
  const int count = int(usingCells.size());
  if (deletedItemTypeStart > 0 && count > 0) {
    --deletedItemTypeStart;
    cell = usingCells.front().Get();
    usingCells.erase(usingCells.begin());
    // The entry is already erased and its mark already removed here. With 10 cells and 3 marked at
    // the front, 9 remain: the end is index 10 - 1 - 0 = 9, and the start is index 2, just after
    // the two cells still marked.
    target = isCount ? count - 1 - deletedItemTypeEnd : deletedItemTypeStart;
  } else if (deletedItemTypeEnd > 0 && count > 0) {
    cell = usingCells.back().Get();
    usingCells.pop_back();
    // This uses the mark count before it is lowered. With 10 cells and 3 marked at the back, 9
    // remain and the target is 10 - 3 = 7, just ahead of the two that are still marked.
    target = isCount ? count - deletedItemTypeEnd : deletedItemTypeStart;
    --deletedItemTypeEnd;
  } else {
    // Entries whose cell has been destroyed are dropped from the queue on the way to a usable one.
    while (!cell && !unUseCells.empty()) {
      cell = unUseCells.front().Get();
      unUseCells.pop_front();
    }
    if (!cell) cell = MakeCell();
    if (!cell) return nullptr;
    cell->GetSceneObject()->SetActive(true);
    cell->SetParent(content);
    target = isCount ? int(usingCells.size()) - deletedItemTypeEnd : deletedItemTypeStart;
  }
  // A cell destroyed from outside leaves its place empty; the next refill drops it.
  if (!cell) return nullptr;
  // The same index serves as sibling index and as position in usingCells. LiveChild relies on
  // these two orders matching, and an insert beyond the end of the vector would be undefined.
  target = std::clamp(target, 0, int(usingCells.size()));
  cell->GetTransform()->SetSiblingIndex(target);
  usingCells.insert(usingCells.begin() + target, cell);
  // A new child order is a new layout.
  velk::LayoutRebuilder::MarkLayoutForRebuild(content);
  cell->Rush(itemIdx);
  return cell->GetRectTrans();
}

// Moves the cell out of the content and queues it for reuse. It does not touch usingCells, so the
// caller must have removed the entry there or be about to replace the whole vector.
void ULoopScrollAreaBase::ReveiveCell(ULoopCell& cell) {
  cell.Reveive();
  cell.SetParent(GetTransform());
  unUseCells.emplace_back(&cell);
}

// Takes the marked cells that nothing reused out of the window. A refill calls this last, so that
// its new items can first take over the marked cells in place.
void ULoopScrollAreaBase::ClearTempPool() {
  while (deletedItemTypeStart > 0 && !usingCells.empty()) {
    --deletedItemTypeStart;
    // Copied before the erase, which would otherwise leave nothing to reach the cell by.
    velk::Weak<ULoopCell> cell = usingCells.front();
    usingCells.erase(usingCells.begin());
    if (cell) ReveiveCell(*cell);
  }
  while (deletedItemTypeEnd > 0 && !usingCells.empty()) {
    --deletedItemTypeEnd;
    velk::Weak<ULoopCell> cell = usingCells.back();
    usingCells.pop_back();
    if (cell) ReveiveCell(*cell);
  }
  deletedItemTypeStart = 0;
  deletedItemTypeEnd = 0;
}

// The index counts all children of the content, marked ones included, so callers add the marks at
// the front or subtract those at the back to reach a live cell.
velk::RectTransform* ULoopScrollAreaBase::LiveChild(int index) const {
  velk::RectTransform* content = m_Content.Get();
  if (!content || index < 0 || index >= content->ChildCount()) return nullptr;
  return dynamic_cast<velk::RectTransform*>(content->GetChild(index));
}

// Adds one whole line before the window and returns its size along the scroll axis, or 0 if
// nothing was added, which ends the refill loops. With 3 a line and a window starting at 6, it
// binds 5, 4 and 3; each goes in at the live start, so they end up in ascending order. A negative
// totalCount means no limit, and the start index may then go below 0.
float ULoopScrollAreaBase::NewItemAtStart() {
  const int32_t cc = GetContentConstraintCount();
  if (totalCount >= 0 && itemTypeStart < cc) return 0.0f;
  float largest = 0.0f;
  for (int32_t i = 0; i < cc; ++i) {
    --itemTypeStart;
    velk::RectTransform* made = GetFromTempPool(itemTypeStart, false);
    if (!made) {
      // Undoes the step for the item that got no cell, so that itemTypeStart still names the first
      // bound item.
      ++itemTypeStart;
      break;
    }
    largest = std::max(largest, GetSize(made));
  }
  // The threshold only grows here, to at least one and a half times the largest line seen.
  threshold = std::max(threshold, largest * 1.5f);
  // A line inserted at the start pushes the others along, so the content moves by the same size to
  // keep them in place in the view.
  if (!reverseDirection) MoveContent(GetVector(largest));
  return largest;
}

velk::ContentSizeFitter* ULoopScrollAreaBase::ContentFitter() const {
  velk::RectTransform* content = m_Content.Get();
  return content ? content->GetSceneObject()->GetComponent<velk::ContentSizeFitter>() : nullptr;
}

void ULoopScrollAreaBase::EnableContentFitter(bool enabled) const {
  if (velk::ContentSizeFitter* fitter = ContentFitter()) fitter->SetEnabled(enabled);
}

// Hides the footer and clears its flag, but leaves the content's size as it is. Callers follow it
// with EnableContentFitter(true), because ShowDownGroupAtEnd switched the fitter off.
void ULoopScrollAreaBase::HideDownGroup() {
  isShowDownGroup = false;
  if (velk::RectTransform* footer = downGroup.Get()) {
    SceneObjectExtensions::SetUIActive(footer->GetSceneObject(), false);
  }
}

// The space the footer takes along the scroll axis, with one grid spacing for the gap before it; 0
// without a footer.
float ULoopScrollAreaBase::FooterSize() {
  velk::RectTransform* footer = downGroup.Get();
  velk::GridLayoutGroup* grid = Grid();
  if (!footer) return 0.0f;
  const velk::Vector2 spacing = grid ? grid->GetSpacing() : velk::Vector2{};
  const velk::Rect rect = footer->GetRect();
  return LoopHorizontal ? rect.width + spacing.x : rect.height + spacing.y;
}

// Shows the footer behind the last cell and enlarges the content by hand to hold it. Both the
// footer and the content must exist; NewItemAtEnd checks that before calling.
void ULoopScrollAreaBase::ShowDownGroupAtEnd() {
  velk::RectTransform* footer = downGroup.Get();
  velk::RectTransform* content = m_Content.Get();
  isShowDownGroup = true;
  SceneObjectExtensions::SetUIActive(footer->GetSceneObject(), true);
  std::vector<velk::ContentSizeFitter*> fitters =
      footer->GetSceneObject()->GetComponentsInChildren<velk::ContentSizeFitter>();
  for (auto it = fitters.rbegin(); it != fitters.rend(); ++it) {
    velk::LayoutRebuilder::ForceRebuildLayoutImmediate((*it)->GetRectTransform());
  }
  velk::ContentSizeFitter* fitter = ContentFitter();
  // The content is rebuilt while its fitter is still on, so its size covers the cells as they are
  // now. Only then is the fitter switched off; left on, it could set the size again and lose the
  // room added for the footer.
  velk::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
  if (fitter) fitter->SetEnabled(false);
  velk::GridLayoutGroup* grid = Grid();
  const velk::Vector2 spacing = grid ? grid->GetSpacing() : velk::Vector2{};
  const velk::Vector2 cellSize = grid ? grid->GetCellSize() : velk::Vector2{};
  const velk::Rect footerRect = footer->GetRect();
  const velk::Vector2 sizeDelta = content->GetSizeDelta();
  if (m_Horizontal) {
    content->SetSizeWithCurrentAnchors(velk::RectTransform::Axis::Horizontal,
                                       sizeDelta.x + footerRect.width + spacing.x);
  } else {
    content->SetSizeWithCurrentAnchors(velk::RectTransform::Axis::Vertical,
                                       sizeDelta.y + footerRect.height + spacing.y);
  }
  const velk::Vector2 own = footer->GetAnchoredPosition();
  // The footer is placed from the last cell, and its position across the scroll axis is kept. In a
  // vertical list with that cell at -450, cells 100 high and a spacing of 10, it goes to -450 - 50
  // - 10 = -510.
  ULoopCell* last = usingCells.empty() ? nullptr : usingCells.back().Get();
  if (!last) {
    footer->SetAnchoredPosition(LoopHorizontal ? velk::Vector2{0.0f, own.y}
                                               : velk::Vector2{own.x, 0.0f});
    return;
  }
  const velk::Vector2 at = last->GetRectTrans()->GetAnchoredPosition();
  if (LoopHorizontal) {
    footer->SetAnchoredPosition({at.x - 0.5f * cellSize.x - spacing.x, own.y});
  } else {
    footer->SetAnchoredPosition({own.x, at.y - 0.5f * cellSize.y - spacing.y});
  }
}

// Adds a line after the window or, once the items have run out, shows the footer as if it were one
// more line. Returns the size added, or 0 when items and footer are exhausted or no cell could be
// had.
float ULoopScrollAreaBase::NewItemAtEnd() {
  const int32_t cc = GetContentConstraintCount();
  float size = 0.0f;
  const auto remains = [this] { return totalCount < 0 || itemTypeEnd < totalCount; };
  if (remains()) {
    const int32_t live = itemTypeEnd - itemTypeStart;
    // Completes a partial line before starting a new one: at 3 a line, 5 live items ask for 1 more
    // and 6 ask for 3. The loop stops early at totalCount, so the last line may stay short.
    const int32_t n = cc - live % cc;
    for (int32_t i = 0; i < n; ++i) {
      velk::RectTransform* made = GetFromTempPool(itemTypeEnd, true);
      if (!made) break;
      ++itemTypeEnd;
      size = std::max(size, GetSize(made));
      if (!remains()) break;
    }
  } else {
    // The footer counts once; while it is shown, further calls return 0 and a refill loop can end.
    if (!downGroup || isShowDownGroup || !m_Content) return 0.0f;
    ShowDownGroupAtEnd();
    size = FooterSize();
  }
  threshold = std::max(threshold, size * 1.5f);
  if (reverseDirection) MoveContent(-GetVector(size));
  return size;
}

// Marks the first live line for reuse and returns its size, moving the content back by that much
// so that the remaining cells keep their place. The cells themselves stay until they are reused or
// cleared.
float ULoopScrollAreaBase::DeleteItemAtStart() {
  const int32_t cc = GetContentConstraintCount();
  const bool moving = m_Dragging || m_Velocity != velk::Vector2{};
  // During a drag or while the list still has velocity, the start is left alone once at most one
  // line of items remains after the window: with 20 items at 3 a line, from itemTypeEnd 17 on.
  if (moving && totalCount >= 0 && itemTypeEnd >= totalCount - cc) return 0.0f;
  const auto live = [this] {
    return int(usingCells.size()) - deletedItemTypeStart - deletedItemTypeEnd;
  };
  if (live() <= 0) return 0.0f;
  float largest = 0.0f;
  for (int32_t i = 0; i < cc && live() > 0; ++i) {
    // Cells marked earlier still occupy the first children, so the first live one sits at the mark
    // count. It must be measured before ReturnToTempPool raises that count.
    if (velk::RectTransform* first = LiveChild(deletedItemTypeStart)) {
      largest = std::max(largest, GetSize(first));
    }
    ReturnToTempPool(true, 1);
    ++itemTypeStart;
  }
  if (!reverseDirection) MoveContent(-GetVector(largest));
  return largest;
}

// Removes the last thing in the list: the footer if it is shown, otherwise the last line of cells,
// which are marked for reuse. Returns the size removed, or 0 if nothing was.
float ULoopScrollAreaBase::DeleteItemAtEnd() {
  const int32_t cc = GetContentConstraintCount();
  const bool moving = m_Dragging || m_Velocity != velk::Vector2{};
  if (moving && totalCount >= 0 && itemTypeStart < cc && !isShowDownGroup) return 0.0f;
  float size = 0.0f;
  if (isShowDownGroup) {
    isShowDownGroup = false;
    // The fitter takes over the content's size again, and the rebuild drops the room that was
    // added for the footer. The footer is measured before it is hidden.
    EnableContentFitter(true);
    velk::LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content.Get());
    size = FooterSize();
    if (velk::RectTransform* footer = downGroup.Get()) {
      SceneObjectExtensions::SetUIActive(footer->GetSceneObject(), false);
    }
  } else {
    const auto live = [this] {
      return int(usingCells.size()) - deletedItemTypeStart - deletedItemTypeEnd;
    };
    if (live() <= 0) return 0.0f;
    int32_t marked = 0;
    // Stops at a line boundary, so a short last line goes alone: at 3 a line, an itemTypeEnd of 20
    // drops to 18 after two cells, and the next call takes three. The test comes after the first
    // removal because a window that already ends on a boundary must still lose a line.
    do {
      if (velk::RectTransform* last = LiveChild(int(usingCells.size()) - 1 - deletedItemTypeEnd)) {
        size = std::max(size, GetSize(last));
      }
      ReturnToTempPool(false, 1);
      --itemTypeEnd;
      ++marked;
    } while (live() > 0 && marked < cc && itemTypeEnd % cc != 0);
  }
  if (reverseDirection) MoveContent(GetVector(size));
  return size;
}

// Rebuilds the window from item offset, counted from the end when the list is reversed. All
// current cells are marked first and then reused as lines are added until the view is covered. If
// the items run out, it fills in the other direction. Without a view there is nothing to cover and
// no cells are bound.
void ULoopScrollAreaBase::RefillCells(int32_t offset, bool fillViewRect, bool isRush, bool bEnd) {
  velk::RectTransform* content = m_Content.Get();
  if (!content) return;
  StopMovement();
  const int32_t cc = GetContentConstraintCount();
  itemTypeStart = reverseDirection ? totalCount - offset : offset;
  // The window must start on a line boundary or the cells would shift columns: offset 7 at 3 a
  // line starts at 6.
  if (totalCount >= 0 && itemTypeStart % cc != 0) itemTypeStart = itemTypeStart / cc * cc;
  itemTypeEnd = itemTypeStart;
  ReturnToTempPool(reverseDirection, int32_t(usingCells.size()));
  velk::RectTransform* view = ViewRect();
  const float toFill = view ? std::fabs(GetDimension(view->GetRect().Size())) : 0.0f;
  float filled = 0.0f;
  float last = 0.0f;
  while (toFill > filled) {
    const float size = reverseDirection ? NewItemAtStart() : NewItemAtEnd();
    if (size <= 0.0f) break;
    last = size;
    filled += size;
  }
  while (toFill > filled) {
    const float size = reverseDirection ? NewItemAtEnd() : NewItemAtStart();
    if (size <= 0.0f) {
      if (last > 0.0f && fillViewRect) {
        // Starts again earlier by as many steps of the last size as fit in the gap: with 500 to
        // fill, 300 filled and a last size of 100, offset 10 becomes 8. The inner call passes
        // fillViewRect as false, so this cannot repeat.
        const int32_t newOffset =
            std::max(0, offset - int32_t(std::trunc((toFill - filled) / last)));
        if (newOffset != offset) RefillCells(newOffset, false, false, false);
      }
      break;
    }
    filled += size;
  }
  // Read after the fill, because adding lines may have moved the content. With isRush that
  // position is kept; otherwise the scroll axis goes back to 0.
  velk::Vector2 p = content->GetAnchoredPosition();
  if (!isRush) {
    if (direction == LoopScrollAreaDirection::Vertical) {
      p.y = 0.0f;
    } else {
      p.x = 0.0f;
    }
  }
  if (bEnd && m_Vertical) {
    if (!m_setContentCom) {
      m_setContentCom = content->GetSceneObject()->GetComponent<USetContentPos>();
    }
    if (USetContentPos* pin = m_setContentCom.Get()) pin->Register(view);
  }
  content->SetAnchoredPosition(p);
  m_ContentStartPosition = p;
  ClearTempPool();
  UpdateScrollbars({});
}

// Starts with an empty window near the end of the items, or at offset when reversed, and fills
// backwards first. Cells are marked at the opposite end from the one RefillCells uses, since the
// first lines are added on the other side.
void ULoopScrollAreaBase::RefillCellsFromEnd(int32_t offset, bool alignStart) {
  velk::RectTransform* content = m_Content.Get();
  if (!content) return;
  StopMovement();
  const int32_t cc = GetContentConstraintCount();
  const int32_t s = reverseDirection ? offset : totalCount - offset;
  itemTypeStart = itemTypeEnd = s;
  if (totalCount >= 0 && s % cc != 0) {
    // The window ends on a line boundary too, so that no item between is left without a cell.
    itemTypeStart = s / cc * cc;
    itemTypeEnd = itemTypeStart;
  }
  ReturnToTempPool(!reverseDirection, int32_t(usingCells.size()));
  velk::RectTransform* view = ViewRect();
  const float toFill = view ? std::fabs(GetDimension(view->GetRect().Size())) : 0.0f;
  float filled = 0.0f;
  while (toFill > filled) {
    const float size = reverseDirection ? NewItemAtEnd() : NewItemAtStart();
    if (size <= 0.0f) break;
    filled += size;
  }
  while (toFill > filled) {
    const float size = reverseDirection ? NewItemAtStart() : NewItemAtEnd();
    if (size <= 0.0f) break;
    filled += size;
  }
  // Lines are whole, so the fill usually overshoots. Filling 540 in a view of 500 leaves 40, and
  // shifting the content by that lines up the far edge with the view; alignStart leaves the shift
  // at 0.
  float over = filled - toFill;
  if (over < 0.0f || alignStart) over = 0.0f;
  if (reverseDirection) over = -over;
  const velk::Vector2 current = content->GetAnchoredPosition();
  const velk::Vector2 p = direction == LoopScrollAreaDirection::Vertical
                              ? velk::Vector2{current.x, over}
                              : velk::Vector2{-over, current.y};
  content->SetAnchoredPosition(p);
  m_ContentStartPosition = p;
  ClearTempPool();
  UpdateScrollbars({});
}

// Rebinds the cells in place to consecutive items from itemTypeStart on, without making any. With
// a start of 6, 9 cells and a count of 12, six cells show items 6 to 11 and three go to the unused
// queue. Entries whose cell was destroyed are dropped.
void ULoopScrollAreaBase::RushCount() {
  itemTypeEnd = itemTypeStart;
  std::vector<velk::Weak<ULoopCell>> kept;
  kept.reserve(usingCells.size());
  for (const velk::Weak<ULoopCell>& entry : usingCells) {
    ULoopCell* cell = entry.Get();
    if (!cell) continue;
    if (itemTypeEnd < totalCount) {
      cell->Rush(itemTypeEnd);
      ++itemTypeEnd;
      kept.push_back(entry);
    } else {
      ReveiveCell(*cell);
    }
  }
  usingCells = std::move(kept);
  UpdateBounds(true);
}

// The old count is saved before it is overwritten, because RefreshCells compares the two to see
// whether the list grew. A reset returns to the first item; otherwise the window start is kept
// where possible.
void ULoopScrollAreaBase::RefreshData(int32_t count, bool isReset) {
  lastCount = totalCount;
  totalCount = count;
  if (!isReset) {
    RefreshCells();
    return;
  }
  HideDownGroup();
  EnableContentFitter(true);
  ClearCells();
  // Lays out the emptied content, with the footer gone and the fitter back on, so that the refill
  // does not start from the old size.
  velk::LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content.Get());
  RefillCells(0, false, false, false);
}

// If the list grew and its cells do not cover the view, rebinding alone would leave a gap, so the
// window is refilled from the first item with the scroll position kept. In other cases RushCount
// is enough. An inactive list only keeps its new count.
void ULoopScrollAreaBase::RefreshCells() {
  if (!IsActiveAndEnabled()) return;
  if (totalCount > lastCount) {
    // Estimates the length the cells take up. With a grid, 10 cells at 4 a line count as (10 + 3)
    // / 4 = 3 lines of the first cell's size; without one, the sizes of the cells are added up.
    float estimate = 0.0f;
    ULoopCell* first = usingCells.empty() ? nullptr : usingCells.front().Get();
    if (HasGrid() && first) {
      // NOLINTNEXTLINE(bugprone-integer-division): whole rows of the grid
      estimate = float((int32_t(usingCells.size()) + 3) / GetContentConstraintCount()) *
                 GetSize(first->GetRectTrans());
    } else {
      for (const velk::Weak<ULoopCell>& cell : usingCells) {
        if (cell) estimate += GetSize(cell->GetRectTrans());
      }
    }
    velk::RectTransform* view = ViewRect();
    const float viewSize = view ? std::fabs(GetDimension(view->GetRect().Size())) : 0.0f;
    if (estimate < viewSize) {
      RefillCells(0, false, true, false);
      return;
    }
  }
  RushCount();
}

// Empties the window and queues all its cells for reuse. The marks are zeroed as well, since they
// count entries of usingCells and would otherwise apply to the next cells put there.
void ULoopScrollAreaBase::ClearCells() {
  itemTypeStart = itemTypeEnd = 0;
  deletedItemTypeStart = deletedItemTypeEnd = 0;
  const std::vector<velk::Weak<ULoopCell>> cells = std::move(usingCells);
  usingCells.clear();
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    if (ULoopCell* cell = it->Get()) ReveiveCell(*cell);
  }
}

void ULoopScrollAreaBase::ClearChild() {
  HideDownGroup();
  EnableContentFitter(true);
  ClearCells();
}

// Sets up the list and fills it from the first item. A null cellObj keeps the current template.
// The template is moved under the list and hidden, as it serves only to be copied.
void ULoopScrollAreaBase::InitWithData(int32_t count, CallLua_trans_obj createCall,
                                       velk::SceneObject* cellObj) {
  if (cellObj) {
    cellItem = cellObj;
    cellObj->GetTransform()->SetParent(GetTransform(), true);
    SceneObjectExtensions::SetUIActive(cellObj, false);
    HideDownGroup();
    EnableContentFitter(true);
  }
  // The line width must be settled before the refill. The callback is also stored before it,
  // because MakeCell hands it to each new cell.
  CaculateCount();
  // The cells are made for this count: a later refresh that finds no more items than this must
  // rebind them where they are, not refill the list from its first item.
  lastCount = count;
  totalCount = count;
  createCellLuaCall = std::move(createCall);
  RefillCells(0, false, false, false);
}

// A new size changes how many lines the view needs, so a grid list with items is refilled from its
// first item, which resets its scroll position. Lists without a grid, empty or without a limit are
// only marked dirty.
void ULoopScrollAreaBase::RectTransformDimensionsChange() {
  SetDirty();
  if (HasGrid() && totalCount > 0) {
    CaculateCount();
    RefillCells(0, false, false, false);
  }
}

}  // namespace Velk::UI
