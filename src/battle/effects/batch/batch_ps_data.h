// One batch of particle batching: the member systems registered under one effect name, and the
// merged system that draws all their particles at once while the members' own renderers are off.
// Made by the particle batch manager on the first registration of a name and kept for reuse.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/particles/particle_modules.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_renderer.h"

struct CalData;

/// One member system and its renderer.
struct ParticleData {
  velk::Weak<velk::ParticleSystem> Ps;
  velk::Weak<velk::ParticleSystemRenderer> Psr;
};

class BatchPSData {
 public:
  /// Member keys of the two bound systems.
  static constexpr int32_t kRightTopKey = -1;
  static constexpr int32_t kLeftBottomKey = -2;

  BatchPSData() { ++Id; }

  /// The member key of a system: its object's identity.
  static int32_t KeyOf(const velk::ParticleSystem* system);
  /// Whether the system may join: a new member whose capacity and render mode match the first's.
  bool IsBatchAble(velk::ParticleSystem* system, velk::ParticleSystemRenderer* renderer);
  void AppendPs(velk::ParticleSystem* system, velk::ParticleSystemRenderer* renderer);
  /// False when the system is no member.
  bool RemovePs(velk::ParticleSystem* system);
  const velk::OrderedMap<int32_t, ParticleData>& GetAllPss() const { return PSS; }
  void Refresh();
  /// Collects the live particles of the visible members into `buffer`; returns how many.
  int32_t GetBatchDatas(CalData& buffer);
  /// Writes the buffer's particles into the merged system.
  void UpdateBatch(const CalData& buffer);
  void SetBatchRenderVisible(bool visible);
  void ClearAllParticle();
  void SetValidate(bool isValidate);
  void RecoveryPsSettings();
  void RecoveryPsSetting(const ParticleData& data);
  /// Ends merging: members draw themselves again and the merged object goes.
  void Clear();
  void Destroy();
  /// Adds copies of the merged system at the fog area's two corners as members.
  void AppendBoundPs(velk::ParticleSystem*& leftBottom, velk::ParticleSystem*& rightTop);

  bool IsBatchRun() const { return PSS.Count() > 1; }
  bool IsValidate() const { return _isValidate; }
  bool IsMeshPS() const;
  static int64_t ID() { return Id; }

  velk::OrderedMap<int32_t, ParticleData> PSS;
  velk::Weak<velk::ParticleSystem> BatchPs;
  velk::Weak<velk::ParticleSystemRenderer> BatchPsr;
  int32_t BatchStandPsKey = -1;

 private:
  std::vector<velk::Particle> _particles;
  int32_t _maxPsCount = 0;
  velk::ParticleSystemRenderMode _psrMode = velk::ParticleSystemRenderMode::None;
  bool _isValidate = false;
  bool _isBatchPsPlaying = false;
  velk::ParticleSystemCullingMode _originPSCullingMode = velk::ParticleSystemCullingMode::Automatic;
  inline static int64_t Id = 0;
};
