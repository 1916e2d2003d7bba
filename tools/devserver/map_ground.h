// The ground of the sample's big world as its generated map data tells it: the tile bitmap that
// marks every logic tile of water, read from the season package that the content server publishes.
// The castle world places castles only where this says the ground is dry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

class MapGround {
 public:
  /// Logic tiles are squares of this many world units.
  static constexpr float kTileSize = 4.0f;

  /// A square world of `tiles` x `tiles` logic tiles; bit (row * tiles + column) of `bits` is set
  /// for a tile of water, rows counted along z from the world origin.
  MapGround(std::vector<uint8_t> bits, int32_t tiles);

  /// The big world's bitmap from the newest package of season 0 under the content server's
  /// folder; none when no package holds it (content built without a world map).
  static std::optional<MapGround> FromContent(const std::string& serverRoot);
  /// The bitmap of a map square `bytes` long: the side is the square root of its bit count.
  static std::optional<MapGround> FromBitmap(std::vector<uint8_t> bits);

  int32_t Tiles() const { return _tiles; }
  /// Whether the tile is on the map and dry.
  bool IsDryTile(int32_t column, int32_t row) const;
  /// Whether every tile that the square of half side `half` about (x, z) touches is on the map
  /// and dry: the client's test of a spot for a castle's arena, tile for tile.
  bool IsDryInSquare(float x, float z, float half) const;

 private:
  std::vector<uint8_t> _bits;
  int32_t _tiles = 0;
};

}  // namespace devserver
