// World tiles and map cells.
#include <cmath>
#include <string>

#include "core/utility/game_utility.h"
#include "engine/base/convert.h"
#include "engine/base/error.h"

namespace {

// Converts between world positions, tile ids and map ids, both of the latter numbered row by row
// from the lower coordinates. The sizes come from one shared metrics pointer that
// SetWorldMapMetrics must fill first; most conversions throw through Metrics() without it, while a
// few fall back to fixed tool sizes. The pointer is borrowed, so the metrics must outlive their
// use here, and passing null unloads them. Positions become ids by dividing and flooring, and ids
// become positions by splitting them into column and row again.
const WorldMapMetrics* gMetrics = nullptr;

// The sizes used when no world is loaded (editing tools).
constexpr int kToolTilesPerRow = 1680;
// 120 tiles times 14 map cells make the 1680 tiles of a row, so these three constants have to
// change together.
constexpr int kToolMapTiles = 120;
constexpr int kToolMapCellsPerRow = 14;
constexpr int kToolRelativeCellsPerRow = 10;

const WorldMapMetrics& Metrics() {
  if (!gMetrics) throw velk::StateError("no world map configuration is loaded");
  return *gMetrics;
}

// Flooring and truncating part ways below zero: -0.5 floors to -1 but truncates to 0.
int FloorInt(float value) { return velk::FloorToInt(value); }
int Truncate(float value) { return velk::TruncToInt(value); }

// A count that ids are divided by: a world narrower than one tile or one map cell would make the
// division undefined, so it is an error instead.
int PerRow(int count, const char* what) {
  if (count <= 0) {
    throw velk::StateError(std::string("the world map has no whole ") + what + " per row");
  }
  return count;
}
int TilesPerRow() { return PerRow(FloorInt(Metrics().WorldSize.x), "tile"); }
int MapCellsPerRow() { return PerRow(Truncate(Metrics().MapCellCount.x), "map cell"); }

}  // namespace

void GameUtility::SetWorldMapMetrics(const WorldMapMetrics* metrics) { gMetrics = metrics; }

const WorldMapMetrics* GameUtility::TryWorldMapMetrics() { return gMetrics; }

velk::Vector3 GameUtility::ConvertPosToTerrianPos(velk::Vector3 pos) {
  return {pos.x, 0.0f, pos.z};
}

velk::Vector3 GameUtility::ConvertServerToClientWorldPos(velk::Vector2 pos) {
  return {pos.x, 0.0f, pos.y};
}

velk::Vector3 GameUtility::ConvertServerToTerrianPos(velk::Vector2 pos) {
  return ConvertPosToTerrianPos(ConvertServerToClientWorldPos(pos));
}

velk::Vector2 GameUtility::ConverWorldToServerPos(velk::Vector3 pos) { return {pos.x, pos.z}; }

velk::Vector3 GameUtility::ConvertLogicPosToWorldPosCenter(velk::Vector2 logicIdx) {
  const WorldMapMetrics& m = Metrics();
  // The half step moves from the tile's corner to its center. The client world's start is added
  // here, whereas GetTileWorldPos returns a corner without it.
  return {(logicIdx.x + 0.5f) * m.LogicSize + m.ClientWorldBeginPos.x, 0.0f,
          (logicIdx.y + 0.5f) * m.LogicSize + m.ClientWorldBeginPos.y};
}

int GameUtility::GetTileId(int worldIdx, int worldIdy) {
  // Works without loaded metrics, unlike GetLocalDataTileId. With the tool size, column 5 of row 2
  // is 5 + 2 * 1680 = 3365.
  const int perRow = gMetrics ? TilesPerRow() : kToolTilesPerRow;
  return worldIdx + worldIdy * perRow;
}

int GameUtility::GetLocalDataTileId(int localDataIdx, int localDataIdy) {
  return localDataIdx + localDataIdy * TilesPerRow();
}

int GameUtility::GetTileId(velk::Vector2 pos) {
  const float inverse = 1.0f / Metrics().LogicSize;
  return FloorInt(pos.x * inverse) + TilesPerRow() * FloorInt(pos.y * inverse);
}

int GameUtility::GetTileId(velk::Vector3 pos) { return GetTileId(velk::Vector2(pos.x, pos.z)); }

int GameUtility::GetTileId(velk::Vector2 pos, int logicSize) {
  const float k = 1.0f / float(logicSize);
  // The row length shrinks with logicSize too, so these ids number a coarser or finer grid and
  // must not be mixed with those of the other overloads. The matching inverse is GetTileWorldPos
  // with the same logicSize.
  return FloorInt(pos.x * k) + FloorInt(k * Metrics().WorldSize.x) * FloorInt(pos.y * k);
}

velk::Vector2 GameUtility::GetTileWorldPos(int tileId) {
  const int perRow = TilesPerRow();
  const int row = tileId / perRow;
  const float side = Metrics().LogicSize;
  // Gives the tile's lower corner. At 1680 tiles per row, id 3365 splits into row 2 and column 5.
  return {side * float(tileId - row * perRow), side * float(row)};
}

