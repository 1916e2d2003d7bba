#include "engine/gfx/pipeline/draw_order.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"

namespace velk {
namespace {

using Group = DrawOrderScratch::Group;
using Scratch = DrawOrderScratch;

/// Where a material or mesh goes among the others: the order they were made in, which the
/// frames before and the runs before saw too (an address would depend on where the heap put it).
int64_t MadeAt(const Object* object) { return object ? object->InstanceId() : 0; }

Group GroupOf(const DrawOrder& draw, bool transparent) {
  if (transparent) return {draw.queue, draw.group, nullptr, nullptr};
  return {draw.queue, draw.group, draw.material, draw.mesh};
}

bool GroupBefore(const Group& a, const Group& b) {
  if (a.queue != b.queue) return a.queue < b.queue;
  if (a.material != b.material) return MadeAt(a.material) < MadeAt(b.material);
  if (a.mesh != b.mesh) return MadeAt(a.mesh) < MadeAt(b.mesh);
  return a.group < b.group;
}

uint64_t HashOf(const Group& g) {
  uint64_t h = std::bit_cast<uint64_t>(g.material) * 0x9E3779B97F4A7C15ull;
  h ^= std::bit_cast<uint64_t>(g.mesh) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
  h ^= (uint64_t(uint32_t(g.queue)) << 32 | uint32_t(g.group)) * 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}

/// Distances as unsigned numbers in the same order (-0 with +0).
uint32_t DistanceKey(float distance) {
  if (distance == 0.0f) distance = 0.0f;
  const auto bits = std::bit_cast<uint32_t>(distance);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

/// Where `group` lies in the open-addressed table, or the free slot where it would go.
size_t SlotOf(const Group& group, const Scratch& s) {
  const size_t mask = s.table.size() - 1;
  size_t slot = HashOf(group) & mask;
  while (s.table[slot] != 0 && !(s.groups[s.table[slot] - 1] == group))
    slot = (slot + 1) & mask;
  return slot;
}

/// The number of `group`, given to it when it is first met.
uint32_t NumberOf(const Group& group, Scratch& s) {
  size_t slot = SlotOf(group, s);
  if (s.table[slot] == 0) {
    s.groups.push_back(group);
    if (s.groups.size() * 2 > s.table.size()) {
      // At most half full: every group is placed again in a table twice the size.
      s.table.assign(s.table.size() * 2, 0);
      for (uint32_t g = 0; g + 1 < s.groups.size(); ++g)
        s.table[SlotOf(s.groups[g], s)] = g + 1;
      slot = SlotOf(group, s);
    }
    s.table[slot] = static_cast<uint32_t>(s.groups.size());
  }
  return s.table[slot] - 1;
}

/// The sort key of a distance: farthest first for transparent draws.
uint32_t KeyOf(float distance, bool transparent) {
  const uint32_t key = DistanceKey(distance);
  return transparent ? ~key : key;
}

/// Numbers the distinct groups of `order` and of `sets` as first met, and notes each draw of
/// `order` with its group and distance key, and its index. The table grows with the groups
/// found, not with the draws: a crowd's ten thousand draws name a handful.
void FindGroups(const std::vector<DrawOrder>& order, std::span<const DrawSet> sets,
                bool transparent, Scratch& s) {
  constexpr size_t kFirstCapacity = 64;
  s.groups.clear();
  s.groupAndDistance.resize(order.size());
  s.indexOf.resize(order.size());
  s.table.assign(kFirstCapacity, 0);
  // Lists hold long runs of one group: the last one found is tried first.
  Group last;
  uint32_t lastId = UINT32_MAX;
  for (size_t i = 0; i < order.size(); ++i) {
    const DrawOrder& draw = order[i];
    const uint32_t key = KeyOf(draw.distance, transparent);
    s.indexOf[i] = draw.index;
    const Group group = GroupOf(draw, transparent);
    if (lastId == UINT32_MAX || !(group == last)) {
      last = group;
      lastId = NumberOf(group, s);
    }
    s.groupAndDistance[i] = uint64_t(lastId) << 32 | key;
  }
  s.groupOfSet.resize(sets.size());
  for (size_t i = 0; i < sets.size(); ++i) {
    const DrawSet& set = sets[i];
    s.groupOfSet[i] =
        NumberOf(GroupOf({set.queue, set.group, set.material, set.mesh, 0.0f, 0}, transparent), s);
  }
}

/// Stable least-significant-digit sort by the bits of each entry's 64-bit key above `shift`, a
/// byte a round; a byte that every key shares takes no round.
template <typename Entry, typename KeyOf>
void RadixSort(std::vector<Entry>& keys, std::vector<Entry>& spare, int shift, KeyOf keyOf) {
  constexpr int kMaxBytes = 8;
  const int bytes = (64 - shift + 7) / 8;
  uint32_t counts[kMaxBytes][256] = {};
  for (const Entry& entry : keys) {
    const uint64_t key = keyOf(entry) >> shift;
    for (int b = 0; b < bytes; ++b)
      ++counts[b][(key >> (b * 8)) & 0xFF];
  }
  spare.resize(keys.size());
  for (int b = 0; b < bytes; ++b) {
    const int at = shift + b * 8;
    const uint64_t sample = (keyOf(keys.front()) >> at) & 0xFF;
    if (counts[b][sample] == keys.size()) continue;
    uint32_t start = 0;
    for (uint32_t& count : counts[b]) {
      const uint32_t n = count;
      count = start;
      start += n;
    }
    for (const Entry& entry : keys)
      spare[counts[b][(keyOf(entry) >> at) & 0xFF]++] = entry;
    keys.swap(spare);
  }
}

/// Below this many draws the comparisons cost less than the digit rounds.
constexpr size_t kFewDraws = 256;
/// Moves an entry an insertion sort may make, on average, before it gives the list to the digit
/// sort: a few rounds of that sort cost about as much.
constexpr size_t kMovesAnEntry = 8;

/// Sorts `keys` by insertion; false (the keys a permutation of what they were) when that takes
/// more moves than `budget`.
bool InsertionSort(std::vector<uint64_t>& keys, size_t budget) {
  size_t moves = 0;
  for (size_t k = 1; k < keys.size(); ++k) {
    const uint64_t key = keys[k];
    size_t at = k;
    while (at > 0 && keys[at - 1] > key) {
      keys[at] = keys[at - 1];
      --at;
    }
    keys[at] = key;
    moves += k - at;
    if (moves > budget) return false;
  }
  return true;
}

}  // namespace

void SortDrawOrderByComparison(std::vector<DrawOrder>& order, bool transparent) {
  if (transparent) {
    std::sort(order.begin(), order.end(), [](const DrawOrder& a, const DrawOrder& b) {
      if (a.queue != b.queue) return a.queue < b.queue;
      if (a.group != b.group) return a.group < b.group;
      if (a.distance != b.distance) return a.distance > b.distance;
      return a.index < b.index;
    });
    return;
  }
  std::sort(order.begin(), order.end(), [](const DrawOrder& a, const DrawOrder& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.material != b.material) return MadeAt(a.material) < MadeAt(b.material);
    if (a.mesh != b.mesh) return MadeAt(a.mesh) < MadeAt(b.mesh);
    if (a.group != b.group) return a.group < b.group;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
  });
}

namespace {

/// Sorts the draws of `order` followed by `setDraws`, at least `kFewDraws` of them, by digits
/// or from the last list's order (see `SortDrawOrder`): afterwards the k-th draw in drawing order
/// is the one listed at `place(k)` (a place past `order` names a draw by set).
template <typename Then>
void SortPlaces(const std::vector<DrawOrder>& order, std::span<const DrawSet> sets,
                std::span<const SetDraw> setDraws, bool transparent, Scratch& s, Then then) {
  FindGroups(order, sets, transparent, s);
  // The few groups are put in order by comparisons; each draw then carries its group's rank.
  s.ranked.resize(s.groups.size());
  for (uint32_t g = 0; g < s.ranked.size(); ++g)
    s.ranked[g] = g;
  std::sort(s.ranked.begin(), s.ranked.end(),
            [&](uint32_t a, uint32_t b) { return GroupBefore(s.groups[a], s.groups[b]); });
  s.rankOf.resize(s.groups.size());
  for (uint32_t r = 0; r < s.ranked.size(); ++r)
    s.rankOf[s.ranked[r]] = r;
  const size_t listed = order.size();
  auto ranked = [&](size_t i) {
    const uint64_t noted = s.groupAndDistance[i];
    return uint64_t(s.rankOf[noted >> 32]) << 32 | (noted & 0xFFFFFFFFu);
  };
  // A draw by set is read once, here: its set's rank comes from the set's group, looked up
  // once a set.
  s.rankOfSet.resize(sets.size());
  for (size_t set = 0; set < sets.size(); ++set)
    s.rankOfSet[set] = uint64_t(s.rankOf[s.groupOfSet[set]]) << 32;
  auto rankedBySet = [&](size_t k) {
    const SetDraw& draw = setDraws[k];
    return s.rankOfSet[draw.set] | KeyOf(draw.distance, transparent);
  };
  // The list is made in index order and the digit sort is stable, so equal keys keep it.
  const size_t count = listed + setDraws.size();
  const int placeBits = std::bit_width(count - 1);
  const int rankBits = std::bit_width(s.groups.size() - 1);
  if (rankBits + 32 + placeBits <= 64) {
    // Rank, distance and place share one word (half the bytes moved a round); only the bits
    // above the place are sorted by, the place keeping ties in list order.
    s.packed.resize(count);
    auto packedAt = [&](size_t place) {
      const uint64_t key = place < listed ? ranked(place) : rankedBySet(place - listed);
      return key << placeBits | place;
    };
    // Every key holds its place, so no two are equal: the insertion finds the one order. The
    // digit sort leaves the places out and keeps ties as it finds them, so it is given the list
    // in place order.
    bool sorted = false;
    if (s.lastCount == count && s.lastTransparent == transparent) {
      for (size_t k = 0; k < count; ++k)
        s.packed[k] = packedAt(s.lastPlaces[k]);
      sorted = InsertionSort(s.packed, count * kMovesAnEntry);
    }
    if (!sorted) {
      for (size_t place = 0; place < count; ++place)
        s.packed[place] = packedAt(place);
      RadixSort(s.packed, s.sparePacked, placeBits, [](uint64_t entry) { return entry; });
    }
    const uint64_t placeMask = (uint64_t{1} << placeBits) - 1;
    s.lastPlaces.resize(count);
    s.lastCount = count;
    s.lastTransparent = transparent;
    // The order is kept for the next list as it is handed on: `then` asks for each place once.
    then([&](size_t k) {
      const auto place = static_cast<uint32_t>(s.packed[k] & placeMask);
      s.lastPlaces[k] = place;
      return size_t(place);
    });
  } else {
    s.keys.resize(count);
    for (size_t i = 0; i < listed; ++i)
      s.keys[i] = {ranked(i), static_cast<uint32_t>(i)};
    for (size_t k = 0; k < setDraws.size(); ++k)
      s.keys[listed + k] = {rankedBySet(k), static_cast<uint32_t>(listed + k)};
    RadixSort(s.keys, s.spare, 0, [](const auto& entry) { return entry.first; });
    then([&](size_t k) { return size_t(s.keys[k].second); });
  }
}

}  // namespace

void SortDrawOrder(std::vector<DrawOrder>& order, bool transparent, DrawOrderScratch& s) {
  if (order.size() < kFewDraws) {
    SortDrawOrderByComparison(order, transparent);
    return;
  }
  SortPlaces(order, {}, {}, transparent, s, [&](auto place) {
    s.sorted.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k)
      s.sorted[k] = order[place(k)];
  });
  order.swap(s.sorted);
}

