// The kit's scroll rectangle: it tells the scripts when a drag begins and ends and when the view
// moves, brings a child or the end into view, and can be locked against dragging. A component of
// the panel that holds it; its moves end with it, when it is disabled and when a drag begins.
// `UScrollbar` and `UDropdown` are the kit's names for the toolkit's scrollbar and dropdown.
#pragma once

#include <optional>

#include "engine/base/delegate.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"

namespace velk {
class Transform;
}

namespace Velk::UI {

class VELK_REFLECT UScrollRect : public velk::ScrollRect {
 public:
  /// Steps of the move to the end, and the seconds between them.
  static constexpr int kEndSteps = 5;
  static constexpr float kEndStepInterval = 0.004f;

  /// The scrolling axis to its right end or top.
  void ResetPosition();
  /// The scrolling axis to its left end or bottom.
  void ResetMinValuePosition();
  /// Glides the content until `target` sits at `offset` in the content's space.
  void BringViewToTargetTrans(velk::Transform* target, velk::Vector2 offset, bool bImmediateFinish,
                              velk::Delegate<void()> finishCb);
  /// Lowers the vertical position to 0 in a few steps, then calls `finishCb`.
  void BringViewToEnd(bool bImmediateFinish, velk::Delegate<void()> finishCb);
  void CallBeginDrag() { OnScrollBeginDrag(); }
  void CallEndDrag() { OnScrollEndDrag(); }
  /// 0 unrestricted, 1 elastic, 2 clamped; other values are logged and ignored.
  void SetMovementType(int32_t type);
  /// 0 neither axis, 1 horizontal, 2 vertical, 3 both.
  void SetHorizontalOrVer(int32_t type);
  void BanScrollDrag(bool ban);

  // The scripts may pass drags on to the scroll rectangle too.
  void OnBeginDrag(velk::PointerEventData& eventData) override;
  void OnEndDrag(velk::PointerEventData& eventData) override;

  VELK_NATIVE bool IsMoving() const { return _move.has_value() || _toEnd.has_value(); }

  velk::MulticastDelegate<void()> OnScrollBeginDrag;
  velk::MulticastDelegate<void()> OnScrollEndDrag;
  velk::Delegate<void()> OnScrollRectChange;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  struct Move {
    velk::Vector2 goal;
    std::optional<velk::Vector2> last;
    velk::Delegate<void()> finishCb;
  };
  struct ToEnd {
    float step = 0.0f;
    int left = kEndSteps;
    float wait = 0.0f;
    velk::Delegate<void()> finishCb;
  };

  bool ScrollsHorizontally() const { return GetHorizontal(); }
  void SetScrollPosition(float position);
  float ScrollPosition() const;
  void StopMoves();
  void StepMove(Move& move);
  void StepToEnd(ToEnd& toEnd);
  void OnValueChanged(velk::Vector2 position);

  std::optional<Move> _move;
  std::optional<ToEnd> _toEnd;
  bool _banScrollDrag = false;
  bool _lastHorizontal = false;
  bool _lastVertical = false;
};

class VELK_REFLECT UScrollbar : public velk::Scrollbar {};

class VELK_REFLECT UDropdown : public velk::Dropdown {};

}  // namespace Velk::UI
