// Bringing an item of the loop list into view: at once, over a duration with an ease-out curve and
// an optional bounce of the item's cell, or at a constant speed. Both animations step once a frame
// in the component's update, so they end with it; a newer one replaces the running one.
#include <algorithm>
#include <cmath>

#include "core/logging/logger.h"
#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/math/mathf.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "ui/kit/lists/screen_space.h"
#include "ui/kit/lists/u_loop_cell.h"
#include "ui/kit/lists/u_loop_scroll_area_base.h"
#include "ui/kit/scale_tween.h"

namespace Velk::UI {
namespace {

using velk::Vector2;
using velk::Vector3;

/// The bounce of a cell that a scroll brought into view.
velk::Sequence* Bounce(velk::Transform* cell) {
  // The three scale steps take 0.1, 0.15 and 0.1 seconds, 0.35 in all. The last one must end at
  // 1.0, since nothing else here puts the cell's scale back.
  velk::Sequence* sequence = velk::TweenManager::MakeSequence(cell);
  sequence->Append(ScaleTween(cell, 0.8f, 0.1f, velk::Ease::OutQuad));
  sequence->Append(ScaleTween(cell, 1.1f, 0.15f, velk::Ease::OutQuad));
  sequence->Append(ScaleTween(cell, 1.0f, 0.1f, velk::Ease::OutQuad));
  return sequence;
}

}  // namespace

Vector2 ULoopScrollAreaBase::FromViewTopLeft(Vector2 local) const {
  // Measured from the view's top-left corner, so that views of any pivot align their items
  // with their top edge.
  velk::RectTransform* view = ViewRect();
  if (!view) return local;
  // YMax is the height of the top edge above the pivot. In a view 400 high with a centred pivot it
  // is 200, so a point at y 200 becomes 0 and one at y -100 becomes -300. Points below the top
  // edge are therefore negative.
  const velk::Rect rect = view->GetRect();
  return {local.x - rect.XMin(), local.y - rect.YMax()};
}

// Searches by data index, not by position in `usingCells`. Null means that no live cell shows the
// item at present, which StepTimedScroll takes as not having arrived yet.
velk::Transform* ULoopScrollAreaBase::GetCellTransByIndex(int32_t index) const {
  for (const velk::Weak<ULoopCell>& cell : usingCells) {
    if (cell && cell->GetDataIndex() == index) return cell->GetTransform();
  }
  return nullptr;
}

Vector2 ULoopScrollAreaBase::GetTopLeftRelativePosition(velk::RectTransform* from,
                                                        velk::RectTransform* to) {
  if (!from || !to) return {};
  // Corner 1 is used as the top-left one. A null argument gives the zero vector instead, the same
  // result as two matching corners.
  const Vector3 local = to->InverseTransformPoint(from->WorldCorners()[1]);
  return {local.x, local.y};
}

velk::Bounds ULoopScrollAreaBase::GetBounds4Item(int32_t index) const {
  velk::RectTransform* content = m_Content.Get();
  velk::RectTransform* view = ViewRect();
  // Content children are taken to stand in the order of the window: with itemTypeStart at 10, item
  // 12 is child 2. An item outside the window gets empty bounds.
  const int child = index - itemTypeStart;
  if (!content || !view || child < 0 || child >= int(usingCells.size()) ||
      child >= content->ChildCount()) {
    return {};
  }
  auto* rect = dynamic_cast<velk::RectTransform*>(content->GetChild(child));
  return rect ? BoundsIn(*view, *rect) : velk::Bounds{};
}

// Takes the highest data index whose top-left corner lies inside this component on screen and
// returns one more than that, limited to totalCount. With 20 items, a best index of 7 gives 8 and
// 19 gives 20. A result of 0 covers both an empty view and one where item 0 alone qualifies.
int32_t ULoopScrollAreaBase::GetScrollReuseVisMaxIndex() const {
  if (usingCells.empty()) return 0;
  const velk::Camera* camera = UICamera();
  velk::RectTransform* own = GetRectTransform();
  int32_t best = 0;
  for (const velk::Weak<ULoopCell>& cell : usingCells) {
    if (!cell || !own) continue;
    const Vector2 corner = ScreenPoint(camera, cell->GetRectTrans()->WorldCorners()[1]);
    if (ContainsScreenPoint(*own, camera, corner) && cell->GetDataIndex() > best) {
      best = cell->GetDataIndex();
    }
  }
  if (best < 1) return best;
  return totalCount > 0 ? std::min(best + 1, totalCount) : best + 1;
}

bool ULoopScrollAreaBase::IsValidIndex(int32_t index) const {
  // A negative totalCount stands for a list without bounds, so every index passes, negative ones
  // included.
  if (totalCount < 0 || (index >= 0 && index < totalCount)) return true;
  Logger::LogError("invalid index " + std::to_string(index));
  return false;
}

// Run before a new scroll starts, so that at most one of the two kinds is pending. Resetting the
// timed scroll discards its finishAction without calling it here.
void ULoopScrollAreaBase::StopScrolls() {
  if (_timedScroll) {
    if (velk::Sequence* bounce = _timedScroll->bounce.Get()) bounce->Kill();
    _timedScroll.reset();
    // A replaced timed scroll gives the late update back.
    m_IsScrollToIndexing = false;
  }
  _speedScroll.reset();
}

void ULoopScrollAreaBase::SrollToCell(int32_t index, velk::Delegate<void()> finishAction,
                                      bool bImmediate, float duration, bool isShowJumpFinishAni) {
  if (!IsValidIndex(index)) return;
  StopScrolls();
  if (bImmediate) {
    // The last argument is true just for the final item, for example index 19 of 20.
    RefillCells(index, false, false, totalCount == index + 1);
    finishAction();
    return;
  }
  TimedScroll scroll;
  scroll.index = index;
  scroll.duration = duration;
  scroll.showJumpFinishAni = isShowJumpFinishAni;
  scroll.finishAction = std::move(finishAction);
  velk::Transform* first = GetCellTransByIndex(itemTypeStart);
  auto* from = dynamic_cast<velk::RectTransform*>(first);
  if (!from) {
    // An empty list has nothing to measure from: there is nowhere to go.
    velk::Delegate<void()> finish = std::move(scroll.finishAction);
    finish();
    return;
  }
  // The distance is measured from the first cell of the window, which is usually partly scrolled
  // out. In a vertical list whose first cell starts 30 above the view's top, p.y is 30, and its
  // negation takes those 30 off the way still to go.
  const Vector2 p = FromViewTopLeft(GetTopLeftRelativePosition(from, ViewRect()));
  scroll.totalLen = GetLengthFromStart(index, -p, from);
  scroll.startTime = velk::Time::GameTime();
  m_IsScrollToIndexing = true;
  _timedScroll = std::move(scroll);
  // The first step runs at once with a time of 0. A duration of 0 or less makes t equal 1 there,
  // so the whole distance is covered in this call, while the finish still comes later.
  StepTimedScroll(*_timedScroll);
}

float ULoopScrollAreaBase::GetLengthFromStart(int32_t index, Vector2 offsetLen,
                                              velk::RectTransform* startRT) {
  const int32_t cc = std::max(1, GetContentConstraintCount());
  // Each index is turned into its line before subtracting, because items of one line share a
  // position. With 3 items per line, going from item 3 to item 10 is 3 - 1 = 2 lines.
  const int32_t lines = index / cc - itemTypeStart / cc;
  const float along = direction == LoopScrollAreaDirection::Vertical ? offsetLen.y : offsetLen.x;
  ContentSpacing();
  return along + m_ContentSpacing * float(lines - 1) + GetSize(startRT) * float(lines);
}

void ULoopScrollAreaBase::StepTimedScroll(TimedScroll& scroll) {
  // While the cell bounces, the sequence's completion ends the scroll, not this step.
  if (scroll.bounce) return;
  if (!scroll.moving || m_Dragging) {
    // This resets the optional that `scroll` refers to, so the reference must not be used
    // afterwards. A drag by the user ends the scroll early, but finishAction is still called.
    FinishTimedScroll();
    return;
  }
  const float t = scroll.duration > 0.0f ? scroll.time / scroll.duration : 1.0f;
  // Ease-out: half of the time covers 1 - 0.5 * 0.5 = 0.75 of the distance.
  const float eased = velk::Clamp01(1.0f - (1.0f - t) * (1.0f - t));
  const float cur = scroll.totalLen * eased;
  // Only the difference from the previous step is applied. With a total of 400 and 200 already
  // done, an eased value of 0.75 moves the content by 300 - 200 = 100.
  if (cur - scroll.done != 0.0f) {
    MoveContent(GetVector(cur - scroll.done));
    UpdateBounds(true);
  }
  scroll.done = cur;
  // Covering the distance is not enough: the target cell must exist and its top must be near the
  // view's top. Otherwise `moving` stays true and the steps go on until Update gives up.
  if (std::fabs(scroll.totalLen) <= std::fabs(cur) || scroll.duration <= scroll.time) {
    auto* cell = dynamic_cast<velk::RectTransform*>(GetCellTransByIndex(scroll.index));
    if (cell && std::fabs(FromViewTopLeft(GetTopLeftRelativePosition(cell, ViewRect())).y) <=
                    kArrivedDistance) {
      // Without a bounce, the scroll finishes in the next step, which sees `moving` cleared.
      scroll.moving = false;
      if (scroll.showJumpFinishAni) {
        scroll.bounce = Bounce(cell);
        scroll.bounce->OnComplete(
            velk::Delegate<void()>(this, &ULoopScrollAreaBase::FinishTimedScroll));
        return;
      }
    }
  }
}

void ULoopScrollAreaBase::FinishTimedScroll() {
  if (!_timedScroll) return;
  // The action is moved out and all state is cleared before the call, so finishAction may start
  // another scroll without having it wiped here.
  velk::Delegate<void()> finish = std::move(_timedScroll->finishAction);
  _timedScroll.reset();
  StopMovement();
  UpdatePrevData();
  m_IsScrollToIndexing = false;
  finish();
}

void ULoopScrollAreaBase::SrollToCellBySpeed(int32_t index, float speed) {
  if (!IsValidIndex(index)) return;
  if (speed <= 0.0f) {
    StopScrolls();
    RefillCells(index, false, false, totalCount == index + 1);
    return;
  }
  StopScrolls();
  _speedScroll = SpeedScroll{index, speed};
}

void ULoopScrollAreaBase::StepSpeedScroll(SpeedScroll& scroll) {
  // A drag only suspends this scroll, which goes on once the drag ends. The timed scroll ends
  // instead.
  if (m_Dragging) return;
  const float dt = velk::Time::DeltaTime();
  const float step = scroll.speed * dt;
  float m = 0.0f;
  bool moving = true;
  // The window covers itemTypeStart up to, but not including, itemTypeEnd. Outside it the item has
  // no bounds to measure, so the content moves a full step towards it.
  if (scroll.index < itemTypeStart) {
    m = -step;
  } else if (scroll.index >= itemTypeEnd) {
    m = step;
  } else {
    UpdateBounds(false);
    const velk::Bounds b = GetBounds4Item(scroll.index);
    const velk::Bounds& v = m_ViewBounds;
    const bool vertical = direction == LoopScrollAreaDirection::Vertical;
    if (vertical) {
      // The signed distance left until the item's leading edge meets the view's. With the view's
      // top at 0 and the item's at -150, m is 150.
      m = reverseDirection ? v.Min().y - b.Min().y : v.Max().y - b.Max().y;
    } else {
      m = reverseDirection ? b.Max().x - v.Max().x : b.Min().x - v.Min().x;
    }
    if (totalCount >= 0) {
      // Once the last item's far edge is inside the view, going on would only uncover empty space,
      // so the scroll ends short of alignment.
      if (m > 0.0f && itemTypeEnd == totalCount && !reverseDirection) {
        const velk::Bounds last = GetBounds4Item(totalCount - 1);
        if (vertical ? last.Min().y > v.Min().y : last.Max().x < v.Max().x) {
          FinishSpeedScroll();
          return;
        }
      }
      // The mirrored case of a reversed list, which stops at item 0.
      if (m < 0.0f && itemTypeStart == 0 && reverseDirection) {
        const velk::Bounds first = GetBounds4Item(0);
        if (vertical ? first.Max().y < v.Max().y : first.Min().x > v.Min().x) {
          FinishSpeedScroll();
          return;
        }
      }
    }
    // A remainder smaller than one step is applied whole and ends the scroll. At speed 600 and a
    // frame of 0.02 seconds the step is 12, so 150 left moves 12 and 5 left moves 5.
    if (std::fabs(m) < step) {
      moving = false;
    } else {
      m = velk::Sign(m) * step;
    }
  }
  if (m != 0.0f) {
    MoveContent(GetVector(m));
    UpdateBounds(true);
  }
  if (!moving) FinishSpeedScroll();
}

void ULoopScrollAreaBase::FinishSpeedScroll() {
  _speedScroll.reset();
  StopMovement();
  UpdatePrevData();
}

void ULoopScrollAreaBase::Update() {
  if (_timedScroll) {
    TimedScroll& scroll = *_timedScroll;
    if (!scroll.bounce) {
      scroll.time += velk::Time::DeltaTime();
      // Gives up one second after the planned end, for example 1.5 seconds after the start for a
      // duration of 0.5, when the target cell never settled at the top. The scroll then finishes
      // as usual, action included.
      if (velk::Time::GameTime() - scroll.startTime >= scroll.duration + 1.0f) {
        scroll.moving = false;
      }
      StepTimedScroll(scroll);
    }
  }
  // Tested after the timed scroll, so a speed scroll started by its finishAction takes its first
  // step in the same frame.
  if (_speedScroll) StepSpeedScroll(*_speedScroll);
}

}  // namespace Velk::UI
