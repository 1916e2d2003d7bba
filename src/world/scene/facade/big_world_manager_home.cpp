// The world facade's forwarders to the home base's guide, endless land and level maps.
#include "common/hooks/home_hooks.h"
#include "world/scene/facade/big_world_manager.h"

// The hook is read from the shared table at each call, so one that is installed later takes effect
// at once. While it is unset the call does nothing and reports nothing; the other setters here
// follow the same rule.
void BigWorldManager::SetServerGuideId(int32_t id) {
  if (const auto& set = HomeHooks().setServerGuideId) set(id);
}

void BigWorldManager::SetCurGuideId(int32_t id) {
  if (const auto& set = HomeHooks().setCurGuideId) set(id);
}

void BigWorldManager::SetNewGuideFinish(bool finish) {
  if (const auto& set = HomeHooks().setNewGuideFinish) set(finish);
}

void BigWorldManager::SetGuideBuilderArea(bool show) {
  if (const auto& set = HomeHooks().setShowBuilderOutArea) set(show);
}

// Without a hook the result is null, so a caller has to check it before using the block.
LActor* BigWorldManager::SpawnEndlessBlock(int32_t uid, int32_t posIndex, velk::Vector3 pos,
                                           bool isSelf) {
  const auto& spawn = HomeHooks().spawnEndlessBlock;
  return spawn ? spawn(uid, posIndex, pos, isSelf) : nullptr;
}

void BigWorldManager::DelEndlessBlock(int32_t uid) {
  if (const auto& remove = HomeHooks().deleteEndlessBlock) remove(uid);
}

void BigWorldManager::ResetEndlessBlock() {
  if (const auto& reset = HomeHooks().resetEndlessBlocks) reset();
}

// The block is named by a 32-bit uid, the legion by a 64-bit one; keep the two in this order.
void BigWorldManager::SetEndlessBlockLegionByUid(int32_t uid, int64_t legionUid) {
  if (const auto& set = HomeHooks().setEndlessBlockLegion) set(uid, legionUid);
}

void BigWorldManager::ChangeBlockSelect(int32_t uid) {
  if (const auto& change = HomeHooks().changeEndlessBlockSelect) change(uid);
}

void BigWorldManager::CheckLegionNumMax(bool max) {
  if (const auto& set = HomeHooks().setLegionNumMax) set(max);
}

void BigWorldManager::SetEndlessBlockVisible(bool visible, bool onlyEnemy) {
  if (const auto& set = HomeHooks().setEndlessBlockVisible) set(visible, onlyEnemy);
}

// The callback is handed over to the hook. When no hook is installed it is dropped without being
// called, so it cannot serve as the only sign that loading has ended.
void BigWorldManager::LoadLevel(int32_t id, velk::Vector3 offset,
                                velk::Delegate<void(int32_t)> back) {
  if (const auto& load = HomeHooks().loadLevel) load(id, offset, std::move(back));
}

void BigWorldManager::UnLoadLevel(int32_t id) {
  if (const auto& unload = HomeHooks().unloadCurLevel) unload();
}
