// The scrolling half of the loop list: drag, wheel, inertia and elastic edges, the view and content
// bounds, the position estimated from the item counts, scrollbars and the layout cycle.
#include <algorithm>
#include <cmath>

#include "core/utility/scene_object_extensions.h"
#include "engine/base/clock.h"
#include "engine/math/mathf.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "ui/kit/lists/screen_space.h"
#include "ui/kit/lists/u_loop_cell.h"
#include "ui/kit/lists/u_loop_scroll_area_base.h"

namespace Velk::UI {
namespace {

using velk::Bounds;
using velk::Vector2;
using velk::Vector3;

// Centre and extents must each agree within about 0.00001 units, the root of kEqualSq. LateUpdate
// uses this to skip the scrollbars and the event when nothing has moved.
bool SameBounds(const Bounds& a, const Bounds& b) {
  return (a.center - b.center).SqrMagnitude() < ULoopScrollAreaBase::kEqualSq &&
         (a.extents - b.extents).SqrMagnitude() < ULoopScrollAreaBase::kEqualSq;
}

bool IsZero(Vector2 v) { return v.SqrMagnitude() < ULoopScrollAreaBase::kEqualSq; }

float Axis(Vector3 v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

velk::RectTransform* ULoopScrollAreaBase::GetContent() const { return m_Content.Get(); }

// The cached grid, line spacing and cells per line describe the old content, so they are dropped
// together with it.
void ULoopScrollAreaBase::SetContent(velk::RectTransform* content) {
  m_Content = content;
  m_GridLayout = nullptr;
  m_ContentSpaceInit = false;
  m_ContentConstraintCountInit = false;
}

velk::RectTransform* ULoopScrollAreaBase::GetViewport() const { return m_Viewport.Get(); }

void ULoopScrollAreaBase::SetViewport(velk::RectTransform* viewport) {
  m_Viewport = viewport;
  SetDirtyCaching();
}

// Without a viewport the list's own rectangle serves as the view, and all bounds are then in its
// local space.
velk::RectTransform* ULoopScrollAreaBase::ViewRect() const {
  if (velk::RectTransform* viewport = m_Viewport.Get()) return viewport;
  return GetRectTransform();
}

velk::Scrollbar* ULoopScrollAreaBase::GetHorizontalScrollbar() const {
  return m_HorizontalScrollbar.Get();
}

velk::Scrollbar* ULoopScrollAreaBase::GetVerticalScrollbar() const {
  return m_VerticalScrollbar.Get();
}

// The handler is removed before it is added, so a bar that was set by the setter and meets
// OnEnable later is still registered once. Otherwise one drag of the bar would set the position
// twice.
void ULoopScrollAreaBase::ListenBar(velk::Scrollbar* bar, bool horizontal, bool listen) {
  if (!bar) return;
  const velk::Delegate<void(float)> handler =
      horizontal ? velk::Delegate<void(float)>(this, &ULoopScrollAreaBase::OnHorizontalBar)
                 : velk::Delegate<void(float)>(this, &ULoopScrollAreaBase::OnVerticalBar);
  bar->RemoveValueListener(handler);
  if (listen) bar->AddValueListener(handler);
}

void ULoopScrollAreaBase::SetHorizontalScrollbar(velk::Scrollbar* scrollbar) {
  // The old bar must be released before the field is overwritten, or it would go on driving this
  // list.
  ListenBar(m_HorizontalScrollbar.Get(), true, false);
  m_HorizontalScrollbar = scrollbar;
  ListenBar(scrollbar, true, true);
  SetDirtyCaching();
}

void ULoopScrollAreaBase::SetVerticalScrollbar(velk::Scrollbar* scrollbar) {
  ListenBar(m_VerticalScrollbar.Get(), false, false);
  m_VerticalScrollbar = scrollbar;
  ListenBar(scrollbar, false, true);
  SetDirtyCaching();
}

ULoopScrollAreaBase::ScrollbarVisibility ULoopScrollAreaBase::GetHorizontalScrollbarVisibility()
    const {
  return m_HorizontalScrollbarVisibility;
}

ULoopScrollAreaBase::ScrollbarVisibility ULoopScrollAreaBase::GetVerticalScrollbarVisibility()
    const {
  return m_VerticalScrollbarVisibility;
}

float ULoopScrollAreaBase::GetHorizontalScrollbarSpacing() const {
  return m_HorizontalScrollbarSpacing;
}

float ULoopScrollAreaBase::GetVerticalScrollbarSpacing() const {
  return m_VerticalScrollbarSpacing;
}

void ULoopScrollAreaBase::SetHorizontalScrollbarVisibility(ScrollbarVisibility value) {
  m_HorizontalScrollbarVisibility = value;
  // Visibility feeds the expand flags that UpdateCachedData works out in the prelayout stage, so
  // this needs the caching variant. The spacings are read directly during layout, and their
  // setters only mark the layout.
  SetDirtyCaching();
}

void ULoopScrollAreaBase::SetVerticalScrollbarVisibility(ScrollbarVisibility value) {
  m_VerticalScrollbarVisibility = value;
  SetDirtyCaching();
}

void ULoopScrollAreaBase::SetHorizontalScrollbarSpacing(float value) {
  m_HorizontalScrollbarSpacing = value;
  SetDirty();
}

void ULoopScrollAreaBase::SetVerticalScrollbarSpacing(float value) {
  m_VerticalScrollbarSpacing = value;
  SetDirty();
}

ULoopScrollAreaBase::ScrollRectEvent& ULoopScrollAreaBase::GetOnValueChanged() {
  // The event is made on first use, so LateUpdate can skip working out the normalised position
  // while nobody has asked for it.
  if (!m_OnValueChanged) m_OnValueChanged.emplace();
  return *m_OnValueChanged;
}

void ULoopScrollAreaBase::AddValueChangedListener(velk::Delegate<void(Vector2)> listener) {
  GetOnValueChanged().AddListener(std::move(listener));
}

void ULoopScrollAreaBase::RemoveValueChangedListener(
    const velk::Delegate<void(Vector2)>& listener) {
  GetOnValueChanged().RemoveListener(listener);
}

bool ULoopScrollAreaBase::IsActive() const {
  // Content is part of being active, which is why the pointer handlers may use m_Content without a
  // null check once this has returned true.
  return velk::UIBehaviour::IsActive() && m_Content.Get() != nullptr;
}

void ULoopScrollAreaBase::MoveContent(Vector2 v) {
  velk::RectTransform* content = m_Content.Get();
  if (!content) return;
  content->SetAnchoredPosition(content->GetAnchoredPosition() + v);
  m_PrevPosition += v;
  m_ContentStartPosition += v;
}

Bounds ULoopScrollAreaBase::GetBounds() const {
  velk::RectTransform* content = m_Content.Get();
  velk::RectTransform* view = ViewRect();
  if (!content || !view) return {};
  return BoundsIn(*view, *content);
}

// Measures the view and the content in the view's local space and, if asked, runs the recycling
// pass. Only calls that follow a real move of the content pass true; plain measurements pass
// false, so they neither add nor remove cells.
void ULoopScrollAreaBase::UpdateBounds(bool updateItems) {
  velk::RectTransform* view = ViewRect();
  const velk::Rect rect = view ? view->GetRect() : velk::Rect{};
  m_ViewBounds.center = {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, 0.0f};
  m_ViewBounds.extents = {rect.width * 0.5f, rect.height * 0.5f, 0.0f};
  m_ContentBounds = GetBounds();
  velk::RectTransform* content = m_Content.Get();
  if (!content) return;
  if (updateItems && UpdateItems(m_ViewBounds, m_ContentBounds)) {
    // The content's layout places the new lines now, so that the bounds measure them.
    velk::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    m_ContentBounds = GetBounds();
  }
  const Vector3 viewSize = m_ViewBounds.Size();
  Vector3 contentSize = m_ContentBounds.Size();
  Vector3 centre = m_ContentBounds.center;
  const Vector2 pivot = content->GetPivot();
  for (int axis = 0; axis < 2; ++axis) {
    // Content smaller than the view is treated as filling it, so that CalculateOffset finds no
    // false gap. The pivot decides which side gets the extra room: with a view 100 high, content
    // 60 high and pivot y of 1, excess is 40 and shift is 20; the centre drops by 20 and the top
    // edge stays where it was.
    const float excess = Axis(viewSize, axis) - Axis(contentSize, axis);
    if (excess <= 0.0f) continue;
    const float shift = excess * (pivot[axis] - 0.5f);
    if (axis == 0) {
      centre.x -= shift;
      contentSize.x = viewSize.x;
    } else {
      centre.y -= shift;
      contentSize.y = viewSize.y;
    }
  }
  m_ContentBounds.center = centre;
  m_ContentBounds.SetSize(contentSize);
}

// Returns the correction that would close the gap between a content edge and the view edge if the
// content moved by `delta`. Zero means that the move leaves no gap, or that the movement type
// allows it.
Vector2 ULoopScrollAreaBase::CalculateOffset(Vector2 delta) {
  Vector2 offset;
  if (m_MovementType == MovementType::Unrestricted) return offset;
  if (m_MovementType == MovementType::Clamped) {
    const float along = GetDimension(delta);
    // The content holds only a window of the items, so its edge is not the end of the list while
    // items remain beyond it. A negative distance heads for the start and a positive one for the
    // end; stopping there would keep the recycling pass from bringing in the next line. An
    // unbounded list has no end to stop at.
    if (totalCount < 0) return offset;
    if (along < 0.0f && itemTypeStart > 0) return offset;
    if (along > 0.0f && itemTypeEnd < totalCount) return offset;
  }
  const Vector3 viewMin = m_ViewBounds.Min();
  const Vector3 viewMax = m_ViewBounds.Max();
  if (m_Horizontal) {
    const float lo = m_ContentBounds.Min().x + delta.x;
    const float hi = m_ContentBounds.Max().x + delta.x;
    // With the view's left edge at -50 and the content's left edge at -30 after the move, the
    // offset is -20.
    if (lo > viewMin.x) {
      offset.x = viewMin.x - lo;
    } else if (hi < viewMax.x) {
      offset.x = viewMax.x - hi;
    }
  }
  if (m_Vertical) {
    const float hi = m_ContentBounds.Max().y + delta.y;
    const float lo = m_ContentBounds.Min().y + delta.y;
    if (hi < viewMax.y) {
      offset.y = viewMax.y - hi;
    } else if (lo > viewMin.y) {
      offset.y = viewMin.y - lo;
    }
  }
  return offset;
}

float ULoopScrollAreaBase::RubberDelta(float overStretching, float viewSize) {
  // The result grows with the pull but stays below the view size: a pull of 100 in a view of 100
  // gives (1 - 1 / 1.55) * 100, about 35.5. A view of size zero would divide by zero, so it gives
  // no stretch.
  if (viewSize == 0.0f) return 0.0f;
  const float sign = overStretching < 0.0f ? -1.0f : 1.0f;
  return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

void ULoopScrollAreaBase::SetContentAnchoredPosition(Vector2 position) {
  velk::RectTransform* content = m_Content.Get();
  if (!content) return;
  const Vector2 current = content->GetAnchoredPosition();
  // An axis that is switched off keeps its present position, whatever the caller asked for.
  if (!m_Horizontal) position.x = current.x;
  if (!m_Vertical) position.y = current.y;
  // An accepted move runs the recycling pass at once, so the window keeps up with the content. A
  // move of about 0.03 units or less is dropped along with the velocity, which ends a coast that
  // has become too slow to see.
  if ((position - current).SqrMagnitude() > kMinMoveSq) {
    content->SetAnchoredPosition(position);
    UpdateBounds(true);
  } else {
    StopMovement();
  }
}

void ULoopScrollAreaBase::OnInitializePotentialDrag(velk::PointerEventData& eventData) {
  if (eventData.button != velk::PointerButton::Left) return;
  // Pressing the pointer stops a coasting list before any drag begins.
  m_Velocity = {};
}

namespace {

/// A screen point in the local space of a rectangle of an overlay canvas (canvas units are
/// screen pixels there).
bool ScreenToLocal(velk::RectTransform* rect, Vector2 screen, Vector2& local) {
  if (!rect) return false;
  const Vector3 point = rect->InverseTransformPoint({screen.x, screen.y, 0.0f});
  local = {point.x, point.y};
  // A point that isn't finite is refused, so that OnDrag doesn't write it into the content's
  // position.
  return std::isfinite(local.x) && std::isfinite(local.y);
}

}  // namespace

void ULoopScrollAreaBase::OnBeginDrag(velk::PointerEventData& eventData) {
  if (eventData.button != velk::PointerButton::Left || !IsActive()) return;
  // The pointer and content positions stored here are the fixed origin for the whole drag. OnDrag
  // works from them and not from the last event.
  UpdateBounds(false);
  m_PointerStartLocalCursor = {};
  ScreenToLocal(ViewRect(), eventData.position, m_PointerStartLocalCursor);
  m_ContentStartPosition = m_Content->GetAnchoredPosition();
  m_Dragging = true;
  OnScrollBeginDrag();
}

void ULoopScrollAreaBase::OnDrag(velk::PointerEventData& eventData) {
  if (eventData.button != velk::PointerButton::Left || !IsActive()) return;
  Vector2 local;
  if (!ScreenToLocal(ViewRect(), eventData.position, local)) return;
  UpdateBounds(false);
  // The target is the start position plus the full pointer travel, so small moves that were
  // dropped are not lost: they add up until one is large enough. MoveContent shifts the start
  // position too, so content moved by the recycling pass doesn't jump back here.
  Vector2 position = m_ContentStartPosition + (local - m_PointerStartLocalCursor);
  const Vector2 offset = CalculateOffset(position - m_Content->GetAnchoredPosition());
  position += offset;
  if (m_MovementType == MovementType::Elastic) {
    const Vector3 viewSize = m_ViewBounds.Size();
    // Adding the offset has put the content exactly on the edge; this lets it go past by the
    // damped amount. A pull 100 beyond the edge of a 100-unit view ends about 35.5 beyond it at a
    // rubberScale of 1.
    if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, viewSize.x) * rubberScale;
    if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, viewSize.y) * rubberScale;
  }
  SetContentAnchoredPosition(position);
}

// There is no activity check here, unlike in the other drag handlers, so the drag flag is cleared
// even if the content went away during the drag.
void ULoopScrollAreaBase::OnEndDrag(velk::PointerEventData& eventData) {
  if (eventData.button != velk::PointerButton::Left) return;
  m_Dragging = false;
  OnScrollEndDrag();
}

void ULoopScrollAreaBase::OnScroll(velk::PointerEventData& eventData) {
  if (!IsActive()) return;
  EnsureLayoutHasRebuilt();
  UpdateBounds(false);
  Vector2 delta = eventData.scrollDelta;
  // The wheel's y runs against the content's y, so it is flipped before the axes are compared.
  delta.y *= -1.0f;
  if (m_Vertical && !m_Horizontal) {
    // A list with one axis follows whichever wheel direction is stronger. A vertical list given
    // (3, 1) has (3, -1) after the flip and scrolls by 3.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0.0f;
  }
  if (m_Horizontal && !m_Vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0.0f;
  }
  const Vector2 current = m_Content->GetAnchoredPosition();
  Vector2 position = current + delta * m_ScrollSensitivity;
  // Only clamped movement is held at the edge here. Elastic movement may overshoot, and LateUpdate
  // then springs it back.
  if (m_MovementType == MovementType::Clamped) position += CalculateOffset(position - current);
  SetContentAnchoredPosition(position);
  UpdateBounds(false);
}

// The frame step: measure, apply spring or inertia when no drag is on, estimate the velocity
// during a drag, then report any change. It stands aside while a scroll to an item is running, so
// that the two don't both move the content.
void ULoopScrollAreaBase::LateUpdate() {
  velk::RectTransform* content = m_Content.Get();
  if (!content || m_IsScrollToIndexing) return;
  EnsureLayoutHasRebuilt();
  UpdateScrollbarVisibility();
  UpdateBounds(false);
  const float dt = velk::Time::UnscaledDeltaTime();
  Vector2 offset = CalculateOffset({});
  if (!m_Dragging && (!IsZero(offset) || !IsZero(m_Velocity))) {
    Vector2 position = content->GetAnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      // Past an edge the spring takes the place of inertia on that axis. It starts from the
      // current velocity and stores the new one, so a fast fling runs on a little before it
      // returns.
      if (m_MovementType == MovementType::Elastic && offset[axis] != 0.0f) {
        float speed = m_Velocity[axis];
        position[axis] = velk::SmoothDamp(position[axis], position[axis] + offset[axis], speed,
                                          m_Elasticity, dt);
        m_Velocity[axis] = speed;
      } else if (m_Inertia) {
        // The rate is the share of velocity left after one second, whatever the frame rate: at
        // 0.135, a speed of 1000 falls to 135. Below 1 unit a second it is cut to zero, since the
        // power alone would never reach it.
        m_Velocity[axis] *= std::pow(m_DecelerationRate, dt);
        if (std::fabs(m_Velocity[axis]) < 1.0f) m_Velocity[axis] = 0.0f;
        position[axis] += m_Velocity[axis] * dt;
      } else {
        m_Velocity[axis] = 0.0f;
      }
    }
    if (m_Velocity.SqrMagnitude() < 1e-6f) {
      StopMovement();
    } else {
      if (m_MovementType == MovementType::Clamped) {
        // The offset from the top of the step was for no movement, so it is worked out again for
        // the distance about to be travelled.
        offset = CalculateOffset(position - content->GetAnchoredPosition());
        position += offset;
      }
      SetContentAnchoredPosition(position);
    }
  }
  // The velocity moves towards the latest speed by a tenfold share of the frame time, 0.2 for a
  // frame of 0.02 seconds, so one jerky frame doesn't decide the fling after release. A frame of
  // zero length is skipped because it would divide by zero.
  if (m_Dragging && m_Inertia && dt > 0.0f) {
    const Vector2 newVelocity = (content->GetAnchoredPosition() - m_PrevPosition) / dt;
    m_Velocity = m_Velocity + (newVelocity - m_Velocity) * velk::Clamp01(dt * 10.0f);
  }
  // The comparison is with the values of the last report, so UpdatePrevData has to come last. Run
  // earlier, it would hide the change and spoil the velocity estimate above, which also reads
  // m_PrevPosition.
  if (!SameBounds(m_ViewBounds, m_PrevViewBounds) ||
      !SameBounds(m_ContentBounds, m_PrevContentBounds) ||
      !IsZero(content->GetAnchoredPosition() - m_PrevPosition)) {
    UpdateScrollbars(offset);
    if (m_OnValueChanged) m_OnValueChanged->Invoke(GetNormalizedPosition());
    UpdatePrevData();
  }
}

void ULoopScrollAreaBase::UpdatePrevData() {
  velk::RectTransform* content = m_Content.Get();
  m_PrevPosition = content ? content->GetAnchoredPosition() : Vector2{};
  m_PrevViewBounds = m_ViewBounds;
  m_PrevContentBounds = m_ContentBounds;
}

bool ULoopScrollAreaBase::ListExtent(int axis, float& total, float& start) {
  const float size = Axis(m_ContentBounds.Size(), axis);
  const float sp = ContentSpacing();
  const int32_t current = CurrentLines();
  const int32_t lines = TotalLines();
  const int32_t first = StartLine();
  if (current <= 0) return false;
  const float element = (size - sp * float(current - 1)) / float(current);
  total = element * float(lines) + sp * float(lines - 1);
  start = axis == 0 ? m_ContentBounds.Min().x - element * float(first) - sp * float(first)
                    : m_ContentBounds.Max().y + element * float(first) + sp * float(first);
  return true;
}

float ULoopScrollAreaBase::NormalizedAxis(int axis) {
  UpdateBounds(false);
  // With an unbounded or empty list, or no cells shown, there is nothing to measure against, so
  // the middle is reported.
  if (totalCount <= 0 || itemTypeEnd <= itemTypeStart) return 0.5f;
  float total = 0.0f;
  float start = 0.0f;
  if (!ListExtent(axis, total, start)) return 0.5f;
  const Vector3 viewMin = m_ViewBounds.Min();
  const Vector3 viewMax = m_ViewBounds.Max();
  if (axis == 0) {
    const float viewWidth = m_ViewBounds.Size().x;
    // When the whole list fits there is no range to divide by, so the answer is one end or the
    // other.
    if (total <= viewWidth) return start < viewMin.x ? 1.0f : 0.0f;
    return (viewMin.x - start) / (total - viewWidth);
  }
  const float viewHeight = m_ViewBounds.Size().y;
  if (total <= viewHeight) return start > viewMax.y ? 1.0f : 0.0f;
  // With a total of 2190, a start at 600, the view's top at 50 and a view height of 190, this
  // gives 550 / 2000 = 0.275.
  return (start - viewMax.y) / (total - viewHeight);
}

Vector2 ULoopScrollAreaBase::GetNormalizedPosition() {
  return {NormalizedAxis(0), NormalizedAxis(1)};
}

void ULoopScrollAreaBase::SetNormalizedPosition(Vector2 value) {
  // The axes are set in turn, and the second call measures again after the first has moved the
  // content.
  SetNormalizedPosition(value.x, 0);
  SetNormalizedPosition(value.y, 1);
}

float ULoopScrollAreaBase::GetHorizontalNormalizedPosition() { return NormalizedAxis(0); }

void ULoopScrollAreaBase::SetHorizontalNormalizedPosition(float value) {
  SetNormalizedPosition(value, 0);
}

float ULoopScrollAreaBase::GetVerticalNormalizedPosition() { return NormalizedAxis(1); }

void ULoopScrollAreaBase::SetVerticalNormalizedPosition(float value) {
  SetNormalizedPosition(value, 1);
}

// The inverse of NormalizedAxis: it finds where the list's start must lie for `value` and moves
// the content by the difference. The scrollbar handlers end up here as well.
void ULoopScrollAreaBase::SetNormalizedPosition(float value, int axis) {
  velk::RectTransform* content = m_Content.Get();
  if (!content || totalCount <= 0 || itemTypeEnd <= itemTypeStart) return;
  EnsureLayoutHasRebuilt();
  UpdateBounds(false);
  float total = 0.0f;
  float start = 0.0f;
  if (!ListExtent(axis, total, start)) return;
  Vector3 local = content->GetLocalPosition();
  float next = 0.0f;
  float now = 0.0f;
  if (axis == 0) {
    now = local.x;
    next = local.x + (m_ViewBounds.Min().x - value * (total - m_ViewBounds.Size().x) - start);
  } else {
    now = local.y;
    // With a total of 2190, a view height of 190, its top at 50 and a start at 600, a value of 0.5
    // needs the start at 1050, so the content rises by 450.
    next = local.y - (start - value * (total - m_ViewBounds.Size().y) - m_ViewBounds.Max().y);
  }
  if (std::fabs(next - now) <= kScrollNeeded) return;
  if (axis == 0) {
    local.x = next;
  } else {
    local.y = next;
  }
  content->SetLocalPosition(local);
  // Leftover velocity would carry the content away from the requested position on the next frame.
  m_Velocity[axis] = 0.0f;
  // The jump may have left the view without cells, so the recycling pass runs now and not on the
  // next move.
  UpdateBounds(true);
}

bool ULoopScrollAreaBase::HScrollingNeeded() const {
  // UpdateBounds has widened small content to the view's size, so the two are often equal; the
  // margin keeps rounding from making the bar flicker.
  return m_ContentBounds.Size().x > m_ViewBounds.Size().x + kScrollNeeded;
}

bool ULoopScrollAreaBase::VScrollingNeeded() const {
  return m_ContentBounds.Size().y > m_ViewBounds.Size().y + kScrollNeeded;
}

void ULoopScrollAreaBase::UpdateScrollbars(Vector2 offset) {
  velk::Scrollbar* bars[2] = {m_HorizontalScrollbar.Get(), m_VerticalScrollbar.Get()};
  for (int axis = 0; axis < 2; ++axis) {
    velk::Scrollbar* bar = bars[axis];
    if (!bar) continue;
    float size = 1.0f;
    float total = 0.0f;
    float start = 0.0f;
    if (Axis(m_ContentBounds.Size(), axis) > 0.0f && totalCount > 0 &&
        ListExtent(axis, total, start) && total > 0.0f) {
      const float view = Axis(m_ViewBounds.Size(), axis);
      // The handle is the visible share of the estimated list and shrinks while the content is
      // pulled past an edge. A view of 190 in a list of 2190 gives about 0.087, and half that when
      // pulled 95 beyond the edge. If no estimate is possible, the size stays 1.
      size = velk::Clamp01((view - std::fabs(offset[axis])) / total);
    }
    bar->SetSize(size);
    // A notifying setter would call back into SetNormalizedPosition and move the content that the
    // bar is meant to follow.
    bar->SetValueWithoutNotify(NormalizedAxis(axis));
  }
}

void ULoopScrollAreaBase::UpdateScrollbarVisibility() {
  const struct {
    velk::Scrollbar* bar;
    ScrollbarVisibility visibility;
    bool needed;
  } bars[2] = {
      {m_HorizontalScrollbar.Get(), m_HorizontalScrollbarVisibility, HScrollingNeeded()},
      {m_VerticalScrollbar.Get(), m_VerticalScrollbarVisibility, VScrollingNeeded()},
  };
  for (const auto& entry : bars) {
    if (!entry.bar || entry.visibility == ScrollbarVisibility::Permanent) continue;
    velk::SceneObject* object = entry.bar->GetSceneObject();
    // The state is compared first because this runs every frame and should only touch the object
    // when it changes.
    if (object->GetActiveSelf() != entry.needed) object->SetActive(entry.needed);
  }
}

void ULoopScrollAreaBase::UpdateCachedData() {
  velk::RectTransform* own = GetRectTransform();
  velk::Scrollbar* hBar = m_HorizontalScrollbar.Get();
  velk::Scrollbar* vBar = m_VerticalScrollbar.Get();
  const auto directChild = [own](velk::Component* part) {
    return !part || part->GetTransform()->GetParent() == own;
  };
  // The view and the bars are laid out through anchors against a shared parent, so expansion is
  // allowed only when each one present is a direct child of the list. A missing part doesn't count
  // against it.
  const bool direct = directChild(ViewRect() == own ? nullptr : ViewRect()) && directChild(hBar) &&
                      directChild(vBar);
  m_HSliderExpand =
      direct && hBar &&
      m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
  m_VSliderExpand = direct && vBar &&
                    m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
  m_HSliderHeight = hBar ? hBar->GetRectTransform()->GetRect().height : 0.0f;
  m_VSliderWidth = vBar ? vBar->GetRectTransform()->GetRect().width : 0.0f;
}

// Sizes the view in steps, because each bar takes room that can make the other one necessary. It
// starts from the full area and measures again after each change, since the next test reads the
// bounds.
void ULoopScrollAreaBase::SetLayoutHorizontal() {
  velk::RectTransform* view = ViewRect();
  if (!view) return;
  if (m_HSliderExpand || m_VSliderExpand) {
    view->SetAnchorMin({0.0f, 0.0f});
    view->SetAnchorMax({1.0f, 1.0f});
    view->SetSizeDelta({});
    view->SetAnchoredPosition({});
    velk::LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content.Get());
    UpdateBounds(false);
  }
  if (m_VSliderExpand && VScrollingNeeded()) {
    // With the anchors stretched, the size delta is added to the parent's size: a bar 20 wide with
    // spacing 5 gives -25, a view 25 narrower. The content is rebuilt because it may wrap
    // differently at that width.
    view->SetSizeDelta({-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->GetSizeDelta().y});
    velk::LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content.Get());
    UpdateBounds(false);
  }
  if (m_HSliderExpand && HScrollingNeeded()) {
    view->SetSizeDelta({view->GetSizeDelta().x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing)});
    UpdateBounds(false);
  }
  // The horizontal bar may have lowered the view enough to make vertical scrolling necessary after
  // the first test said no. Width 0 with a negative height marks that case, and the room for the
  // vertical bar is taken now.
  if (m_VSliderExpand && VScrollingNeeded() && view->GetSizeDelta().x == 0.0f &&
      view->GetSizeDelta().y < 0.0f) {
    view->SetSizeDelta({-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->GetSizeDelta().y});
  }
}