velk::Vector2 GameUtility::GetTileWorldPos(int tileId, int logicSize) {
  const int perRow = PerRow(FloorInt(Metrics().WorldSize.x / float(logicSize)), "grid cell");
  const int row = tileId / perRow;
  return {float(logicSize * (tileId - row * perRow)), float(logicSize * row)};
}

int GameUtility::GetMapWorldTileId(int mapId, int localIdx, int localIdy) {
  int tx = kToolMapTiles;
  int ty = kToolMapTiles;
  int cellsPerRow = kToolMapCellsPerRow;
  if (gMetrics) {
    tx = FloorInt(gMetrics->MapSize.x / gMetrics->LogicSize);
    ty = FloorInt(gMetrics->MapSize.y / gMetrics->LogicSize);
    cellsPerRow = PerRow(FloorInt(gMetrics->MapCellCount.x), "map cell");
  }
  // Shifts the local tile by whole maps before numbering it. With the tool sizes, map 15 is column
  // 1, row 1, so local (3, 4) becomes world (123, 124) and id 123 + 124 * 1680 = 208443.
  return GetTileId(localIdx + tx * (mapId % cellsPerRow), localIdy + (mapId / cellsPerRow) * ty);
}

velk::Vector2Int GameUtility::WorldTileIdToLocalTile(int mapId, int worldTile) {
  const WorldMapMetrics& m = Metrics();
  const int perRow = TilesPerRow();
  const int cellsPerRow = MapCellsPerRow();
  // Reverses GetMapWorldTileId by subtracting the map's first tile from the world column and row.
  // Nothing checks that the tile belongs to mapId; a tile of another map gives coordinates outside
  // the map's range.
  return {(worldTile % perRow) - Truncate(m.MapCellLogicSize.x) * (mapId % cellsPerRow),
          (worldTile / perRow) - Truncate(m.MapCellLogicSize.y) * (mapId / cellsPerRow)};
}

// Appends the ids of a square block to tileIds without clearing it. For a tile at column 10, row
// 10 and r = 2, well inside the world, it adds columns 8 to 11 of rows 8 to 12, which is 20 ids. A
// radius shorter than LogicSize makes r zero and adds none.
void GameUtility::GetTileIds(int tileId, float radius, std::vector<int>& tileIds) {
  const WorldMapMetrics& m = Metrics();
  const int x = FloorInt(std::fmod(float(tileId), m.WorldSize.x));
  const int y = FloorInt(float(tileId) / m.WorldSize.x);
  const int r = FloorInt(radius / m.LogicSize);
  const int perRow = FloorInt(m.WorldSize.x);
  // The column range stops one short of x + r, and the rows may reach one past the last: callers
  // use the ids only as keys.
  const int rowEnd = std::min(FloorInt(m.WorldSize.y), y + r);
  const int columnEnd = std::min(perRow, x + r);
  for (int row = std::max(y - r, 0); row <= rowEnd; ++row)
    for (int column = std::max(x - r, 0); column < columnEnd; ++column)
      tileIds.push_back(column + row * perRow);
}

int GameUtility::CalMapId(float x, float y) {
  const WorldMapMetrics& m = Metrics();
  // The upper limit puts a point on the far border into the last map: with maps 100 wide and 14
  // per row, x = 1400 floors to 14 and becomes 13. There is no lower limit, so callers need to
  // pass coordinates of at least 0.
  const int column = std::min(FloorInt(x / m.MapSize.x), Truncate(m.MapCellCount.x) - 1);
  const int row = std::min(FloorInt(y / m.MapSize.y), Truncate(m.MapCellCount.y) - 1);
  return column + row * FloorInt(m.MapCellCount.x);
}

int GameUtility::CalMapId(velk::Vector2 point) { return CalMapId(point.x, point.y); }

int GameUtility::ConvertWorldPosToMapId(velk::Vector2 worldPos) { return CalMapId(worldPos); }

int GameUtility::CalTileIdToMapId(int tileId) {
  const WorldMapMetrics& m = Metrics();
  // Finds the tile's column and row first, then counts whole maps in each. With 1680 tiles per row
  // and maps of 120, tile 208443 is (123, 124), so map column 1, row 1 and id 15 at 14 maps per
  // row. Unlike CalMapId, nothing is limited to the last map.
  const int column =
      FloorInt(float(FloorInt(std::fmod(float(tileId), m.WorldSize.x))) / m.MapCellLogicSize.x);
  const int row = FloorInt(float(FloorInt(float(tileId) / m.WorldSize.x)) / m.MapCellLogicSize.y);
  return column + FloorInt(float(row) * m.MapCellCount.x);
}

std::unordered_set<int> GameUtility::CalTileIdToMapIds(int tileId, float radius) {
  std::vector<int> tiles;
  GetTileIds(tileId, radius, tiles);
  // Many neighboring tiles fall in the same map; the set keeps one entry for each. It stays empty
  // when GetTileIds adds no tiles.
  std::unordered_set<int> maps;
  for (int tile : tiles)
    maps.insert(CalTileIdToMapId(tile));
  return maps;
}

