// The one level map placed in the world scene at a time: a small map of terrain, water and
// decorations built from the level's two content assets and drawn by the world map's render map.
// Asking for another level only unloads the current one. A module singleton that nothing
// registers or ticks; the world facade reaches it through the world's hooks.
#pragma once

#include <cstdint>

#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

class LMap;
class RLevelMap;

class LevelManager : public ModuleManager<LevelManager> {
 public:
  ~LevelManager() override;

  /// No level: makes the level's maps centred at `offset` plus half the level's world size.
  /// The same level: calls back at once when it is ready. Another level: only unloads that one.
  /// `callBack` receives the level id once the level has loaded.
  void LoadLevel(int32_t id, velk::Vector3 offset, velk::Delegate<void(int32_t)> callBack);
  /// Destroys the current level's maps; nothing without a level.
  void UnloadCurLevel();
  void Tick(float deltaTime) override;

  /// The current level's render map, or null.
  RLevelMap* CurLevelMap() const;
  /// The current level's logic map, or null.
  LMap* CurLevelLogic() const;

  /// The level map's extent in world units on x and z, from the scripts.
  velk::Vector2 MapWorldSize;

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<LevelManager>;
  LevelManager();

  velk::Ref<RLevelMap> _curLvRMap;
  velk::Ref<LMap> _curLvLMap;
  velk::Vector3 _mapPosition;
};
