// One cloud sprite of the big world: a render-only actor placed at a random screen position and
// depth in front of the big-world camera, which fades in, holds, fades out and restarts at a new
// place, faces the camera and drifts sideways. Pooled by the cloud manager.
#pragma once

#include "engine/base/delegate.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/only_r_actor.h"

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace velk {
class Camera;
class MaterialPropertyBlock;
class MeshRenderer;
}  // namespace velk

class VELK_REFLECT Cloud : public OnlyRActor {
 public:
  enum class PlayState : int32_t { None = 0, Play = 1, WaitPlay = 2, Dismiss = 3 };

  Cloud();
  ~Cloud() override;

  /// Loads the model once; `callback` runs when it is in place.
  void GenerateCloud(velk::Delegate<void()> callback);
  /// Starts a cycle at a new place after `delay` seconds; waits for the model when it is loading.
  void Play(float delay);
  void Dismiss() { _playState = PlayState::Dismiss; }
  bool IsDismiss() const { return _playState == PlayState::Dismiss; }
  PlayState GetPlayState() const { return _playState; }
  /// The fade over one cycle at the distance factor `distanceFade` (0 to 1).
  float AlphaAt(float progress, float distanceFade) const;

  /// Advances the cycle: scale, fade, facing and drift.
  void Tick(float deltaTime) override;
  void Disable() override;
  void Destroy() override;

  float ChangeDelay = 1.0f;
  velk::Vector3 MoveDir{1.0f, 0.0f, 0.0f};
  velk::Vector2 Scale{1.0f, 1.0f};
  float MoveSpeed = 10.0f;
  float RandomSpeed = 10.0f;
  float CloudTilling = 1.0f;
  float CloudMinDistance = 200.0f;
  float CloudMaxDistance = 300.0f;
  velk::Delegate<void(Cloud*)> OnCloudDismiss;
  float AlphaFrom = 0.0f;
  float AlphaTo = 1.0f;
  VELK_NATIVE static constexpr float OffSetScreen = 700.0f;
  float CameraMaxHeight = 0.0f;
  float CameraMaxHeightCloudDistance = 0.0f;
  float AlphaUpPoint = 0.5f;
  float AlphaDownPoint = 0.8f;
  float ScaleChangePoint = 0.5f;

 private:
  void OnModelLoaded(velk::Object* loaded, velk::Delegate<void()> callback);
  void SetProperty(float alpha);
  /// Ends the cycle: back to the pool, or a restart at a new place.
  void Finish(bool restart);

  float _lastTime = 0.0f;
  velk::Ref<velk::MaterialPropertyBlock> _mpb;
  velk::Weak<velk::MeshRenderer> _mr;
  velk::Vector2 _tillingOffset;
  PlayState _playState = PlayState::None;
  float _delayTime = 0.0f;
  float _curTotalDelay = 1.0f;
  velk::Ref<Velk::Res::AssetReference> _ar;
};
