// World skills: admission, the show steps' filters, stage timing and pooling, positions on the
// skill's area, and the buffs handed to the scripts.
#include "battle/skills/skill_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../battle_fixture.h"
#include "battle/skills/l_skill.h"
#include "battle/skills/r_skill.h"
#include "battle/skills/skill_config_manager.h"
#include "battle/skills/skill_data.h"
#include "battle/skills/skill_show_item.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "render/land/k_big_world_land_bake_render_feature.h"

namespace {

// SetUp starts a fight under this id. UpdateSkill refuses an id without a running fight, which one
// test shows with 999.
constexpr int64_t kFight = 100;
constexpr const char* kEffect = "models/prefabs/skill_fx";

// The defaults describe a step that is not tied to the skill's area and shows the prefab
// registered in SetUp. Tests that place a step on the area pass 2 for applyObj.
velk::Ref<SkillDataItem> Step(int eventId, float delay, float time, int applyObj = 0,
                              std::string path = kEffect) {
  auto step = velk::MakeRef<SkillDataItem>();
  step->eventId = eventId;
  step->delayTime = delay;
  step->applyTime = time;
  step->applyObj = applyObj;
  step->objPath = std::move(path);
  return step;
}

class SkillManagerTest : public battle_test::BattleWorld {
 protected:
  // The prefab and the fight must exist before a test casts a skill, since the steps load the one
  // and admission checks the other.
  void SetUp() override {
    BattleWorld::SetUp();
    AddPrefab(kEffect, {"ring"});
    config = velk::MakeRef<SkillData>();
    FightManager::Instance()->SpawnFight(kFight, false, 200, false);
    skills()->Start();
  }
  void TearDown() override {
    // The skills end first, then the settings they were built from, and the base world last.
    if (auto* manager = SkillManager::TryInstance()) manager->End();
    if (auto* settings = SkillConfigManager::TryInstance()) settings->OnDestroy();
    BattleWorld::TearDown();
  }

  static SkillManager* skills() { return SkillManager::Instance(); }

  // Skills gather in one config, which is indexed anew on every call, so a skill must be added
  // before it is cast.
  void AddSkill(int id, std::vector<velk::Ref<SkillDataItem>> steps) {
    auto skill = velk::MakeRef<SkillIdAndData>();
    skill->Id = id;
    skill->itemList = std::move(steps);
    config->skillDataMap.push_back(skill);
    SkillConfigManager::Instance()->IndexSkillData(config.Get());
  }

  /// A manager tick of `seconds`, then every finished load.
  void Tick(float seconds) {
    // The seconds go straight to the manager, without the engine clock, so each test fixes the
    // elapsed time exactly.
    skills()->Tick(seconds);
    Pump();
  }

  // Returns the first living skill among slots 0 to 7, or null. The result is clear only while a
  // single skill lives, so a test that casts again must first delete the old skill or let it run
  // out.
  RSkill* OnlySkill() {
    for (int slot = 0; slot < 8; ++slot)
      if (RSkill* skill = skills()->AliveRSkill(slot)) return skill;
    return nullptr;
  }

