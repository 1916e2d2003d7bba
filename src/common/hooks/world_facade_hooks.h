// What the map, the troops and the HUD ask of the world facade (`BigWorldManager`), which builds on
// them and installs the answers when it is made. Until then, and while there is no facade, a
// request does nothing and a question answers the default stated here. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/lua/lua_value.h"
#include "engine/math/vector3.h"

namespace velk {
class Camera;
}  // namespace velk

struct WorldFacadeHooks {
  /// The facade exists; false by default.
  std::function<bool()> exists;
  /// The player looks at the home of the big world; false by default.
  std::function<bool()> isInHome;
  /// The shooting game's scene is current; false by default.
  std::function<bool()> isInShootModel;
  /// The current camera mode's camera; null by default.
  std::function<velk::Camera*()> currentCamera;
  /// Passes a numbered message to the current scene's manager.
  std::function<void(int32_t message, const velk::LuaValueList& ps)> sendMsgToSceneMgr;

  // The world positions that the HUD's followers track; a missing object answers the origin.
  std::function<velk::Vector3(int64_t uid)> armyClientWorldPos;
  std::function<velk::Vector3(int64_t castleId)> castleWorldPos;
  std::function<velk::Vector3(int64_t markUid)> markBandPos;
  /// The ground point under the finger.
  std::function<velk::Vector3()> touchWorldPos;

  bool Exists() const { return exists && exists(); }
  bool IsInHome() const { return isInHome && isInHome(); }
  bool IsInShootModel() const { return isInShootModel && isInShootModel(); }
  velk::Camera* CurrentCamera() const { return currentCamera ? currentCamera() : nullptr; }
};

WorldFacadeHooks& WorldFacade();
