/*
 * Keeps the big world populated with clouds while the detail level lies in the configured range.
 * `OnLodChange` starts or clears a run, which owns a pool and a root object for the models. During
 * a run, `OnViewChange` retires the current clouds and adds a new batch when the camera's height
 * has changed enough. Finished clouds come back through `OnCloudDismiss`, often from inside
 * `Tick`, so the map of active clouds can change while it is being walked.
 */
#include "world/scene/env/cloud_manager.h"

#include <cmath>

#include "common/camera/camera_manager.h"
#include "common/lod/map_lod.h"
#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "engine/gfx/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_data_interface.h"
#include "world/map/config/map_config_manager.h"
#include "world/scene/env/cloud.h"

namespace {

constexpr int kIdleClouds = 50;

}  // namespace

CloudManager::CloudManager() = default;

CloudManager::~CloudManager() = default;

void CloudManager::Init() {
  _cloudParams = LuaDataInterface::CallGlobalLuaFunction<CloudParams>("GetCloudParam", {});
  EventManager* bus = EventManager::Instance();
  bus->AddListener(EEventType::CameraViewChange, {this, &CloudManager::OnViewChange});
  if (const MapConfigManager* config = MapConfigManager::TryInstance())
    _maxCameraHeight = config->GetMaxCameraHeight();
  if (const CameraManager* cameras = CameraManager::TryInstance())
    _bigWorldCamera = cameras->GetBigWorldCamera();
  _isInit = true;
  bus->AddListener(EEventType::LodChange, {this, &CloudManager::OnLodChange});
}

void CloudManager::OnLodChange(IMessage* msg) {
  const auto* change = dynamic_cast<const LodIdChange*>(msg);
  if (!change) return;
  // Both ends belong to the range: with 3 and 5, levels 3, 4 and 5 show clouds. Changes within the
  // range are harmless because `Run` returns when already running.
  if (change->lodId < _cloudParams.CloudLod || change->lodId > _cloudParams.CloudMaxLod) {
    Clear();
  } else {
    Run();
  }
}

void CloudManager::Run() {
  if (_isRun) return;
  _cloudRoot = velk::SceneObject::Create("CloudRoot")->GetTransform();
  _cloudPool = std::make_unique<ActorPoolManager>(kIdleClouds);
  // Set before the `OnViewChange` call below, which ignores events while no run is on.
  _isRun = true;
  _lastSpwanTime = 0.0f;
  // `Clear` leaves the map as it is, so entries from the run before are dropped here.
  _activeCloud.Clear();
  if (velk::Camera* camera = _bigWorldCamera.Get()) {
    _lastCameraPos = camera->GetTransform()->GetPosition();
    _lastCameraHeight = _lastCameraPos.y;
  }
  OnViewChange(nullptr);
  GenerateClouds();
}

// Can be called with no run on, as each part is checked first.
void CloudManager::Clear() {
  if (_cloudPool) _cloudPool->Destroy();
  _cloudPool.reset();
  if (velk::Transform* root = _cloudRoot.Get()) root->GetSceneObject()->Destroy();
  _cloudRoot.Reset();
  _isRun = false;
}

void CloudManager::Destroy() {
  Stop();
  Clear();
  if (EventManager* bus = EventManager::TryInstance()) {
    // The listeners are removed with the same object and method pairs that `Init` added.
    bus->RemoveListener(EEventType::CameraViewChange, {this, &CloudManager::OnViewChange});
    bus->RemoveListener(EEventType::LodChange, {this, &CloudManager::OnLodChange});
  }
  _isInit = false;
}

