#include "engine/particles/particle_frame.h"

#include <algorithm>

#include "engine/base/clock.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_world.h"

namespace velk::detail {
namespace {

std::vector<Weak<ParticleSystem>>& List() {
  static std::vector<Weak<ParticleSystem>> list;
  return list;
}

void StepAll() {
  const float scaled = Time::DeltaTime();
  const float unscaled = Time::UnscaledDeltaTime();
  for (ParticleSystem* system : ParticleSystems()) {
    if (!system || !system->IsActiveAndEnabled()) continue;
    float step = system->main.useUnscaledTime ? unscaled : scaled;
    Guarded(*system, "particles", [&](Component&) { system->Step(step); });
  }
}

void Install() {
  // The hooks go with the scene layer when it is reset; the next system installs them again.
  auto& hook = FrameLoop::Hook(FramePhase::AfterUpdate);
  if (!hook.Contains(&StepAll)) hook.Add(&StepAll);
}

}  // namespace

void AddParticleSystem(ParticleSystem* system) {
  Install();
  std::erase_if(List(), [](const Weak<ParticleSystem>& entry) { return !entry.Get(); });
  List().emplace_back(system);
}

void RemoveParticleSystem(ParticleSystem* system) {
  for (Weak<ParticleSystem>& entry : List()) {
    if (entry.Get() == system) entry = Weak<ParticleSystem>();
  }
}

std::vector<ParticleSystem*> ParticleSystems() {
  std::erase_if(List(), [](const Weak<ParticleSystem>& entry) { return !entry.Get(); });
  std::vector<ParticleSystem*> out;
  for (const Weak<ParticleSystem>& entry : List())
    out.push_back(entry.Get());
  return out;
}

}  // namespace velk::detail
