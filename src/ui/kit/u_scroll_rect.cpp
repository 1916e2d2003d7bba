/*
 * Adds self-running moves, a drag lock and drag and change events to the toolkit's scroll
 * rectangle. The glide to a target and the stepped move to the end each live in an optional that
 * `Update` advances while it is filled. Both clear their optional before calling back, so a
 * callback can start another move. Beginning a drag, disabling and destroying drop both moves
 * without calling their callbacks.
 */
#include "ui/kit/u_scroll_rect.h"

#include <algorithm>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Velk::UI {
namespace {

// Squared lengths, compared without taking a root: 1e-10 stands for 0.00001 units and 0.25 for
// half a unit.
constexpr float kStillDistanceSq = 1e-10f;
constexpr float kSnapDistanceSq = 0.25f;
// Share of the remaining distance covered per second, so a frame of 0.016 s covers 16% of it.
constexpr float kGlideRate = 10.0f;

}  // namespace

// The horizontal axis wins when both are on.
float UScrollRect::ScrollPosition() const {
  return ScrollsHorizontally() ? GetHorizontalNormalizedPosition()
                               : GetVerticalNormalizedPosition();
}

void UScrollRect::SetScrollPosition(float position) {
  if (ScrollsHorizontally()) {
    SetHorizontalNormalizedPosition(position);
  } else {
    SetVerticalNormalizedPosition(position);
  }
  velk::Canvas::ForceUpdateCanvases();
}

void UScrollRect::ResetPosition() { SetScrollPosition(1.0f); }
void UScrollRect::ResetMinValuePosition() { SetScrollPosition(0.0f); }

void UScrollRect::SetMovementType(int32_t type) {
  // Checked before the cast, which would otherwise produce a value that names no movement type.
  if (type < 0 || type > 2) {
    velk::LogError("Scroll movement type {} is not 0, 1 or 2", type);
    return;
  }
  velk::ScrollRect::SetMovementType(static_cast<MovementType>(type));
}

void UScrollRect::SetHorizontalOrVer(int32_t type) {
  SetHorizontal(type == 1 || type == 3);
  SetVertical(type == 2 || type == 3);
}

void UScrollRect::BanScrollDrag(bool ban) {
  // A repeated ban must stop here: it would save the axes already switched off, and lifting the
  // ban would then leave them off.
  if (ban == _banScrollDrag) return;
  _banScrollDrag = ban;
  if (ban) {
    _lastHorizontal = GetHorizontal();
    _lastVertical = GetVertical();
    SetHorizontal(false);
    SetVertical(false);
  } else {
    // Brings back the axes as they were when the ban began, replacing any set in between.
    SetHorizontal(_lastHorizontal);
    SetVertical(_lastVertical);
  }
}

void UScrollRect::StopMoves() {
  _move.reset();
  _toEnd.reset();
}

void UScrollRect::BringViewToTargetTrans(velk::Transform* target, velk::Vector2 offset,
                                         bool bImmediateFinish, velk::Delegate<void()> finishCb) {
  // An earlier glide is dropped without its callback, even if the new request then fails.
  _move.reset();
  velk::RectTransform* content = GetContent();
  if (!target || !content) {
    velk::LogError("Scroll rect {}: no {} to bring into view", GetName(),
                   target ? "content" : "target");
    return;
  }
  const velk::Vector3 local = content->InverseTransformPoint(target->GetPosition());
  const velk::Vector2 current = content->GetAnchoredPosition();
  // Moving the content by the negated local position brings the target to the offset: a target at
  // (0, -300) with no offset gives a goal of (0, 300). An axis that is switched off keeps its
  // current position.
  velk::Vector2 goal = offset - velk::Vector2{local.x, local.y};
  if (!GetHorizontal()) goal.x = current.x;
  if (!GetVertical()) goal.y = current.y;
  velk::Canvas::ForceUpdateCanvases();
  if (bImmediateFinish) {
    content->SetAnchoredPosition(goal);
    finishCb();
    velk::Canvas::ForceUpdateCanvases();
    return;
  }
  // `last` starts empty, so the first step cannot be taken for a stalled one.
  _move = Move{goal, std::nullopt, std::move(finishCb)};
}

