// Two projectile components that fly the object they sit on frame by frame, without the parallel
// effect system: `TrackMissile`, a homing missile that turns toward a fixed end point with growing
// turn and flight speed, and `Trajectory`, an arrow on a parabolic arc from a start to a stop
// point. Each calls its callback on arrival. Content objects carry them; a caller drives them.
#pragma once

#include "engine/base/delegate.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT TrackMissile : public velk::Component {
 public:
  using Callback = velk::Delegate<void()>;

  /// Starts the flight; a negative turn speed becomes 0.1.
  void StartPlay(Callback back);
  /// The flight time after which the turn speed grows by the second step, measured from the
  /// origin: |endPos| / 6 * disTime.
  void SetDisFlyTime(float disTime);
  /// 6 / |endPos| * speed.
  void SetTurnSpeed(float speed);
  /// One flight step of `dt` seconds (the per-frame update).
  VELK_NATIVE void Step(float dt);

  VELK_NATIVE bool IsPlaying() const { return isPlay; }

  VELK_FIELD float disRat = 0.3f;
  VELK_FIELD velk::Vector3 endPos{3.0f, 0.5f, 0.0f};
  VELK_FIELD float CurrentVelocity = 15.0f;
  VELK_FIELD float turnSpeed = 0.8f;
  VELK_FIELD float turnAddSpeed1 = 0.1f;
  VELK_FIELD float turnAddSpeed2 = 5.0f;
  VELK_FIELD float addSpeed = 0.003f;

 protected:
  void Update() override;

 private:
  Callback _back;
  bool isPlay = false;
  float leftTime1 = 0.0f;
};

class VELK_REFLECT Trajectory : public velk::Component {
 public:
  using Callback = velk::Delegate<void()>;

  /// Launches from `start` to `stop`; the speed keeps what earlier flights reached.
  void Fire(velk::Vector3 start, velk::Vector3 stop, Callback back);
  /// The yaw in degrees from start to stop: the two-argument arc tangent of (dx, dz).
  static float GetAngleToStop(velk::Vector3 start, velk::Vector3 stop);
  bool IsArrived() const { return _totalDistance <= _curDistance; }
  /// One flight step of `dt` seconds (the per-frame update).
  VELK_NATIVE void UpdateArrow(float dt);

  VELK_NATIVE bool IsFiring() const { return _isFiring; }
  VELK_NATIVE float AngleToStop() const { return _angleToStop; }

  VELK_FIELD float rotateX = 45.0f;
  VELK_FIELD float speed = 10.0f;
  VELK_FIELD float height = 1.0f;
  VELK_FIELD float addSpeed = 0.2f;

 protected:
  void Update() override;

 private:
  void SetNextStep(float dt);

  velk::Vector3 _startPos;
  velk::Vector3 _stopPos;
  velk::Vector3 _curPos;
  float _angleToStop = 0.0f;
  float _startHeight = 0.0f;
  float _stopHeight = 0.0f;
  bool _isFiring = false;
  float _totalDistance = 0.0f;
  float _curDistance = 0.0f;
  velk::Vector3 _curRotation;
  Callback endBack;
};
