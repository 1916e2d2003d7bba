#include "engine/base/inline_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace velk {
namespace {

/// An entry that counts the live ones, so that a lost or doubled destruction shows.
struct Counted {
  static inline int live = 0;
  int value = 0;
  // Two words, as the lists of a scene hold.
  void* pad = nullptr;

  explicit Counted(int v) : value(v) { ++live; }
  Counted(const Counted& other) : value(other.value) { ++live; }
  Counted(Counted&& other) noexcept : value(other.value) { ++live; }
  Counted& operator=(const Counted&) = default;
  Counted& operator=(Counted&&) noexcept = default;
  ~Counted() { --live; }
};

template <class List>
std::vector<int> Values(const List& list) {
  std::vector<int> values;
  for (const Counted& entry : list)
    values.push_back(entry.value);
  return values;
}

TEST(InlineList, TakesTheRoomOfAVector) {
  static_assert(sizeof(InlineList<Counted, 1>) == sizeof(std::vector<Counted>));
  static_assert(sizeof(InlineList<void*, 2>) == sizeof(std::vector<void*>));
}

// Random changes against a vector, across the move between the inline room and the heap both
// ways (a list past its room that shrinks stays on the heap until it is cleared).
TEST(InlineList, MatchesAVectorOverRandomChanges) {
  std::mt19937 random(7);
  {
    InlineList<Counted, 1> list;
    InlineList<Counted, 1> other;
    std::vector<Counted> expected;
    std::vector<Counted> otherExpected;
    for (int step = 0; step < 20000; ++step) {
      const int value = step;
      const size_t size = expected.size();
      switch (random() % 9) {
        case 0:
        case 1:
        case 2:
          list.emplace_back(value);
          expected.emplace_back(value);
          break;
        case 3: {
          const size_t at = size ? random() % (size + 1) : 0;
          list.insert(list.begin() + at, Counted(value));
          expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), Counted(value));
          break;
        }
        case 4:
        case 5:
          if (size) {
            const size_t at = random() % size;
            list.erase(list.begin() + at);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
          }
          break;
        case 6: {
          const int odd = static_cast<int>(random() % 2);
          list.EraseIf([&](const Counted& c) { return c.value % 2 == odd; });
          std::erase_if(expected, [&](const Counted& c) { return c.value % 2 == odd; });
          break;
        }
        case 7:
          list.swap(other);
          expected.swap(otherExpected);
          break;
        default:
          if (random() % 8 == 0) {
            list.clear();
            expected.clear();
            EXPECT_TRUE(list.IsInline());
          }
          break;
      }
      ASSERT_EQ(Values(list), Values(expected)) << "step " << step;
      ASSERT_EQ(Values(other), Values(otherExpected)) << "step " << step;
      ASSERT_EQ(Counted::live, static_cast<int>(2 * (expected.size() + otherExpected.size())));
    }
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(InlineList, KeepsItsFirstEntriesInPlaceAndMovesPastThem) {
  InlineList<Counted, 2> list;
  list.emplace_back(1);
  list.emplace_back(2);
  EXPECT_TRUE(list.IsInline());
  // An entry of the list itself, appended as the list leaves its room.
  list.push_back(list[0]);
  EXPECT_FALSE(list.IsInline());
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 1}));

  InlineList<Counted, 2> moved(std::move(list));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.IsInline());
  EXPECT_EQ(Values(moved), (std::vector<int>{1, 2, 1}));
  moved.clear();
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace
}  // namespace velk