void UScrollRect::BringViewToEnd(bool bImmediateFinish, velk::Delegate<void()> finishCb) {
  _toEnd.reset();
  const float start = GetVerticalNormalizedPosition();
  // Nothing is left to lower at 0 or below, so the callback runs within this call; a position
  // below 0 is first brought back to 0.
  if (start <= 0.0f || bImmediateFinish) {
    if (start != 0.0f) SetVerticalNormalizedPosition(0.0f);
    finishCb();
    return;
  }
  // From 1.0 each step lowers the position by 0.2. The zero wait lets the first step run in the
  // next `Update`.
  _toEnd = ToEnd{start / float(kEndSteps), kEndSteps, 0.0f, std::move(finishCb)};
}

void UScrollRect::StepMove(Move& move) {
  velk::RectTransform* content = GetContent();
  // Content that has gone ends the glide, and the callback still runs.
  bool done = !content;
  if (content) {
    const velk::Vector2 position = content->GetAnchoredPosition();
    if (move.last && (position - *move.last).SqrMagnitude() < kStillDistanceSq) {
      done = true;
    } else {
      // Capped at 1 so that a long frame lands on the goal: 0.2 s would otherwise give 2 and
      // overshoot by the whole distance.
      const float fraction = std::min(kGlideRate * velk::Time::DeltaTime(), 1.0f);
      velk::Vector2 next = position + (move.goal - position) * fraction;
      if ((move.goal - next).SqrMagnitude() < kSnapDistanceSq) {
        next = move.goal;
        done = true;
      }
      content->SetAnchoredPosition(next);
      // A step that left the content where it was (held by its bounds) ends the move.
      move.last = position;
      // Reaching the right end or top finishes the glide, even short of the goal.
      if (ScrollPosition() >= 1.0f) done = true;
    }
  }
  if (!done) return;
  // `move` refers to the value inside `_move`, so the callback is taken out before the reset
  // destroys it. Calling it last keeps a glide it starts from being wiped.
  velk::Delegate<void()> finishCb = std::move(move.finishCb);
  _move.reset();
  finishCb();
  velk::Canvas::ForceUpdateCanvases();
}

void UScrollRect::StepToEnd(ToEnd& toEnd) {
  toEnd.wait -= velk::Time::DeltaTime();
  if (toEnd.wait > 0.0f) return;
  // At most one step runs per update, however long the frame was.
  toEnd.wait = kEndStepInterval;
  --toEnd.left;
  // The last step goes to exactly 0, so rounding in the subtractions leaves no remainder.
  const float next =
      toEnd.left == 0 ? 0.0f : std::max(GetVerticalNormalizedPosition() - toEnd.step, 0.0f);
  SetVerticalNormalizedPosition(next);
  if (toEnd.left > 0 && next > 0.0f) return;
  velk::Delegate<void()> finishCb = std::move(toEnd.finishCb);
  _toEnd.reset();
  finishCb();
}

void UScrollRect::Update() {
  velk::ScrollRect::Update();
  if (_move) StepMove(*_move);
  // Tested after the glide, so a move to the end started by the glide's callback takes its first
  // step in this same update.
  if (_toEnd) StepToEnd(*_toEnd);
}

void UScrollRect::OnBeginDrag(velk::PointerEventData& eventData) {
  velk::ScrollRect::OnBeginDrag(eventData);
  // Stopped before the listeners hear of the drag, so a move one of them starts is kept.
  StopMoves();
  OnScrollBeginDrag();
}

void UScrollRect::OnEndDrag(velk::PointerEventData& eventData) {
  velk::ScrollRect::OnEndDrag(eventData);
  OnScrollEndDrag();
}

void UScrollRect::OnValueChanged(velk::Vector2) { OnScrollRectChange(); }

void UScrollRect::OnEnable() {
  velk::ScrollRect::OnEnable();
  // `OnDisable` removes an equal delegate; the two must stay paired, or enabling again would add a
  // second listener.
  AddValueChangedListener(velk::Delegate<void(velk::Vector2)>(this, &UScrollRect::OnValueChanged));
}

void UScrollRect::OnDisable() {
  RemoveValueChangedListener(
      velk::Delegate<void(velk::Vector2)>(this, &UScrollRect::OnValueChanged));
  StopMoves();
  velk::ScrollRect::OnDisable();
}

void UScrollRect::OnDestroy() {
  velk::ScrollRect::OnDestroy();
  StopMoves();
  GetOnValueChanged().RemoveAllListeners();
  OnScrollBeginDrag.Clear();
  OnScrollEndDrag.Clear();
}

}  // namespace Velk::UI
