#include "engine/gfx/pipeline/draw_order.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace velk {
namespace {

using Group = DrawOrderScratch::Group;
using Scratch = DrawOrderScratch;

Group GroupOf(const DrawOrder& draw, bool transparent) {
  if (transparent) return {draw.queue, draw.group, nullptr, nullptr};
  return {draw.queue, draw.group, draw.material, draw.mesh};
}

bool GroupBefore(const Group& a, const Group& b) {
  if (a.queue != b.queue) return a.queue < b.queue;
  if (a.material != b.material) return a.material < b.material;
  if (a.mesh != b.mesh) return a.mesh < b.mesh;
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

/// Numbers the distinct groups of `order` as first met, into `groupOf`.
void FindGroups(const std::vector<DrawOrder>& order, bool transparent, Scratch& s) {
  s.groups.clear();
  s.groupOf.resize(order.size());
  const size_t capacity = std::bit_ceil(std::max<size_t>(order.size() * 2, 16));
  s.table.assign(capacity, 0);
  const size_t mask = capacity - 1;
  // Lists hold long runs of one group: the last one found is tried first.
  Group last;
  uint32_t lastId = UINT32_MAX;
  for (size_t i = 0; i < order.size(); ++i) {
    const Group group = GroupOf(order[i], transparent);
    if (lastId != UINT32_MAX && group == last) {
      s.groupOf[i] = lastId;
      continue;
    }
    size_t slot = HashOf(group) & mask;
    while (s.table[slot] != 0 && !(s.groups[s.table[slot] - 1] == group))
      slot = (slot + 1) & mask;
    if (s.table[slot] == 0) {
      s.groups.push_back(group);
      s.table[slot] = static_cast<uint32_t>(s.groups.size());
    }
    last = group;
    lastId = s.table[slot] - 1;
    s.groupOf[i] = lastId;
  }
}

/// Stable least-significant-digit sort by the 64-bit keys, a byte a round; a byte that every key
/// shares takes no round.
void RadixSort(std::vector<std::pair<uint64_t, uint32_t>>& keys,
               std::vector<std::pair<uint64_t, uint32_t>>& spare) {
  constexpr int kBytes = 8;
  uint32_t counts[kBytes][256] = {};
  for (const auto& [key, at] : keys) {
    for (int b = 0; b < kBytes; ++b)
      ++counts[b][(key >> (b * 8)) & 0xFF];
  }
  spare.resize(keys.size());
  for (int b = 0; b < kBytes; ++b) {
    const uint64_t sample = (keys.front().first >> (b * 8)) & 0xFF;
    if (counts[b][sample] == keys.size()) continue;
    uint32_t start = 0;
    for (uint32_t& count : counts[b]) {
      const uint32_t n = count;
      count = start;
      start += n;
    }
    for (const auto& entry : keys)
      spare[counts[b][(entry.first >> (b * 8)) & 0xFF]++] = entry;
    keys.swap(spare);
  }
}

/// Below this many draws the comparisons cost less than the digit rounds.
constexpr size_t kFewDraws = 256;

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
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.group != b.group) return a.group < b.group;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
  });
}

void SortDrawOrder(std::vector<DrawOrder>& order, bool transparent, DrawOrderScratch& s) {
  if (order.size() < kFewDraws) {
    SortDrawOrderByComparison(order, transparent);
    return;
  }
  FindGroups(order, transparent, s);
  // The few groups are put in order by comparisons; each draw then carries its group's rank.
  s.ranked.resize(s.groups.size());
  for (uint32_t g = 0; g < s.ranked.size(); ++g)
    s.ranked[g] = g;
  std::sort(s.ranked.begin(), s.ranked.end(),
            [&](uint32_t a, uint32_t b) { return GroupBefore(s.groups[a], s.groups[b]); });
  s.rankOf.resize(s.groups.size());
  for (uint32_t r = 0; r < s.ranked.size(); ++r)
    s.rankOf[s.ranked[r]] = r;
  // The list is made in index order and the digit sort is stable, so equal keys keep it.
  s.keys.resize(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const uint32_t distance = DistanceKey(order[i].distance);
    s.keys[i] = {uint64_t(s.rankOf[s.groupOf[i]]) << 32 | (transparent ? ~distance : distance),
                 static_cast<uint32_t>(i)};
  }
  RadixSort(s.keys, s.spare);
  s.sorted.resize(order.size());
  for (size_t i = 0; i < order.size(); ++i)
    s.sorted[i] = order[s.keys[i].second];
  order.swap(s.sorted);
}

}  // namespace velk
