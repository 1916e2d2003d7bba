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

/// Walks of the list under way: while one runs, entries are emptied, never moved.
int gWalking = 0;

void DropEmptied() {
  if (gWalking > 0) return;
  std::erase_if(List(), [](const Weak<ParticleSystem>& entry) { return !entry.Get(); });
}

void StepAll() {
  const float scaled = Time::DeltaTime();
  const float unscaled = Time::UnscaledDeltaTime();
  // Systems enabled during the walk step from the next frame on, as a copy of the list would
  // have it.
  ++gWalking;
  const size_t count = List().size();
  for (size_t i = 0; i < count; ++i) {
    ParticleSystem* system = List()[i].Get();
    if (!system || !system->IsActiveAndEnabled()) continue;
    float step = system->main.useUnscaledTime ? unscaled : scaled;
    Guarded(*system, "particles", [&](Component&) { system->Step(step); });
  }
  --gWalking;
  DropEmptied();
}

void Install() {
  // The hooks go with the scene layer when it is reset; the next system installs them again.
  static const Delegate<void()> step(&StepAll);
  auto& hook = FrameLoop::Hook(FramePhase::AfterUpdate);
  if (!hook.Contains(step)) hook.Add(step);
}

}  // namespace

void AddParticleSystem(ParticleSystem* system) {
  Install();
  DropEmptied();
  List().emplace_back(system);
}

void RemoveParticleSystem(ParticleSystem* system) {
  for (Weak<ParticleSystem>& entry : List()) {
    if (entry.Get() == system) entry = Weak<ParticleSystem>();
  }
}

std::vector<ParticleSystem*> ParticleSystems() {
  DropEmptied();
  std::vector<ParticleSystem*> out;
  for (const Weak<ParticleSystem>& entry : List())
    out.push_back(entry.Get());
  return out;
}

}  // namespace velk::detail
