// The order in which a camera's pass draws what it listed: opaque draws by queue, material, mesh
// and group (the lightmap), nearest first; transparent draws by queue and group (the sorting
// order), farthest first. Draws of equal keys keep the order in which they were listed.
#pragma once

#include <cstdint>
#include <utility>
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

/// The working lists of `SortDrawOrder`, kept by its caller from frame to frame so that a steady
/// frame allocates nothing.
struct DrawOrderScratch {
  /// The part of a key that is not the distance; transparent draws leave material and mesh out.
  struct Group {
    int queue = 0;
    int group = 0;
    const Material* material = nullptr;
    const Mesh* mesh = nullptr;
    bool operator==(const Group&) const = default;
  };
  std::vector<Group> groups;
  /// Open addressing: a group's index plus one, 0 for a free slot.
  std::vector<uint32_t> table;
  std::vector<uint32_t> ranked;
  std::vector<uint32_t> rankOf;
  /// Each draw's group (high half) and distance key (low half), and its `index`: read from the
  /// list once, so that the list's whole entries are not read again.
  std::vector<uint64_t> groupAndDistance;
  std::vector<uint32_t> indexOf;
  std::vector<std::pair<uint64_t, uint32_t>> keys;
  std::vector<std::pair<uint64_t, uint32_t>> spare;
  /// Keys and places packed in one word, when they fit (lists of fewer groups and draws).
  std::vector<uint64_t> packed;
  std::vector<uint64_t> sparePacked;
  std::vector<DrawOrder> sorted;
};

/// Sorts `order` (listed with increasing `index`) into drawing order. The cost grows with the
/// number of draws and not faster: a crowd's list of ten thousand draws is ranked by its few
/// queue, material, mesh and group sets, and then sorted by digits, not by comparisons.
void SortDrawOrder(std::vector<DrawOrder>& order, bool transparent, DrawOrderScratch& scratch);

/// The same order as `SortDrawOrder`, given as the draws' `index`es into `indexes`, with `order`
/// left as listed: what a pass reads while it draws, without moving the whole entries.
void SortDrawIndexes(const std::vector<DrawOrder>& order, bool transparent,
                     DrawOrderScratch& scratch, std::vector<uint32_t>& indexes);

/// The same by comparisons (the definition of the order; tests hold the fast form to it).
void SortDrawOrderByComparison(std::vector<DrawOrder>& order, bool transparent);

}  // namespace velk