void ULoopScrollAreaBase::SetLayoutVertical() {
  // The bars are placed from the bounds left by the horizontal pass; the view is measured again
  // afterwards, now that its height is settled.
  UpdateScrollbarLayout();
  UpdateBounds(false);
}

void ULoopScrollAreaBase::UpdateScrollbarLayout() {
  if (m_VSliderExpand && m_HorizontalScrollbar) {
    velk::RectTransform* bar = m_HorizontalScrollbar->GetRectTransform();
    bar->SetAnchorMin({0.0f, bar->GetAnchorMin().y});
    bar->SetAnchorMax({1.0f, bar->GetAnchorMax().y});
    bar->SetAnchoredPosition({0.0f, bar->GetAnchoredPosition().y});
    // Each bar is shortened by the other's thickness and spacing while the other is needed, which
    // keeps them from overlapping in the corner.
    const float x = VScrollingNeeded() ? -(m_VerticalScrollbarSpacing + m_VSliderWidth) : 0.0f;
    bar->SetSizeDelta({x, bar->GetSizeDelta().y});
  }
  if (m_HSliderExpand && m_VerticalScrollbar) {
    velk::RectTransform* bar = m_VerticalScrollbar->GetRectTransform();
    bar->SetAnchorMin({bar->GetAnchorMin().x, 0.0f});
    bar->SetAnchorMax({bar->GetAnchorMax().x, 1.0f});
    bar->SetAnchoredPosition({bar->GetAnchoredPosition().x, 0.0f});
    const float y = HScrollingNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0.0f;
    bar->SetSizeDelta({bar->GetSizeDelta().x, y});
  }
}

