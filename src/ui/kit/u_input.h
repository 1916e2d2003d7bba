// The touch state of one frame, built from the engine's touch list: press and release of a single
// finger, its drag and movement, a two-finger pinch with its amount and centre, the finger's
// positions and whether it is over the UI. Touches in a narrow band along each side of the screen
// are left out while another finger is down. Not a module: the world input ticks it first thing in
// each frame, and other users (the card mode, skill release, drag-only panels) tick it in their own
// turns. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/input/input.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"

namespace velk {
class SceneObject;
}

class VELK_REFLECT UInput : public ManagerBase<UInput> {
 public:
  /// The pinch amount per pixel of change in the fingers' distance.
  static constexpr float TouchScaleFactor = 5.0f;
  /// The share of the screen's width, on each side, whose touches count only when alone.
  static constexpr float kDefaultIgnoreScreenSidePer = 0.05f;

  /// Reads the engine's touches and rebuilds the state; `deltaTime` is not used.
  void Tick(float deltaTime) override;

  // The single touch and the pinch, with the scripts' bans applied.
  VELK_PROPERTY bool isPress() const { return _isPress && !banTapScreen; }
  VELK_PROPERTY bool isRelease() const { return _isRelease && !banTapScreen; }
  VELK_PROPERTY bool isDrag() const { return _isDrag && !banDragScreen; }
  VELK_PROPERTY bool isMoving() const { return _isMoving && !banDragScreen; }
  VELK_PROPERTY bool isInputScale() const { return _isInputScale && !banScaleScreen; }

  /// The engine's first touch while it reports exactly one, else zero; the side bands do not
  /// apply.
  VELK_PROPERTY velk::Vector2 TapPosition() const;
  VELK_PROPERTY VELK_NAME("multiTouchEnabled") bool GetMultiTouchEnabled() const {
    return _multiTouchEnabled;
  }
  /// Sets the engine's multi-touch switch when the value changes.
  VELK_PROPERTY VELK_NAME("multiTouchEnabled") void SetMultiTouchEnabled(bool enabled);
  /// Tells the scripts (event 9580), then switches multi-touch of the world input.
  VELK_NATIVE static void ChangeMultiTouch(bool enabled);

  /// Accepts touches whose x lies within `ignore` of the screen's width from neither side.
  void SetScreenIgnorePer(float ignore);
  /// Fills the list of accepted touches and returns its count; when every touch lies in a side
  /// band, the first one counts anyway.
  int GetTouchCount();
  /// The accepted touch of that index; past the list's end, the engine's own touch of that index.
  velk::Touch GetTouch(int index) const;
  /// Some engine touch began, ended or was cancelled in this frame.
  bool TouchCountChage() const;
  /// Touch activity on the world: off the UI and a drag, press, release or pinch (bans ignored).
  bool isTap3DInput() const;
  /// Any drag, press, release or pinch, over the UI or not (bans ignored).
  bool isTapScreen() const;
  /// The name of the UI panel under the finger; empty when the finger is not over the UI.
  std::string TapPanelName() const;
  /// The finger rests near a screen edge (within `GameDefine.DragLegionEdgeLimit`).
  bool CheckDragScreenEdge() const;

  VELK_FIELD bool isTapUI = false;
  velk::Weak<velk::SceneObject> tapUIObj;
  VELK_FIELD bool isTouchChange = false;
  VELK_FIELD int curTouchCount = 0;
  VELK_FIELD velk::Vector2 dragDelta;
  VELK_FIELD float scaleValue = 0.0f;
  /// The midpoint of the two fingers when the pinch began.
  VELK_FIELD velk::Vector2 scaleCenterPos;
  /// The drag threshold: squared pixels, summed over the frames of a touch.
  VELK_FIELD float ignoreTouchLengthMin = 5.0f;
  /// The camera controllers ignore a frame's movement whose squared length reaches this.
  VELK_FIELD float ignoreTouchLengthMax = 1000000.0f;
  VELK_FIELD velk::Vector2 curTouchPos;
  VELK_FIELD velk::Vector2 oldTouchPos;
  VELK_FIELD bool banTapScreen = false;
  VELK_FIELD bool banDragScreen = false;
  VELK_FIELD bool banScaleScreen = false;
  VELK_FIELD velk::Vector2 curTouchPos1;
  VELK_FIELD velk::Vector2 curTouchPos2;
  VELK_FIELD velk::Vector2 oldTouchPos1;
  VELK_FIELD velk::Vector2 oldTouchPos2;
  VELK_FIELD float oldDistance = 0.0f;
  VELK_FIELD float curDistance = 0.0f;

 private:
  friend class ManagerBase<UInput>;
  UInput();

  /// Remembers the UI object under the finger; true when it blocks the world.
  bool TestOverUI();
  void TickOneTouch(const velk::Touch& touch);
  void TickTwoTouches(int count);

  bool _isPress = false;
  bool _isRelease = false;
  bool _isDrag = false;
  bool _isMoving = false;
  bool _isInputScale = false;
  bool _isScrollToDrag = false;
  float _beforeMoveDelta = 0.0f;
  bool _multiTouchEnabled = true;
  float _ignoreScreenSidePer = kDefaultIgnoreScreenSidePer;
  float _minScreenX = 0.0f;
  float _maxScreenX = 0.0f;
  std::vector<velk::Touch> _validTouchList;
  velk::Touch _touch1;
  velk::Touch _touch2;
  int _oldTouchCount = 0;
  velk::TouchPhase _lastPhase1 = velk::TouchPhase::Ended;
  velk::TouchPhase _lastPhase2 = velk::TouchPhase::Ended;
};
