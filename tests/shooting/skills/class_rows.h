// The table that makes every skill and buff class from a configuration row, runs it on the shared
// arena to its end and checks its main effect. Each package of concrete skills or buffs adds its
// rows in a test file of its own in this folder:
//
//   const ClassRow kHeroSkillRows[] = {
//       {.name = "VeronicaActive", .id = 100101,
//        .config = "{id = 100101, skillType = 3, fixedDamage = 50, releaseDistance = 6}",
//        .arrange = [](ClassRowScene& s) { s.enemy = s.Add(5, 0, {3, 0, 0}); },
//        .check = [](ClassRowScene& s) { EXPECT_LT(s.Hp(s.enemy), 1000); }},
//   };
//   INSTANTIATE_TEST_SUITE_P(HeroSkills, ClassRowTest, ::testing::ValuesIn(kHeroSkillRows),
//                            ClassRowName);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../fixture/arena_fixture.h"
#include "engine/math/vector3.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/base_skill_obj.h"

namespace shoot_skill_test {

using Velk::ShootingGame::BaseBuffObj;
using Velk::ShootingGame::BaseSkillObj;
using Velk::ShootingGame::ChaState;

/// What a row's steps see: the caster, the characters the row placed, and the object under test.
struct ClassRowScene {
  ChaState* caster = nullptr;
  /// Free slots for the row's own characters.
  ChaState* enemy = nullptr;
  ChaState* ally = nullptr;
  BaseSkillObj* skill = nullptr;
  BaseBuffObj* buff = nullptr;
  /// Makes a character of `chaType` in `camp` (1000 hit points, body radius 0.5) at `position`
  /// facing `degree`.
  std::function<ChaState*(int32_t chaType, int32_t camp, velk::Vector3 position)> Add;
  /// Runs script statements (rows of buffs, effects or items the class reads).
  std::function<void(const std::string& code)> Run;
  /// Hit points of a character.
  std::function<int(ChaState* character)> Hp;
};

struct ClassRow {
  /// The test's name: letters and digits only.
  std::string name;
  /// A buff row (made with `CreateBuffObj` and added to the caster) or a skill row (made with
  /// `CreateSkillObjById` and played).
  bool isBuff = false;
  int32_t id = 0;
  /// The configuration row as a script table constructor.
  std::string config;
  /// The caster's kind and side.
  int32_t casterType = 2;
  int32_t casterCamp = 1;
  /// Run first, before any configuration is read (the framework's own rows put test classes in
  /// the managers' tables here).
  std::function<void()> prepare;
  std::function<void(ClassRowScene&)> arrange;
  /// Run once the object is made, before it is added or played: a button skill's release data,
  /// or the fields an applier sets on a buff.
  std::function<void(ClassRowScene&)> release;
  /// The longest the object may run before it must have ended, in seconds of game time.
  float seconds = 10.0f;
  /// Whether the object must end by itself within `seconds` (permanent buffs do not).
  bool ends = true;
  std::function<void(ClassRowScene&)> check;
};

inline std::string ClassRowName(const ::testing::TestParamInfo<ClassRow>& info) {
  return info.param.name;
}

class ClassRowTest : public shooting_test::ArenaWorld,
                     public ::testing::WithParamInterface<ClassRow> {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Makes, starts and runs the row's object; the level's frame order, skills included.
  void RunRow(const ClassRow& row);

  int32_t nextHeroId = 2100;
  int32_t nextEnemyId = 5100;
};

}  // namespace shoot_skill_test
