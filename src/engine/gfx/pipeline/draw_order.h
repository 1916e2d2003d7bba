// The order in which a camera's pass draws what it listed: opaque draws by queue, material, mesh
// and group (the lightmap), nearest first; transparent draws by queue and group (the sorting
// order), farthest first. Materials and meshes go in the order they were made (their instance
// ids), never by address, so that the same play draws the same pictures wherever the heap puts
// things. Draws of equal keys keep the order in which they were listed.
#pragma once

#include <cstdint>
#include <span>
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

/// What the draws of one crowd share in their sort keys (a crowd draws one mesh with one
/// material, in one queue; the group is the sorting order of transparent members).
struct DrawSet {
  int queue = 0;
  int group = 0;
  const Material* material = nullptr;
  const Mesh* mesh = nullptr;
};

/// A listed draw that names its shared keys by their set: a crowd's ten thousand draws are
/// listed and sorted as eight bytes each rather than as whole `DrawOrder`s.
struct SetDraw {
  uint32_t set = 0;
  float distance = 0.0f;
};
static_assert(sizeof(SetDraw) == 8);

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
  /// The number in `groups` of each set of draws given by set, and its group's rank as the high
  /// half of a key.
  std::vector<uint32_t> groupOfSet;
  std::vector<uint64_t> rankOfSet;
  std::vector<std::pair<uint64_t, uint32_t>> keys;
  std::vector<std::pair<uint64_t, uint32_t>> spare;
  /// Keys and places packed in one word, when they fit (lists of fewer groups and draws).
  std::vector<uint64_t> packed;
  std::vector<uint64_t> sparePacked;
  /// The places of the last list of `lastCount` draws so sorted, in drawing order (and whether it
  /// was sorted for transparent draws): the next list of as many draws is sorted from that order,
  /// in which a crowd that moves a little a frame is nearly sorted already.
  std::vector<uint32_t> lastPlaces;
  size_t lastCount = 0;
  bool lastTransparent = false;
  std::vector<DrawOrder> sorted;
};

/// Sorts `order` (listed with increasing `index`) into drawing order. The cost grows with the
/// number of draws and not faster: a crowd's list of ten thousand draws is ranked by its few
/// queue, material, mesh and group sets, and then sorted by digits, not by comparisons; or, when
/// the list before it in `scratch` had as many draws, put in the order found for that one and
/// sorted from there by insertion, which costs little for a list that changed little (one that
/// changed much is sorted by digits after all). The order found is the same either way.
void SortDrawOrder(std::vector<DrawOrder>& order, bool transparent, DrawOrderScratch& scratch);

/// The same order as `SortDrawOrder`, given as the draws' `index`es into `indexes`, with `order`
/// left as listed: what a pass reads while it draws, without moving the whole entries.
void SortDrawIndexes(const std::vector<DrawOrder>& order, bool transparent,
                     DrawOrderScratch& scratch, std::vector<uint32_t>& indexes);

/// The same for `order` followed by `setDraws`: the k-th of these is the draw of
/// `sets[setDraws[k].set]` at its distance whose index is `setIndex | k` (above every index of
/// `order`, as it is listed after them).
void SortDrawIndexes(const std::vector<DrawOrder>& order, std::span<const DrawSet> sets,
                     std::span<const SetDraw> setDraws, uint32_t setIndex, bool transparent,
                     DrawOrderScratch& scratch, std::vector<uint32_t>& indexes);

/// The same by comparisons (the definition of the order; tests hold the fast form to it).
void SortDrawOrderByComparison(std::vector<DrawOrder>& order, bool transparent);

}  // namespace velk
