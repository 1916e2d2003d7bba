// The drawn half of the sample world, made from the same seeded ground as its map data: the block
// terrains with their ground pictures, the water of each base layout, the decorations (pines,
// firs, birches, rocks, bushes, deer), the far land's picture, the clouds and the environment's
// day and night. Written as bundle folders beside the data: <out>/models/prefabs/<name>/..., so
// that the client loads them as "models/prefabs/" + name.
#pragma once

#include <string>
#include <vector>

#include "engine/content/texture_asset.h"
#include "engine/math/color.h"
#include "low_poly_model.h"

class SampleMapGenerator;

class SampleWorldArt {
 public:
  /// The map must outlive the art.
  explicit SampleWorldArt(const SampleMapGenerator& map);

  /// Writes every model and picture below `outDir`; returns the asset paths written. Throws
  /// `velk::IoError` when a file cannot be written.
  std::vector<std::string> Write(const std::string& outDir, const std::string& seasonPrefix,
                                 int32_t smallWorldId) const;

  /// The colour of the ground at a world point: water, shore, meadows, forest floor and tinted
  /// patches, flat over each half of a logic tile.
  velk::Color GroundColor(float x, float z) const;
  /// The ground picture of a square of the world whose corner is (`x`, `z`), rows from the top
  /// (the far edge first).
  velk::Image GroundPicture(float x, float z, float size, uint32_t pixels) const;
  /// The big world's terrain picture: the ground pictures of the four base layouts (blocks 0, 1,
  /// 10 and 11) in the atlas places of their blocks, 0 bottom left, 1 bottom right, 2 top left
  /// and 3 top right.
  velk::Image BigWorldAtlas() const;
  /// The side of one place of the big world's atlas, in texels.
  static constexpr uint32_t kBlockPicture = 240;
  /// A block terrain of `size` centred on its origin, whose picture is a 2 x 2 atlas of ground
  /// pictures (`atlas`), one for each place of a block in its 2 x 2 group.
  LowPolyModel Terrain(float size, velk::Image atlas) const;
  /// The water over a square of the world whose corner is (`x`, `z`), relative to that corner.
  LowPolyModel Water(float x, float z, float size) const;
  /// The decoration of a kind of the catalogue by its kind name ("Pine", "Rock" ...).
  LowPolyModel Decoration(const std::string& kind) const;
  /// A cloud sprite with its picture of 2 x 2 cloud shapes.
  LowPolyModel Cloud() const;
  /// The model of one territory area: a square of `size` over the ground centred on its origin,
  /// drawn with the territory shader (its border always, its fill when the area is occupied).
  static LowPolyModel Area(float size);
  /// The big world's temperature mask, rows from the top: its red channel holds the ground's own
  /// coolness (the far north and the highlands cooler); green and blue, the temperatures that
  /// cities and furnaces add, are painted by the client and start empty.
  velk::Image TemperatureMask(uint32_t pixels) const;
  static constexpr uint32_t kTemperaturePicture = 256;

 private:
  float Tint(float x, float z) const;

  const SampleMapGenerator& _map;
};
