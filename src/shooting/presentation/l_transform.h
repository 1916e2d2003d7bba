// The placement of one shooting effect while its drawn object (the view) may not exist yet: skills,
// buffs, bullets and the effect manager move, turn, scale, show, layer and parent the proxy; it
// keeps every setting, passes each through to a bound view at once, and applies them all when the
// view is bound. Owned by its `EffectEntity` for the entity's whole life; it owns neither view nor
// parent.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class SceneObject;
class Transform;
class Tween;
}  // namespace velk

namespace Velk::ShootingGame {

class VELK_REFLECT LTransform : public velk::Object {
 public:
  using CompleteBack = velk::Delegate<void()>;

  LTransform() = default;
  ~LTransform() override;

  /// The view's world position once bound; before that the kept position, read through the
  /// parent when there is one.
  VELK_PROPERTY velk::Vector3 GetPosition() const;
  VELK_PROPERTY void SetPosition(velk::Vector3 position);
  VELK_PROPERTY velk::Quaternion GetRotation() const { return _rotation; }
  VELK_PROPERTY void SetRotation(velk::Quaternion rotation);
  VELK_PROPERTY velk::Vector3 GetForward() const;
  VELK_PROPERTY void SetForward(velk::Vector3 forward);
  VELK_PROPERTY velk::Vector3 GetLocalScale() const { return _localScale; }
  VELK_PROPERTY void SetLocalScale(velk::Vector3 scale);
  VELK_PROPERTY int32_t GetLayer() const { return _layer; }
  VELK_PROPERTY void SetLayer(int32_t layer);
  VELK_PROPERTY bool GetActive() const { return _active; }

  void SetActive(bool active);
  void SetPositionAndRotation(velk::Vector3 position, velk::Quaternion rotation);
  /// Needs a parent; a bound view is moved under it.
  void SetParent(velk::Transform* transform, bool worldPositionStays);
  void BindTransform(velk::Transform* transform);
  /// Walks the points (at least one) in `duration` seconds of scaled time, the same time for
  /// every segment, the first from the current position to point 0. A duration of 0 or less
  /// lands on the last point and completes at once.
  void DOPath(const std::vector<velk::Vector3>& path, float duration,
              CompleteBack completeBack = {});
  /// The clock of the last path move.
  VELK_PROPERTY float GetPathTimeElapsed() const { return _doPathTimeElapsed; }
  /// Forgets the placement and the parent and stops a running path move without completing it.
  void Reset();

  /// The bound view while it lives, else null.
  VELK_PROPERTY velk::Transform* GetBindTransform() const;
  VELK_PROPERTY velk::Transform* GetParent() const;
  VELK_PROPERTY bool IsBound() const { return GetBindTransform() != nullptr; }
  /// The object that a running path move keeps alive with the proxy (its entity).
  VELK_NATIVE void SetHolder(velk::Object* holder);

 private:
  void StepPath(float t, float duration, const std::vector<velk::Vector3>& path);
  void DeriveLocalPosition();
  void DeriveLocalRotation();

  VELK_FIELD velk::Vector3 _position;
  VELK_FIELD velk::Quaternion _rotation = velk::Quaternion::Identity();
  VELK_FIELD velk::Vector3 _localScale = velk::Vector3::One();
  VELK_FIELD velk::Vector3 _localPostion;
  VELK_FIELD velk::Quaternion _localRotaion = velk::Quaternion::Identity();
  VELK_FIELD bool _active = true;
  velk::Weak<velk::Transform> _bindTransform;
  velk::Weak<velk::Transform> _parent;
  VELK_FIELD int32_t _layer = 0;
  VELK_FIELD velk::Vector3 _doPathStartPos;
  VELK_FIELD float _doPathTimeElapsed = 0.0f;
  velk::Weak<velk::Tween> _tween;
  velk::Weak<velk::Object> _holder;
  class PathMove;
  /// The path moves' own tween and points (a `PathMove`), kept from move to move, so that a proxy
  /// that moves again and again, as a pooled effect's does, allocates nothing for it; made on the
  /// first move.
  velk::Ref<velk::Object> _pathMove;
};

}  // namespace Velk::ShootingGame
