// The order in which a camera's pass draws what it listed: opaque draws by queue, material, mesh
// and group (the lightmap), nearest first; transparent draws by queue and group (the sorting
// order), farthest first. Draws of equal keys keep the order in which they were listed.
#pragma once

#include <cstdint>
#include <vector>

namespace velk {

class Material;
class Mesh;

/// The sort key of one listed draw; `index` is its place in the list as made.
struct DrawOrder {
  int queue = 0;
  int group = 0;
  const Material* material = nullptr;
  const Mesh* mesh = nullptr;
  float distance = 0.0f;
  uint32_t index = 0;
};

/// Sorts `order` (listed with increasing `index`) into drawing order. The cost grows with the
/// number of draws and not faster: a crowd's list of ten thousand draws is ranked by its few
/// queue, material, mesh and group sets, and then sorted by digits, not by comparisons. A steady
/// frame allocates nothing.
void SortDrawOrder(std::vector<DrawOrder>& order, bool transparent);

/// The same by comparisons (the definition of the order; tests hold the fast form to it).
void SortDrawOrderByComparison(std::vector<DrawOrder>& order, bool transparent);

}  // namespace velk
