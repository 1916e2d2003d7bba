// The once-a-frame effect job: copies of the hub and effect record arrays, the data-parallel run
// that computes one result per effect record, and the hand-back of the results to the effects
// whose records are valid. Owned by the effect manager, which starts and completes the job within
// its tick, so the job never races with main-thread writes to the records.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/effects/parallel/effect_records.h"
#include "core/containers/fast_list.h"
#include "engine/jobs/parallel.h"

namespace Parallal {

class PEffect;

/// The input of one run: the native copies of both arrays and the frame's delta time.
struct SkillJob {
  const HubData* hubDataVec = nullptr;
  int32_t hubCount = 0;
  const AffectData* aftDataVec = nullptr;
  AffectRetData* retDataVec = nullptr;
  float deltaTime = 0.0f;

  /// Computes the result of effect record `idx`; touches only result slot `idx`.
  void Execute(int32_t idx) const;
};

class EffectJobsLight {
 public:
  EffectJobsLight() = default;
  ~EffectJobsLight() { Destroy(); }
  EffectJobsLight(const EffectJobsLight&) = delete;
  EffectJobsLight& operator=(const EffectJobsLight&) = delete;

  /// Copies both arrays (every slot, live or not) and schedules the job; `complete` also waits.
  void StartJob(const std::vector<HubData>& hubs, const std::vector<AffectData>& afts,
                float deltaTime, bool complete);
  /// With `complete` waits for the job, then gives every valid effect of the list its result.
  void AfterJob(const com::VELK::FastGeneric::FastList<PEffect>& effects, bool complete);
  /// Waits for the job and frees the copies.
  void Destroy();

  int32_t nAffect() const { return _nAffect; }
  /// The results of the last completed run, one per effect record.
  const std::vector<AffectRetData>& results() const { return _results; }
  /// How often the effect copies were made; they are made again only when the array grew.
  int32_t effectArrayGenerations() const { return _effectGenerations; }

 private:
  void Wait();

  std::vector<HubData> hubDataVec;
  std::vector<AffectData> affectDataVec;
  std::vector<AffectRetData> resultDataVec;
  std::vector<AffectRetData> _results;
  velk::JobHandle handle;
  int32_t _nAffect = 0;
  int32_t _effectGenerations = 0;
};

}  // namespace Parallal