void ULoopScrollAreaBase::Rebuild(velk::CanvasUpdate stage) {
  // The expand flags and bar sizes must be ready before the layout pass reads them. Positions can
  // be trusted only after layout, so bounds and bars wait for the later stage. Storing the
  // previous values there keeps LateUpdate from taking the layout itself for a scroll.
  if (stage == velk::CanvasUpdate::Prelayout) {
    UpdateCachedData();
  } else if (stage == velk::CanvasUpdate::PostLayout) {
    UpdateBounds(false);
    UpdateScrollbars({});
    UpdatePrevData();
    m_HasRebuiltLayout = true;
  }
}

void ULoopScrollAreaBase::EnsureLayoutHasRebuilt() {
  // Bounds read before the first layout would be meaningless, so one is forced. During a running
  // rebuild this is skipped, as forcing it would re-enter the layout.
  if (!m_HasRebuiltLayout && !velk::CanvasUpdateRegistry::IsRebuildingLayout()) {
    velk::Canvas::ForceUpdateCanvases();
  }
}

void ULoopScrollAreaBase::SetDirty() {
  if (!IsActive()) return;
  velk::LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
}

void ULoopScrollAreaBase::SetDirtyCaching() {
  if (!IsActive()) return;
  velk::CanvasUpdateRegistry::RegisterForLayoutRebuild(*this);
  velk::LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
}

