#include "world/map/detail/lod_adapter_manager.h"

#include "script/lua_manager.h"

void LodAdapterManager::Start() {
  ModuleManager<LodAdapterManager>::Start();
  Init();
}

void LodAdapterManager::Init() {
  if (LuaManager* lua = LuaManager::TryInstance())
    _lodDistance = lua->CallLuaFloatFunc("GlobalConfig.GetLodDistance", {});
}

void LodAdapterManager::Destroy() { ModuleManager<LodAdapterManager>::Destroy(); }

void LodAdapterManager::NotifyLodChange(int32_t mapActorId, int32_t lodResId) {
  _curResLodId = lodResId;
  // TODO(world/actors): UpdateLod(lodResId) on each LodRActor registered under mapActorId
  (void)mapActorId;
}
