/*
 * Holds a mark's ground position and changes it directly or by dragging. A drag works in steps:
 * OnTouchBegin stores the ground point under the finger, and each OnTouchDrag moves the mark by
 * the distance from the stored point, then stores the new one. Both act only while bPlacing is
 * set, which Disable clears.
 */
#include "world/actors/mark/l_mark.h"

#include <cmath>

#include "common/camera/camera_manager.h"
#include "common/input/world_input_hooks.h"
#include "core/defines/game_define.h"
#include "core/utility/game_utility.h"
#include "engine/math/color.h"
#include "ui/kit/u_input.h"

namespace {

/// How much narrower and shallower the view rectangle is for the centre test.
constexpr float kCentreMargin = 10.0f;

}  // namespace

void LMark::ChangeColor(const std::string& colorStr) {
  if (!_isEnabled) return;
  std::optional<velk::Color> colour = velk::ParseHtmlColor(colorStr);
  if (!colour) return;
  // Reached only when enabled and with text that parsed; otherwise the mark keeps its colour and
  // no message is sent.
  SendMessage(int(GameDefine::MapMsg::MARK_COLOR), {*colour});
}

void LMark::ChangeMarkPos(velk::Vector2 newPos) {
  // The second map coordinate becomes world z: {120, 45} turns into {120, 0, 45}.
  SetCurPosition({newPos.x, 0.0f, newPos.y}, false);
}

bool LMark::IsMarkCenterInViewPort() {
  const CameraManager* cameras = CameraManager::TryInstance();
  if (!cameras) return false;
  const ViewPort port = cameras->GetCurViewPort();
  // The margin comes off the full size, so each side loses half of it: a 60 by 40 view gives half
  // extents of 25 and 15. A view narrower than the margin gives a negative half, and the test then
  // fails everywhere.
  const velk::Vector2 half = (port.GetSize() - velk::Vector2{kCentreMargin, kCentreMargin}) * 0.5f;
  const velk::Vector2 centre = port.GetCenter();
  const velk::Vector3 p = GetCurPosition();
  return std::fabs(p.x - centre.x) <= half.x && std::fabs(p.z - centre.y) <= half.y;
}

bool LMark::OnTouchBegin() {
  if (!bPlacing) return false;
  const CameraManager* cameras = CameraManager::TryInstance();
  if (velk::Camera* camera = cameras ? cameras->GetCurCamera() : nullptr)
    lastDragingPos = GameUtility::ConvertScreenToTerrianPos(
        camera, UInput::Instance()->TapPosition(), GameDefine::TERRIAN_LAYER);
  return false;
}

bool LMark::OnTouchDrag(float deltaTime) {
  if (!bPlacing) return false;
  UInput* input = UInput::Instance();
  if (input->GetTouchCount() == 1 && input->CheckDragScreenEdge())
    WorldInput().MoveCameraToDir(deltaTime);
  const CameraManager* cameras = CameraManager::TryInstance();
  velk::Camera* camera = cameras ? cameras->GetCurCamera() : nullptr;
  const velk::Vector3 point = camera ? GameUtility::ConvertScreenToTerrianPos(
                                           camera, input->TapPosition(), GameDefine::TERRIAN_LAYER)
                                     : velk::Vector3::Zero();
  // Adding the difference keeps the grab offset, so the mark does not jump under the finger: from
  // {10, 0, 10} to {12, 0, 9} it moves by 2 in x and -1 in z.
  SetCurPosition(GetCurPosition() + (point - lastDragingPos), false);
  lastDragingPos = point;
  return true;
}

void LMark::Enable() {
  LActor::Enable();
  _isEnabled = true;
}

void LMark::Disable() {
  LActor::Disable();
  _isEnabled = false;
  bPlacing = false;
}
