// The data asset of one map block (or one level map): its terrain and outline model names and, in
// a small world, the block's size. Owned by the asset system; the map configuration keeps it loaded
// while the block is held.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/object.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT MapData : public velk::Object {
 public:
  /// Number of tiles of the block; not read at run time.
  VELK_FIELD int32_t MapTileNum = 0;
  /// Terrain model name of a level map.
  VELK_FIELD std::string TerrainPrefabName;
  /// Model name of the block's outline mesh.
  VELK_FIELD std::string BlockMeshName;
  /// A level map hides its terrain when set.
  VELK_FIELD bool IsHideTerrain = true;
  /// Size of a small-world block in world units.
  VELK_FIELD velk::Vector2Int SmallWorldSize;
};
