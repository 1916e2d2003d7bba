/*
 * Runs the life of one cloud, from loading its model to handing it back through `OnCloudDismiss`.
 * `Play` picks a random texture tile and place, and `Tick` then moves the cycle on by time,
 * setting scale, alpha, facing and position. A playing cloud that reaches its end or drifts too
 * far off screen starts over elsewhere, while a dismissed one finishes its cycle and leaves.
 * `_playState` steers all this, and `Play` accepts only `None`, so a cycle must be closed before
 * the next one starts.
 */
#include "world/scene/env/cloud.h"

#include <cmath>

#include "assets/system/asset_reference.h"
#include "common/camera/camera_manager.h"
#include "core/logging/logger.h"
#include "engine/anim/template_instance.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "world/map/config/map_asset_load.h"

namespace {

constexpr float kFarOffScreen = 350.0f;
constexpr float kTopHeightBand = 15.0f;
// The fade is a squared ratio, so 0.07 is reached when the cloud is about 3.8 times
// `CloudMinDistance` away: some 756 for 200.
constexpr float kFadeOutFactor = 0.07f;

velk::Camera* BigWorldCamera() {
  const CameraManager* cameras = CameraManager::TryInstance();
  return cameras ? cameras->GetBigWorldCamera() : nullptr;
}

/// How far outside the screen a screen point lies, in pixels (0 inside).
float OffScreen(velk::Camera* camera, velk::Vector3 screen) {
  const float width = float(camera->PixelWidth());
  const float height = float(camera->PixelHeight());
  // The largest overshoot of the four edges counts, not their sum: 100 pixels left and 40 below
  // gives 100.
  return std::max({-screen.x, screen.x - width, -screen.y, screen.y - height, 0.0f});
}

}  // namespace

Cloud::Cloud() : _mpb(velk::MakeRef<velk::MaterialPropertyBlock>()) {}

Cloud::~Cloud() = default;

void Cloud::GenerateCloud(velk::Delegate<void()> callback) {
  LuaManager* lua = LuaManager::TryInstance();
  const std::string path = lua ? lua->CallLuaStringFunc("GlobalConfig.GetCloudPath", {}) : "";
  // A held reference means the load was already started; a second call does nothing and its
  // callback is not kept.
  if (_ar) return;
  // The load can end after the cloud is gone, so the closure must not keep a bare pointer to it.
  velk::Weak<Cloud> self(this);
  _ar = world_map::AsyncLoad(path, [self, callback](velk::Object* loaded) {
    if (Cloud* cloud = self.Get()) cloud->OnModelLoaded(loaded, callback);
  });
}

void Cloud::OnModelLoaded(velk::Object* loaded, velk::Delegate<void()> callback) {
  // A failed load drops the reference, which lets a later `GenerateCloud` try again. The callback
  // does not run in that case.
  if (GetIsDestroyed() || !velk::IsTemplateAsset(loaded)) {
    if (_ar) _ar->Release();
    _ar.Reset();
    return;
  }
  velk::SceneObject* model = velk::InstantiateTemplate(loaded);
  if (!model) {
    if (_ar) _ar->Release();
    _ar.Reset();
    return;
  }
  velk::Transform* transform = model->GetTransform();
  transform->SetLocalPosition(velk::Vector3::Zero());
  transform->SetLocalScale(velk::Vector3::One());
  transform->SetLocalRotation(velk::Quaternion::Identity());
  SetTarget(transform);
  transform->SetParent(parent.Get(), false);
  transform->SetPosition(GetPosition());
  _mr = model->GetComponentInChildren<velk::MeshRenderer>();
  if (velk::MeshRenderer* renderer = _mr.Get()) renderer->GetPropertyBlock(*_mpb);
  if (callback) callback();
  // A cloud dismissed while loading, or not started by the callback, has no cycle to finish, so it
  // is handed back at once.
  if (_playState == PlayState::Dismiss || _playState == PlayState::None) {
    _playState = PlayState::None;
    if (OnCloudDismiss) OnCloudDismiss(this);
  }
}

void Cloud::Play(float delay) {
  if (_playState != PlayState::None) return;
  velk::Transform* model = target.Get();
  if (!model) {
    _playState = PlayState::WaitPlay;
    return;
  }
  _playState = PlayState::Play;
  _delayTime = delay;
  // A tiling of 0.25 gives 4 tiles a side, and the picks 1 and 3 give the offset (0.25, 0.75).
  // Zero or less counts as a single tile.
  const int shapes = CloudTilling > 0.0f ? int(std::floor(1.0f / CloudTilling)) : 1;
  const int i = shapes > 1 ? velk::Random::Range(0, shapes) : 0;
  const int j = shapes > 1 ? velk::Random::Range(0, shapes) : 0;
  _tillingOffset = {CloudTilling * float(i), CloudTilling * float(j)};
  float offScreen = 0.0f;
  if (velk::Camera* camera = BigWorldCamera()) {
    const float width = float(camera->PixelWidth());
    const float height = float(camera->PixelHeight());
    velk::Vector3 screen(velk::Random::Range(-OffSetScreen, width + OffSetScreen),
                         velk::Random::Range(-OffSetScreen, height + OffSetScreen),
                         velk::Random::Range(CloudMinDistance, CloudMaxDistance));
    const float cameraHeight = camera->GetTransform()->GetPosition().y;
    if (std::fabs(cameraHeight - CameraMaxHeight) <= kTopHeightBand)
      screen.z = CameraMaxHeightCloudDistance;
    model->SetPosition(camera->ScreenToWorldPoint(screen));
    offScreen = OffScreen(camera, screen);
  }
  _curTotalDelay = ChangeDelay;
  RandomSpeed = MoveSpeed;
  // A cloud placed more than 350 pixels outside the screen starts 30 to 50 percent into its cycle:
  // 3 to 5 seconds in for a `ChangeDelay` of 10.
  _lastTime = offScreen > kFarOffScreen
                  ? velk::Random::Range(0.3f * ChangeDelay, 0.5f * ChangeDelay)
                  : 0.0f;
  SetProperty(AlphaFrom);
}

