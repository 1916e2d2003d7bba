// A fruit that falls under gravity, spinning, and bounces a few times on the ground with less
// height each time; the scripts hear when it first touches the ground (event 10309). Lives on the
// fruit; disabling it stops the fruit where it is and puts its first rotation back.
#pragma once

#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT HomeFruitDrop : public velk::Component {
 public:
  static constexpr float kMinSpin = 130.0f;
  static constexpr float kMaxSpin = 160.0f;
  static constexpr float kMinBounceAngle = 15.0f;
  static constexpr float kMaxBounceAngle = 45.0f;
  /// How far above the ground a contact leaves the fruit.
  static constexpr float kContactLift = 0.01f;
  /// The share of a bounce's horizontal speed that drifts the fruit.
  static constexpr float kDriftShare = 0.2f;
  /// The spin kept each bouncing frame.
  static constexpr float kSpinDamping = 0.99f;

  /// The ground height (in the parent's space), the speed kept at each contact, the contacts
  /// after which the fruit rests and gravity.
  void Init(float groundH, float percent, int32_t bounceNum, float g);
  /// Falls from where it is now.
  void Drop();

  VELK_NATIVE bool IsFalling() const { return _falling; }
  VELK_NATIVE bool IsBouncing() const { return _bouncing; }
  VELK_NATIVE float BounceSpeed() const { return _speed; }
  VELK_NATIVE int32_t Contacts() const { return _bounceNum; }

 protected:
  void OnCreate() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Fall(float dt);
  void Bounce(float dt);
  void Spin(float dt);

  float _groundH = 0.0f;
  float _initH = 0.0f;
  velk::Vector3 _fruitPos;
  float _time = 0.0f;
  velk::Quaternion _initRotate = velk::Quaternion::Identity();
  bool _falling = false;
  bool _bouncing = false;
  float _percent = 0.3f;
  float _g = 9.8f;
  float _speed = 0.0f;
  int32_t _bounceNumMax = 0;
  int32_t _bounceNum = 0;
  float _rotationSpeed = 0.0f;
  float _rotationDirection = 1.0f;
  float _initialBounceAngle = 0.0f;
  int32_t _moveDirX = 1;
};
