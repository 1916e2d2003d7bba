// The order of a camera's draws: the fast sort gives exactly the order that the comparisons
// define, as a sorted list or as the draws' indexes, for crowds of one material and for lists
// where every draw has a group of its own, and for draws that a crowd gives by their set; and
// materials and meshes go in the order they were made, wherever they lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/draw_order.h"

namespace velk::test {
namespace {

struct Case {
  const char* name;
  size_t draws;
  int materials;
  int meshes;
  int queues;
  int groups;
  /// Distances are whole numbers below this, so that many draws tie on their keys.
  int distances;
};

constexpr Case kCases[] = {
    {"a crowd of one material and mesh", 5000, 1, 1, 1, 1, 100000},
    {"four meshes, many ties", 3000, 1, 4, 1, 1, 7},
    {"queues and lightmaps", 2000, 3, 5, 4, 3, 50},
    {"a group of its own per draw", 1500, 1500, 1, 1, 1, 1000},
    {"a short list", 40, 2, 2, 2, 2, 5},
    // Too many groups and places for rank, distance and place to share one word.
    {"tens of thousands of groups", 140000, 70000, 1, 1, 1, 1 << 20},
};

/// Materials and meshes for the lists, made once: the most any case names.
const std::vector<Ref<Material>>& Materials() {
  static const auto* materials = [] {
    auto* made = new std::vector<Ref<Material>>();
    for (int i = 0; i < 70000; ++i)
      made->push_back(MakeRef<Material>(nullptr));
    return made;
  }();
  return *materials;
}

const std::vector<Ref<Mesh>>& Meshes() {
  static const auto* meshes = [] {
    auto* made = new std::vector<Ref<Mesh>>();
    for (int i = 0; i < 5; ++i)
      made->push_back(MakeRef<Mesh>());
    return made;
  }();
  return *meshes;
}

std::vector<DrawOrder> MakeList(const Case& c, unsigned seed) {
  const std::vector<Ref<Material>>& materials = Materials();
  const std::vector<Ref<Mesh>>& meshes = Meshes();
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<DrawOrder> list;
  for (size_t i = 0; i < c.draws; ++i) {
    DrawOrder draw;
    draw.queue = 2000 + 450 * pick(c.queues);
    draw.group = pick(c.groups) - 1;
    draw.material = materials[pick(c.materials)].Get();
    draw.mesh = meshes[pick(c.meshes)].Get();
    draw.distance = static_cast<float>(pick(c.distances)) * 0.5f;
    // Increasing as a pass lists them, but not their places: an index given for a place shows.
    draw.index = static_cast<uint32_t>(3 * i + 1);
    list.push_back(draw);
  }
  return list;
}

TEST(DrawOrders, TheFastSortKeepsTheComparedOrderWithTiesInListOrder) {
  // One scratch for every list, as a camera keeps it from frame to frame.
  DrawOrderScratch scratch;
  for (const Case& c : kCases) {
    for (bool transparent : {false, true}) {
      const std::vector<DrawOrder> list = MakeList(c, 7 + static_cast<unsigned>(c.draws));
      std::vector<DrawOrder> expected = list;
      SortDrawOrderByComparison(expected, transparent);
      std::vector<DrawOrder> sorted = list;
      SortDrawOrder(sorted, transparent, scratch);
      ASSERT_EQ(sorted.size(), expected.size());
      std::vector<uint32_t> indexes;
      SortDrawIndexes(list, transparent, scratch, indexes);
      ASSERT_EQ(indexes.size(), expected.size());
      for (size_t i = 0; i < sorted.size(); ++i) {
        ASSERT_EQ(sorted[i].index, expected[i].index)
            << c.name << (transparent ? ", transparent" : ", opaque") << ", place " << i;
        ASSERT_EQ(indexes[i], expected[i].index)
            << c.name << (transparent ? ", transparent" : ", opaque") << ", indexes, place " << i;
      }
    }
  }
}

// A list of as many draws as the one before is sorted from that one's order: the order found is
// the compared one whether the list moved a little since (a crowd a frame later), a lot, or not.
TEST(DrawOrders, AListSortedFromTheLastOnesOrderKeepsTheComparedOrder) {
  DrawOrderScratch scratch;
  for (const Case& c : kCases) {
    for (bool transparent : {false, true}) {
      std::vector<DrawOrder> list = MakeList(c, 5 + static_cast<unsigned>(c.draws));
      std::mt19937 random(3);
      const std::pair<const char*, float> moves[] = {
          {"first", 0.0f}, {"unmoved", 0.0f}, {"a little", 0.75f}, {"a lot", 1e6f}};
      for (const auto& [name, move] : moves) {
        for (DrawOrder& draw : list) {
          const float step = move * (static_cast<float>(random() % 1000) / 1000.0f - 0.5f);
          draw.distance = std::max(0.0f, draw.distance + step);
        }
        std::vector<DrawOrder> expected = list;
        SortDrawOrderByComparison(expected, transparent);
        std::vector<uint32_t> indexes;
        SortDrawIndexes(list, transparent, scratch, indexes);
        ASSERT_EQ(indexes.size(), expected.size());
        for (size_t i = 0; i < indexes.size(); ++i) {
          ASSERT_EQ(indexes[i], expected[i].index)
              << c.name << (transparent ? ", transparent" : ", opaque") << ", moved " << name
              << ", place " << i;
        }
      }
    }
  }
}

TEST(DrawOrders, DrawsGivenBySetSortAsTheirWholeKeysWould) {
  // The tail of each list is given as a crowd lists it: eight bytes a draw naming its set, and
  // an index made from its place among those draws.
  constexpr uint32_t kSetIndex = 1u << 31;
  DrawOrderScratch scratch;
  for (const Case& c : kCases) {
    for (bool transparent : {false, true}) {
      const std::vector<DrawOrder> list = MakeList(c, 11 + static_cast<unsigned>(c.draws));
      const size_t whole = list.size() / 3;
      const std::vector<DrawOrder> head(list.begin(), list.begin() + whole);
      std::vector<DrawSet> sets;
      std::vector<SetDraw> tail;
      std::vector<DrawOrder> expected = head;
      for (size_t i = whole; i < list.size(); ++i) {
        const DrawOrder& draw = list[i];
        // Sets are looked up by their keys, as the listing finds a crowd's set again.
        const auto same = [&](const DrawSet& set) {
          return set.queue == draw.queue && set.group == draw.group &&
                 set.material == draw.material && set.mesh == draw.mesh;
        };
        auto found = std::find_if(sets.begin(), sets.end(), same);
        if (found == sets.end()) {
          sets.push_back({draw.queue, draw.group, draw.material, draw.mesh});
          found = sets.end() - 1;
        }
        const auto k = static_cast<uint32_t>(tail.size());
        tail.push_back({static_cast<uint32_t>(found - sets.begin()), draw.distance});
        expected.push_back(draw);
        expected.back().index = kSetIndex | k;
      }
      SortDrawOrderByComparison(expected, transparent);
      std::vector<uint32_t> indexes;
      SortDrawIndexes(head, sets, tail, kSetIndex, transparent, scratch, indexes);
      ASSERT_EQ(indexes.size(), expected.size()) << c.name;
      for (size_t i = 0; i < indexes.size(); ++i) {
        ASSERT_EQ(indexes[i], expected[i].index)
            << c.name << (transparent ? ", transparent" : ", opaque") << ", place " << i;
      }
    }
  }
}

// Opaque draws of two materials (and of two meshes) go in the order the materials (the meshes)
// were made, whichever lies lower in memory: a play draws the same pictures wherever the heap
// puts its objects. Each pair is found with its addresses the other way round from its making.
TEST(DrawOrders, MaterialsAndMeshesGoInTheOrderTheyWereMadeWhereverTheyLie) {
  // Objects made in the places of ones let go of earlier: later ones come to lie lower too.
  std::vector<Ref<Material>> materials;
  std::vector<Ref<Mesh>> meshes;
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 64; ++i) {
      materials.push_back(MakeRef<Material>(nullptr));
      meshes.push_back(MakeRef<Mesh>());
    }
    for (size_t i = 0; i < materials.size(); i += 2) {
      materials[i] = MakeRef<Material>(nullptr);
      meshes[i] = MakeRef<Mesh>();
    }
  }
  // The first made of a pair whose addresses lie the other way round.
  auto reversed = [](const auto& objects) {
    for (const auto& a : objects) {
      for (const auto& b : objects) {
        if (a->InstanceId() < b->InstanceId() && b.Get() < a.Get())
          return std::pair(a.Get(), b.Get());
      }
    }
    return std::pair(objects.front().Get(), objects.front().Get());
  };
  const auto [firstMaterial, laterMaterial] = reversed(materials);
  const auto [firstMesh, laterMesh] = reversed(meshes);
  ASSERT_NE(firstMaterial, laterMaterial) << "no two materials lie the other way round";
  ASSERT_NE(firstMesh, laterMesh) << "no two meshes lie the other way round";

