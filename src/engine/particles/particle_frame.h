// The frame step of the particle layer: every frame after `Update`, each playing system on an
// active object advances by the frame's step (scaled or not, as its settings say).
#pragma once

#include <vector>

namespace velk {
class ParticleSystem;
}  // namespace velk

namespace velk::detail {

void AddParticleSystem(ParticleSystem* system);
void RemoveParticleSystem(ParticleSystem* system);
std::vector<ParticleSystem*> ParticleSystems();

}  // namespace velk::detail
