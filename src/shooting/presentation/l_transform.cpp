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

/// One proxy's path moves: a tween of the move's time, kept from move to move of the same
/// duration (a pooled effect that moves again and again moves for as long each time), with the
/// current move's points and callback. While a move runs it keeps the proxy and its holder alive,
/// and lets them go when the move completes, stops or is killed. The tween's owner is this object,
/// so it ends with it.
class LTransform::PathMove : public velk::Object {
 public:
  static constexpr float kSameDuration = 1e-5f;

  explicit PathMove(LTransform* proxy) : _proxy(proxy) {}

  /// Starts a move of the proxy, on the kept tween when it still lives and lasts as long.
  velk::Tween* Start(const std::vector<Vector3>& path, float duration, CompleteBack completeBack,
                     velk::Object* holder) {
    velk::Tween* tween = _tween.Get();
    // A duration worked out from places anew differs in its last bits from one place to the next:
    // within a hundred-thousandth it is the same, and the move keeps the kept tween's length.
    const bool reuse =
        tween && tween->IsActive() && std::abs(_duration - duration) <= kSameDuration * duration;
    // A kept tween of another length goes, before this move takes the proxy.
    if (tween && !reuse) tween->Kill(false);
    _points.assign(path.begin(), path.end());
    if (!reuse) _duration = duration;
    _completeBack = std::move(completeBack);
    _keptProxy = velk::Ref<LTransform>(_proxy);
    _keptHolder = velk::Ref<velk::Object>(holder);
    if (reuse) {
      tween->Restart();
      return tween;
    }
    return Make();
  }

  /// Stops a running move without its callback.
  void Stop() {
    if (velk::Tween* tween = _tween.Get()) tween->Pause();
    LetGo();
  }

  bool Owns(const velk::Tween* tween) const { return tween && tween == _tween.Get(); }
  bool IsMoving() const {
    const velk::Tween* tween = _tween.Get();
    return tween && tween->IsPlaying();
  }

 private:
  velk::Tween* Make() {
    auto getter = [this]() { return _proxy->_doPathTimeElapsed; };
    auto setter = [this](float t) {
      try {
        _proxy->StepPath(t, _duration, _points);
      } catch (...) {
        // The tween ends on a failed step without its callbacks: the proxy is let go here.
        LetGo();
        throw;
      }
    };
    velk::Tween* tween = velk::TweenManager::To(this, getter, setter, _duration, _duration)
                             ->From(0.0f)
                             ->SetAutoKill(false);
    tween->OnComplete(CompleteBack::Closure(this, [this] { Finish(); }));
    tween->OnKill(CompleteBack::Closure(this, [this] { LetGo(); }));
    _tween = tween;
    return tween;
  }

  void Finish() {
    const CompleteBack done = std::move(_completeBack);
    // The locals keep proxy and holder through the callback.
    const velk::Ref<LTransform> proxy = std::move(_keptProxy);
    const velk::Ref<velk::Object> holder = std::move(_keptHolder);
    LetGo();
    done();
  }

  void LetGo() {
    _completeBack = {};
    _keptProxy.Reset();
    _keptHolder.Reset();
  }

  LTransform* _proxy;
  velk::Weak<velk::Tween> _tween;
  std::vector<Vector3> _points;
  float _duration = 0.0f;
  CompleteBack _completeBack;
  velk::Ref<LTransform> _keptProxy;
  velk::Ref<velk::Object> _keptHolder;
};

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
  if (!_pathMove) _pathMove = velk::MakeRef<PathMove>(this);
  if (auto* kept = static_cast<PathMove*>(_pathMove.Get()); !kept->IsMoving()) {
    _tween = kept->Start(path, duration, std::move(completeBack), _holder.Get());
    return;
  }
  // A move begun while the kept one runs gets a tween of its own, and the other goes on.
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
  if (velk::Tween* tween = _tween.Get(); tween && tween->IsPlaying()) {
    if (auto* kept = static_cast<PathMove*>(_pathMove.Get()); kept && kept->Owns(tween)) {
      kept->Stop();
    } else {
      tween->Kill(false);
    }
  }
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
