/*
 * Hit effects, role records and skill show lists are indexed into one shared SkillConfigManager
 * and then looked up by id. Each test builds its records in memory or reads them from JSON, hands
 * them to an Index call and then queries the manager. Lookups before indexing or for unknown ids
 * give fallback values, and some of them also log. As the manager is a singleton, the fixture
 * empties it after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/skills/role_anim_attach.h"
#include "battle/skills/role_anim_show.h"
#include "battle/skills/skill_config_manager.h"
#include "battle/skills/skill_data.h"
#include "engine/base/log.h"
#include "engine/content/data_asset.h"
#include "world/actors/base/soldier_type.h"

namespace {

// The targets are a list of target kinds separated by '|', in which kind 0 serves as the fallback
// for kinds that no listed effect names.
velk::Ref<AttachObj> Hit(int id, std::string targets) {
  auto hit = velk::MakeRef<AttachObj>();
  hit->id = id;
  hit->targetType = std::move(targets);
  return hit;
}

velk::Ref<RoleItem> Role(int id, bool animRandom, std::string battle, std::string run) {
  auto role = velk::MakeRef<RoleItem>();
  role->roleId = id;
  role->animRandom = animRandom;
  role->battleSound = std::move(battle);
  role->runSound = std::move(run);
  return role;
}

struct SkillConfigManagerTest : ::testing::Test {
  // Without this, the indexes and the cached maps would carry over into the next test, which
  // expects lookups to find nothing before it indexes.
  void TearDown() override { SkillConfigManager::Instance()->OnDestroy(); }
  static SkillConfigManager* manager() { return SkillConfigManager::Instance(); }
};

TEST_F(SkillConfigManagerTest, HitEffectsByTargetKindWithFallbackAndCache) {
  auto attach = velk::MakeRef<RoleAnimAttach>();
  attach->attachItem.push_back(Hit(3, "1|2"));
  attach->attachItem.push_back(Hit(7, "2|0"));
  attach->attachItem.push_back(Hit(4, "x|5|"));
  manager()->IndexAttachEffects(attach.Get());

  struct Case {
    const char* text;
    int target;
    int expected;  // -1: none
  };
  // The first id in the text that names the target wins: 3 and 7 both take kind 2, so "3|7" gives
  // 3 and "7|3" gives 7. Kind 5 is named by neither, so "3|7" falls back to 7, which lists 0.
  // Unreadable pieces such as "abc" or "x" are skipped and do not count as 0, so "abc|4" gives
  // nothing for kind 1. Spaces around an id do no harm.
  const Case cases[] = {
      {"3|7", 2, 3},   {"3|7", 1, 3},    {"3|7", 5, 7}, {"7|3", 2, 7},
      {"abc|4", 5, 4}, {"abc|4", 1, -1}, {"", 0, -1},   {" 3 |7", 1, 3},
  };
  for (const Case& c : cases) {
    AttachObj* hit = manager()->GetAttachTargetAnim(c.text, c.target);
    SCOPED_TRACE(std::string(c.text) + " target " + std::to_string(c.target));
    if (c.expected < 0) {
      EXPECT_EQ(hit, nullptr);
    } else {
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->id, c.expected);
    }
  }

  // The map of a text is built once: a record added later does not change it.
  attach->attachItem.push_back(Hit(9, "8"));
  manager()->IndexAttachEffects(attach.Get());
  EXPECT_EQ(manager()->GetAttachTargetAnim("3|7", 8)->id, 7);

  velk::LogCapture log;
  // An id in the text that has no record yields null and a warning, not a failure.
  EXPECT_EQ(manager()->GetAttachTargetAnim("12", 0), nullptr);
  EXPECT_TRUE(log.Contains("受击特效id=12不存在", velk::LogLevel::Warning));
}

TEST_F(SkillConfigManagerTest, RoleLookupsBeforeAndAfterTheAssetArrives) {
  // Before any role is indexed the answer is false, yet once roles are indexed an unknown role
  // such as 99 counts as random. The two cases must stay apart.
  EXPECT_FALSE(manager()->IsRoleAnimRandom(1));
  EXPECT_EQ(manager()->GetRoleAttackSound(1), "");
  EXPECT_EQ(manager()->GetRoleAnim(1, 2), nullptr);

  auto show = velk::MakeRef<RoleAnimShow>();
  auto role = Role(1, false, "audio/war", "audio/march");
  role->attackArea = 1;
  auto attack = velk::MakeRef<RoleAction>();
  attack->actionType = 2;
  role->roleAnim.push_back(attack);
  // Null elements in the action list and in the role list must be passed over, both while indexing
  // and when the search for action kind 3 runs to the end of the list.
  role->roleAnim.push_back(nullptr);
  show->roleItem.push_back(role);
  show->roleItem.push_back(nullptr);
  manager()->IndexRoleEffects(show.Get());

  EXPECT_FALSE(manager()->IsRoleAnimRandom(1));
  EXPECT_TRUE(manager()->IsRoleAnimRandom(99));
  EXPECT_EQ(manager()->GetRoleAttackSound(1), "audio/war");
  EXPECT_EQ(manager()->GetRoleRunSound(1), "audio/march");
  EXPECT_EQ(manager()->GetRoleAnim(1, 2), attack.Get());
  EXPECT_EQ(manager()->GetRoleAnim(1, 3), nullptr);
  // An attackArea of 1 maps to Arm, and a role without a record counts as attacking soldiers.
  EXPECT_EQ(manager()->GetTargetType(1), AttackTarget::Arm);
  EXPECT_EQ(manager()->GetTargetType(99), AttackTarget::Soldier);

  velk::LogCapture log;
  EXPECT_EQ(manager()->GetRoleRunSound(99), "");
  EXPECT_TRUE(log.Contains("role id= 99没有环境音效", velk::LogLevel::Warning));
}

TEST_F(SkillConfigManagerTest, ShowListsOutliveTheManager) {
  auto data = velk::MakeRef<SkillData>();
  auto skill = velk::MakeRef<SkillIdAndData>();
  skill->Id = 501;
  auto step = velk::MakeRef<SkillDataItem>();
  EXPECT_TRUE(step->isFollowMove);
  skill->itemList.push_back(step);
  data->skillDataMap.push_back(skill);
  data->skillDataMap.push_back(nullptr);
  manager()->IndexSkillData(data.Get());

  const auto* list = manager()->GetShowList(501);
  ASSERT_NE(list, nullptr);
  // A counted reference is copied out because the list pointer is not used again once the manager
  // has been emptied.
  velk::Ref<SkillDataItem> held = list->front();
  velk::LogCapture log;
  EXPECT_EQ(manager()->GetShowList(7), nullptr);
  EXPECT_TRUE(log.Contains("dont have skill id7", velk::LogLevel::Error));

  data.Reset();
  skill.Reset();
  manager()->OnDestroy();
  EXPECT_TRUE(held->IsAlive());
  EXPECT_EQ(SkillConfigManager::Instance()->GetShowList(501), nullptr);
}

TEST_F(SkillConfigManagerTest, RecordsReadFromTheirSourceFormAndBadFieldsAreRefused) {
  // Records in lists carry a "$type" with their own "fields", while plain values such as
  // initOffect and otherParm are written as bare objects. maxTime is given as -1 to show that a
  // negative number comes through unchanged.
  const char* source = R"({"format": "velk.data", "version": 1, "type": "RoleAnimShow",
    "fields": {"roleItem": [{"$type": "RoleItem", "fields": {"roleId": 4, "animRandom": true,
      "roleAnim": [{"$type": "RoleAction", "fields": {"actionType": 2, "loopCount": 3,
        "bulletItem": [{"$type": "BulletItem", "fields": {"bulletType": 3,
          "objPath": "models/prefabs/arrow", "maxTime": -1,
          "initOffect": {"x": 0, "y": 1, "z": 0.5},
          "otherParm": {"otherParm1": 0.2, "otherParm2": 5}}}]}}]}}]}})";
  std::string error;
  auto asset = velk::DataAsset::FromJson("Asset/roleSkillConfig", source, error);
  ASSERT_TRUE(asset) << error;
  manager()->IndexRoleEffects(asset->ValueAs<RoleAnimShow>());
  RoleAction* action = manager()->GetRoleAnim(4, 2);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->loopCount, 3);
  ASSERT_EQ(action->bulletItem.size(), 1u);
  const BulletItem& bullet = *action->bulletItem[0];
  EXPECT_EQ(bullet.bulletType, 3);
  EXPECT_FLOAT_EQ(bullet.maxTime, -1.0f);
  EXPECT_FLOAT_EQ(bullet.initOffect.z, 0.5f);
  EXPECT_FLOAT_EQ(bullet.otherParm.otherParm2, 5.0f);
  EXPECT_TRUE(manager()->IsRoleAnimRandom(4));

  // A clone shares the bullet records of the record it was copied from.
  auto clone = action->Clone();
  ASSERT_EQ(clone->bulletItem.size(), 1u);
  // The copy is shallow here: a change made to a bullet through the clone also shows in the
  // original action.
  EXPECT_EQ(clone->bulletItem[0].Get(), action->bulletItem[0].Get());

  // Id holds text and itemList a number where a list belongs. The load must give no asset and
  // explain itself in the error string.
  const char* bad = R"({"format": "velk.data", "version": 1, "type": "SkillData",
    "fields": {"skillDataMap": [{"Id": "five", "itemList": 3}]}})";
  EXPECT_FALSE(velk::DataAsset::FromJson("Asset/skillConfig", bad, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
