// Turns pointer input (the mouse and every finger) into UI events: it raycasts the graphics under
// each pointer and sends enter, exit, down, up, click, drag and scroll events to the nearest
// handlers. One per scene, on any object; the input layer feeds it every frame. While enabled it
// takes the mouse's wheel wherever a graphic lies under the mouse, so that the wheel scrolls a
// list there instead of pinching what lies behind the interface.
#pragma once

#include <map>
#include <span>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/ui_behaviour.h"

namespace velk {

/// One pointer's state in a frame, as the input layer reports it.
struct VELK_REFLECT PointerInput {
  /// Touches by finger from 0; the mouse buttons are -1 (left), -2 (right) and -3 (middle).
  VELK_FIELD int pointerId = -1;
  VELK_FIELD Vector2 position;
  VELK_FIELD bool pressed = false;
  VELK_FIELD Vector2 scrollDelta;
};

class VELK_REFLECT EventSystem : public UIBehaviour {
 public:
  /// The enabled event system, or null.
  static EventSystem* Current();

  /// Pixels a pointer moves before a press becomes a drag.
  int GetPixelDragThreshold() const { return _pixelDragThreshold; }
  void SetPixelDragThreshold(int pixels) { _pixelDragThreshold = pixels; }
  /// Presses closer together than this many seconds count up `clickCount`.
  static constexpr float kDoubleClickTime = 0.3f;

  /// Handles one frame of input: every listed pointer, and the release of pointers that were
  /// down and are no longer listed (a lifted finger).
  VELK_NATIVE void ProcessPointers(std::span<const PointerInput> pointers);
  /// Every graphic under a screen point that takes raycasts, front-most first.
  VELK_NATIVE std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;
  /// True while some pointer is over a UI object.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  /// The state of a pointer that is down or hovering, or null.
  PointerEventData* GetPointerData(int pointerId) const;

  /// Sends a submit event to the selected object's handlers (keyboard or pad confirm).
  void SendSubmit(SceneObject* target);
  /// Sends the wheel's `notches` (positive away from the user) as a scroll event to the nearest
  /// scroll handler under `screenPoint`.
  VELK_NATIVE void ScrollAt(Vector2 screenPoint, float notches);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  PointerEventData& DataFor(int pointerId);
  void ProcessPress(PointerEventData& data, bool pressed, bool released);
  void ProcessMove(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  /// Sends exits and enters for the change of the hovered object, sparing the ancestors both
  /// have in common.
  void HandleEnterAndExit(PointerEventData& data, SceneObject* newEnter);
  /// Releases a pointer as if it were lifted (a finger that left, a disabled system).
  void Release(PointerEventData& data);
  /// The input layer's question: does the enabled event system have a graphic at this point?
  static bool TakesWheelAt(Vector2 screenPoint);

  VELK_FIELD int _pixelDragThreshold = 10;
  std::map<int, Ref<PointerEventData>> _pointers;
  /// The mouse's record for the wheel, which scrolls without pressing or hovering.
  Ref<PointerEventData> _wheel;
  std::vector<PointerInput> _frameInput;
};

}  // namespace velk
