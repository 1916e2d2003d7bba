/*
 * Turns the engine's raw touches into a press, release, drag or pinch state per tick. `Tick`
 * filters the touches into `_validTouchList`, clears the state when there are none or one lies
 * outside the fitted view, tests the first finger against the UI, then runs the one-finger or
 * two-finger step. Queries such as `isTap3DInput` read the flags the last tick left. The steps
 * record `_oldTouchCount` and the last phases so that a later tick can tell what the fingers did
 * before.
 */
#include "ui/kit/u_input.h"

#include <algorithm>
#include <span>

#include "core/defines/game_define.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/event_system.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "shell/settings/game_settings.h"
#include "ui/kit/screen_fit.h"
#include "ui/kit/ui_prefab_manifest.h"

namespace {

using velk::TouchPhase;

constexpr size_t kTouchListCapacity = 10;

std::span<const velk::Touch> EngineTouches() { return velk::Input::Touches(); }

}  // namespace

UInput::UInput() {
  _validTouchList.reserve(kTouchListCapacity);
  SetScreenIgnorePer(_ignoreScreenSidePer);
}

velk::Vector2 UInput::TapPosition() const {
  std::span<const velk::Touch> touches = EngineTouches();
  return touches.size() == 1 ? touches.front().position : velk::Vector2::Zero();
}

void UInput::SetMultiTouchEnabled(bool enabled) {
  if (enabled == _multiTouchEnabled) return;
  _multiTouchEnabled = enabled;
  velk::Input::SetMultiTouchEnabled(enabled);
}

void UInput::ChangeMultiTouch(bool enabled) {
  // The event goes to Lua before the setting changes, and also when the value is the same and the
  // setter returns early.
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::SetMultiTouchEvent);
  Instance()->SetMultiTouchEnabled(enabled);
}

void UInput::SetScreenIgnorePer(float ignore) {
  const float width = float(GameSettings::GetScreenWidth());
  // A width of 1000 and an `ignore` of 0.1 keep x from 100 to 900.
  _minScreenX = width * ignore;
  _maxScreenX = width - _minScreenX;
}

int UInput::GetTouchCount() {
  _validTouchList.clear();
  std::span<const velk::Touch> touches = EngineTouches();
  if (touches.empty()) return 0;
  for (const velk::Touch& touch : touches) {
    if (touch.position.x >= _minScreenX && touch.position.x <= _maxScreenX) {
      _validTouchList.push_back(touch);
    }
  }
  // Fingers that all lie in the side margins still count as one: with a range of 100 to 900,
  // touches at 50 and 950 leave the first of them. A count of zero therefore means no touch at
  // all.
  if (_validTouchList.empty()) _validTouchList.push_back(touches.front());
  return int(_validTouchList.size());
}

velk::Touch UInput::GetTouch(int index) const {
  if (index >= 0 && size_t(index) < _validTouchList.size()) return _validTouchList[size_t(index)];
  return velk::Input::GetTouch(index);
}

// Goes through the raw touches, so a finger in the side margin counts as a change too.
bool UInput::TouchCountChage() const {
  for (const velk::Touch& touch : EngineTouches()) {
    if (touch.phase == TouchPhase::Began || touch.phase == TouchPhase::Canceled ||
        touch.phase == TouchPhase::Ended) {
      return true;
    }
  }
  return false;
}

bool UInput::isTap3DInput() const { return !isTapUI && isTapScreen(); }

bool UInput::isTapScreen() const { return _isDrag || _isPress || _isRelease || _isInputScale; }

std::string UInput::TapPanelName() const {
  if (!isTapUI || !tapUIObj) return std::string();
  const auto* manifest =
      tapUIObj->GetComponentInParent<::UI::StaticBindComponent::UIPrefabManifest>(true);
  return manifest ? manifest->GetName() : std::string();
}

bool UInput::CheckDragScreenEdge() const {
  const velk::Vector2 limit = GameDefine::DragLegionEdgeLimit();
  const velk::Vector2 tap = TapPosition();
  const float width = float(GameSettings::GetScreenWidth());
  // With a limit of 50 on a width of 1000, x up to 50 or from 950 on is at the edge.
  const float height = float(GameSettings::GetScreenHeight());
  return tap.x <= limit.x || tap.y <= limit.y || limit.x >= width - tap.x ||
         limit.y >= height - tap.y;
}

bool UInput::TestOverUI() {
  tapUIObj.Reset();
  const velk::EventSystem* events = velk::EventSystem::Current();
  if (!events) return false;
  // The front-most graphic under the finger is what the event system's pointer ray meets.
  const std::vector<velk::RaycastResult> hits = events->RaycastAll(_touch1.position);
  velk::SceneObject* hit = hits.empty() ? nullptr : hits.front().object.Get();
  // Kept even when the object's tag lets drags through; the result is then false although
  // `tapUIObj` is set.
  tapUIObj = hit;
  return hit && !hit->CompareTag(GameDefine::TAG_NAME_NOT_BLOCK_DRAG);
}

