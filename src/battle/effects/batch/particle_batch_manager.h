// Merges the looping particle systems that register under one effect name into one merged system:
// each frame it collects the members' live particles, has its worker convert them into the merged
// system's space and writes them into the merged system, which then draws them all in one go while
// the members' renderers are off. Merging runs only while the world camera is visible and low
// enough. A world module that no scene registers yet; its end stops and joins the worker.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/effects/batch/batch_ps_data.h"
#include "battle/effects/batch/particle_batch_worker.h"
#include "core/framework/manager_base.h"

namespace velk {
class SceneObject;
}  // namespace velk

class ParticleBatchManager : public ModuleManager<ParticleBatchManager> {
 public:
  /// The world camera's highest height for merging before the scripts set one.
  static constexpr float kDefaultAvailableHeight = 12.0f;

  void Start() override;
  void Init();
  /// The batch count at registration, or -1 when the system is refused.
  int64_t RegisterParticle(const std::string& psName, velk::ParticleSystem* particleSystem);
  void UnRegisterParticle(const std::string& psName, velk::ParticleSystem* particleSystem);
  void UnRegisterParticle(int32_t key, velk::ParticleSystem* particleSystem);
  bool CheckBatchAble() const { return _isStart && IsUseParticleBatch; }
  static bool CheckBatch(velk::ParticleSystem* system, velk::ParticleSystemRenderer* renderer);
  void SetBatchValidate(int32_t key, bool isValidate);
  void SetValidate(bool isValidate);
  velk::Matrix4x4 GetWTLMatrix4X4(int32_t key) const { return _placements.GetWTLMatrix4X4(key); }
  velk::Matrix4x4 GetLTWMatrix4X4(int32_t key) const { return _placements.GetLTWMatrix4X4(key); }
  velk::Quaternion GetTranRotation(int32_t key) const { return _placements.GetTranRotation(key); }
  /// The batch key of an effect name.
  static int32_t KeyOf(const std::string& psName);

  void Tick(float deltaTime) override;
  void Destroy() override;

  BatchPSData* GetBatch(int32_t key);
  bool IsInit() const { return _isInit; }
  float AvailableHeight() const { return _availableHeight; }
  ParticleBatchWorker& Worker() { return _worker; }

  bool IsUseParticleBatch = true;

 private:
  friend class ManagerBase<ParticleBatchManager>;
  ParticleBatchManager() = default;
  ~ParticleBatchManager() override;

  bool UpdateTranDataChange(int32_t key, BatchPSData& batch);
  void CalParticleInMainThread(int32_t key, BatchPSData& batch);
  void MakeMergedSystem(int32_t key, BatchPSData& batch, velk::ParticleSystem* system);
  bool MergingAllowed() const;

  std::map<int32_t, std::unique_ptr<BatchPSData>> _batchPs;
  BatchPlacements _placements;
  ParticleBatchWorker _worker;
  std::vector<int32_t> _tempList;
  velk::Weak<velk::SceneObject> _root;
  bool _isInit = false;
  std::set<int32_t> _tempSet;
  bool _isStart = false;
  float _availableHeight = kDefaultAvailableHeight;
  bool _isValidate = true;
};
