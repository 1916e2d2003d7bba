/*
 * Tick refreshes the touch state, lets HandleTouch turn it into script events, and then decides
 * whether the camera controller runs. Two flags last between frames: _bPressInUI remembers where
 * the gesture began, and _bCameraNeedUpdate whether the camera still has work to do.
 */
#include "home/modes/card/card_input_manager.h"

#include "common/camera/camera_manager.h"
#include "core/utility/game_utility.h"
#include "engine/gfx/camera.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "ui/kit/u_input.h"
#include "world/scene/control/scene_camera_controller.h"

namespace {

/// Below this length the touch ray has no direction.
constexpr float kMinDirection = 1e-5f;

void Send(int32_t event, const velk::LuaValueList& args) {
  if (LuaEventManager* events = LuaEventManager::TryInstance()) events->SendEventToLua(event, args);
}

/// An event without arguments.
void Send(int32_t event) {
  if (LuaEventManager* events = LuaEventManager::TryInstance()) events->SendEventToLua(event);
}

}  // namespace

velk::Vector3 CardInputManager::GroundPoint(velk::Camera* camera, velk::Vector2 screenPos) {
  const velk::Vector3 eye = camera->GetTransform()->GetPosition();
  const velk::Vector3 ray =
      camera->ScreenToWorldPoint(velk::Vector3(screenPos.x, screenPos.y, 1.0f)) - eye;
  const float length = ray.Magnitude();
  // A ray too short to normalise becomes the zero vector, which the level case below then catches.
  const velk::Vector3 direction = length > kMinDirection ? ray / length : velk::Vector3();
  // A level ray never meets the ground: the eye stands for it.
  if (direction.y == 0.0f) return eye;
  // From an eye at (0, 10, 0) along (0, -0.8, 0.6), the factor is 10 / -0.8 = -12.5 and the result
  // (0, 0, 7.5).
  return eye - direction * (eye.y / direction.y);
}

velk::SceneObject* CardInputManager::CheckRayInCardBlock(velk::Camera* camera,
                                                         velk::Vector2 screenPos) {
  const CameraManager* cameras = CameraManager::TryInstance();
  const bool bigWorld = cameras && cameras->GetBigWorldCamera() == camera;
  velk::SceneObject* hit = nullptr;
  velk::Vector3 point;
  GameUtility::RayLineToScreen(camera, screenPos, hit, point, bigWorld, kCardBlockMask);
  return hit;
}

void CardInputManager::Tick(float deltaTime) {
  UInput* input = UInput::Instance();
  // Has to come first, since all the queries below read the state it updates.
  input->Tick(deltaTime);
  CameraManager* cameras = CameraManager::Instance();
  velk::Camera* camera = cameras->GetCurCamera();
  if (input->isTapScreen() && camera) HandleTouch(camera);
  // Placed after HandleTouch so that a scale gesture has the last word on the flag.
  if (input->isInputScale()) _bCameraNeedUpdate = !_bPressInUI;
  if (_bCameraNeedUpdate && cameras->IsMainCameraVisible()) {
    SceneCameraController* controller = cameras->GetCurCameraController();
    // The controller's answer decides whether it runs again next frame, so camera motion can go on
    // after the finger lifts.
    _bCameraNeedUpdate = controller && controller->Tick(deltaTime);
  }
}

void CardInputManager::HandleTouch(velk::Camera* camera) {
  const UInput* input = UInput::Instance();
  _bCameraNeedUpdate = true;
  const velk::Vector2 tap = input->TapPosition();
  const velk::Vector3 ground = GroundPoint(camera, tap);
  velk::SceneObject* block = CheckRayInCardBlock(camera, tap);
  const velk::LuaValueList touched{LuaEventManager::ScriptValue(ground),
                                   velk::LuaValue(velk::Ref<velk::Object>(block))};
  if (input->isPress()) {
    // Set on the press alone: a drag that starts on the UI and leaves it still counts as a UI
    // gesture.
    _bPressInUI = input->isTapUI;
    if (_bPressInUI) {
      Send(LuaEventKey::OnBeginClickUI, {LuaEventManager::ScriptValue(tap)});
    } else {
      Send(LuaEventKey::CardBeginTouch, touched);
      Send(LuaEventKey::PressOnWorld);
    }
  }
  if (input->isDrag()) {
    _bCameraNeedUpdate = !_bPressInUI;
    if (!_bPressInUI) Send(LuaEventKey::CardDragingTouch, touched);
  }
  if (input->isRelease()) {
    if (_bPressInUI) {
      if (input->isMoving()) _bCameraNeedUpdate = false;
      // Counts as a click only if the release is over the UI too, not just the press.
      if (input->isTapUI) Send(LuaEventKey::ClickUI);
    } else {
      Send(LuaEventKey::CardReleaseTouch, touched);
    }
    _bPressInUI = false;
  }
}