velk::Vector2 GameUtility::GetMapOrigin2D(int mapNum) {
  const WorldMapMetrics& m = Metrics();
  // In any mode but 0 every map starts at the world origin. The centers, rectangles and local
  // conversions below build on this, so there a local position passes through
  // ConvertMapLocalPosToWorldPos unchanged.
  if (m.CurWorldMode != 0) return {};
  const int cellsPerRow = MapCellsPerRow();
  const int row = mapNum / cellsPerRow;
  return {m.MapSize.x * float(mapNum - row * cellsPerRow), m.MapSize.y * float(row)};
}

velk::Vector3 GameUtility::GetMapOrigin(int mapNum) {
  const velk::Vector2 origin = GetMapOrigin2D(mapNum);
  return {origin.x, 0.0f, origin.y};
}

velk::Vector2 GameUtility::GetMapCenter2D(int mapNum) {
  const velk::Vector2 size = Metrics().MapSize;
  return GetMapOrigin2D(mapNum) + velk::Vector2(size.x / 2.0f, size.y / 2.0f);
}

velk::Vector3 GameUtility::GetMapCenter(int mapNum) {
  const velk::Vector2 center = GetMapCenter2D(mapNum);
  return {center.x, 0.0f, center.y};
}

velk::Rect GameUtility::GetMapRect(int mapNum) {
  velk::Rect rect(velk::Vector2(), Metrics().MapSize);
  // The rectangle is created at zero with the map's size and then moved, so its lower corner lands
  // on the map origin.
  rect.SetCenter(GetMapCenter2D(mapNum));
  return rect;
}

velk::Vector3 GameUtility::ConvertMapLocalPosToWorldPos(int mapId, velk::Vector3 localPos) {
  return localPos + GetMapOrigin(mapId);
}

int GameUtility::GetMapRelativeMap(int mapId) {
  const int cellsPerRow = gMetrics ? MapCellsPerRow() : kToolRelativeCellsPerRow;
  // Reduces a map to its place in a repeating block of two by two, using the ids of the first two
  // rows. With 10 cells per row, map 37 is column 7, row 3, both odd, and gives 1 + 10 = 11.
  return (mapId % cellsPerRow) % 2 + cellsPerRow * ((mapId / cellsPerRow) % 2);
}

void GameUtility::CalRectOverLapMapIds(const ViewPort& viewPort, int& lbId, int& rtId, int& ltId,
                                       int& rbId) {
  const WorldMapMetrics& m = Metrics();
  const velk::Vector2 c = viewPort.GetCenter();
  const velk::Vector2 half = viewPort.GetSize() * 0.5f;
  const float left = std::max(c.x - half.x, 0.0f);
  const float bottom = std::max(c.y - half.y, 0.0f);
  // The outer limit of 0 matters for a view lying wholly below the world's start: its right edge
  // would otherwise be negative, which CalMapId does not correct. Such a view reports the maps
  // along that border rather than none.
  const float right = std::max(std::min(c.x + half.x, m.WorldRealSize.x), 0.0f);
  const float top = std::max(std::min(c.y + half.y, m.WorldRealSize.y), 0.0f);
  lbId = CalMapId(left, bottom);
  rtId = CalMapId(right, top);
  ltId = CalMapId(left, top);
  rbId = CalMapId(right, bottom);
}

std::vector<int> GameUtility::CalRectOverLapMapIds(const velk::Rect& rect) {
  const WorldMapMetrics& m = Metrics();
  const float minX = std::max(rect.x, 0.0f);
  const float minY = std::max(rect.y, 0.0f);
  const float maxX = std::max(std::min(rect.x + rect.width, m.WorldRealSize.x), 0.0f);
  const float maxY = std::max(std::min(rect.y + rect.height, m.WorldRealSize.y), 0.0f);
  const int lb = CalMapId(minX, minY);
  const int lt = CalMapId(minX, maxY);
  const int rb = CalMapId(maxX, minY);
  const int cellsPerRow = Truncate(m.MapCellCount.x);
  // Ids in one column differ by a whole row, so the difference counts rows. With 14 maps per row,
  // lb 15, lt 43 and rb 17 give 28 / 14 + 1 = 3 rows and 3 columns: 15 to 17, 29 to 31 and 43 to
  // 45.
  const int rows = Truncate(float(lt - lb) / m.MapCellCount.x) + 1;
  const int columns = rb - lb + 1;
  std::vector<int> ids;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      ids.push_back(lb + i * cellsPerRow + j);
  return ids;
}

// z must lie within 0 to 65535; it is not masked, so a larger or negative value would overwrite
// bits of x. Position (3, 5) gives 3 * 65536 + 5 = 196613.
int GameUtility::TerritoryPosToKey(int x, int z) { return (x << 16) | z; }

std::pair<uint16_t, uint16_t> GameUtility::TerritoryKeyToPos(int key) {
  // The unsigned cast keeps the shift from copying the sign bit, since a key with x of 32768 or
  // more is negative as an int.
  return {uint16_t(uint32_t(key) >> 16), uint16_t(key & 0xFFFF)};
}
