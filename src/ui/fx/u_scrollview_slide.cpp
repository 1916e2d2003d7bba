/*
 * Runs the page turns of a carousel row whose sibling order is its slot order. MoveNext reads the
 * active children and their positions, changes the page index and starts the Slide routine, which
 * OnEndOfFrame drives; SlideStep places the items, and EndTurn wraps the leaving one, reports the
 * page and returns to idle. SetRootBounds has to run before the first turn, since the spacing and
 * both wrap bounds come from it. Loop only decides whether the index may pass the first or last
 * page: items wrap either way.
 */
#include "ui/fx/u_scrollview_slide.h"

#include <algorithm>
#include <cmath>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace Velk::UI {

namespace {

void SetX(velk::RectTransform* item, float x) {
  velk::Vector2 at = item->GetAnchoredPosition();
  at.x = x;
  item->SetAnchoredPosition(at);
}

}  // namespace

UScrollviewSlide::UScrollviewSlide() = default;
UScrollviewSlide::~UScrollviewSlide() = default;

void UScrollviewSlide::OnCreate() {
  if (velk::RectTransform* root = RootTrans.Get()) {
    m_layoutGroup = root->GetSceneObject()->GetComponent<velk::LayoutGroup>();
  }
}

void UScrollviewSlide::OnEnable() {
  // The flag keeps a second call from hooking twice, which would advance a turn two times a frame.
  if (_hooked) return;
  velk::FrameLoop::Hook(velk::FramePhase::EndOfFrame) +=
      velk::Delegate<void()>(this, &UScrollviewSlide::OnEndOfFrame);
  _hooked = true;
}

void UScrollviewSlide::OnDisable() {
  StopSlide();
  if (!_hooked) return;
  velk::FrameLoop::Hook(velk::FramePhase::EndOfFrame) -=
      velk::Delegate<void()>(this, &UScrollviewSlide::OnEndOfFrame);
  _hooked = false;
}

void UScrollviewSlide::OnEndOfFrame() { _routines.EndOfFrame(); }

void UScrollviewSlide::SetRootBounds(int32_t childNum) {
  velk::LayoutGroup* group = m_layoutGroup.Get();
  velk::RectTransform* root = RootTrans.Get();
  if (!group || !root) {
    velk::LogError("UScrollviewSlide {}: the row has no layout group", GetName());
    return;
  }
  group->SetEnabled(true);
  velk::LayoutRebuilder::ForceRebuildLayoutImmediate(root);
  m_leftPos.x = ItemSide * -0.5f;
  if (auto* row = dynamic_cast<velk::HorizontalLayoutGroup*>(group)) {
    m_spaceingX = row->GetSpacing();
  } else if (auto* grid = dynamic_cast<velk::GridLayoutGroup*>(group)) {
    m_spaceingX = grid->GetSpacing().x;
  } else {
    velk::LogError("UScrollviewSlide {}: the row needs a horizontal or grid layout", GetName());
  }
  const float count = static_cast<float>(childNum);
  // The slot just past the last item: 3 items of 1440 with spacing 10 and no padding give 3.5 *
  // 1440 + 30 = 5070, one pitch of 1450 beyond a third item at 3620.
  m_rightPos.x = (count + 0.5f) * ItemSide + m_spaceingX * count +
                 static_cast<float>(group->GetPadding().right);
  // Left on, the group could lay the row out again over the positions the turns set.
  group->SetEnabled(false);
}

bool UScrollviewSlide::GetCanMove() const {
  return m_bCanMove && m_moveProcess <= 0.0f && !m_bMove;
}

void UScrollviewSlide::ExternalReset() {
  StopSlide();
  m_bMove = false;
  m_moveProcess = 0.0f;
  m_curIndex = 0;
  m_direction = MoveDirection::None;
}

void UScrollviewSlide::OnEndDrag(velk::PointerEventData& eventData) {
  if (!BCanDragMove || !GetCanMove()) return;
  // Only the drag's last movement counts: with DragValue at 5, a dx of 5 is ignored, 6 turns right
  // to the previous page and -6 turns left to the next.
  const float dx = eventData.delta.x;
  if (std::abs(dx) <= DragValue) return;
  m_direction = dx > 0.0f ? MoveDirection::Right : MoveDirection::Left;
  MoveNext();
}

