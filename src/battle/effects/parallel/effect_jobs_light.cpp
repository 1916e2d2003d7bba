/*
 * Runs the effect computation of a frame on private copies of the records. StartJob copies the
 * inputs and schedules batches in which SkillJob writes one result per record; AfterJob then
 * publishes the finished results and hands them to the effects by slot. Workers hold raw pointers
 * into the vectors, so a running job is waited for before these are resized, refilled or freed.
 */
#include "battle/effects/parallel/effect_jobs_light.h"

#include <algorithm>

#include "battle/effects/kinds/p_effect.h"
#include "battle/effects/parallel/ballistic.h"

namespace Parallal {

namespace {

// Records are a few dozen arithmetic operations each: batches keep the scheduling cost below the
// work while still spreading a frame's effects over the workers.
constexpr size_t kRecordsPerBatch = 16;

// Each result starts from these fixed values, so a field that no motion writes never holds data of
// an earlier frame.
AffectRetData PresetResult() {
  AffectRetData preset;
  preset.position = {888.0f, 888.0f, 888.0f};
  preset.rotation = {0.0f, 0.0f, 0.0f, 0.0f};
  return preset;
}

}  // namespace

void SkillJob::Execute(int32_t idx) const {
  const AffectData rec = aftDataVec[idx];
  AffectRetData res = PresetResult();
  if ((rec.flags & kAffectValid) == 0) {
    retDataVec[idx] = res;
    return;
  }
  // Without a usable hub slot there is nothing to follow or aim at, so the record's own pose is
  // passed through. The test also keeps the array read below in bounds.
  if (rec.hubIdx < 0 || rec.hubIdx >= hubCount) {
    res.position = rec.position;
    res.rotation = rec.rotation;
    res.localScale = {rec.initScale, rec.initScale, rec.initScale};
    res.endPos = rec.endPos;
    retDataVec[idx] = res;
    return;
  }
  const HubData hub = hubDataVec[rec.hubIdx];
  Ballistic::CalcTrans(deltaTime, hub, rec, res);
  retDataVec[idx] = res;
}

void EffectJobsLight::StartJob(const std::vector<HubData>& hubs,
                               const std::vector<AffectData>& afts, float deltaTime,
                               bool complete) {
  // An earlier run may still read and write the vectors changed below.
  Wait();
  _nAffect = int32_t(afts.size());
  if (hubDataVec.size() != hubs.size()) hubDataVec.assign(hubs.size(), HubData{});
  if (affectDataVec.size() != afts.size()) {
    affectDataVec.assign(afts.size(), AffectData{});
    resultDataVec.assign(afts.size(), AffectRetData{});
    _results.assign(afts.size(), AffectRetData{});
    ++_effectGenerations;
  }
  std::copy(hubs.begin(), hubs.end(), hubDataVec.begin());
  std::copy(afts.begin(), afts.end(), affectDataVec.begin());
  // Built after the resizing, which can move the storage, and captured by value below, so the
  // workers do not depend on this local variable.
  SkillJob job{hubDataVec.data(), int32_t(hubDataVec.size()), affectDataVec.data(),
               resultDataVec.data(), deltaTime};
  handle = velk::ScheduleParallelFor(
      size_t(_nAffect), kRecordsPerBatch,
      [job](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
          job.Execute(int32_t(i));
      },
      velk::JobHandle());
  if (complete) Wait();
}

void EffectJobsLight::AfterJob(const com::VELK::FastGeneric::FastList<PEffect>& effects,
                               bool complete) {
  if (_nAffect == 0) return;
  if (complete) Wait();
  // A run still in progress leaves the published results and the effects as they were.
  if (!handle.IsCompleted()) return;
  std::copy(resultDataVec.begin(), resultDataVec.begin() + _nAffect, _results.begin());
  for (int i = 0; i < effects.ArrayCount(); ++i) {
    PEffect* effect = effects[i];
    if (!effect || !effect->isValid()) continue;
    const int16_t slot = effect->dataptr()->index();
    // An effect whose slot lies beyond the copied array was not part of this run and has no result
    // yet.
    if (slot < 0 || slot >= _nAffect) continue;
    effect->SetResultData(_results[size_t(slot)]);
  }
}

void EffectJobsLight::Wait() {
  if (!handle) return;
  velk::JobHandle running = std::move(handle);
  // Emptied before completing, so a further Wait returns at once.
  handle = velk::JobHandle();
  running.Complete();
}

void EffectJobsLight::Destroy() {
  Wait();
  hubDataVec.clear();
  affectDataVec.clear();
  resultDataVec.clear();
  _results.clear();
  _nAffect = 0;
}

}  // namespace Parallal
