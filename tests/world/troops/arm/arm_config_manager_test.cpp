/*
 * Checks the lookups ArmConfigManager builds from the formation and role assets, above all what
 * they return when nothing matches exactly. The Index methods read an asset into the tables, the
 * Get methods answer from them, and Destroy empties them, so each test indexes before it asks.
 * LogCapture catches the errors that go with a fallback or a missing asset.
 */
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/math/random.h"
#include "world/troops/arm/arm_config_manager.h"

namespace {

velk::Ref<FormationNewData> Formation(int id, int groupCount, float selectOutSize = 0.0f) {
  auto data = velk::MakeRef<FormationNewData>();
  data->ID = id;
  data->groupCount = groupCount;
  data->selectOutSize = selectOutSize;
  return data;
}

velk::Ref<FormationGroupData> Group(int id, int formatType = 0, std::string key = {}) {
  auto group = velk::MakeRef<FormationGroupData>();
  group->ID = id;
  group->formatType = formatType;
  group->formatRoleType = std::move(key);
  return group;
}

// Groups 1 to 5 have format type 0, groups 10 and 11 have type 2 and a key; formation 30001 has
// two variants for group count 0 and one for count 1, told apart by selectOutSize.
struct ArmConfigManagerTest : ::testing::Test {
  void SetUp() override {
    config = velk::MakeRef<FormationNewConfig>();
    for (int id = 1; id <= 5; ++id)
      config->_formationGroupData.push_back(Group(id));
    config->_formationGroupData.push_back(Group(10, 2, "gather"));
    config->_formationGroupData.push_back(Group(11, 2, "siege"));
    // A duplicate id: the first group stays in force.
    config->_formationGroupData.push_back(Group(3, 2, "late"));
    config->_formationData.push_back(Formation(30001, 0, 1.0f));
    config->_formationData.push_back(Formation(30001, 1, 2.0f));
    config->_formationData.push_back(Formation(30001, 0, 3.0f));
    manager()->IndexFormationConfig(config.Get());
  }
  // The manager is a singleton, so its tables would otherwise carry over into the next test.
  void TearDown() override { manager()->Destroy(); }

  static ArmConfigManager* manager() { return ArmConfigManager::Instance(); }