void UInput::Tick(float) {
  _isMoving = false;
  isTapUI = false;
  _isScrollToDrag = false;
  const int count = GetTouchCount();
  if (count == 0) {
    _isDrag = false;
    _isPress = false;
    _isRelease = false;
    _isInputScale = false;
    isTouchChange = false;
    _oldTouchCount = 0;
    curTouchCount = 0;
    // Two fingers held still and lifted in the same frame end the touch here.
    if (_lastPhase1 == TouchPhase::Stationary && _lastPhase2 == TouchPhase::Stationary) {
      // Set after the clearing above and for one tick only: the phases become `Ended` below, so
      // the next empty tick gives no release.
      _isRelease = true;
    }
    _lastPhase1 = TouchPhase::Ended;
    _lastPhase2 = TouchPhase::Ended;
    return;
  }
  // Fitted to the design aspect, a touch on the bars outside the camera cancels every touch: no
  // press, release, drag or pinch comes of this frame, not even the release of two still fingers.
  const bool outside =
      Velk::UI::ScreenFit::IsNeedAdjust &&
      std::any_of(_validTouchList.begin(), _validTouchList.end(), [](const velk::Touch& touch) {
        return !Velk::UI::ScreenFit::IsInputValidate(touch.position);
      });
  if (outside) {
    _isPress = false;
    _isRelease = false;
    _isDrag = false;
    _isInputScale = false;
    curTouchCount = 0;
    _lastPhase1 = TouchPhase::Ended;
    _lastPhase2 = TouchPhase::Ended;
    return;
  }

  // Must be set before `TestOverUI`, which casts its ray from `_touch1`.
  _touch1 = _validTouchList.front();
  isTapUI = TestOverUI();
  // Checked before `TickOneTouch` overwrites `_oldTouchCount` with 1: one finger of a pair has
  // gone and the other carries on as a drag.
  if (count == 1 && _oldTouchCount >= 2 && _touch1.phase != TouchPhase::Ended) {
    _isScrollToDrag = true;
  }
  if (count == 1) {
    TickOneTouch(_touch1);
  } else {
    TickTwoTouches(count);
  }
}

void UInput::TickOneTouch(const velk::Touch& touch) {
  _isInputScale = false;
  _oldTouchCount = 1;
  curTouchCount = 1;
  switch (touch.phase) {
    case TouchPhase::Began:
      _isPress = true;
      _isRelease = false;
      isTouchChange = true;
      curTouchPos = touch.position;
      oldTouchPos = touch.position;
      break;
    case TouchPhase::Ended:
      _isDrag = false;
      _isPress = false;
      _isRelease = true;
      isTouchChange = true;
      curTouchPos = touch.position;
      _beforeMoveDelta = 0.0f;
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      _isPress = false;
      _isRelease = false;
      dragDelta = touch.deltaPosition;
      oldTouchPos = curTouchPos;
      curTouchPos = touch.position;
      // Sums the squared steps, not the distance covered: two moves of (3, 4) give 25 + 25 = 50.
      // Jitter below `ignoreTouchLengthMin` is no drag yet, and since moving only adds to the sum,
      // holding still or moving back does not end a drag. The `Ended` case sets it back to zero.
      _beforeMoveDelta += touch.deltaPosition.SqrMagnitude();
      _isDrag = _beforeMoveDelta >= ignoreTouchLengthMin;
      _isMoving = _isDrag && touch.phase == TouchPhase::Moved;
      break;
    case TouchPhase::Canceled:
      break;
  }
  // Back from a pinch, the drag carries on from here without a jump.
  if (_isScrollToDrag) oldTouchPos = curTouchPos;
  _lastPhase1 = touch.phase;
  // With one finger the second phase counts as ended, so the release of two still fingers in
  // `Tick` cannot follow from a single touch.
  _lastPhase2 = TouchPhase::Ended;
}

// `count` must be at least 2, as index 1 is read unchecked; fingers beyond the second take no part
// in the distance.
void UInput::TickTwoTouches(int count) {
  _oldTouchCount = 2;
  curTouchCount = count;
  _isPress = false;
  _touch2 = _validTouchList[1];
  if (TouchCountChage()) {
    // The fingers changed: this tick starts a measurement and pinches by nothing, also when the
    // last tick pinched (both fingers lifted together, or a third one landing).
    isTouchChange = true;
    _isInputScale = false;
    oldTouchPos1 = _touch1.position;
    oldTouchPos2 = _touch2.position;
    // Set only here, so the centre stays put while the fingers move.
    scaleCenterPos = (oldTouchPos1 + oldTouchPos2) * 0.5f;
    return;
  }
  isTouchChange = false;
  if (_touch1.phase == TouchPhase::Moved || _touch2.phase == TouchPhase::Moved) {
    _isInputScale = true;
    curTouchPos1 = _touch1.position;
    curTouchPos2 = _touch2.position;
    curDistance = velk::Vector2::Distance(curTouchPos1, curTouchPos2);
    oldDistance = velk::Vector2::Distance(oldTouchPos1, oldTouchPos2);
    // Fingers 100 apart that spread to 130 give 30 times `TouchScaleFactor`; closing in flips the
    // sign. The positions then become the new base, so each tick reports only its own change.
    scaleValue = (curDistance - oldDistance) * TouchScaleFactor;
    oldTouchPos1 = curTouchPos1;
    oldTouchPos2 = curTouchPos2;
  } else {
    _isInputScale = false;
  }
  _lastPhase1 = _touch1.phase;
  _lastPhase2 = _touch2.phase;
  _isDrag = false;
}
