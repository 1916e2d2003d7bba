/*
 * Flies two kinds of projectile by moving their transforms once per frame while a flag is set. The
 * missile steers from its current position and forward toward the end point, so each step builds
 * on the last. The arrow adds up its horizontal distance and derives its height from that. Both
 * clear the flag before calling back, which lets the callback launch the next flight.
 */
#include "battle/effects/trajectory/track_missile.h"

#include <algorithm>
#include <cmath>

#include "engine/base/clock.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

constexpr float kArriveDistance = 2.0f;
constexpr float kArriveClose = 0.2f;
constexpr float kNormalizeEpsilon = 1e-5f;
constexpr float kAngleEpsilon = 1e-15f;
constexpr float kAccelerateCone = 30.0f;
constexpr float kMinTurnSpeed = 0.1f;
constexpr float kRangeUnit = 6.0f;

float AngleBetween(velk::Vector3 a, velk::Vector3 b) {
  const float root = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
  if (root < kAngleEpsilon) return 0.0f;
  return std::acos(std::clamp(velk::Vector3::Dot(a, b) / root, -1.0f, 1.0f)) * velk::kRad2Deg;
}

}  // namespace

// Restarts the clock but not the growth: turnSpeed and CurrentVelocity keep what an earlier flight
// reached unless they are set again.
void TrackMissile::StartPlay(Callback back) {
  _back = std::move(back);
  isPlay = true;
  leftTime1 = 0.0f;
  if (turnSpeed < 0.0f) turnSpeed = kMinTurnSpeed;
}

// Reads endPos at the time of the call, so the end point must be set first. An end point 12 units
// from the origin and a disTime of 0.5 give 1 second.
void TrackMissile::SetDisFlyTime(float disTime) {
  disRat = endPos.Magnitude() / kRangeUnit * disTime;
}

void TrackMissile::SetTurnSpeed(float value) {
  // An end point at the origin has no range to scale by: the turn speed stays.
  const float range = endPos.Magnitude();
  // Farther end points turn more slowly: at 12 units a value of 4 becomes 2, at 3 units it becomes
  // 8.
  if (range > 0.0f) turnSpeed = kRangeUnit / range * value;
}

void TrackMissile::Update() {
  if (isPlay) Step(velk::Time::DeltaTime());
}

void TrackMissile::Step(float dt) {
  velk::Transform* self = GetTransform();
  if (!self) return;
  leftTime1 += dt;
  velk::Vector3 p = self->GetPosition();
  const float distance = (endPos - p).Magnitude();
  // Within 2 units the height decides: a missile 1.5 away and 0.1 above has arrived, while one 1.5
  // away and 1 above flies on.
  if (distance < kArriveDistance &&
      (std::fabs(endPos.y - p.y) < kArriveClose || distance < kArriveClose)) {
    isPlay = false;
    if (velk::SceneObject* object = GetSceneObject()) object->SetActive(false);
    if (_back) {
      // Called through a copy, because the callback may start a new flight and so replace _back
      // while it is running.
      Callback back = _back;
      back();
    }
  }
  const velk::Vector3 span = endPos - p;
  const float length = span.Magnitude();
  const velk::Vector3 d = length > kNormalizeEpsilon ? span / length : velk::Vector3::Zero();
  const velk::Vector3 forward = self->GetForward();
  const float a = AngleBetween(d, forward);
  // This step turns at the speed from before the growth below.
  const float t0 = turnSpeed;
  // leftTime1 counts up from StartPlay, and past disRat the second increment applies. Both
  // increments are per step, not per second, so growth depends on the frame rate.
  turnSpeed += leftTime1 > disRat ? turnAddSpeed2 : turnAddSpeed1;
  if (std::fabs(a) < kAccelerateCone) CurrentVelocity += addSpeed;
  // dt / (a / t0), written so that a zero angle turns fully and a zero turn speed not at all.
  float fraction = 1.0f;
  // With an angle of 90, a turn speed of 45 and a dt of 0.1 the fraction is 0.05, a turn of 4.5
  // degrees.
  if (a > 0.0f) fraction = t0 > 0.0f ? std::clamp(dt * t0 / a, 0.0f, 1.0f) : 0.0f;
  velk::Vector3 turned = velk::Vector3::Slerp(forward, d, fraction).Normalized();
  // At the end point the direction is zero and gives no heading; the missile then keeps its
  // current forward.
  if (turned.SqrMagnitude() > 0.0f) self->SetForward(turned);
  p += self->GetForward() * (CurrentVelocity * dt);
  self->SetPosition(p);
}

