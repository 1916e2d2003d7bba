#include "engine/reflect/slim_list.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "engine/reflect/type_ops.h"

namespace velk {
namespace {

class Thing : public Object {};

using List = SlimList<Ref<Thing>>;
using Model = std::vector<Ref<Thing>>;

bool Same(const List& list, const Model& model) {
  if (list.size() != model.size()) return false;
  for (size_t i = 0; i < model.size(); ++i) {
    if (list[i].Raw() != model[i].Raw()) return false;
  }
  return true;
}

TEST(SlimList, TakesOneWordAndHoldsOneEntryInIt) {
  static_assert(sizeof(List) == sizeof(void*));
  auto thing = MakeRef<Thing>();
  List list;
  EXPECT_TRUE(list.empty());
  list.push_back(thing);
  EXPECT_TRUE(list.IsInline());
  // A null entry is an entry: the list keeps its length whatever it holds.
  list[0] = nullptr;
  EXPECT_EQ(list.size(), 1u);
  list.resize(3);
  EXPECT_FALSE(list.IsInline());
  list[2] = thing;
  list.resize(1);
  EXPECT_TRUE(list.IsInline());
  EXPECT_EQ(list[0].Raw(), nullptr) << "the first entry is kept";
  EXPECT_EQ(thing->RefCount(), 1u) << "the dropped entries let go";
}

// Random changes against a vector, across the move between the word and a block both ways, with
// every object's count of owners checked: a lost or doubled reference shows.
TEST(SlimList, FollowsAVectorThroughRandomChanges) {
  std::array<Ref<Thing>, 3> things{MakeRef<Thing>(), MakeRef<Thing>(), MakeRef<Thing>()};
  std::array<List, 2> lists;
  std::array<Model, 2> models;
  std::mt19937 random(7);
  for (int step = 0; step < 4000; ++step) {
    const size_t a = random() % 2;
    const size_t b = 1 - a;
    switch (random() % 6) {
      case 0: {
        const size_t count = random() % 5;
        lists[a].resize(count);
        models[a].resize(count);
        break;
      }
      case 1:
        if (!models[a].empty()) {
          const size_t at = random() % models[a].size();
          const Ref<Thing> value = random() % 4 == 0 ? Ref<Thing>() : things[random() % 3];
          lists[a][at] = value;
          models[a][at] = value;
        }
        break;
      case 2:
        lists[a].push_back(things[random() % 3]);
        models[a].push_back(lists[a][lists[a].size() - 1]);
        break;
      case 3:
        lists[a] = lists[b];
        models[a] = models[b];
        break;
      case 4:
        lists[a].swap(lists[b]);
        models[a].swap(models[b]);
        break;
      default:
        lists[a].clear();
        models[a].clear();
        break;
    }
    for (size_t i = 0; i < 2; ++i) {
      ASSERT_TRUE(Same(lists[i], models[i])) << "step " << step;
      ASSERT_EQ(lists[i].IsInline(), lists[i].size() == 1) << "step " << step;
    }
    for (const Ref<Thing>& thing : things) {
      uint32_t held = 1;
      for (const Model& model : models)
        held += 2 * static_cast<uint32_t>(std::count(model.begin(), model.end(), thing));
      ASSERT_EQ(thing->RefCount(), held) << "step " << step;
    }
  }
}

// What the class tables do with a list field: resize it, write its entries through their
// addresses and copy it.
TEST(SlimList, IsAListToTheClassTables) {
  constexpr const TypeOps& ops = reflect::kListOps<List>;
  auto thing = MakeRef<Thing>();
  alignas(List) unsigned char storage[sizeof(List)];
  ops.construct(storage);
  ops.resize(storage, 1);
  *static_cast<Ref<Thing>*>(ops.element(storage, 0)) = thing;
  List copy;
  ops.copy(&copy, storage);
  EXPECT_EQ(ops.size(&copy), 1u);
  EXPECT_EQ(copy[0].Raw(), thing.Raw());
  ops.clear(&copy);
  EXPECT_EQ(static_cast<List*>(static_cast<void*>(storage))->size(), 1u) << "copies are deep";
  ops.destroy(storage);
  EXPECT_EQ(thing->RefCount(), 1u);
}

}  // namespace
}  // namespace velk
