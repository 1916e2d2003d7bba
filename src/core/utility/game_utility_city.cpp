// The city build grid: build indices, build positions and city positions.
#include <cmath>
#include <cstdlib>

#include "core/defines/game_define.h"
#include "core/utility/game_utility.h"
#include "engine/base/convert.h"
#include "engine/gfx/mesh.h"

namespace {

// Converts between a row-major cell index, a position counted in cells and a position in city
// lengths. On the way out an index is split into column and row, shifted by the building offset
// and scaled by the cell length. On the way back the scale and offset are undone before rounding
// to a cell. Separate helpers choose which quads of a grid are shown and build a flat grid mesh.
constexpr int kSide = GameDefine::CITY_BUILD_MAX_LENGTH;
constexpr float kCell = GameDefine::CITY_PER_GRIDE_LENGTH;
// The offset of build positions, subtracted as a constant on the way back.
constexpr float kOffset = 4.0f;
// A row is first raised to the next multiple of 1/55, taken in single precision.
constexpr float kRowStep = 0.0181818f;

int Margin() { return (kSide - GameDefine::CITY_BUILD_SET_LENGTH) / 2; }

}  // namespace

velk::Vector2Int GameUtility::ConverBuildIndexToBuildPos(int index) {
  return {index % kSide, index / kSide};
}

int GameUtility::ConvertBuildPosToBuildIndex(velk::Vector2 buildPos) {
  // Raising y first tips a row upward slightly before the half: 2.495 becomes 138 steps, about
  // 2.509, and rounds to row 3, while the same value as x rounds to column 2.
  const float raised = std::ceil(buildPos.y / kRowStep) * kRowStep;
  const int row = velk::RoundToInt(raised);
  const int column = velk::RoundToInt(buildPos.x);
  const int margin = Margin();
  // Cells in the border margin are refused like those outside the grid. Callers must test for -1,
  // because ConverBuildIndexToBuildPos does no range check of its own.
  if (column < margin || row < margin || column >= kSide - margin || row >= kSide - margin)
    return -1;
  return row * kSide + column;
}

velk::Vector2 GameUtility::ConvertBuildPosToCityPos(velk::Vector2 buildPos) {
  return buildPos + GameDefine::CityBuildingOffset;
}

velk::Vector2 GameUtility::ConvertBuildPosToCityPosition(velk::Vector2 buildPos) {
  return ConvertBuildPosToCityPos(buildPos) * kCell;
}

velk::Vector2 GameUtility::ConvertCityPositionToBuildPos(velk::Vector2 cityPosition) {
  // This undoes ConvertBuildPosToCityPosition only while both components of CityBuildingOffset
  // equal kOffset, so the two must change together.
  return {cityPosition.x / kCell - kOffset, cityPosition.y / kCell - kOffset};
}

velk::Vector2 GameUtility::ConvertBuildIndexToCityPosition(int index) {
  return ConvertBuildPosToCityPosition(velk::Vector2(ConverBuildIndexToBuildPos(index)));
}

velk::Vector2 GameUtility::ConvertBuildIndexToCityPos(int buildIndex) {
  return ConvertBuildPosToCityPos(velk::Vector2(ConverBuildIndexToBuildPos(buildIndex)));
}

int GameUtility::ConvertCityPositionToBuildIndex(velk::Vector2 cityPos) {
  return ConvertBuildPosToBuildIndex(ConvertCityPositionToBuildPos(cityPos));
}

velk::Vector2 GameUtility::FormatGridCityPosition(velk::Vector2 cityPosition) {
  return {float(velk::RoundToInt(cityPosition.x / kCell)) * kCell,
          float(velk::RoundToInt(cityPosition.y / kCell)) * kCell};
}

bool GameUtility::checkShowQuad(int gridWidth, int totalIngoreWidth, int maxLimit, int x, int y) {
  if (x > gridWidth || y > gridWidth) return false;
  const int half = (gridWidth + 1) / 2;
  const int dx = std::abs(x - half);
  const int dy = std::abs(y - half);
  // Cuts the corners off diagonally: with gridWidth 9 (half 5) and totalIngoreWidth 3, cell (2, 2)
  // scores 10 - 3 - 3 = 4 and is dropped, while (3, 2) scores 5 and goes on.
  if (2 * half - dx - dy <= totalIngoreWidth + 1) return false;
  // The remainder wraps a distance of exactly half to 0, so with half 5 and maxLimit 4 the
  // distances 0, 1, 2 and 5 pass.
  return dx % half <= maxLimit / 2 && dy % half <= maxLimit / 2;
}

velk::Ref<velk::Mesh> GameUtility::CreateNormalGrid(int xWidth, int yWidth) {
  std::vector<velk::Vector3> vertices;
  std::vector<velk::Vector2> uvs;
  vertices.reserve(size_t((xWidth + 1) * (yWidth + 1)));
  for (int i = 0; i <= yWidth; ++i) {
    for (int j = 0; j <= xWidth; ++j) {
      vertices.emplace_back(float(j) * kCell, float(i) * kCell, 0.0f);
      uvs.emplace_back(float(j) / float(xWidth), float(i) / float(yWidth));
    }
  }
  std::vector<int> triangles;
  triangles.reserve(size_t(xWidth * yWidth * 6));
  for (int i = 0; i < yWidth; ++i) {
    for (int k = 0; k < xWidth; ++k) {
      const int v = i * (xWidth + 1) + k;
      const int u = v + xWidth + 1;
      // Two triangles share the diagonal from u to v + 1. With xWidth 2 the first cell gives 0, 3,
      // 1 and 1, 3, 4.
      triangles.insert(triangles.end(), {v, u, v + 1, v + 1, u, u + 1});
    }
  }
  auto mesh = velk::MakeRef<velk::Mesh>();
  mesh->SetVertices(vertices);
  mesh->SetUVs(0, uvs);
  mesh->SetTriangles(triangles);
  return mesh;
}