void Trajectory::Fire(velk::Vector3 start, velk::Vector3 stop, Callback back) {
  _startPos = start;
  _stopPos = stop;
  _angleToStop = GetAngleToStop(start, stop);
  _startHeight = start.y;
  _stopHeight = stop.y;
  _curDistance = 0.0f;
  // Only the horizontal distance counts, so a launch straight up or down has a total of 0 and
  // arrives on its first step.
  _totalDistance = velk::Vector3(stop.x - start.x, 0.0f, stop.z - start.z).Magnitude();
  _curPos = start;
  if (velk::Transform* self = GetTransform()) {
    self->SetPosition(start);
    const velk::Vector3 euler = self->GetEulerAngles();
    // A positive rotateX sets the pitch to its negative, 45 becoming -45; otherwise the current
    // pitch stays.
    _curRotation = {rotateX > 0.0f ? -rotateX : euler.x, _angleToStop, euler.z};
    self->SetEulerAngles(_curRotation);
  }
  _isFiring = true;
  endBack = std::move(back);
}

float Trajectory::GetAngleToStop(velk::Vector3 start, velk::Vector3 stop) {
  // A zero difference is taken as +0, so that straight back reads 180 rather than -180.
  const float dx = stop.x - start.x == 0.0f ? 0.0f : stop.x - start.x;
  const float dz = stop.z - start.z == 0.0f ? 0.0f : stop.z - start.z;
  if (dx == 0.0f && dz == 0.0f) return 0.0f;
  // With dx as the first argument, 0 degrees points along +z and 90 along +x, which is why
  // SetNextStep uses the sine for x and the cosine for z.
  return std::atan2(dx, dz) * velk::kRad2Deg;
}

void Trajectory::Update() {
  if (_isFiring) UpdateArrow(velk::Time::DeltaTime());
}

void Trajectory::UpdateArrow(float dt) {
  SetNextStep(dt);
  if (!IsArrived()) return;
  _isFiring = false;
  if (endBack) {
    // A copy, since the callback may call Fire and replace endBack.
    Callback back = endBack;
    back();
  }
}

void Trajectory::SetNextStep(float dt) {
  const float s = speed * dt;
  const float total = _totalDistance;
  _curDistance += s;
  const float d = _curDistance;
  const float yaw = _angleToStop * velk::kDeg2Rad;
  _curPos.x += std::sin(yaw) * s;
  _curPos.z += std::cos(yaw) * s;
  // A launch without horizontal distance has no arc: the arrow lands on the stop point.
  if (total > 0.0f) {
    // A straight line between both heights plus a parabola that is 0 at either end and `height` in
    // the middle. With a total of 10 and a height of 2, it adds 1.28 at distance 2 and 2 at
    // distance 5.
    _curPos.y = _startHeight + d / total * (_stopHeight - _startHeight) +
                4.0f * height * d * (total - d) / (total * total);
  } else {
    _curPos = _stopPos;
  }
  // The second half of the flight gains speed on every step; the gain takes effect from the next
  // one.
  if (d > total / 2.0f) speed += addSpeed;
  velk::Transform* self = GetTransform();
  if (!self) return;
  // Must come before the move: the arrow looks from its old position to the new one, and equal
  // positions would give no direction.
  if (_curPos != self->GetPosition()) self->LookAt(_curPos);
  self->SetPosition(_curPos);
}
