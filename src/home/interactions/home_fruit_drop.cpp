/*
 * Animates a fruit falling to the ground and hopping to rest. Init supplies ground height, gravity
 * and rebound share and must come before Drop, which starts the fall from the current position.
 * Update then runs one phase per frame: Fall until contact, then Bounce until the contact count
 * reaches its limit.
 */
#include "home/interactions/home_fruit_drop.h"

#include <cmath>

#include "engine/base/clock.h"
#include "engine/math/random.h"
#include "engine/scene/transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace

void HomeFruitDrop::OnCreate() { _initRotate = GetTransform()->GetLocalRotation(); }

void HomeFruitDrop::Init(float groundH, float percent, int32_t bounceNum, float g) {
  _groundH = groundH;
  _percent = percent;
  _bounceNumMax = bounceNum;
  _g = g;
  _rotationSpeed = velk::Random::Range(kMinSpin, kMaxSpin);
  const int a = velk::Random::Range(0, 2);
  // Maps 0 to -1 and 1 to +1, so the first spin and the sideways drift share one random choice.
  _rotationDirection = float(2 * a - 1);
  _moveDirX = a == 0 ? -1 : 1;
}

void HomeFruitDrop::Drop() {
  _fruitPos = GetTransform()->GetLocalPosition();
  _initH = _fruitPos.y;
  _time = 0.0f;
  _bounceNum = 0;
  _initialBounceAngle = velk::Random::Range(kMinBounceAngle, kMaxBounceAngle);
  _bouncing = false;
  _falling = true;
}

void HomeFruitDrop::Spin(float dt) {
  velk::Transform* transform = GetTransform();
  const velk::Quaternion turn =
      velk::Quaternion::Euler(0.0f, 0.0f, _rotationSpeed * _rotationDirection * dt);
  transform->SetLocalRotation(transform->GetLocalRotation() * turn);
}

void HomeFruitDrop::Fall(float dt) {
  _time += dt;
  if (_fruitPos.y > _groundH) {
    // Height comes from the total time since the drop, not from the last step, so frame length
    // adds no drift.
    _fruitPos.y = _initH - _g * _time * _time / 2.0f;
    GetTransform()->SetLocalPosition(_fruitPos);
    Spin(dt);
    return;
  }
  _falling = false;
  // Impact speed is g times t, and a share of it survives: 0.5 s at g 10 and share 0.6 gives 3.
  _speed = _time * _g * _percent;
  _bounceNum = 1;
  // Bounce moves the fruit only while it is above the ground; without this lift the next frame
  // would count as another contact.
  _fruitPos.y = _groundH + kContactLift;
  _time = 0.0f;
  _rotationDirection = -_rotationDirection;
  _bouncing = true;
  // Sent on the first landing of a drop only, not on later hops.
  if (LuaEventManager* events = LuaEventManager::TryInstance())
    events->SendEventToLua(LuaEventKey::HomeGameFruitTouchGround);
}

void HomeFruitDrop::Bounce(float dt) {
  if (_fruitPos.y > _groundH) {
    _time += dt;
    _fruitPos.x +=
        dt * (_speed * std::cos(_initialBounceAngle * kDegToRad)) * kDriftShare * float(_moveDirX);
    _fruitPos.y = _groundH + _speed * _time - _g * _time * _time / 2.0f;
    GetTransform()->SetLocalPosition(_fruitPos);
    Spin(dt);
    _rotationSpeed *= kSpinDamping;
    return;
  }
  ++_bounceNum;
  // The landing already counted as 1, so a limit of 3 gives two hops.
  if (_bounceNum >= _bounceNumMax) {
    _bouncing = false;
    return;
  }
  _fruitPos.y = _groundH + kContactLift;
  GetTransform()->SetLocalPosition(_fruitPos);
  _time = 0.0f;
  // Each hop keeps the same share of speed: 3 becomes 1.8 at 0.6.
  _speed *= _percent;
  _initialBounceAngle = velk::Random::Range(kMinBounceAngle, kMaxBounceAngle);
}

void HomeFruitDrop::Update() {
  const float dt = velk::Time::DeltaTime();
  if (_falling) {
    Fall(dt);
  } else if (_bouncing) {
    Bounce(dt);
  }
}

// Ends either phase and undoes the spin; the position stays, and only a new Drop restarts the
// motion.
void HomeFruitDrop::OnDisable() {
  _falling = false;
  _bouncing = false;
  GetTransform()->SetLocalRotation(_initRotate);
}
