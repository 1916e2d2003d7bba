/*
 * Keeps the table of render actors by decoration kind and, within a kind, by global id, and passes
 * a new resource-change point on to the actors of one kind.
 */
#include "world/map/detail/lod_adapter_manager.h"

#include "script/lua_manager.h"
#include "world/map/detail/lod_r_actor.h"

void LodAdapterManager::Start() {
  ModuleManager<LodAdapterManager>::Start();
  Init();
}

void LodAdapterManager::Init() {
  // Without a script manager the height step keeps the value it has, which is 1 unless it was set
  // before.
  if (LuaManager* lua = LuaManager::TryInstance())
    _lodDistance = lua->CallLuaFloatFunc("GlobalConfig.GetLodDistance", {});
}

void LodAdapterManager::Destroy() { ModuleManager<LodAdapterManager>::Destroy(); }

void LodAdapterManager::NotifyLodChange(int32_t mapActorId, int32_t lodResId) {
  // Stored ahead of the lookup, so the current point changes even when no actor of the kind is
  // filed.
  _curResLodId = lodResId;
  auto kind = _registerLodActor.find(mapActorId);
  if (kind == _registerLodActor.end()) return;
  // The walk is safe against actors that unregister while they switch.
  for (auto& entry : kind->second) {
    // The table holds weak references; an actor that went away without unregistering is skipped
    // here.
    if (LodRActor* actor = entry.value.Get()) actor->UpdateLod(lodResId);
  }
}

void LodAdapterManager::Register(LodRActor* loadAdapter) {
  if (!loadAdapter) return;
  auto& actors = _registerLodActor[loadAdapter->GetCurMapActorId()];
  if (actors.Contains(loadAdapter->GlobalId)) return;
  actors.Set(loadAdapter->GlobalId, velk::Weak<LodRActor>(loadAdapter));
  loadAdapter->LodChangeMode = _curLodChangeMode;
}

void LodAdapterManager::Unregister(LodRActor* loadAdapter) {
  if (!loadAdapter) return;
  // Looked up under the kind the actor has now, so it must unregister before that kind changes.
  auto kind = _registerLodActor.find(loadAdapter->GetCurMapActorId());
  if (kind != _registerLodActor.end()) kind->second.Remove(loadAdapter->GlobalId);
}

int32_t LodAdapterManager::RegisteredCount(int32_t mapActorId) const {
  auto kind = _registerLodActor.find(mapActorId);
  return kind == _registerLodActor.end() ? 0 : int32_t(kind->second.Count());
}
