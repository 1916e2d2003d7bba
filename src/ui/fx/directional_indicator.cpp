/*
 * Places a pointer at the edge of the screen that shows the way to a tracked map position.
 * TrackTargetPosition stores the goal and StartTrack shows the pointer; StartTrack, RefreshUpdate
 * and the camera event lead to MoveIndicator, which projects the goal, finds the edge point, moves
 * it clear of the registered UI areas and writes the distance. Screen size and safe area are read
 * once in OnCreate, which has to run before tracking starts.
 */
#include "ui/fx/directional_indicator.h"

#include <cmath>

#include "common/camera/camera_manager.h"
#include "core/defines/game_define.h"
#include "core/events/event_manager.h"
#include "core/events/event_type.h"
#include "core/utility/game_utility.h"
#include "engine/base/format.h"
#include "engine/gfx/camera.h"
#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "shell/settings/game_settings.h"
#include "ui/kit/safe_area.h"
#include "ui/kit/u_text.h"

namespace Velk::UI {
namespace {

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kBehindPush = 1.01f;
constexpr float kEdgeTolerance = 0.001f;
constexpr float kEdgePivotNudge = 0.25f;
constexpr float kDistanceTextScale = 0.6f;
constexpr float kLabelOffset = 80.0f;
constexpr float kSameSqr = 1e-10f;
constexpr int kUILayer = 5;

velk::Camera* CurrentCamera() {
  auto* cameras = CameraManager::TryInstance();
  return cameras ? cameras->GetCurCamera() : nullptr;
}

/// The pivot nudge on an axis where the pointer touches the screen's edge.
float EdgeNudge(float centre, float at, float extent) {
  // Touching the left or bottom edge gives -0.25, the right or top edge 0.25. Added to the result
  // of fixContentOffset this can take the pivot outside the pointer, for example from 1 to 1.25 at
  // the right edge, which leaves a gap of a quarter of its width.
  if (at > kEdgeTolerance && at < extent) return 0.0f;
  return centre - at > 0.0f ? -kEdgePivotNudge : kEdgePivotNudge;
}

}  // namespace

void DirectionalIndicator::OnCreate() {
  _centerScreenPosition = {static_cast<float>(GameSettings::GetScreenWidth()) / 2.0f,
                           static_cast<float>(GameSettings::GetScreenHeight()) / 2.0f, 0.0f};
  if (const SafeArea* safe = SafeArea::Instance()) {
    _uiScale_factory = {safe->scale_factory_x, safe->scale_factory_y};
    _UIPosition_offset = {safe->LastSafeArea.x, 0.0f, 0.0f};
  }
  EventManager::Instance()->AddListener(
      EEventType::CameraPreviewChange, MessageListener(this, &DirectionalIndicator::UpdateViewMap));
  _listening = true;
}

void DirectionalIndicator::OnDestroy() {
  ClearAllRayCast();
  if (!_listening) return;
  if (auto* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::CameraPreviewChange,
                           MessageListener(this, &DirectionalIndicator::UpdateViewMap));
  }
  _listening = false;
}

void DirectionalIndicator::TrackTargetPosition(float x, float y) {
  _targetServerPos = {x, y};
  targetPosition = GameUtility::ConvertServerToTerrianPos({x, y});
}

void DirectionalIndicator::StartTrack() {
  // Shown before it is placed, because MoveIndicator calls Stop when the goal is already close and
  // must have the last word.
  if (velk::RectTransform* pointer = pointerRectTransform.Get()) {
    pointer->GetSceneObject()->SetActive(true);
  }
  MoveIndicator(CurrentCamera());
}

// Does not bring back a pointer that Stop has hidden; StartTrack does that.
void DirectionalIndicator::RefreshUpdate() { MoveIndicator(CurrentCamera()); }

void DirectionalIndicator::Stop() {
  if (velk::RectTransform* pointer = pointerRectTransform.Get()) {
    pointer->GetSceneObject()->SetActive(false);
  }
}

void DirectionalIndicator::UpdateViewMap(IMessage*) { MoveIndicator(CurrentCamera()); }

