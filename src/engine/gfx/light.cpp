/*
 * Keeps a process-wide list of enabled lights, which OnEnable and OnDisable maintain and the
 * queries scan. Entries are weak, so the list keeps no light alive and readers must skip the dead
 * ones.
 */
#include "engine/gfx/light.h"

#include <algorithm>

namespace velk {
namespace {

std::vector<Weak<Light>>& Registry() {
  static std::vector<Weak<Light>> lights;
  return lights;
}

}  // namespace

Vector3 Light::Direction() const {
  Transform* transform = GetTransform();
  return transform ? transform->GetForward() : Vector3::Forward();
}

void Light::OnEnable() { Registry().emplace_back(this); }

void Light::OnDisable() {
  // Dead entries are swept out along with this light.
  std::erase_if(Registry(), [this](const Weak<Light>& l) { return !l || l.Get() == this; });
}

std::vector<Light*> Light::ActiveLights() {
  std::vector<Light*> out;
  CollectActiveLights(out);
  return out;
}

void Light::CollectActiveLights(std::vector<Light*>& out) {
  out.clear();
  for (const auto& weak : Registry()) {
    Light* light = weak.Get();
    if (light && light->IsActiveAndEnabled()) out.push_back(light);
  }
}

Light* Light::MainLight() {
  Light* sun = RenderSettings::sun.Get();
  // A sun that is disabled or not directional is passed over in favour of the search below.
  if (sun && sun->IsActiveAndEnabled() && sun->type == LightType::Directional) return sun;
  Light* best = nullptr;
  for (const auto& weak : Registry()) {
    Light* light = weak.Get();
    if (!light || !light->IsActiveAndEnabled() || light->type != LightType::Directional) continue;
    // The strict comparison keeps the earlier light on a tie: intensities 1, 2, 2 pick the second.
    if (!best || light->intensity > best->intensity) best = light;
  }
  return best;
}

}  // namespace velk
