/*
 * Turns a node about one axis toward `targetDegree`, which the RotateTo and RotateBy calls set and
 * DoUpdate approaches a step at a time. The current angle is read back from the node's local
 * rotation on each call, so turns made elsewhere are taken into account.
 */
#include "shooting/presentation/unit_rotate.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/transform.h"

namespace Velk::ShootingGame {

namespace {

float Wrapped360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // Adding 360 to a tiny negative remainder can round to 360 itself; folding that to 0 keeps the
  // range half-open.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

velk::Vector3 Wrapped360(velk::Vector3 euler) {
  return {Wrapped360(euler.x), Wrapped360(euler.y), Wrapped360(euler.z)};
}

}  // namespace

velk::Transform* UnitRotate::GetRotateNode() const {
  if (velk::Transform* node = _rotateNode.Get()) return node;
  return GetTransform();
}

void UnitRotate::SetRotateNode(velk::Transform* rotateTransform, velk::Vector3 rotateAxis) {
  _rotateNode = rotateTransform;
  _rotateAxis = rotateAxis;
}

float UnitRotate::GetCurrentAngle() const {
  return velk::Vector3::Dot(Wrapped360(GetRotateNode()->GetLocalEulerAngles()), _rotateAxis);
}

void UnitRotate::RotateTo(float x, float z) { targetDegree = std::atan2(x, z) * velk::kRad2Deg; }

void UnitRotate::RotateBy(float degree) { targetDegree = GetCurrentAngle() + degree; }

void UnitRotate::DisableRotate() {
  canRotate = false;
  // Without this, a later EnableRotate would resume the turn toward the old target.
  targetDegree = GetCurrentAngle();
}

bool UnitRotate::DoneRotate() const {
  const float tolerance = std::min(rotateSpeed * velk::FrameLoop::FixedDeltaTime(), 0.01f);
  return std::abs(GetCurrentAngle() - targetDegree) < tolerance;
}

void UnitRotate::DoUpdate(float) {
  if (!canRotate || DoneRotate()) return;
  float current = GetCurrentAngle();
  if (current > 180.0f) current -= 360.0f;
  const float target = targetDegree;
  const float direct = std::abs(target - current);
  // At 10 degrees with a target of 350, the direct way is 340 long but the same heading at -10 is
  // 20 away, so the node turns down.
  const float otherTarget = target > current ? target - 360.0f : target + 360.0f;
  const float other = std::abs(otherTarget - current);
  const float goal = direct < other ? target : otherTarget;
  // Capping the step by both distances prevents overshooting the goal.
  const float step = std::min({rotateSpeed, direct, other});
  const float signedStep = goal >= current ? step : -step;

  velk::Transform* node = GetRotateNode();
  velk::Transform* own = GetTransform();
  // Only the node turns: the body under a turret keeps its rest orientation.
  if (node != own && Wrapped360(own->GetEulerAngles()) != velk::Vector3::Zero())
    own->SetRotation(velk::Quaternion::Identity());
  node->Rotate(_rotateAxis * signedStep, velk::Space::Self);
}

}  // namespace Velk::ShootingGame