  // The manager is handed a bare pointer; this reference keeps the data alive for the whole test.
  velk::Ref<FormationNewConfig> config;
};

TEST_F(ArmConfigManagerTest, FormationLookupFallsBackToGroupCountZero) {
  EXPECT_FLOAT_EQ(manager()->GetFormatData(30001, 1)->selectOutSize, 2.0f);
  // No variant for three groups: the first of the count-0 variants.
  EXPECT_FLOAT_EQ(manager()->GetFormatData(30001, 3)->selectOutSize, 1.0f);
  velk::LogCapture log;
  // The fallback to count 0 works within one id; an id without any variant gives null and an
  // error.
  EXPECT_EQ(manager()->GetFormatData(99, 1), nullptr);
  EXPECT_TRUE(log.Contains("阵型数据没有 formatid =99", velk::LogLevel::Error));
}

TEST_F(ArmConfigManagerTest, StandGroupFallsBackToNearestLowerId) {
  velk::LogCapture log;
  // Ids 6 to 9 are not configured, so 7 falls to 5, the highest one below it. Nothing lies below
  // 0, which gives null.
  EXPECT_EQ(manager()->GetStandGroup(7)->ID, 5);
  EXPECT_TRUE(log.Contains("缺少阵型id 7", velk::LogLevel::Error));
  EXPECT_EQ(manager()->GetStandGroup(0), nullptr);
  // Format type 0 shows that the first group 3 is returned and not the later one of type 2.
  EXPECT_EQ(manager()->GetStandGroup(3)->formatType, 0);
}

TEST_F(ArmConfigManagerTest, DeathGroupByKeyElseFirstConfigured) {
  EXPECT_EQ(manager()->GetDeathStandGroup("siege")->ID, 11);
  EXPECT_EQ(manager()->GetDeathStandGroup("unknown")->ID, 10);
  // The duplicate group 3 loses the lookup by id but is still found by its key.
  EXPECT_EQ(manager()->GetDeathStandGroup("late")->ID, 3);
}

TEST_F(ArmConfigManagerTest, AnimationVariantsFollowTheirWeights) {
  auto datas = velk::MakeRef<RoleGameDatas>();
  // With weights 0 and 5 the first animation cannot be drawn, so asking for Idle gives IdleA each
  // time.
  datas->roleAnimRat.push_back({7, {int(AnimType::Idle), int(AnimType::IdleA)}, {0, 5}});
  datas->roleAnimRat.push_back({7, {int(AnimType::Run), int(AnimType::Walk)}, {1, 1}});
  // A total weight of 0 leaves nothing to draw, and the requested animation comes back.
  datas->roleAnimRat.push_back({7, {int(AnimType::Attack), int(AnimType::AttackA)}, {0, 0}});
  // More weights than animations: the extra weight has nothing to pick.
  datas->roleAnimRat.push_back({8, {int(AnimType::Idle)}, {0, 4}});
  velk::LogCapture log;
  // A row without animations has no first one to be filed under; it is logged and left out.
  datas->roleAnimRat.push_back({9, {}, {3}});
  manager()->IndexRoleGameDatas(datas.Get());
  EXPECT_TRUE(log.Contains("lists no animation", velk::LogLevel::Error));

  // A fixed seed makes the 200 draws the same in each run, so the bounds below cannot fail by
  // chance.
  velk::Random::InitState(1234);
  int runs = 0;
  int walks = 0;
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(manager()->GetAnimByRole(7, AnimType::Idle), AnimType::IdleA);
    const AnimType pick = manager()->GetAnimByRole(7, AnimType::Run);
    runs += pick == AnimType::Run;
    walks += pick == AnimType::Walk;
    EXPECT_EQ(manager()->GetAnimByRole(7, AnimType::Attack), AnimType::Attack);
    EXPECT_EQ(manager()->GetAnimByRole(8, AnimType::Idle), AnimType::Idle);
  }
  EXPECT_EQ(runs + walks, 200);
  // Equal weights should give about 100 each; 50 leaves wide room for the spread.
  EXPECT_GT(runs, 50);
  EXPECT_GT(walks, 50);
  EXPECT_EQ(manager()->GetAnimByRole(7, AnimType::Hit), AnimType::Hit);
  EXPECT_TRUE(manager()->IsHaveRatAnim(7, AnimType::Run));
  // A row is filed under its first animation, Run, so Walk is only a result and has no variants of
  // its own.
  EXPECT_FALSE(manager()->IsHaveRatAnim(7, AnimType::Walk));
  EXPECT_FALSE(manager()->IsHaveRatAnim(9, AnimType::Idle));
}

TEST_F(ArmConfigManagerTest, MissingAssetsAreLoggedAndDestroyStartsAfresh) {
  // Clears what SetUp indexed, so that the checks after the null assets do not find old data.
  manager()->Destroy();
  velk::LogCapture log;
  manager()->IndexFormationConfig(nullptr);
  manager()->IndexRoleGameDatas(nullptr);
  EXPECT_TRUE(log.Contains("解析不成功Asset/FormationNewConfig", velk::LogLevel::Error));
  EXPECT_TRUE(log.Contains("解析不成功：Asset/RoleGameData", velk::LogLevel::Error));
  EXPECT_EQ(manager()->GetStandGroup(1), nullptr);
  EXPECT_EQ(manager()->GetAnimByRole(7, AnimType::Idle), AnimType::Idle);
}

TEST(FormationConfigTest, PositionListsByLevelAndDefaultGroups) {
  FormationNewData data;
  EXPECT_EQ(data.GetPosList(Format::Normal), &data.PositionParams);
  EXPECT_EQ(data.GetPosList(Format::Lod), &data.PositionLod);
  EXPECT_EQ(data.GetPosList(Format::Lodest), &data.PositionLodest);
  EXPECT_EQ(data.GetPosList(Format::Simple), &data.SimpeFormat);
  EXPECT_EQ(data.GetPosList(Format::Disable), nullptr);
  EXPECT_EQ(data.GetPosList(Format::None), nullptr);

  FormationNewConfig empty;
  auto& groups = empty.GetFormationGroupDatas();
  // A configuration without groups supplies five defaults with the ids 1 to 5; the fifth has five
  // points.
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_EQ(groups[4]->ID, 5);
  EXPECT_EQ(groups[4]->pointList.size(), 5u);
}

}  // namespace
