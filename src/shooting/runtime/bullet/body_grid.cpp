#include "shooting/runtime/bullet/body_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velk::ShootingGame {
namespace {

/// No cell is narrower than this (world units), however dense the bodies.
constexpr double kSmallestCell = 1.0;
/// Cells are at least this many times a body's mean radius wide, so that a body rarely exceeds
/// its cell.
constexpr double kRadiiPerCell = 2.0;
/// At most this many cells per body (and never fewer than `kFewestCells` in all), whatever the
/// spread of the bodies.
constexpr size_t kCellsPerBody = 2;
constexpr size_t kFewestCells = 64;
/// A search is widened by this share of its reach, and by `kAbsoluteMargin`, so that the
/// rounding of the bounding test in single precision never excludes a body that it lets through.
constexpr double kRelativeMargin = 1e-4;
constexpr double kAbsoluteMargin = 1e-6;

bool Finite(float x, float z, float radius) {
  return std::isfinite(x) && std::isfinite(z) && std::isfinite(radius);
}

}  // namespace

void BodyGrid::Clear() {
  _bodies.clear();
  _everywhere.clear();
  _columns = 0;
  _rows = 0;
}

void BodyGrid::Add(float x, float z, float radius) { _bodies.push_back({x, z, radius}); }

int32_t BodyGrid::CellX(double x) const {
  const double column = std::floor((x - _minX) / _cellSize);
  return int32_t(std::clamp(column, 0.0, double(_columns - 1)));
}

int32_t BodyGrid::CellZ(double z) const {
  const double row = std::floor((z - _minZ) / _cellSize);
  return int32_t(std::clamp(row, 0.0, double(_rows - 1)));
}

void BodyGrid::Build() {
  _everywhere.clear();
  _columns = 0;
  _rows = 0;
  _largestRadius = 0.0;
  const size_t count = _bodies.size();
  if (count == 0) return;

  double minX = std::numeric_limits<double>::infinity();
  double maxX = -minX;
  double minZ = minX;
  double maxZ = -minX;
  double radii = 0.0;
  size_t finite = 0;
  for (const Body& body : _bodies) {
    if (!Finite(body.x, body.z, body.radius)) continue;
    minX = std::min(minX, double(body.x));
    maxX = std::max(maxX, double(body.x));
    minZ = std::min(minZ, double(body.z));
    maxZ = std::max(maxZ, double(body.z));
    radii += std::fabs(double(body.radius));
    ++finite;
  }
  const double width = maxX - minX;
  const double depth = maxZ - minZ;
  // Nothing to file, or a spread beyond any cell size: every search walks the whole side.
  if (finite == 0 || !std::isfinite(width) || !std::isfinite(depth)) return;

  const double spread =
      std::max(width, kSmallestCell) * std::max(depth, kSmallestCell) / double(finite);
  double cell =
      std::max({kSmallestCell, kRadiiPerCell * radii / double(finite), std::sqrt(spread)});
  const double mostCells = double(std::max(kFewestCells, kCellsPerBody * count));
  double columns = std::floor(width / cell) + 1.0;
  double rows = std::floor(depth / cell) + 1.0;
  while (columns * rows > mostCells) {
    cell *= 2.0;
    columns = std::floor(width / cell) + 1.0;
    rows = std::floor(depth / cell) + 1.0;
  }
  _minX = minX;
  _minZ = minZ;
  _cellSize = cell;
  _columns = int32_t(columns);
  _rows = int32_t(rows);

  const size_t cells = size_t(_columns) * size_t(_rows);
  constexpr uint32_t kUnfiled = std::numeric_limits<uint32_t>::max();
  _cellStart.assign(cells + 1, 0);
  _cellOf.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const Body& body = _bodies[i];
    const double radius = std::fabs(double(body.radius));
    if (!Finite(body.x, body.z, body.radius) || radius > cell) {
      _cellOf[i] = kUnfiled;
      _everywhere.push_back(uint32_t(i));
      continue;
    }
    const uint32_t c = uint32_t(CellZ(body.z)) * uint32_t(_columns) + uint32_t(CellX(body.x));
    _cellOf[i] = c;
    ++_cellStart[c + 1];
    _largestRadius = std::max(_largestRadius, radius);
  }
  for (size_t c = 1; c <= cells; ++c)
    _cellStart[c] += _cellStart[c - 1];
  _filed.resize(_cellStart[cells]);
  // Each cell's start serves as its write position, which leaves it at the next cell's start;
  // moving the starts up by one restores them.
  for (size_t i = 0; i < count; ++i) {
    if (_cellOf[i] != kUnfiled) _filed[_cellStart[_cellOf[i]]++] = uint32_t(i);
  }
  for (size_t c = cells; c > 0; --c)
    _cellStart[c] = _cellStart[c - 1];
  _cellStart[0] = 0;
}

bool BodyGrid::Near(float x, float z, float reach, std::vector<uint32_t>& out) const {
  if (_bodies.empty()) {
    out.clear();
    return true;
  }
  if (_columns == 0 || !std::isfinite(x) || !std::isfinite(z) || !std::isfinite(reach)) {
    return false;
  }
  // A negative reach or radius reaches as far as its size: the bounding test squares the sum.
  const double span =
      (std::fabs(double(reach)) + _largestRadius) * (1.0 + kRelativeMargin) + kAbsoluteMargin;
  const double left = std::floor((double(x) - span - _minX) / _cellSize);
  const double right = std::floor((double(x) + span - _minX) / _cellSize);
  const double bottom = std::floor((double(z) - span - _minZ) / _cellSize);
  const double top = std::floor((double(z) + span - _minZ) / _cellSize);
  const bool overlaps =
      right >= 0.0 && left < double(_columns) && top >= 0.0 && bottom < double(_rows);
  int32_t fromColumn = 0;
  int32_t toColumn = -1;
  int32_t fromRow = 0;
  int32_t toRow = -1;
  if (overlaps) {
    fromColumn = int32_t(std::max(left, 0.0));
    toColumn = int32_t(std::min(right, double(_columns - 1)));
    fromRow = int32_t(std::max(bottom, 0.0));
    toRow = int32_t(std::min(top, double(_rows - 1)));
    const int64_t searched = int64_t(toColumn - fromColumn + 1) * int64_t(toRow - fromRow + 1);
    // Gathering and ordering most of the side costs more than walking it.
    if (searched * 2 > int64_t(_columns) * int64_t(_rows)) return false;
  }
  out.clear();
  for (int32_t row = fromRow; row <= toRow; ++row) {
    const size_t first = size_t(row) * size_t(_columns);
    const uint32_t* begin = _filed.data() + _cellStart[first + size_t(fromColumn)];
    const uint32_t* end = _filed.data() + _cellStart[first + size_t(toColumn) + 1];
    out.insert(out.end(), begin, end);
  }
  out.insert(out.end(), _everywhere.begin(), _everywhere.end());
  std::sort(out.begin(), out.end());
  return true;
}

}  // namespace Velk::ShootingGame
