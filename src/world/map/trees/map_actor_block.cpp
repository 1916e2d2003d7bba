/*
 * Builds under a lock the lookup from a tile id to the address of that record's own tile list,
 * refusing a tile id stored twice.
 */
#include "world/map/trees/map_actor_block.h"

#include <string>

#include "core/logging/logger.h"

bool MapActorBlock::InitialRunTimeData() {
  std::lock_guard<std::mutex> hold(_lock);
  // The last test lets an asset without records count as built.
  if (_isInit && (!ActorBlocksDic.empty() || ActorBlocks.empty())) return true;
  ActorBlocksDic.clear();
  for (const ActorBlock& block : ActorBlocks) {
    if (!ActorBlocksDic.emplace(block.TileId, &block.ActorTileIds).second) {
      // The one-argument form: this may run on a pool thread.
      Logger::LogError("MapActorBlock " + std::to_string(MapNum) + ": tile " +
                       std::to_string(block.TileId) + " is stored twice");
      return false;
    }
  }
  _isInit = true;
  return true;
}
