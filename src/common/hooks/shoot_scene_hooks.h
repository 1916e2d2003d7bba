// What the world asks of the shooting game, which sits above it and installs the answers when the
// program starts. Until then, and for an entry left empty, a request does nothing and a question
// answers the default stated here. Main thread only.
#pragma once

#include <functional>
#include <vector>

class IModuel;

namespace velk {
class Camera;
}  // namespace velk

struct ShootSceneHooks {
  /// The game's modules for a stay in the shooting scene, in registration order.
  std::function<std::vector<IModuel*>()> sceneModules;
  /// Tears down the running shooting level, if any, as leaving the scene does.
  std::function<void()> quitLevel;
  /// Tells the shooting level that the scene's lighting switched its water on or off.
  std::function<void(bool active)> setActiveWater;
  /// The shooting level's camera; null by default.
  std::function<velk::Camera*()> shootMainCamera;
};

ShootSceneHooks& ShootHooks();
