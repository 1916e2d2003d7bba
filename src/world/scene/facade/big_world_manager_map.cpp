// The world facade's map operations and the frame-spread callback queue.
#include "world/scene/facade/big_world_manager.h"

#include "common/hooks/home_hooks.h"
#include "common/lod/map_lod.h"
#include "core/sequence/action_sequence_manager.h"
#include "engine/base/clock.h"
#include "render/shadow/shadow_mananger.h"
#include "world/map/detail/lod_manager.h"
#include "world/map/streaming/map_manager.h"

void BigWorldManager::SetManualEmptyActor(const std::string& userData, velk::Vector2 pos) {
  MapManager::Instance()->SetManualEmptyActor(userData, pos);
}

void BigWorldManager::DelManualEmptyActor(const std::string& userData) {
  MapManager::Instance()->DelManualEmptyActor(userData);
}

void BigWorldManager::FillUnExploreActorIds(const std::vector<int32_t>& ids) {
  MapManager::Instance()->FillAllUnExploreActorIds(ids);
}

void BigWorldManager::RemoveExploreActorId(int32_t id) {
  MapManager::Instance()->RemoveFindExploreActor(id);
}

// The view centre and the rectangle are separate arguments, passed on unchanged.
void BigWorldManager::SetMapRectVisible(velk::Vector2 viewCenter, const velk::Rect& rect,
                                        bool visible) {
  MapManager::Instance()->SetMapRectVisble(viewCenter, rect, visible);
}

// The shadow proxy is refreshed after the blocks have switched; in the other order it would be
// updated while they still had their old visibility.
void BigWorldManager::SetMapBlockActorVisible(bool isVisible) {
  MapManager::Instance()->SetMapBlockVisible(isVisible);
  ShadowMananger::Instance()->ForceUpdateShadowProxy(true);
}

// Returns -1 when there is no LOD manager or no current band, so check for it before using the id
// as a key.
int32_t BigWorldManager::GetCurrLodId() const {
  const LodManager* lod = LodManager::TryInstance();
  const LodData* band = lod ? lod->GetCurLod() : nullptr;
  return band ? band->Id : -1;
}

// The height is set to zero and not sampled from the terrain: (12, 5) becomes (12, 0, 5).
velk::Vector3 BigWorldManager::CovertToWorldPos(velk::Vector2 pos) const {
  return {pos.x, 0.0f, pos.y};
}

void BigWorldManager::ShowResLevelMask(bool show) {
  if (const auto& set = HomeHooks().setResLevelMaskVisible) set(show);
}

// Runs one tick of the queue right away with the current frame's delta time. There is no loop here
// that would go on until the queue is empty.
void BigWorldManager::ForceExcuteActionSequeue() {
  ActionSequenceManager::Instance()->Tick(velk::Time::DeltaTime());
}