void ULoopScrollAreaBase::ResetElement(int) {
  // EraseElement clears the flag, so only the first reset after an erase marks the layout.
  if (m_commitReBuild) return;
  m_commitReBuild = true;
  SetDirty();
}

void ULoopScrollAreaBase::OnCreate() {
  velk::UIBehaviour::OnCreate();
  HideDownGroup();
  if (velk::SceneObject* item = cellItem.Get()) {
    // The template is hidden and kept under the list itself, outside the content, so the content's
    // layout doesn't place it as an item.
    SceneObjectExtensions::SetUIActive(item, false);
    item->GetTransform()->SetParent(GetTransform(), true);
  }
  if (velk::GridLayoutGroup* grid = Grid()) {
    initOffect = LoopHorizontal ? grid->GetPadding().top : grid->GetPadding().left;
  }
}

void ULoopScrollAreaBase::OnEnable() {
  velk::UIBehaviour::OnEnable();
  ListenBar(m_HorizontalScrollbar.Get(), true, true);
  ListenBar(m_VerticalScrollbar.Get(), false, true);
  // Registering brings a PostLayout call, which sets m_HasRebuiltLayout again after OnDisable has
  // cleared it.
  velk::CanvasUpdateRegistry::RegisterForLayoutRebuild(*this);
}

void ULoopScrollAreaBase::OnDisable() {
  velk::CanvasUpdateRegistry::Unregister(*this);
  ListenBar(m_HorizontalScrollbar.Get(), true, false);
  ListenBar(m_VerticalScrollbar.Get(), false, false);
  // The layout may change while the list is disabled, so the next use must wait for a fresh one.
  // The velocity is dropped so that an old fling doesn't resume on enabling.
  m_HasRebuiltLayout = false;
  m_Velocity = {};
  StopScrolls();
  velk::LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
  velk::UIBehaviour::OnDisable();
}

void ULoopScrollAreaBase::OnDestroy() {
  StopScrolls();
  velk::UIBehaviour::OnDestroy();
  // Clearing the delegates releases the references they hold to their listeners.
  OnScrollBeginDrag.Clear();
  OnScrollEndDrag.Clear();
}

}  // namespace Velk::UI
