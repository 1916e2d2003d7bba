// Per-block data of the world map that names logic tiles: which tiles lose their decorations while
// an actor occupies a tile (`MapActorBlock`), and the block's lists of logic-tile records
// (`MapBlock`, carried as data). The asset system owns both assets.
#pragma once

#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

/// For a tile on which an actor can stand, the tiles whose decorations it dismisses.
struct VELK_REFLECT ActorBlock {
  int TileId = 0;
  std::vector<int> ActorTileIds;
};

class VELK_REFLECT MapActorBlock : public velk::Object {
 public:
  VELK_FIELD int MapNum = 0;
  VELK_FIELD std::vector<ActorBlock> ActorBlocks;
  /// Stored with the asset; nothing reads it.
  VELK_FIELD std::vector<int> ActorTileIds;
  /// From `TileId` to that record's own list (valid while `ActorBlocks` is unchanged); read once
  /// `InitialRunTimeData` has returned.
  VELK_NATIVE std::unordered_map<int, const std::vector<int>*> ActorBlocksDic;

  /// Builds `ActorBlocksDic` once per asset object (again only when it was found empty while
  /// there are records). Safe from any thread. A tile id stored twice is logged and returns false,
  /// leaving the lookup with the records before it, so that the next call starts over.
  bool InitialRunTimeData();

 private:
  bool _isInit = false;
  std::mutex _lock;
};

/// A logic tile's blocked flag and its x and y indices.
struct VELK_REFLECT LogicTileData {
  bool IsBlock = false;
  int Idx = 0;
  int Idy = 0;
};

class VELK_REFLECT MapBlock : public velk::Object {
 public:
  VELK_FIELD int MapTileNum = 0;
  VELK_FIELD std::vector<LogicTileData> TileInfos;
  VELK_FIELD std::vector<LogicTileData> NavTileInfos;
  VELK_FIELD std::vector<LogicTileData> MonSpwanTileInfos;
  VELK_FIELD std::vector<LogicTileData> Block960TileInofs;
  VELK_FIELD std::vector<LogicTileData> NavBlock960TileInfos;
  VELK_FIELD std::vector<LogicTileData> BoundTileInfos;
  VELK_FIELD std::vector<LogicTileData> BoundNavTileInfos;
};