  // Long lists take the fast sort, short ones the comparisons; the later made are listed
  // first and nearer, and are still drawn after.
  DrawOrderScratch scratch;
  for (size_t draws : {size_t{8}, size_t{600}}) {
    for (bool byMesh : {false, true}) {
      std::vector<DrawOrder> list(draws);
      for (size_t i = 0; i < draws; ++i) {
        const bool later = i < draws / 2;
        DrawOrder& draw = list[i];
        draw.queue = 2000;
        draw.material = byMesh ? firstMaterial : (later ? laterMaterial : firstMaterial);
        draw.mesh = byMesh ? (later ? laterMesh : firstMesh) : firstMesh;
        draw.distance = later ? 1.0f : 2.0f;
        draw.index = static_cast<uint32_t>(i);
      }
      std::vector<uint32_t> indexes;
      SortDrawIndexes(list, false, scratch, indexes);
      std::vector<DrawOrder> sorted = list;
      SortDrawOrder(sorted, false, scratch);
      for (size_t k = 0; k < draws; ++k) {
        const uint32_t expected = static_cast<uint32_t>((k + draws / 2) % draws);
        ASSERT_EQ(indexes[k], expected) << draws << " draws, by mesh " << byMesh << ", " << k;
        ASSERT_EQ(sorted[k].index, expected) << draws << " draws, by mesh " << byMesh << ", " << k;
      }
    }
  }
}

TEST(DrawOrders, NegativeZeroTiesWithZero) {
  std::vector<DrawOrder> list(600);
  for (size_t i = 0; i < list.size(); ++i) {
    list[i].distance = i % 2 == 0 ? -0.0f : 0.0f;
    list[i].index = static_cast<uint32_t>(i);
  }
  DrawOrderScratch scratch;
  SortDrawOrder(list, false, scratch);
  for (size_t i = 0; i < list.size(); ++i)
    ASSERT_EQ(list[i].index, i) << "equal distances keep the list's order";
}

}  // namespace
}  // namespace velk::test
