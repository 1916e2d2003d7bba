// Generates the sample game's world map from a seed: the big world (ten blocks a row, logic tiles
// of 4 world units) and one small world, as the data assets the client's map loads, each written
// through the data-asset writer into a bundle folder of its own that the content builder turns
// into a bundle: <out>/asset/<name lower case>/<name>.asset (and .bytes for the tile bitmap).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "world/map/data/actor_data.h"

class MapActorBlock;
class MapQuadTree;

struct SampleMapOptions {
  uint32_t seed = 7;
  /// The big world's season (its asset names carry the season prefix); -1 for none.
  int32_t season = 1;
  /// The small world's map id.
  int32_t smallWorldId = 1;
};

/// The sample world's fixed geometry; the scripts' global configuration gives the same values.
struct SampleMapGeometry {
  static constexpr int32_t kLogicSize = 4;
  static constexpr int32_t kBlocksPerRow = 10;
  static constexpr int32_t kBlockRows = 10;
  static constexpr int32_t kBlockTiles = 30;
  static constexpr int32_t kBlockSize = kBlockTiles * kLogicSize;
  static constexpr int32_t kWorldTiles = kBlockTiles * kBlocksPerRow;
  static constexpr int32_t kSmallWorldSize = 160;
};

class SampleMapGenerator {
 public:
  explicit SampleMapGenerator(SampleMapOptions options);

  const SampleMapOptions& Options() const { return _options; }
  /// The big world's season prefix of asset names ("s01_"), empty without a season.
  std::string SeasonPrefix() const;

  /// Writes every asset below `outDir`; returns the asset names written. Throws
  /// `velk::IoError` when a file cannot be written.
  std::vector<std::string> Write(const std::string& outDir) const;

  /// The ground's height field at a world point, in [0, 1): water lies below `kWaterLevel`. It
  /// repeats every two blocks in both directions.
  float Ground(float x, float z) const;
  static constexpr float kWaterLevel = 0.34f;
  /// Whether a logic tile of the big world is water (blocked): the same answer as the bitmap.
  bool IsWater(int32_t column, int32_t row) const;
  /// The tile bitmap of the big world, one bit per tile, least significant first.
  std::vector<uint8_t> TileBitmap() const;
  /// The decorations of one big-world block, relative to its origin corner: forests and bushes
  /// where the ground is high, rocks along the shores and a few animals; nothing stands on water.
  /// The ground repeats every two blocks, so blocks of the same parities share one layout.
  std::vector<ActorData> Placements(int32_t block) const;
  /// The castle spots of one block and, for each, the tiles whose decorations it dismisses.
  velk::Ref<MapActorBlock> ActorBlocks(int32_t block) const;
  /// The decoration tree of one of the four base layouts (blocks 0, 1, 10 and 11).
  velk::Ref<MapQuadTree> BaseTree(int32_t base) const;
  /// The small world's decorations, relative to its origin corner.
  std::vector<ActorData> SmallWorldPlacements() const;
  /// The id of the water kind whose model covers the water of a base layout; the small world's
  /// water has a kind of its own.
  static int32_t WaterKindOf(int32_t base);
  static int32_t SmallWorldWaterKind();
  /// The base block whose layout a block shares: the one of the same row and column parities.
  static int32_t BaseOf(int32_t block);

 private:
  float Lattice(int32_t x, int32_t z) const;
  /// Decorations on a jittered grid over a square of the world, relative to its corner.
  std::vector<ActorData> PlacementsIn(float originX, float originZ, float size,
                                      uint32_t salt) const;
  /// The decoration tree of placements over a square of `size` whose corner tile is
  /// (`originColumn`, `originRow`) in a world `tilesPerRow` tiles wide.
  velk::Ref<MapQuadTree> TreeOf(const std::vector<ActorData>& placed, int32_t mapNum, float size,
                                int32_t originColumn, int32_t originRow, int32_t tilesPerRow) const;

  SampleMapOptions _options;
};