void CloudManager::GenerateClouds() {
  if (!_cloudPool) return;
  // The count is a float, so 2.5 makes three clouds. Clouds still active are not counted, so an
  // old batch can overlap the new one.
  for (int k = 0; float(k) < _cloudParams.MaxCloudCount; ++k) {
    velk::Ref<Cloud> cloud;
    const bool made = _cloudPool->Spwan<Cloud>(cloud);
    // Only a new cloud needs its settings, callback and model; a reused one still has them from
    // its first use.
    if (made) {
      cloud->Start();
      cloud->Scale = {_cloudParams.ScaleFrom, _cloudParams.ScaleTo};
      cloud->ChangeDelay = _cloudParams.ChangeDelay;
      cloud->MoveSpeed = _cloudParams.MoveSpeed;
      cloud->CloudTilling = _cloudParams.CloudTilling;
      cloud->CloudMinDistance = _cloudParams.CloudMinDistance;
      cloud->CloudMaxDistance = _cloudParams.CloudMaxDistance;
      cloud->CameraMaxHeight = _maxCameraHeight;
      cloud->CameraMaxHeightCloudDistance = _cloudParams.CloudMaxHeightDistance;
      cloud->AlphaUpPoint = _cloudParams.AlphaUPPoint;
      cloud->AlphaDownPoint = _cloudParams.AlphaDownPoint;
      cloud->ScaleChangePoint = _cloudParams.ScaleChangePoint;
      cloud->OnCloudDismiss = {this, &CloudManager::OnCloudDismiss};
      velk::Weak<Cloud> weak(cloud.Get());
      velk::Weak<velk::Transform> root = _cloudRoot;
      cloud->GenerateCloud(velk::Delegate<void()>::Closure(cloud.Get(), [weak, root] {
        Cloud* loaded = weak.Get();
        if (!loaded) return;
        if (velk::Transform* model = loaded->GetTarget()) model->SetParent(root.Get(), true);
        // A cloud dismissed while loading is not started; `OnModelLoaded` then sends it back to
        // the pool.
        if (!loaded->IsDismiss()) loaded->Play(0.0f);
      }));
    } else {
      cloud->Enable();
      cloud->Play(0.0f);
    }
    // The running number is both the cloud's ID and its key in the map, which is how
    // `OnCloudDismiss` finds the entry to remove.
    cloud->SetID(int(_curCloundCount));
    _activeCloud.Set(_curCloundCount++, cloud);
  }
}

void CloudManager::OnViewChange(IMessage* msg) {
  const CameraManager* cameras = CameraManager::TryInstance();
  if (!_isRun || !cameras || cameras->GetCurCameraEnum() != CamEnum::BIGWORLD) return;
  velk::Camera* camera = _bigWorldCamera.Get();
  if (!camera) return;
  const float height = camera->GetTransform()->GetPosition().y;
  // The height is compared with that of the last batch, so small steps add up: with a delta of 10
  // and a last height of 50, 55 does nothing and 60 brings a new batch. Sideways movement does not
  // count.
  if (std::fabs(height - _lastCameraHeight) < _cloudParams.SpwanDelta) return;
  for (auto& entry : _activeCloud)
    if (entry.value) entry.value->Dismiss();
  _lastCameraHeight = height;
  GenerateClouds();
}

void CloudManager::OnCloudDismiss(Cloud* cloud) {
  if (!cloud) return;
  // Removing the map entry may drop the last other reference, so this one keeps the cloud alive
  // until the method ends.
  velk::Ref<Cloud> keep(cloud);
  cloud->Disable();
  if (_cloudPool) _cloudPool->Close(cloud);
  const int id = cloud->GetID();
  if (id >= 0) _activeCloud.Remove(uint64_t(id));
}

void CloudManager::Tick(float deltaTime) {
  if (!_isRun) return;
  for (auto& entry : _activeCloud) {
    // The copy keeps the cloud alive when its own `Tick` removes it from the map.
    velk::Ref<Cloud> cloud = entry.value;
    if (!cloud) continue;
    cloud->Tick(deltaTime);
    // A cloud no longer in use has just left the map, so the walk cannot go on from its entry. The
    // clouds after it miss this tick and continue with the next.
    if (!cloud->IsInUse()) break;
  }
}
