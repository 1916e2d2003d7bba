// Pages through a horizontal row of equally wide items one page at a time, like a carousel: a
// flick or a button slides every item one slot over in a timed turn that snaps at its end, and
// with looping on the item leaving one end moves to the other. The row is the active children of
// `RootTrans`, laid out once by its layout group and positioned by this component from then on.
// A component of the screen; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/ui_behaviour.h"

namespace velk {
class LayoutGroup;
class RectTransform;
}  // namespace velk

namespace Velk::UI {

class VELK_REFLECT UScrollviewSlide : public velk::UIBehaviour, public velk::EndDragHandler {
 public:
  enum class VELK_REFLECT MoveDirection : int32_t { None = 0, Left = 1, Right = 2 };

  /// Progress past which a turn snaps to its end.
  VELK_NATIVE static constexpr float kSnapProgress = 0.95f;
  /// `m_moveProcess` of a turn completed at once.
  VELK_NATIVE static constexpr float kCompleted = 2.0f;

  UScrollviewSlide();
  ~UScrollviewSlide() override;

  void SetLoop(bool loop) { Loop = loop; }
  void SetCanMove(bool canMove) { m_bCanMove = canMove; }
  /// Lays the row out once with its layout group, takes the slot bounds, then turns the group off.
  void SetRootBounds(int32_t childNum);
  /// Back to idle on page 1 without moving anything.
  void ExternalReset();
  void ResetToFirst();
  /// Shows the 1-based page `index` at once.
  void JumpToIndex(int32_t index);
  /// A flick whose last movement is long enough turns a page.
  VELK_NATIVE void OnEndDrag(velk::PointerEventData& eventData) override;
  void ExteralMoveNextLeft();
  void ExteralMoveNextRight();

  VELK_NATIVE int32_t CurrentIndex() const { return m_curIndex; }
  VELK_NATIVE bool IsMoving() const { return m_bMove; }

  VELK_FIELD float ItemSide = 1440.0f;
  VELK_FIELD float MoveSpeed = 3.0f;
  VELK_FIELD float DragValue = 5.0f;
  VELK_FIELD velk::Delegate<void(int32_t)> OnPageChange;
  VELK_FIELD bool Loop = false;
  VELK_FIELD velk::Weak<velk::RectTransform> RootTrans;
  VELK_FIELD bool BCanDragMove = true;
  VELK_FIELD bool BNoMoveTween = false;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool GetCanMove() const;
  void MoveNext();
  velk::Routine Slide(MoveDirection direction);
  void SlideStep(MoveDirection direction);
  void EndTurn(MoveDirection direction);
  void CacheChildPos();
  /// Every item one slot to the right of the slots read last, the last item to the front.
  void ShiftRight();
  void ImmediateComplete();
  void StopSlide();
  void OnEndOfFrame();
  float SlotPitch() const { return ItemSide + m_spaceingX; }

  velk::Vector2 m_leftPos;
  velk::Vector2 m_rightPos;
  MoveDirection m_direction = MoveDirection::None;
  std::vector<velk::Vector2> m_posList;
  std::vector<velk::Weak<velk::RectTransform>> m_childCache;
  float m_moveProcess = 0.0f;
  int32_t m_curIndex = 0;
  int32_t m_maxIndex = -1;
  velk::RoutineId m_moveCor;
  bool m_bMove = false;
  velk::Weak<velk::LayoutGroup> m_layoutGroup;
  float m_spaceingX = 0.0f;
  bool m_bCanMove = true;
  velk::RoutineRunner _routines;
  bool _hooked = false;
};

}  // namespace Velk::UI
