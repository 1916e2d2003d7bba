// A cached transform: world and local position, world and local rotation and local scale, each
// with a flag raised when its value changed since the last write. Actors move their agent, and the
// agent writes only the flagged values to the drawn object's transform when the actor synchronises
// (once a frame, on Disable, or on demand). Owned by its actor.
#pragma once

#include "engine/base/object.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace velk {
class Transform;
}  // namespace velk

class TransAgent {
 public:
  velk::Vector3 GetPosition() const { return _pos; }
  void SetPosition(velk::Vector3 value);
  velk::Quaternion GetRotation() const { return _rot; }
  void SetRotation(velk::Quaternion value);
  velk::Vector3 GetLocalPosition() const { return _localPos; }
  void SetLocalPosition(velk::Vector3 value);
  velk::Quaternion GetLocalRotation() const { return _localRot; }
  void SetLocalRotation(velk::Quaternion value);
  velk::Vector3 GetLocalScale() const { return _scale; }
  void SetLocalScale(velk::Vector3 value);

  velk::Vector3 GetForward() const;
  /// Turns to look along `value` with world up; a zero vector is ignored.
  void SetForward(velk::Vector3 value);
  velk::Vector3 GetRight() const;
  /// Degrees, each in [0, 360).
  velk::Vector3 GetEulerAngles() const;
  void SetEulerAngles(velk::Vector3 degrees);
  velk::Matrix4x4 GetLocalToWorldMatrix() const;

  bool IsChange() const { return isMove || isTurn || isZoom || isLocalMove || isLocalTurn; }
  /// Back to the initial values with no change pending.
  void Init();
  /// The world position of a point given in the cached transform's space.
  velk::Vector3 TransformPoint(velk::Vector3 localPos) const;
  /// Writes the flagged values (all of them with `force`) to the transform: local position, local
  /// rotation, world position, world rotation, local scale, in that order, so a world value set in
  /// the same frame wins over a local one.
  void SyncTRS(velk::Transform* transform, bool force);
  /// Takes a world position that the transform was just given, so that the next sync does not
  /// write it again; a pending local move keeps it flagged, since the sync writes that first.
  void SetSyncedPosition(velk::Vector3 value) {
    _pos = value;
    isMove = isLocalMove;
  }

  /// The object whose life the agent shares (its actor); followers check it before use.
  void SetOwner(const velk::Object* owner) { _owner = velk::Weak<velk::Object>(owner); }
  const velk::Weak<velk::Object>& Owner() const { return _owner; }

  // The world values and the flags first, in 29 bytes: a crowd's figures move and turn every
  // frame, and their actors keep the agent in the cache line of their drawn object's reference.
 private:
  velk::Vector3 _pos;
  velk::Quaternion _rot = velk::Quaternion::Identity();

 public:
  bool isMove : 1 = false;
  bool isTurn : 1 = false;
  bool isZoom : 1 = false;
  bool isLocalMove : 1 = false;
  bool isLocalTurn : 1 = false;

 private:
  velk::Vector3 _localPos;
  velk::Vector3 _scale = velk::Vector3::One();
  velk::Quaternion _localRot = velk::Quaternion::Identity();
  velk::Weak<velk::Object> _owner;
};
