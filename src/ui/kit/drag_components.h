// Drags on UI elements for script-built screens. `UDragComponent` reports drag deltas to the
// scripts and hands every drag event on to the scroll views under the finger, so that a draggable
// element inside a list does not stop it scrolling. `UDragPanel` moves layers sideways with the
// finger, springs them back and turns a long swipe into a page turn. `UOnlyDragPanel` turns taps,
// drags and pinches into script callbacks. Components of the element; main thread only.
#pragma once

#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/ui/event_data.h"
#include "engine/ui/ui_behaviour.h"

namespace velk {
class RectTransform;
}  // namespace velk

namespace Velk::UI {

class VELK_REFLECT UDragComponent : public velk::UIBehaviour,
                                    public velk::BeginDragHandler,
                                    public velk::DragHandler,
                                    public velk::EndDragHandler {
 public:
  using AxisAction = velk::Delegate<void(float)>;
  using EndAction = velk::Delegate<void()>;

  /// Each replaces the callback it sets; null clears it.
  void AddHorListener(AxisAction callback) { m_HorizontalAction = std::move(callback); }
  void AddVerListener(AxisAction callback) { m_VerticalAction = std::move(callback); }
  void AddEndDragListener(EndAction callback) { m_EndDragAction = std::move(callback); }

  VELK_NATIVE void OnBeginDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnEndDrag(velk::PointerEventData& eventData) override;

  /// The scroll views that receive this drag's events.
  VELK_NATIVE size_t ScrollViewCount() const { return m_ScrollList.size(); }

  /// Only the larger axis of each movement is reported (the horizontal one on a tie).
  VELK_FIELD bool isOneDirection = true;

 private:
  template <class Handler, class Call>
  void Forward(Call&& call);

  AxisAction m_HorizontalAction;
  AxisAction m_VerticalAction;
  EndAction m_EndDragAction;
  std::vector<velk::Weak<velk::Component>> m_ScrollList;
  std::vector<velk::RaycastResult> m_RayResult;
};

/// One layer that `UDragPanel` moves, with its share of the finger's movement.
struct VELK_REFLECT dragMoveLayer {
  VELK_FIELD velk::Weak<velk::RectTransform> rectTrans;
  VELK_FIELD float dragSpeed = 1.0f;
  VELK_FIELD velk::Vector2 beginPos;
};

class VELK_REFLECT UDragPanel : public velk::UIBehaviour,
                                public velk::BeginDragHandler,
                                public velk::DragHandler,
                                public velk::EndDragHandler {
 public:
  /// A layer closer than this to its rest x counts as home.
  VELK_NATIVE static constexpr float kHomeDistance = 0.1f;
  VELK_NATIVE static constexpr float kSpringRate = 10.0f;

  VELK_NATIVE void OnBeginDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnEndDrag(velk::PointerEventData& eventData) override;

  VELK_FIELD velk::Vector2 beginPos;
  VELK_FIELD velk::Vector2 endPos;
  VELK_FIELD bool bReset = false;
  /// A swipe turns a page beyond this share of half the screen's width.
  VELK_FIELD float switchLimit = 0.5f;
  VELK_FIELD std::vector<dragMoveLayer> dragLayers;
  /// Invoked by a swipe toward the right.
  VELK_FIELD velk::Delegate<void()> turnLeft;
  /// Invoked by a swipe toward the left.
  VELK_FIELD velk::Delegate<void()> turnRight;

 protected:
  void Start() override;
  void Update() override;
};

class VELK_REFLECT UOnlyDragPanel : public velk::UIBehaviour,
                                    public velk::PointerClickHandler,
                                    public velk::BeginDragHandler,
                                    public velk::DragHandler,
                                    public velk::EndDragHandler {
 public:
  using Action = velk::Delegate<void()>;
  using DragAction = velk::Delegate<void(velk::Vector2)>;
  using ScaleAction = velk::Delegate<void(float)>;

  /// Stores all four callbacks, replacing the previous ones.
  void RegiestEvent(Action clickCb, DragAction dragCb, Action dragEndCb, ScaleAction scaleCb);

  VELK_NATIVE void OnPointerClick(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnBeginDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnEndDrag(velk::PointerEventData& eventData) override;

  VELK_FIELD bool bDrag = false;

 private:
  Action clickAction;
  Action dragEndCb;
  DragAction dragEvent;
  ScaleAction scaleEvent;
};

}  // namespace Velk::UI