void UScrollviewSlide::ExteralMoveNextLeft() {
  if (!GetCanMove()) return;
  m_direction = MoveDirection::Left;
  MoveNext();
}

void UScrollviewSlide::ExteralMoveNextRight() {
  if (!GetCanMove()) return;
  m_direction = MoveDirection::Right;
  MoveNext();
}

void UScrollviewSlide::MoveNext() {
  if (!GetCanMove()) return;
  switch (m_direction) {
    case MoveDirection::Left: {
      // Has to come first: the limit m_maxIndex tested next is set there.
      CacheChildPos();
      if (!Loop && m_curIndex >= m_maxIndex) return;
      const int32_t count = static_cast<int32_t>(m_childCache.size());
      if (count == 0) return;
      m_bMove = true;
      m_curIndex = (m_curIndex + 1) % count;
      break;
    }
    case MoveDirection::Right: {
      CacheChildPos();
      if (!Loop && m_curIndex < 1) return;
      const int32_t count = static_cast<int32_t>(m_childCache.size());
      if (count == 0) return;
      // A negative number keeps its sign under the remainder: from index 0 of 3 items, -1 % 3 is
      // -1, which the next line turns into 2.
      m_curIndex = (m_curIndex - 1) % count;
      if (m_curIndex < 0) m_curIndex = m_maxIndex;
      m_bMove = true;
      break;
    }
    case MoveDirection::None:
      return;
  }
  if (BNoMoveTween) {
    StopSlide();
    m_moveProcess = kCompleted;
    SlideStep(m_direction);
    return;
  }
  m_moveCor = _routines.Start(Slide(m_direction), this);
}

velk::Routine UScrollviewSlide::Slide(MoveDirection direction) {
  if (direction == MoveDirection::Right && !m_childCache.empty()) {
    // The item on the far right comes round to the left so that one slides in from there.
    velk::RectTransform* first = m_childCache.front().Get();
    velk::RectTransform* last = m_childCache.back().Get();
    if (first && last && first->GetAnchoredPosition().x >= 0.0f) {
      // The item goes one pitch before the first, and both lists are then rotated together because
      // SlideStep pairs them by index.
      SetX(last, first->GetAnchoredPosition().x - ItemSide - m_spaceingX);
      m_childCache.insert(m_childCache.begin(), m_childCache.back());
      m_childCache.pop_back();
      m_posList.pop_back();
      m_posList.insert(m_posList.begin(), last->GetAnchoredPosition());
      last->SetAsFirstSibling();
    }
  }
  while (m_bMove) {
    co_yield velk::EndOfFrame{};
    if (!m_bMove) break;
    // At a MoveSpeed of 3 a turn reaches the snap point of 0.95 after about 0.32 seconds.
    m_moveProcess += velk::Time::DeltaTime() * MoveSpeed;
    SlideStep(direction);
  }
}

void UScrollviewSlide::SlideStep(MoveDirection direction) {
  if (direction == MoveDirection::None) return;
  const float p = m_moveProcess;
  const float sign = direction == MoveDirection::Left ? -1.0f : 1.0f;
  const size_t count = m_childCache.size();
  for (size_t k = 0; k < count; ++k) {
    const size_t i = direction == MoveDirection::Left ? k : count - 1 - k;
    velk::RectTransform* item = m_childCache[i].Get();
    if (!item) continue;
    if (p >= kSnapProgress) {
      m_moveProcess = kCompleted;
      SetX(item, m_posList[i].x + sign * SlotPitch());
    } else {
      // Each position is worked out from the cached start, not from the previous frame, so
      // rounding does not build up.
      SetX(item, m_posList[i].x + sign * SlotPitch() * std::clamp(p, 0.0f, 1.0f));
    }
  }
  if (m_moveProcess > 1.0f) EndTurn(direction);
}

