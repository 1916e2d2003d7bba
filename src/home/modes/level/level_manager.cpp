/*
 * Holds one level as a logic map and a render map that are made and destroyed together. Loading
 * places the logic map first and builds the render map on it, then hooks the caller's callback to
 * the end of the load.
 */
#include "home/modes/level/level_manager.h"

#include "home/modes/level/r_level_map.h"
#include "script/lua_manager.h"
#include "world/map/block/l_map.h"

LevelManager::LevelManager() {
  LuaManager* lua = LuaManager::TryInstance();
  if (lua && lua->LuaEnvExist()) {
    // Read once, at construction; without a script environment the size keeps its default.
    MapWorldSize = lua->CallLuaVector2Func("GlobalConfig.LevelMapWorldSize", {});
  }
}

LevelManager::~LevelManager() = default;

RLevelMap* LevelManager::CurLevelMap() const { return _curLvRMap.Get(); }

LMap* LevelManager::CurLevelLogic() const { return _curLvLMap.Get(); }

void LevelManager::LoadLevel(int32_t id, velk::Vector3 offset,
                             velk::Delegate<void(int32_t)> callBack) {
  if (_curLvLMap) {
    if (_curLvLMap->GetID() != id) {
      // Another level only takes the current one away; the caller asks again for the new one.
      UnloadCurLevel();
      return;
    }
    RLevelMap* render = _curLvRMap.Get();
    if (render && render->IsResReady() && callBack) callBack(id);
    return;
  }
  _curLvLMap = velk::MakeRef<LMap>(id);
  // The size's y runs along world z: offset (100, 0, 50) with size (40, 60) centres the map on
  // (120, 0, 80).
  _mapPosition = offset + velk::Vector3(MapWorldSize.x / 2.0f, 0.0f, MapWorldSize.y / 2.0f);
  _curLvLMap->SetCurPosition(_mapPosition, false);
  _curLvRMap = velk::MakeRef<RLevelMap>(id, _curLvLMap.Get());
  if (!callBack) return;
  // A level taken away before it loaded never calls back.
  velk::Weak<RLevelMap> level(_curLvRMap.Get());
  _curLvRMap->RegisterLoadedHandler(velk::Delegate<void(int32_t)>::Closure(
      this, [level, callBack = std::move(callBack)](int32_t loaded) {
        const RLevelMap* current = level.Get();
        if (current && current->GetIsEnable()) callBack(loaded);
      }));
}

void LevelManager::UnloadCurLevel() {
  // The members are emptied before anything is destroyed, so code running during Destroy finds no
  // current level and a nested unload does nothing.
  velk::Ref<LMap> logic = std::move(_curLvLMap);
  velk::Ref<RLevelMap> render = std::move(_curLvRMap);
  _curLvLMap.Reset();
  _curLvRMap.Reset();
  if (logic) logic->Destroy();
  if (render) render->Destroy();
}

void LevelManager::Tick(float deltaTime) { ModuleManager<LevelManager>::Tick(deltaTime); }

void LevelManager::Destroy() { UnloadCurLevel(); }
