// The scene's spring-bone simulation: the data of every active chain and collider in flat tables
// (fixed blocks of 32 particles and 16 collider entries per chain), stepped once per frame at a
// fixed rate on parallel jobs, one chain per batch. Transforms are read before the jobs and
// written after them, on the main thread. One per scene; chains of a later scene register with a
// new manager.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "render/spring/spring_bone_collider_job.h"
#include "render/spring/spring_bone_job.h"

class VELK_REFLECT SpringBoneJobManager : public velk::Component {
 public:
  /// The scene's manager: the live one, else one found in the scene, else a new object
  /// "SpringBoneJobManager" with the component.
  VELK_PROPERTY static SpringBoneJobManager* Instance();
  /// The live manager, or null: never creates one.
  VELK_NATIVE static SpringBoneJobManager* TryInstance() { return _instance.Get(); }
  static bool IsDestroyed() { return !_instance; }

  /// Queue a chain or collider to join or leave; the queues are served at the next frame's start.
  VELK_NATIVE void OnEnter(SpringBoneJob* bone);
  VELK_NATIVE void OnExit(SpringBoneJob* bone);
  VELK_NATIVE void OnEnter(SpringBoneColliderJob* collider);
  VELK_NATIVE void OnExit(SpringBoneColliderJob* collider);

  /// Simulation steps per second; below 1 steps once a frame.
  VELK_FIELD int32_t m_UpdateRate = 30;

  /// The early part of a frame: registration, then the bones' poses reset to their set-up ones.
  VELK_NATIVE void BeginFrame();
  /// The late part, after animation: reads the poses, steps the chains and writes the results.
  VELK_NATIVE void Simulate(float deltaTime);

  int ChainCount() const { return _dbDataLen; }
  int ColliderCount() const { return static_cast<int>(_colliderInfos.size()); }
  VELK_NATIVE const std::vector<SpringBoneJob::Particle>& ParticleTable() const {
    return _particleInfos;
  }
  VELK_NATIVE const std::vector<SpringBoneJob::HeadInfo>& HeadTable() const { return _headInfos; }
  VELK_NATIVE const std::vector<SpringBoneColliderJob::ColliderInfo>& ColliderTable() const {
    return _colliderInfos;
  }
  VELK_NATIVE const std::vector<int32_t>& ColliderIndexTable() const { return _colliderIndexs; }
  /// Steps run by the last frame (0 means the skip pass ran).
  int LastStepCount() const { return _lastSteps; }

 protected:
  void OnCreate() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void RegisterColliders();
  void RemoveChains();
  void RegisterChains();
  void RemoveChainAt(int index);
  int ColliderEntryOf(const SpringBoneColliderJob* collider) const;
  int StepCount(float deltaTime);
  void ReadPoses();
  void WriteResults();

  inline static velk::Weak<SpringBoneJobManager> _instance;
  float m_Time = 0.0f;
  int _lastSteps = 0;
  std::vector<velk::Weak<SpringBoneJob>> _springBoneList;
  std::vector<velk::Weak<SpringBoneColliderJob>> _colliderList;
  std::vector<SpringBoneJob::Particle> _particleInfos;
  std::vector<SpringBoneJob::HeadInfo> _headInfos;
  std::vector<SpringBoneColliderJob::ColliderInfo> _colliderInfos;
  std::vector<int32_t> _colliderIndexs;
  std::vector<velk::Weak<velk::Transform>> _headRootTransforms;
  std::vector<velk::Weak<velk::Transform>> _objectTransforms;
  std::vector<velk::Weak<velk::Transform>> _particleTransforms;
  std::vector<velk::Weak<velk::Transform>> _colliderTransforms;
  int32_t _dbDataLen = 0;
  std::vector<velk::Weak<SpringBoneJob>> _boneLoadingQueue;
  std::vector<velk::Weak<SpringBoneJob>> _boneRemoveQueue;
  std::vector<velk::Weak<SpringBoneColliderJob>> _colliderLoadingQueue;
  std::vector<velk::Weak<SpringBoneColliderJob>> _colliderRemoveQueue;
};
