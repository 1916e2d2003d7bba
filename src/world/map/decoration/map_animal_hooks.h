// How a map animal drives the baked-animation controller of its model, the troops'
// `BakeRoleController`, which sits above the map. The world scene, which puts the map and the
// troops together, installs the answers when the world facade is made, before any map is loaded; on
// an entry left empty an animal finds no controller and stands still. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "world/actors/base/anim_type.h"

namespace velk {
class Component;
class Transform;
}  // namespace velk

class TransAgent;

struct MapAnimalHooks {
  /// The baked-animation controller of the model below `root`, started for `roleId` and following
  /// `agent`; null when the model has none.
  std::function<velk::Component*(velk::Transform* root, int32_t roleId, TransAgent* agent)>
      bindController;
  /// Plays `anim` looped on the whole model from its first frame, with the animation's effects.
  std::function<void(velk::Component* controller, AnimType anim)> play;
  /// Stops the controller as its model goes back to the pool.
  std::function<void(velk::Component* controller)> disable;

  velk::Component* BindController(velk::Transform* root, int32_t roleId, TransAgent* agent) const {
    return bindController ? bindController(root, roleId, agent) : nullptr;
  }
  void Play(velk::Component* controller, AnimType anim) const {
    if (play) play(controller, anim);
  }
  void Disable(velk::Component* controller) const {
    if (disable) disable(controller);
  }
};

MapAnimalHooks& MapAnimals();
