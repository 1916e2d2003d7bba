// What the actors' render entities ask of the quality component on a model's object, which belongs
// to the shell's quality settings above them: a render entity keeps the component of its model and
// has it apply the current quality again. The shell installs the answers with the component's own
// file; until then a model has no such component and the request does nothing. Main thread only.
#pragma once

#include <functional>

namespace velk {
class Component;
class SceneObject;
}  // namespace velk

struct ModelQualityHooks {
  /// The quality component on `object`; null by default.
  std::function<velk::Component*(velk::SceneObject* object)> findQualityFeature;
  /// Has the quality component apply the current quality level again.
  std::function<void(velk::Component* feature)> refreshQuality;

  velk::Component* FindQualityFeature(velk::SceneObject* object) const {
    return findQualityFeature ? findQualityFeature(object) : nullptr;
  }
  void RefreshQuality(velk::Component* feature) const {
    if (refreshQuality) refreshQuality(feature);
  }
};

ModelQualityHooks& ModelQuality();