void DirectionalIndicator::SetRayCastPanel(const std::string& panelName, velk::Transform* root) {
  if (velk::IsNull(root)) return;
  ClearRayCstPanel(panelName);
  std::vector<velk::Weak<velk::Transform>> areas;
  for (IndicatorArea* area : root->GetSceneObject()->GetComponentsInChildren<IndicatorArea>(true)) {
    if (area->IsEnabled()) areas.emplace_back(area->GetTransform());
  }
  imageRectDic[panelName] = std::move(areas);
}

// Empties the list but leaves the name in the dictionary; a name that was not registered is
// ignored.
void DirectionalIndicator::ClearRayCstPanel(const std::string& panelName) {
  if (auto* areas = imageRectDic.Find(panelName)) areas->clear();
}

void DirectionalIndicator::ClearAllRayCast() { imageRectDic.Clear(); }

velk::Vector3 DirectionalIndicator::calculateWorldPosition(const velk::Camera& camera,
                                                           velk::Vector3 worldPosition) {
  const velk::Transform* eye = camera.GetTransform();
  const velk::Vector3 forward = eye->GetForward();
  const velk::Vector3 toTarget = worldPosition - eye->GetPosition();
  if (velk::Vector3::Dot(forward, toTarget.Normalized()) > 0.0f) return worldPosition;
  // A goal behind the camera is lifted just in front of it, with its sideways offset unchanged. At
  // a depth of -10 the vector gains 10.1 along forward and ends at 0.1.
  const float depth = velk::Vector3::Dot(forward, toTarget);
  return eye->GetPosition() + toTarget - forward * (depth * kBehindPush);
}

// The pivot goes to the side opposite to the direction, so that the pointer's body extends along
// it: direction (-1, 0) gives pivot (1, 0.5).
velk::Vector2 DirectionalIndicator::fixContentOffset(velk::Vector3 direction) {
  return {(1.0f - direction.x) * 0.5f, (1.0f - direction.y) * 0.5f};
}

// Of the hits found, the one farthest from lineStart wins, so that the pointer clears areas lying
// behind one another. A zero vector is taken as no hit, both from GetRectLinePos and in the
// result.
velk::Vector3 DirectionalIndicator::CalculateRectTransformLinePos(velk::Vector3 lineStart,
                                                                  velk::Vector3 lineEnd) const {
  velk::Vector3 best = lineStart;
  const velk::Transform* own = GetTransform();
  for (const auto& panel : imageRectDic) {
    for (const auto& weak : panel.value) {
      const auto* area = dynamic_cast<const velk::RectTransform*>(weak.Get());
      if (!area) continue;
      const auto* canvas = area->GetSceneObject()->GetComponentInParent<velk::Canvas>(true);
      if (!canvas || canvas->GetSceneObject()->GetLayer() != kUILayer) continue;
      const velk::Rect r = GameUtility::CalculateRelativeRect(own, area);
      const velk::Bounds box({r.x + r.width / 2.0f, r.y + r.height / 2.0f, 0.0f},
                             {r.width, r.height, 0.0f});
      const velk::Vector3 hit = GameUtility::GetRectLinePos(box, lineStart, lineEnd);
      if (hit.SqrMagnitude() == 0.0f) continue;
      if ((hit - lineStart).SqrMagnitude() <= (best - lineStart).SqrMagnitude()) continue;
      best = hit;
      // This leaves just the current panel's list; areas of the panels that follow can still give
      // a farther hit.
      if (area->GetName().starts_with(kNeverOverdrawPrefix)) break;
    }
  }
  return (best - lineStart).SqrMagnitude() < kSameSqr ? velk::Vector3{} : best;
}

