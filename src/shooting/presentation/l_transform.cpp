#include "shooting/presentation/l_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/base/convert.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "shooting/presentation/utils.h"

namespace Velk::ShootingGame {

using velk::Quaternion;
using velk::Transform;
using velk::Vector3;

LTransform::~LTransform() = default;

Transform* LTransform::GetBindTransform() const { return _bindTransform.Get(); }

Transform* LTransform::GetParent() const { return _parent.Get(); }

Vector3 LTransform::GetPosition() const {
  if (Transform* view = GetBindTransform()) return view->GetPosition();
  if (Transform* parent = GetParent()) return parent->TransformPoint(_localPostion);
  return _position;
}

void LTransform::SetPosition(Vector3 position) {
  _position = position;
  if (Transform* view = GetBindTransform()) {
    view->SetPosition(position);
    return;
  }
  DeriveLocalPosition();
}

void LTransform::SetRotation(Quaternion rotation) {
  _rotation = rotation;
  if (Transform* view = GetBindTransform()) {
    view->SetRotation(rotation);
    return;
  }
  DeriveLocalRotation();
}

Vector3 LTransform::GetForward() const { return GetRotation() * Vector3::Forward(); }

void LTransform::SetForward(Vector3 forward) {
  SetRotation(Quaternion::LookRotation(forward, Vector3::Up()));
}

void LTransform::SetLocalScale(Vector3 scale) {
  _localScale = scale;
  if (Transform* view = GetBindTransform()) view->SetLocalScale(scale);
}

void LTransform::SetLayer(int32_t layer) {
  _layer = layer;
  Transform* view = GetBindTransform();
  if (view && view->GetSceneObject()->GetLayer() != layer)
    Utils::ChangeLayer(view->GetSceneObject(), layer, true);
}

void LTransform::SetActive(bool active) {
  _active = active;
  if (Transform* view = GetBindTransform()) view->GetSceneObject()->SetActive(active);
}

void LTransform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

void LTransform::SetParent(Transform* transform, bool worldPositionStays) {
  if (!transform) throw velk::NullReferenceError("LTransform::SetParent: no parent");
  // Without a view the proxy has followed its old parent since its placement was last written:
  // the placement to keep is where that parent has carried it.
  if (Transform* former = GetParent(); former && !GetBindTransform()) {
    _position = former->TransformPoint(_localPostion);
    _rotation = former->GetRotation() * _localRotaion;
  }
  _parent = transform;
  DeriveLocalPosition();
  DeriveLocalRotation();
  if (Transform* view = GetBindTransform()) view->SetParent(transform, worldPositionStays);
}

void LTransform::BindTransform(Transform* transform) {
  _bindTransform = transform;
  if (!transform) return;
  if (Transform* parent = GetParent()) {
    transform->SetParent(parent, true);
    transform->SetLocalPosition(_localPostion);
    transform->SetLocalScale(_localScale);
    transform->SetLocalRotation(_localRotaion);
  } else {
    transform->SetPosition(_position);
    transform->SetLocalScale(_localScale);
    transform->SetRotation(_rotation);
  }
  velk::SceneObject* view = transform->GetSceneObject();
  if (_layer > 0 && view->GetLayer() != _layer) Utils::ChangeLayer(view, _layer, true);
  if (view->GetActiveSelf() != _active) view->SetActive(_active);
}

void LTransform::DOPath(const std::vector<Vector3>& path, float duration,
                        CompleteBack completeBack) {
  if (path.empty()) {
    velk::LogError("LTransform.DOPath: a path needs at least one point");
    return;
  }
  _doPathStartPos = GetPosition();
  _doPathTimeElapsed = 0.0f;
  if (!(duration > 0.0f)) {
    // A path without time lands at once; a tween of no length would never step.
    _doPathTimeElapsed = 0.0f;
    SetPosition(path.back());
    if (completeBack) completeBack();
    return;
  }
  // The setter keeps the proxy (and its holder) alive for as long as the move runs.
  velk::Ref<LTransform> self(this);
  velk::Ref<velk::Object> holder(_holder.Get());
  auto setter = [self, holder, path, duration](float t) { self->StepPath(t, duration, path); };
  auto getter = [self]() { return self->_doPathTimeElapsed; };
  velk::Tween* tween = velk::TweenManager::To(this, getter, setter, duration, duration);
  if (completeBack) tween->OnComplete(std::move(completeBack));
  _tween = tween;
}

void LTransform::StepPath(float t, float duration, const std::vector<Vector3>& path) {
  _doPathTimeElapsed = t;
  const int n = int(path.size());
  const float segment = duration / float(n);
  const int k = velk::TruncToInt(t / segment);
  const float f = std::clamp(std::fmod(t, segment) / segment, 0.0f, 1.0f);
  if (k <= 0) {
    SetPosition(_doPathStartPos + (path[0] - _doPathStartPos) * f);
  } else if (k < n) {
    SetPosition(path[size_t(k - 1)] + (path[size_t(k)] - path[size_t(k - 1)]) * f);
  } else {
    SetPosition(path.back());
  }
}

void LTransform::Reset() {
  _position = Vector3::Zero();
  _rotation = Quaternion::Identity();
  _parent.Reset();
  if (velk::Tween* tween = _tween.Get(); tween && tween->IsPlaying()) tween->Kill(false);
  _tween.Reset();
}

void LTransform::SetHolder(velk::Object* holder) { _holder = holder; }

void LTransform::DeriveLocalPosition() {
  if (Transform* parent = GetParent()) _localPostion = parent->InverseTransformPoint(_position);
}

void LTransform::DeriveLocalRotation() {
  if (Transform* parent = GetParent())
    _localRotaion = Quaternion::Inverse(parent->GetRotation()) * _rotation;
}

}  // namespace Velk::ShootingGame
