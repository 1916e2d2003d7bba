// A coarse uniform grid over body circles on the ground plane, so that a bullet's hit test looks
// only at the bodies near its area instead of at the whole side. The bullet manager keeps one per
// side and refills it whenever it reads the side's characters; the storage is kept between
// fills, so a steady frame allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velk::ShootingGame {

class BodyGrid {
 public:
  /// Forgets the bodies, keeping the storage.
  void Clear();
  /// Adds the body circle at ground point (x, z); bodies are numbered in the order they are added.
  void Add(float x, float z, float radius);
  /// Files the bodies added since `Clear` into cells.
  void Build();
  size_t Count() const { return _bodies.size(); }

  /// Replaces `out` with the numbers, in ascending order, of every body that may lie within
  /// `reach` of the ground point (x, z): every body for which the bullets' bounding test,
  /// dx² + dz² > (reach + radius)², does not hold, and perhaps a few more. False, with `out`
  /// unchanged, when the grid cannot narrow the search (a point or reach that is not finite, or an
  /// area over most of the grid): the caller then looks at every body.
  bool Near(float x, float z, float reach, std::vector<uint32_t>& out) const;

 private:
  struct Body {
    float x;
    float z;
    float radius;
  };
  int32_t CellX(double x) const;
  int32_t CellZ(double z) const;

  std::vector<Body> _bodies;
  /// The bodies of cell c are `_filed[_cellStart[c]]` up to `_filed[_cellStart[c + 1]]`, in the
  /// order they were added.
  std::vector<uint32_t> _cellStart;
  std::vector<uint32_t> _filed;
  std::vector<uint32_t> _cellOf;
  /// Bodies that every search includes: those whose place or radius is not finite, and those
  /// too large for a cell.
  std::vector<uint32_t> _everywhere;
  double _minX = 0.0;
  double _minZ = 0.0;
  double _cellSize = 1.0;
  int32_t _columns = 0;
  int32_t _rows = 0;
  /// The largest radius among the filed bodies (by size: a negative radius reaches as far).
  double _largestRadius = 0.0;
};

}  // namespace Velk::ShootingGame