void UScrollviewSlide::EndTurn(MoveDirection direction) {
  if (direction == MoveDirection::Left && !m_childCache.empty()) {
    velk::RectTransform* first = m_childCache.front().Get();
    if (first && (BNoMoveTween || first->GetAnchoredPosition().x <= m_leftPos.x)) {
      // The item goes behind the others, and its sibling order has to follow, since CacheChildPos
      // reads the slots in that order.
      SetX(first, m_rightPos.x - ItemSide - m_spaceingX);
      first->SetAsLastSibling();
    }
  } else if (direction == MoveDirection::Right && !m_childCache.empty()) {
    velk::RectTransform* last = m_childCache.back().Get();
    if (last && (BNoMoveTween || last->GetAnchoredPosition().x >= m_rightPos.x)) {
      SetX(last, m_leftPos.x + ItemSide);
      last->SetAsFirstSibling();
    }
  }
  // Reported while m_bMove is still set, so a page move asked for from inside the callback is
  // refused by GetCanMove.
  if (OnPageChange) OnPageChange(m_curIndex + 1);
  m_bMove = false;
  m_moveProcess = 0.0f;
  m_direction = MoveDirection::None;
}

void UScrollviewSlide::CacheChildPos() {
  m_childCache.clear();
  m_posList.clear();
  if (velk::RectTransform* root = RootTrans.Get()) {
    for (int i = 0; i < root->ChildCount(); ++i) {
      auto* item = dynamic_cast<velk::RectTransform*>(root->GetChild(i));
      if (!item || !item->GetSceneObject()->IsActiveInHierarchy()) continue;
      m_childCache.emplace_back(item);
      m_posList.push_back(item->GetAnchoredPosition());
    }
  }
  m_maxIndex = static_cast<int32_t>(m_childCache.size()) - 1;
}

void UScrollviewSlide::ShiftRight() {
  for (size_t i = 0; i < m_childCache.size(); ++i) {
    if (velk::RectTransform* item = m_childCache[i].Get()) SetX(item, m_posList[i].x + SlotPitch());
  }
  if (m_childCache.empty()) return;
  velk::Weak<velk::RectTransform> last = m_childCache.back();
  if (velk::RectTransform* item = last.Get()) {
    SetX(item, m_leftPos.x + ItemSide);
    item->SetAsFirstSibling();
  }
  m_childCache.pop_back();
  // m_posList stays as it is: after the rotation item i again stands in slot i, so the next call
  // can shift from the same positions.
  m_childCache.insert(m_childCache.begin(), last);
}

void UScrollviewSlide::JumpToIndex(int32_t index) {
  // A running turn is finished first, which reports its own page, so that the positions read next
  // are resting ones.
  ImmediateComplete();
  CacheChildPos();
  const int32_t target = index - 1;
  if (target < 0 || target > m_maxIndex) return;
  const int32_t count = m_maxIndex + 1;
  // Shifts only go right, so a forward jump goes round: from index 0 to 2 of 3 items takes 0 - 2 +
  // 3 = 1 shift, and from 2 to 0 takes two.
  const int32_t shifts = m_curIndex >= target ? m_curIndex - target : m_curIndex - target + count;
  for (int32_t i = 0; i < shifts; ++i)
    ShiftRight();
  m_curIndex = target;
  if (OnPageChange) OnPageChange(index);
}

void UScrollviewSlide::ResetToFirst() {
  ImmediateComplete();
  if (m_curIndex > 0) CacheChildPos();
  while (m_curIndex >= 1) {
    m_curIndex -= 1;
    ShiftRight();
  }
}

void UScrollviewSlide::ImmediateComplete() {
  if (m_moveCor && _routines.IsRunning(m_moveCor)) {
    m_moveProcess = kCompleted;
    SlideStep(m_direction);
    StopSlide();
  }
  m_moveProcess = 0.0f;
}

void UScrollviewSlide::StopSlide() {
  if (m_moveCor) _routines.Stop(m_moveCor);
  m_moveCor = {};
}

}  // namespace Velk::UI