  velk::Ref<SkillData> config;
};

TEST_F(SkillManagerTest, AStepShowsAfterItsDelayEndsAfterItsTimeAndReturnsToItsPool) {
  AddSkill(1, {Step(1, 0.5f, 1.0f)});
  skills()->UpdateSkill(kFight, 1, 0, {});
  RSkill* skill = OnlySkill();
  ASSERT_NE(skill, nullptr);
  ASSERT_EQ(skill->ShowList().size(), 1u);
  velk::Ref<SkillShowItem> item = skill->ShowList()[0];

  // Ticks of 0.25 s: the elapsed time exceeds 0.5 on the third tick and 1.5 on the seventh.
  std::vector<SkillShowItem::ShowStage> stages;
  // Both limits must be exceeded, not just reached: tick 2 stands at exactly 0.5 s and still
  // waits, and tick 6 at exactly 1.5 s still shows. Sums of 0.25 are exact in floating point, so
  // rounding cannot shift a stage.
  for (int tick = 0; tick < 7; ++tick) {
    Tick(0.25f);
    stages.push_back(item->Stage());
  }
  using S = SkillShowItem::ShowStage;
  EXPECT_EQ(stages, (std::vector<S>{S::Dealy, S::Dealy, S::Showing, S::Showing, S::Showing,
                                    S::Showing, S::End}));
  ASSERT_NE(item->ShowTrans(), nullptr);
  // Reaching the end stage does not hide the object yet. It is switched off one tick later, when
  // the item goes back to its pool.
  EXPECT_TRUE(item->ShowTrans()->GetSceneObject()->GetActiveSelf());
  ASSERT_NE(item->EffectTrans(), nullptr) << "the effect was loaded under the show object";
  EXPECT_EQ(item->ShowTrans()->GetParent(), skills()->GetRoot());

  Tick(0.25f);  // the ended item goes back to its pool
  EXPECT_TRUE(skill->ShowList().empty());
  EXPECT_FALSE(item->ShowTrans()->GetSceneObject()->GetActiveSelf());
  Tick(0.25f);  // the empty skill is taken back
  EXPECT_EQ(skills()->AliveCount(), 0);

  // The same skill again reuses the pooled item and its loaded effect.
  velk::Transform* effect = item->EffectTrans();
  skills()->UpdateSkill(kFight, 1, 0, {});
  ASSERT_NE(OnlySkill(), nullptr);
  EXPECT_EQ(OnlySkill()->ShowList()[0].Get(), item.Get());
  for (int tick = 0; tick < 3; ++tick)
    Tick(0.25f);
  // Three ticks bring the item past its delay again, and the effect is still the same object, so
  // nothing was loaded a second time.
  EXPECT_EQ(item->EffectTrans(), effect);
}

TEST_F(SkillManagerTest, StepsOutOfTheCameraViewAreDropped) {
  // These two checks guard the test itself: the view must contain the ordinary test area and
  // exclude x = 500, or the empty list below would prove nothing.
  ASSERT_TRUE(CameraManager::Instance()->IsInViewRect(velk::Vector3(3, 0, 4)));
  ASSERT_FALSE(CameraManager::Instance()->IsInViewRect(velk::Vector3(500, 0, 0)));
  AddSkill(5, {Step(1, 0.0f, 1.0f, 2)});
  // Area type 1 is a circle given as x, z and radius. The step is dropped during the cast, before
  // any tick, but the skill itself is still created and lives on without steps.
  skills()->UpdateSkill(kFight, 5, 1, {500.0f, 0.0f, 2.0f});
  ASSERT_NE(OnlySkill(), nullptr);
  EXPECT_TRUE(OnlySkill()->ShowList().empty());
}

TEST_F(SkillManagerTest, RefusedStepsAreSkippedAndASkillWithoutStepsIsTakenBack) {
  auto players = Step(1, 0.0f, 1.0f);
  players->showCheck = 1;  // the attacker is no arm or castle of the player's
  // Each step fails for its own reason: event id 0 counts as an empty entry, a time of 0.1 s is
  // too short to show, and the last is refused by its showCheck.
  AddSkill(2, {Step(0, 0.0f, 1.0f), Step(1, 0.0f, 0.1f), players});
  velk::LogCapture log;
  skills()->UpdateSkill(kFight, 2, 0, {});
  EXPECT_TRUE(log.Contains("skillId =2 存在配置为空的技能", velk::LogLevel::Warning));
  EXPECT_TRUE(log.Contains("skillId =2 存在显示时间极小的特效", velk::LogLevel::Warning));
  ASSERT_NE(OnlySkill(), nullptr);
  EXPECT_TRUE(OnlySkill()->ShowList().empty());
  Tick(0.1f);
  EXPECT_EQ(skills()->AliveCount(), 0);

  // An unknown skill and a fight that has ended.
  skills()->UpdateSkill(kFight, 77, 0, {});
  EXPECT_TRUE(log.Contains("dont have skill id77", velk::LogLevel::Error));
  Tick(0.1f);
  EXPECT_EQ(skills()->AliveCount(), 0);
  // A fight that is not running is refused before a skill is created, so the count is 0 without a
  // tick. The unknown skill id above is checked only after a tick.
  skills()->UpdateSkill(999, 2, 0, {});
  EXPECT_TRUE(log.Contains("释放技能的时候战斗已经结束", velk::LogLevel::Warning));
  EXPECT_EQ(skills()->AliveCount(), 0);
}

TEST_F(SkillManagerTest, AreaStepsSitOnTheAreaAndBadAreaValuesGiveTheOriginWithAWarning) {
  // A circle at (3, 4) of radius 2; a sector from (1, 2) towards (5, 2), radius 5, half angle 30.
  AddSkill(3, {Step(2, 0.0f, 1.0f), Step(1, 0.0f, 1.0f, 2)});
  // The area's second value is the world z, and the height is fixed: (3, 4) becomes (3, 0.2, 4)
  // for both steps.
  skills()->UpdateSkill(kFight, 3, 1, {3.0f, 4.0f, 2.0f});
  RSkill* circle = OnlySkill();
  ASSERT_NE(circle, nullptr);
  ASSERT_EQ(circle->ShowList().size(), 2u);
  Tick(0.05f);
  for (const auto& item : circle->ShowList()) {
    ASSERT_NE(item->ShowTrans(), nullptr);
    const velk::Vector3 at = item->ShowTrans()->GetPosition();
    EXPECT_NEAR(at.x, 3.0f, 1e-4f);
    EXPECT_NEAR(at.y, 0.2f, 1e-4f);
    EXPECT_NEAR(at.z, 4.0f, 1e-4f);
  }
  // Deleting the circle's skill leaves the sector's as the only one for OnlySkill to find.
  skills()->DeleteSkill(circle);

  skills()->UpdateSkill(kFight, 3, 2, {1.0f, 2.0f, 5.0f, 2.0f, 5.0f, 30.0f});
  RSkill* sector = OnlySkill();
  ASSERT_NE(sector, nullptr);
  Tick(0.05f);
  const SkillShowItem& area = *sector->ShowList()[0];
  ASSERT_NE(area.EffectTrans(), nullptr);
  EXPECT_NEAR(area.ShowTrans()->GetPosition().x, 1.0f, 1e-4f) << "the indicator sits at the apex";
  // The direction from (1, 2) to (5, 2) is (4, 0), which is the positive x axis once normalized.
  EXPECT_NEAR(area.ShowTrans()->GetForward().x, 1.0f, 1e-2f) << "and faces the target point";
  // Angles are reported from 0 to 360, so a turn of -60 reads as 300.
  EXPECT_NEAR(area.EffectTrans()->GetLocalEulerAngles().y, 300.0f, 1e-2f) << "turned by -60";
  // A step of event 1 on a sector goes to the target point, x = 5, while the indicator stays at
  // the apex, x = 1.
  EXPECT_NEAR(sector->ShowList()[1]->ShowTrans()->GetPosition().x, 5.0f, 1e-4f);
  skills()->DeleteSkill(sector);

  velk::LogCapture log;
  LSkill* logic = nullptr;
  RSkill* render = nullptr;
  // The two halves come back through the reference arguments. Data is set on the logic half, and
  // the render half uses it for its positions, so both must come from the same call.
  skills()->SpwanSkill(kFight, logic, render);
  // A sector needs six values and gets two here. The position must fall back to the origin without
  // reading past the end of the data.
  logic->UpdataSkillData(3, 2, {1.0f, 2.0f});
  EXPECT_EQ(render->GetShowPos(Step(1, 0, 1, 2).Get()), velk::Vector3::Zero());
  EXPECT_TRUE(log.Contains("攻击区域位置错误 skillid3", velk::LogLevel::Warning));
  logic->UpdataSkillData(3, 1, {});
  EXPECT_EQ(logic->GetAreaShowPos(), velk::Vector3::Zero());
  EXPECT_TRUE(log.Contains("编辑器存在攻击区域，数据没有 skillId= 3", velk::LogLevel::Warning));
  // Type -1 means the skill has no area at all, which has a warning of its own, apart from that
  // for missing or short data.
  logic->UpdataSkillData(3, -1, {});
  EXPECT_EQ(render->GetShowPos(Step(1, 0, 1, 2).Get()), velk::Vector3::Zero());
  EXPECT_TRUE(log.Contains("没有攻击区域位置 skillid3", velk::LogLevel::Warning));
}

TEST_F(SkillManagerTest, ACameraShakeEndsAtOnceAndPausesTheLandBakeUntilTheShakeEnds) {
  auto shake = Step(4, 0.0f, 0.5f);
  shake->offect = {0.3f, 0, 0};
  AddSkill(6, {shake});
  const auto paused = [] {
    const auto& keys = KBigWorldLandBakeRenderFeature::m_Params()->externalPauseKeys;
    return std::find(keys.begin(), keys.end(), PauseBakeKey::CameraShake) != keys.end();
  };
  // The shake needs a camera transform to move, so its presence is checked before casting.
  ASSERT_NE(CameraManager::Instance()->GetCurCameraController()->CameraTransform(), nullptr);
  skills()->UpdateSkill(kFight, 6, 0, {});
  velk::Ref<SkillShowItem> item = OnlySkill()->ShowList()[0];
  Tick(0.05f);
  EXPECT_EQ(item->Stage(), SkillShowItem::ShowStage::End) << "ends in the frame it starts";
  EXPECT_TRUE(paused());
  // The tweens are moved on by hand, as Tick drives only the skills. The bound of 30 steps is 1.5
  // s, three times the 0.5 s of the shake, so a key that is never removed fails the test instead
  // of hanging it.
  for (int frame = 0; frame < 30 && paused(); ++frame)
    velk::TweenManager::Update(0.05f, 0.05f);
  EXPECT_FALSE(paused()) << "the shake's end takes the key away";

  // A camera that may not shake calls its end at once.
  CameraManager::Instance()->GetCurCameraController()->SetCanShakeCam(false);
  skills()->UpdateSkill(kFight, 6, 0, {});
  Tick(0.05f);
  // No tween update runs in between, so a shake that had really started would still hold its key
  // here.
  EXPECT_FALSE(paused());
}

TEST_F(SkillManagerTest, OnlyTheLatestBuffOfAUidReachesTheScriptsOnTheNextTick) {
  skills()->UpdateBuff(7, 11);
  skills()->UpdateBuff(7, 12);
  skills()->UpdateBuff(8, 3);
  Tick(0.1f);
  // The second tick must send nothing, which shows that the waiting buffs are cleared once handed
  // over. Value 11 never arrives, because 12 replaced it under uid 7 before the first tick.
  Tick(0.1f);
  EXPECT_EQ(Events(), (std::vector<std::string>{"9034 7 12", "9034 8 3"}));
}

TEST_F(SkillManagerTest, TheRelationComesFromTheScriptsAndEndingTheModuleDestroysTheItems) {
  // The value set in the script comes back unchanged from GetRelation.
  Run("relation = 3");
  EXPECT_EQ(skills()->GetRelation(1, 2), 3);
  AddSkill(4, {Step(1, 0.0f, 1.0f)});
  skills()->UpdateSkill(kFight, 4, 0, {});
  Tick(0.05f);
  velk::Ref<SkillShowItem> item = OnlySkill()->ShowList()[0];
  // The item is held by a counted reference but its show object only by a weak one, so the test
  // can see the object vanish while the item still exists.
  velk::Weak<velk::Transform> show(item->ShowTrans());
  ASSERT_TRUE(show);
  skills()->End();
  // Destroyed objects go away at the end of the frame, so the flush has to come before the weak
  // handle is checked.
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_FALSE(show) << "the show object went with the item";
  EXPECT_EQ(velk::SceneObject::Find("SkillRoot"), nullptr);
}

}  // namespace
