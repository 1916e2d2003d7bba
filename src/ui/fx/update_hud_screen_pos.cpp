/*
 * Decides when a HUD element has to be moved and computes its place and scale from the main
 * camera. The `InitTrack` functions store a target, pass through `TakeRoot`, which marks the
 * tracker dirty, and try a first `RefreshPos`. That function picks the followed position by mode,
 * compares it and the camera with the last placement and projects only after a change.
 * `UpdateRTPos` is the second way in, for placements computed by the caller. Nothing is placed by
 * `RefreshPos` until `SetNeedUpdate(true)` has been called.
 */
#include "ui/fx/update_hud_screen_pos.h"

#include "common/hooks/world_facade_hooks.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "shell/settings/game_settings.h"
#include "ui/fx/hud_manager.h"
#include "ui/kit/safe_area.h"
#include "world/actors/base/only_r_actor.h"

namespace Velk::UI {
namespace {

constexpr float kSamePointSqr = 1e-10f;
constexpr float kSquareAngle = 90.0f;

// Compares squared lengths, which saves the root: points count as the same when closer than
// 0.00001 units. A step of 0.001 squares to 0.000001 and is a change.
bool Same(velk::Vector3 a, velk::Vector3 b) { return (a - b).SqrMagnitude() < kSamePointSqr; }

const velk::Camera* MainCamera() { return WorldFacade().CurrentCamera(); }

velk::Vector2 ScaleFactors() {
  const auto* hud = HudManager::TryInstance();
  return hud ? velk::Vector2{hud->scale_factory_x(), hud->scale_factory_y()} : velk::Vector2{};
}

}  // namespace

// Needed before `IsInScreen`, which reads both values. The screen size is the one at the time of
// this call, whereas `RefreshPos` asks for it every time.
void UpdateHUDScreenPos::Init() {
  rt = dynamic_cast<velk::RectTransform*>(GetTransform());
  screenRect = {0.0f, 0.0f, static_cast<float>(GameSettings::GetScreenWidth()),
                static_cast<float>(GameSettings::GetScreenHeight())};
}

void UpdateHUDScreenPos::TakeRoot(velk::RectTransform* uiRoot, velk::RectTransform* element) {
  safeArenaRect = uiRoot ? uiRoot->GetComponent<SafeArea>() : nullptr;
  viewTrans = element;
  // Forces the next placement even if the new target stands where the old one did. The flag
  // survives a refresh that stops early for lack of a camera or permission.
  _isDirty = true;
}

void UpdateHUDScreenPos::InitTrackPos(velk::RectTransform* uiRoot, velk::RectTransform* element,
                                      velk::Vector3 worldPos) {
  InitTrackPos(uiRoot, element, worldPos, worldPos);
}

void UpdateHUDScreenPos::InitTrackPos(velk::RectTransform* uiRoot, velk::RectTransform* element,
                                      velk::Vector3 trackPos, velk::Vector3 viewPos) {
  // Actor and transform are dropped because either would take precedence over the point.
  onlyRActor = nullptr;
  _hasActor = false;
  _trackTrans = nullptr;
  trackWorldPos = trackPos;
  viewWorldPos = viewPos;
  TakeRoot(uiRoot, element);
  RefreshPos();
}

void UpdateHUDScreenPos::InitTrackTransform(velk::RectTransform* uiRoot,
                                            velk::RectTransform* element, velk::Transform* target,
                                            velk::Vector3 offset) {
  onlyRActor = nullptr;
  _hasActor = false;
  _trackTrans = target;
  offsetPos = offset;
  TakeRoot(uiRoot, element);
  RefreshPos();
}

void UpdateHUDScreenPos::InitTrackOnlyRActor(velk::RectTransform* uiRoot,
                                             velk::RectTransform* element, OnlyRActor* actor,
                                             velk::Vector3 offset) {
  // A transform from an earlier call is kept and takes over once `ClearData` has removed the
  // actor.
  onlyRActor = actor;
  _hasActor = actor != nullptr;
  offsetPos = offset;
  TakeRoot(uiRoot, element);
  RefreshPos();
}

void UpdateHUDScreenPos::SetVisible(bool visible) { GetSceneObject()->SetActive(visible); }

// With no transform either, the element stays over the actor's last place, because `RefreshPos`
// stored that in `trackWorldPos` and `viewWorldPos`.
void UpdateHUDScreenPos::ClearData() {
  onlyRActor = nullptr;
  _hasActor = false;
}

bool UpdateHUDScreenPos::ActorGone() const {
  const OnlyRActor* actor = onlyRActor.Get();
  // The weak reference is null both for an actor that was never set and for one that has died;
  // `_hasActor` tells them apart.
  return _hasActor && (!actor || actor->GetIsDestroyed());
}

UpdateHUDScreenPos::Mode UpdateHUDScreenPos::CurrentMode() const {
  if (_hasActor && !ActorGone()) return Mode::Actor;
  if (_trackTrans) return Mode::Transform;
  return Mode::FixedPoint;
}

// The mode must come fresh from `CurrentMode`, which has checked the reference that is followed
// here without a test.
velk::Vector3 UpdateHUDScreenPos::FollowedPosition(Mode mode) const {
  switch (mode) {
    case Mode::Actor:
      return onlyRActor->GetPosition();
    case Mode::Transform:
      return _trackTrans->GetPosition();
    case Mode::FixedPoint:
      break;
  }
  return trackWorldPos;
}

// The camera is judged by position alone. Callers store the last positions only after a change is
// found, so steps too small to count add up until they do.
bool UpdateHUDScreenPos::Unchanged(Mode mode, velk::Vector3 followed, velk::Vector3 camera) const {
  if (_isDirty || !Same(followed, _lastTrackTransPos) || !Same(camera, _lastCamPos)) return false;
  if (mode == Mode::Actor) return true;
  // An element still at its parent's origin has not been placed yet (or was moved back).
  const velk::RectTransform* element = viewTrans.Get();
  return element && !Same(element->GetLocalPosition(), velk::Vector3{});
}

velk::Vector3 UpdateHUDScreenPos::GetViewWorldPos() const {
  switch (CurrentMode()) {
    case Mode::Actor:
      return onlyRActor->GetPosition() + offsetPos;
    case Mode::Transform:
      return _trackTrans->GetPosition() + offsetPos;
    case Mode::FixedPoint:
      break;
  }
  return viewWorldPos;
}

// Repeats the tests of `RefreshPos` without storing anything; a condition changed in one has to be
// changed in the other.
bool UpdateHUDScreenPos::IsNeedUpdate() const {
  if (!bUpdate || !viewTrans) return false;
  const velk::Camera* camera = MainCamera();
  if (!camera) return false;
  if (ActorGone()) return false;
  const Mode mode = CurrentMode();
  return !Unchanged(mode, FollowedPosition(mode), camera->GetTransform()->GetPosition());
}

void UpdateHUDScreenPos::RefreshPos() {
  velk::RectTransform* element = viewTrans.Get();
  const velk::Camera* camera = MainCamera();
  if (!bUpdate || !element || !camera) return;
  const velk::Transform* eye = camera->GetTransform();
  const velk::Vector3 cameraPos = eye->GetPosition();
  const bool gone = ActorGone();
  // A destroyed actor without a transform to fall back on has nothing to compare.
  if (!(gone && !_trackTrans)) {
    const Mode mode = CurrentMode();
    const velk::Vector3 followed = FollowedPosition(mode);
    if (Unchanged(mode, followed, cameraPos)) return;
    _lastTrackTransPos = followed;
  }
  _lastCamPos = cameraPos;
  // Leaves the element where it was and `_isDirty` as it is.
  if (gone) return;
  // A fixed point keeps its two positions, since the caller may have given different ones for
  // angle and projection.
  if (CurrentMode() != Mode::FixedPoint) {
    trackWorldPos = viewWorldPos = GetViewWorldPos();
  }
  _isDirty = false;

  const velk::Vector3 direction = (trackWorldPos - cameraPos).Normalized();
  const velk::Vector3 across = velk::Vector3{direction.x, direction.y, 0.0f}.Normalized();
  const velk::Vector3 upright = velk::Vector3{0.0f, direction.y, direction.z}.Normalized();
  // Taking off 90 makes a perpendicular direction neutral. An angle of 80 gives `ax` -10, which at
  // the default `fixOffsetX` of -1.2 adds 12 times `factor.x` to the position.
  const float ax = Float3Extend::CalculateAngle(across, eye->GetRight()) - kSquareAngle;
  const float ay = Float3Extend::CalculateAngle(upright, eye->GetUp()) - kSquareAngle;

  const velk::Vector3 viewport = camera->WorldToViewportPoint(viewWorldPos);
  const auto width = static_cast<float>(GameSettings::GetScreenWidth());
  const auto height = static_cast<float>(GameSettings::GetScreenHeight());
  const velk::Vector2 factor = ScaleFactors();
  // Kept in a member because `UpdateRTPos` subtracts it too. Without a safe area the previous
  // value stays.
  if (const SafeArea* safe = safeArenaRect.Get()) {
    safeAreaLen = {factor.x * safe->LastSafeArea.x, factor.y * safe->LastSafeArea.y};
  }
  // A viewport x of 0.5 on a screen 1920 wide contributes 960 times `factor.x`, before the angle
  // correction and the safe-area corner.
  element->SetAnchoredPosition(
      {factor.x * viewport.x * width + factor.x * ax * fixOffsetX - safeAreaLen.x,
       factor.y * viewport.y * height + factor.y * ay * fixOffsetY - safeAreaLen.y});
  // With the defaults, `ay` of 5 gives 1.1, while 20 would give 1.4 and is held at 1.2. The
  // minimum is applied last and wins if the limits cross.
  float scale = originScale + ay * scaleUIFix;
  if (scale > maxScale) scale = maxScale;
  if (scale < minScale) scale = minScale;
  element->SetLocalScale({scale, scale, scale});
}

void UpdateHUDScreenPos::UpdateRTPos(velk::Vector2 position, velk::Vector3 scale) {
  velk::RectTransform* element = viewTrans.Get();
  if (!element) {
    velk::LogError(" [UpdateRTPos]  [Null] {}  ||  ", InstanceId());
    // Falls back to the component's own transform; this placement is skipped and the next call
    // writes to it.
    viewTrans = dynamic_cast<velk::RectTransform*>(GetTransform());
    return;
  }
  // An element that stays where it is is not written, so that nothing drawn from it is redone.
  const velk::Vector2 anchored = position - safeAreaLen;
  if (element->GetAnchoredPosition() != anchored) element->SetAnchoredPosition(anchored);
  if (element->GetLocalScale() != scale) element->SetLocalScale(scale);
}

void UpdateHUDScreenPos::SetLocalScale(float scale) {
  originScale = scale;
  _isDirty = true;
}

bool UpdateHUDScreenPos::IsInScreen(int32_t) const {
  if (!rt) return false;
  const velk::Camera* camera = MainCamera();
  if (!camera) return false;
  const velk::Vector3 point = camera->WorldToScreenPoint(GetViewWorldPos());
  // The square extends from the point towards larger x and y. A point at x -100 reaches 20 and
  // passes the left edge; one at -120 reaches just 0 and fails.
  return point.x < screenRect.x + screenRect.width && point.x + kScreenTestSize > screenRect.x &&
         point.y < screenRect.y + screenRect.height && point.y + kScreenTestSize > screenRect.y;
}

}  // namespace Velk::UI
