// The maze perks' rules beyond their main effect (see rogue_maze_rows_test.cpp for those): the
// periodic strikes with a count that strikes nobody still keep their rhythm.
#include <string>

#include "class_rows.h"

namespace shoot_skill_test {
namespace {

/// Periodic strikes every half second on at most `count` enemies; one enemy stands near.
ClassRow Strikes(std::string name, int32_t id, int32_t count) {
  return {.name = std::move(name),
          .isBuff = true,
          .id = id,
          .config = "{id = " + std::to_string(id) + ", buffType = 0, args = {500, " +
                    std::to_string(count) + ", 0, 70, 0}, firestTick = true}",
          .arrange =
              [](ClassRowScene& s) {
                s.enemy = s.Add(5, 0, {3.0f, 0.0f, 0.0f});
              },
          .seconds = 0.7f,
          .ends = false,
          .check =
              [](ClassRowScene& s) {
                EXPECT_EQ(s.Hp(s.enemy), 1000) << "nobody is struck";
                EXPECT_LT(s.buff->timeElapsed, 0.5f) << "the period still winds the time back";
              }};
}

const ClassRow kMazeRuleRows[] = {
    Strikes("StrikesOnNobody", 100101, 0),
    Strikes("StrikesOnANegativeCount", 100102, -1),
};

INSTANTIATE_TEST_SUITE_P(MazeRules, ClassRowTest, ::testing::ValuesIn(kMazeRuleRows), ClassRowName);

}  // namespace
}  // namespace shoot_skill_test
