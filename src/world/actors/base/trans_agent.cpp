/*
 * Keeps world and local values side by side without deriving one from the other: SetPosition
 * leaves the local position as it was. Setters store a value and raise its flag, and SyncTRS
 * writes it out and lowers the flag. Directions and angles are computed from the world rotation on
 * request.
 */
#include "world/actors/base/trans_agent.h"

#include "engine/scene/transform.h"

void TransAgent::SetPosition(velk::Vector3 value) {
  _pos = value;
  isMove = true;
}

void TransAgent::SetRotation(velk::Quaternion value) {
  _rot = value;
  isTurn = true;
}

void TransAgent::SetLocalPosition(velk::Vector3 value) {
  _localPos = value;
  isLocalMove = true;
}

void TransAgent::SetLocalRotation(velk::Quaternion value) {
  _localRot = value;
  isLocalTurn = true;
}

void TransAgent::SetLocalScale(velk::Vector3 value) {
  _scale = value;
  isZoom = true;
}

velk::Vector3 TransAgent::GetForward() const { return _rot * velk::Vector3::Forward(); }

void TransAgent::SetForward(velk::Vector3 value) {
  // Compares the squared length, so vectors shorter than about 0.00001 count as zero; they give no
  // usable direction.
  if (value.SqrMagnitude() < 1e-10f) return;
  SetRotation(velk::Quaternion::LookRotation(value, velk::Vector3::Up()));
}

velk::Vector3 TransAgent::GetRight() const { return _rot * velk::Vector3::Right(); }

velk::Vector3 TransAgent::GetEulerAngles() const { return _rot.EulerAngles(); }

void TransAgent::SetEulerAngles(velk::Vector3 degrees) {
  SetRotation(velk::Quaternion::Euler(degrees));
}

velk::Matrix4x4 TransAgent::GetLocalToWorldMatrix() const {
  return velk::Matrix4x4::TRS(_pos, _rot, _scale);
}

void TransAgent::Init() {
  // The values start again; the actor that owns the agent stays the same.
  const velk::Weak<velk::Object> owner = _owner;
  *this = TransAgent();
  _owner = owner;
}

velk::Vector3 TransAgent::TransformPoint(velk::Vector3 localPos) const {
  // MultiplyVector leaves out the translation, so _pos is added here: at (1, 0, 0), unrotated with
  // scale 2, the point (0, 0, 3) becomes (1, 0, 6).
  return _pos + GetLocalToWorldMatrix().MultiplyVector(localPos);
}

void TransAgent::SyncTRS(velk::Transform* transform, bool force) {
  if (!force && !IsChange()) return;
  // Returns with the flags still up, so pending changes wait for a transform that exists.
  if (!transform) return;
  if (force || isLocalMove) {
    transform->SetLocalPosition(_localPos);
    isLocalMove = false;
  }
  if (force || isLocalTurn) {
    transform->SetLocalRotation(_localRot);
    isLocalTurn = false;
  }
  if (force || isMove) {
    transform->SetPosition(_pos);
    isMove = false;
  }
  if (force || isTurn) {
    transform->SetRotation(_rot);
    isTurn = false;
  }
  if (force || isZoom) {
    transform->SetLocalScale(_scale);
    isZoom = false;
  }
}