void DirectionalIndicator::MoveIndicator(velk::Camera* camera) {
  if (velk::IsNull(camera)) return;
  const velk::Vector3 world = calculateWorldPosition(*camera, targetPosition);
  const velk::Vector3 screen = camera->WorldToScreenPoint(world);
  // Behind the camera the projection comes out mirrored, hence the changed signs.
  const velk::Vector2 aim =
      screen.z < 0.0f ? velk::Vector2{-screen.x, -screen.y} : velk::Vector2{screen.x, screen.y};
  const float cx = _centerScreenPosition.x;
  const float cy = _centerScreenPosition.y;
  const float angle = std::atan2(aim.y - cy, aim.x - cx);

  // After the quarter turn c equals the sine of the angle and -n its cosine, so slope is the
  // tangent. The ray is first cut with the top or bottom edge and then, if that point lies too far
  // out, with a side. On a 1920 x 1080 screen, aiming up and right, slope 1 gives (540, 540) from
  // the centre; slope 0.5 gives x = 1080, beyond 960, and becomes (960, 480).
  const float c = std::cos(angle - kQuarterTurn);
  const float n = std::sin(angle - kQuarterTurn);
  const float slope = c / -n;
  velk::Vector2 edge{0.0f, c > 0.0f ? cy : -cy};
  edge.x = edge.y / slope;
  if (edge.x > cx) edge = {cx, cx * slope};
  if (edge.x < -cx) edge = {-cx, -cx * slope};
  const velk::Vector2 edgePoint{cx + edge.x, cy + edge.y};

  // Leads from the projected goal to the edge point, so for a goal beyond the edge it points back
  // into the screen, and the pointer's body with it.
  const velk::Vector3 dir =
      velk::Vector3{edgePoint.x - screen.x, edgePoint.y - screen.y, _centerScreenPosition.z}
          .Normalized();
  const velk::Vector3 start{edgePoint.x * _uiScale_factory.x - _UIPosition_offset.x,
                            edgePoint.y * _uiScale_factory.y - _UIPosition_offset.y,
                            -_UIPosition_offset.z};
  const velk::Vector3 end = start + dir * static_cast<float>(rayDirectLength);
  const velk::Vector3 hit = CalculateRectTransformLinePos(start, end);

  velk::Vector3 position = start;
  velk::Vector2 pivot = fixContentOffset(dir);
  if (hit.SqrMagnitude() == 0.0f) {
    pivot.x += EdgeNudge(cx, start.x, static_cast<float>(GameSettings::GetScreenWidth()));
    pivot.y += EdgeNudge(cy, start.y, static_cast<float>(GameSettings::GetScreenHeight()));
  } else {
    position = hit;
  }
  velk::RectTransform* pointer = pointerRectTransform.Get();
  if (pointer) pointer->SetPivot(pivot);

  // Arrival is noticed in this block alone, so without a label the pointer does not hide itself.
  if (UText* label = distanceLabel.Get()) {
    const velk::Vector3 ground = GameUtility::ConvertScreenToTerrianPos(
        camera, {position.x, position.y}, GameDefine::TERRIAN_LAYER);
    const velk::Vector2 groundOnMap = GameUtility::ConverWorldToServerPos(ground);
    const float distance = (groundOnMap - _targetServerPos).Magnitude();
    if (distance < kArrivedDistance) {
      Stop();
      return;
    }
    // A goal 12 units beyond the arrival distance gives 7.2 and is shown as 8.
    label->SetText(
        velk::Format("{0}", std::ceil((distance - kArrivedDistance) * kDistanceTextScale)));
    if (velk::RectTransform* holder = showDistanceRect.Get()) {
      holder->SetAnchoredPosition({0.0f, c > 0.0f ? -kLabelOffset : kLabelOffset});
    }
  }

  if (pointer) pointer->SetLocalPosition(position);
  if (velk::RectTransform* arrow = arrowRectTransform.Get()) {
    // A goal straight below has the angle -90 and gives no rotation, so the arrow image has to
    // point down by itself.
    arrow->SetLocalRotation(velk::Quaternion::Euler(0.0f, 0.0f, angle * kDegreesPerRadian + 90.0f));
  }
  if (velk::RectTransform* icon = iconTransform.Get()) {
    // This sets the world rotation, so the icon stays upright even under a parent that is turned.
    icon->SetRotation(velk::Quaternion::Identity());
  }
}

}  // namespace Velk::UI