// With alpha from 0 to 1 and the points at 0.5 and 0.8, progress 0.25 gives 0.5, 0.65 gives 1 and
// 0.9 gives 0.5 again. The distance fade scales both ends, so a far cloud is fainter throughout.
float Cloud::AlphaAt(float progress, float distanceFade) const {
  const float from = AlphaFrom * distanceFade;
  const float to = AlphaTo * distanceFade;
  if (progress <= AlphaUpPoint)
    return from + (to - from) * velk::Clamp01(AlphaUpPoint > 0.0f ? progress / AlphaUpPoint : 1.0f);
  if (progress >= AlphaDownPoint) {
    const float rest = 1.0f - AlphaDownPoint;
    return to +
           (from - to) * velk::Clamp01(rest > 0.0f ? (progress - AlphaDownPoint) / rest : 1.0f);
  }
  return to;
}

void Cloud::Finish(bool restart) {
  // Must come before the restart, because `Play` returns at once in another state.
  _playState = PlayState::None;
  if (restart) {
    Play(0.0f);
    return;
  }
  if (OnCloudDismiss) {
    OnCloudDismiss(this);
  } else {
    Logger::LogError("Cloud OnCloudDismiss is null");
  }
}

void Cloud::Tick(float deltaTime) {
  OnlyRActor::Tick(deltaTime);
  velk::Transform* model = target.Get();
  if (!model) return;
  if (_playState != PlayState::Play && _playState != PlayState::Dismiss) return;
  _delayTime -= deltaTime;
  if (_delayTime > 0.0f) return;
  _lastTime += deltaTime;
  const bool playing = _playState == PlayState::Play;
  if (_lastTime >= _curTotalDelay) {
    Finish(playing);
    // `Finish` may have disabled the cloud and returned it to the pool, so nothing below may touch
    // it.
    return;
  }
  velk::Camera* camera = BigWorldCamera();
  // Dismissed clouds skip this test, since it would restart them.
  if (camera && playing &&
      OffScreen(camera, camera->WorldToScreenPoint(model->GetPosition())) > OffSetScreen) {
    Finish(true);
    return;
  }
  if (!camera) return;
  const float progress = _curTotalDelay > 0.0f ? _lastTime / _curTotalDelay : 1.0f;
  // With a scale from 1 to 3 and the change point at 0.5, progress 0.25 gives 2; past the point
  // the size stays at 3.
  const float grow = velk::Clamp01(ScaleChangePoint > 0.0f ? progress / ScaleChangePoint : 1.0f);
  const float s = Scale.x + (Scale.y - Scale.x) * grow;
  model->SetLocalScale({s, s, 1.0f});
  const float distance =
      velk::Vector3::Distance(camera->GetTransform()->GetPosition(), model->GetPosition());
  const float near = distance > 0.0f ? velk::Clamp01(CloudMinDistance / distance) : 1.0f;
  // Up to `CloudMinDistance` the fade is 1; at twice that distance it is 0.25.
  const float fade = near * near;
  if (fade < kFadeOutFactor) {
    _playState = PlayState::None;
    if (OnCloudDismiss) OnCloudDismiss(this);
    return;
  }
  SetProperty(AlphaAt(progress, fade));
  model->SetRotation(velk::Quaternion::LookRotation(camera->GetTransform()->GetForward()));
  model->SetPosition(model->GetPosition() + MoveDir * RandomSpeed);
}

void Cloud::SetProperty(float alpha) {
  // The block is gone after `Destroy`, and the renderer is missing until the model has loaded.
  if (!_mpb) return;
  _mpb->SetFloat("_Alpha", alpha);
  _mpb->SetVector("_MainTex_ST", {CloudTilling, CloudTilling, _tillingOffset.x, _tillingOffset.y});
  if (velk::MeshRenderer* renderer = _mr.Get()) renderer->SetPropertyBlock(_mpb.Get());
}

void Cloud::Disable() {
  _playState = PlayState::None;
  SetProperty(0.0f);
  OnlyRActor::Disable();
}

void Cloud::Destroy() {
  // The model goes before the asset reference that it was made from is released.
  if (velk::Transform* model = target.Get()) model->GetSceneObject()->Destroy();
  target.Reset();
  if (_ar) _ar->Release();
  _ar.Reset();
  OnCloudDismiss = nullptr;
  _mpb.Reset();
  _playState = PlayState::None;
  OnlyRActor::Destroy();
}
