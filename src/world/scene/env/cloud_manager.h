// The big world's clouds: loads their parameters from the scripts, runs a batch of pooled cloud
// sprites while the detail level is inside the cloud band and clears them outside it, and spawns
// a new batch when the camera height changes enough. A lazily created singleton that the world
// environment initialises, ticks and destroys; it owns its pool and the clouds in it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/framework/manager_base.h"
#include "core/pool/actor_pool.h"
#include "engine/base/ordered_map.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

class Cloud;
class IMessage;

namespace velk {
class Camera;
class Transform;
}  // namespace velk

/// The cloud settings of the scripts, filled by field name.
struct VELK_REFLECT CloudParams {
  VELK_FIELD int CloudLod = 0;
  VELK_FIELD int CloudMaxLod = 0;
  VELK_FIELD float ChangeDelay = 0.0f;
  VELK_FIELD float MoveSpeed = 0.0f;
  VELK_FIELD float CloudMinDistance = 0.0f;
  VELK_FIELD float ScaleFrom = 0.0f;
  VELK_FIELD float ScaleTo = 0.0f;
  VELK_FIELD float CloudTilling = 0.0f;
  VELK_FIELD float MaxCloudCount = 0.0f;
  VELK_FIELD float CloudMaxDistance = 0.0f;
  VELK_FIELD float AlphaFrom = 0.0f;
  VELK_FIELD float AlphaTo = 0.0f;
  VELK_FIELD float SpwanDelta = 0.0f;
  VELK_FIELD float CloudMaxHeightDistance = 0.0f;
  VELK_FIELD float AlphaUPPoint = 0.0f;
  VELK_FIELD float AlphaDownPoint = 0.0f;
  VELK_FIELD float ScaleChangePoint = 0.0f;
};

class VELK_REFLECT CloudManager : public ModuleManager<CloudManager> {
 public:
  ~CloudManager() override;

  /// Parameters and listeners; the clouds start with the detail level.
  virtual void Init();
  /// Starts the clouds with a first batch.
  virtual void Run();
  /// The clouds stay where they are and are no longer ticked.
  virtual void Stop() { _isRun = false; }
  /// Destroys every cloud, in use or idle.
  void Clear();
  bool IsAvaible() const { return _isRun; }
  /// Ticks the active clouds; at most one finishes a frame.
  void Tick(float deltaTime) override;

  VELK_NATIVE void OnLodChange(IMessage* msg);
  VELK_NATIVE void OnViewChange(IMessage* msg);
  void OnCloudDismiss(Cloud* cloud);
  VELK_NATIVE const CloudParams& Params() const { return _cloudParams; }
  VELK_NATIVE void SetParams(const CloudParams& params) { _cloudParams = params; }
  VELK_NATIVE size_t ActiveCount() const { return _activeCloud.Count(); }

  /// Stops, clears and stops listening; the singleton lives on until its next Init.
  void Destroy() override;

 private:
  friend class ManagerBase<CloudManager>;
  CloudManager();

  void GenerateClouds();

  std::unique_ptr<ActorPoolManager> _cloudPool;
  CloudParams _cloudParams;
  bool _isRun = false;
  velk::OrderedMap<uint64_t, velk::Ref<Cloud>> _activeCloud;
  float _lastSpwanTime = 0.0f;
  velk::Weak<velk::Transform> _cloudRoot;
  float _maxCameraHeight = 100.0f;
  velk::Vector3 _lastCameraPos;
  velk::Weak<velk::Camera> _bigWorldCamera;
  float _lastCameraHeight = 0.0f;
  bool _isInit = false;
  uint64_t _curCloundCount = 0;
};