void SortDrawIndexes(const std::vector<DrawOrder>& order, bool transparent, DrawOrderScratch& s,
                     std::vector<uint32_t>& indexes) {
  SortDrawIndexes(order, {}, {}, 0, transparent, s, indexes);
}

void SortDrawIndexes(const std::vector<DrawOrder>& order, std::span<const DrawSet> sets,
                     std::span<const SetDraw> setDraws, uint32_t setIndex, bool transparent,
                     DrawOrderScratch& s, std::vector<uint32_t>& indexes) {
  const size_t listed = order.size();
  const size_t count = listed + setDraws.size();
  indexes.resize(count);
  if (count < kFewDraws) {
    s.sorted.assign(order.begin(), order.end());
    for (size_t k = 0; k < setDraws.size(); ++k) {
      const DrawSet& set = sets[setDraws[k].set];
      s.sorted.push_back({set.queue, set.group, set.material, set.mesh, setDraws[k].distance,
                          setIndex | static_cast<uint32_t>(k)});
    }
    SortDrawOrderByComparison(s.sorted, transparent);
    for (size_t k = 0; k < count; ++k)
      indexes[k] = s.sorted[k].index;
    return;
  }
  SortPlaces(order, sets, setDraws, transparent, s, [&](auto place) {
    for (size_t k = 0; k < count; ++k) {
      const size_t at = place(k);
      indexes[k] = at < listed ? s.indexOf[at] : setIndex | static_cast<uint32_t>(at - listed);
    }
  });
}

}  // namespace velk
