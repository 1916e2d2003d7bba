/*
 * Drives the effects shown on an arm through their whole life: loading, showing, fading, queued
 * removal and reuse from the pool. An effect is found by arm id and path; Show asks the manager
 * for one on arm 1, and Step moves time on by hand. Loads, timers and removals make progress only
 * inside Step, so what a test reads between two steps is the state a request has left before the
 * next tick. The fixture supplies small prefabs for the paths, so no real assets are needed.
 */
#include "world/troops/effect/arm_effect_manager.h"

#include <gtest/gtest.h>

#include "../arm/arm_fixture.h"
#include "assets/facade/res_manager.h"
#include "assets/system/asset_system.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/line_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"

namespace {

using Stage = ArmEffectBase::ArmEffectStage;

class ArmEffectTest : public ArmFixture {
 protected:
  void SetUp() override {
    ArmFixture::SetUp();
    Velk::Res::AssetSystem::ResetForTests();
    // Loads paths as plain resources, which is how the prefabs registered by AddEffect are found.
    // The mode and the prefabs are in place before the first effect can ask for them.
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::ResourceMode);
    for (const char* path : {"fx/common", "fx/dust", "fx/ground", "fx/line", "fx/ring"})
      AddEffect(path);
    effects = ArmEffectManager::Instance();
    effects->Start();
    Spawn(1);
    Step(0.1f);
  }
  // Effects end before the resource manager that loaded their objects, and both end before the
  // arms they belong to.
  void TearDown() override {
    if (auto* manager = ArmEffectManager::TryInstance()) manager->End();
    if (auto* resources = ResManager::TryInstance()) resources->End();
    Velk::Res::AssetSystem::ResetForTests();
    velk::TweenManager::KillAll();
    ArmFixture::TearDown();
  }

  /// An effect whose child draws a line.
  static void AddEffect(const std::string& path) {
    // The objects serve only as a pattern: they are written to JSON and destroyed, so the scene
    // holds no stray effect and every call of the loader builds a prefab from the text.
    velk::SceneObject* root = velk::SceneObject::Create("Effect");
    auto* line =
        velk::SceneObject::Create("Line", root->GetTransform())->AddComponent<velk::LineRenderer>();
    line->SetSharedMaterials({});
    const std::string json = velk::PrefabAsset::ToJson(*root);
    root->Destroy();
    // The loader runs long after this function has returned, so it holds its own copies of the
    // path and the text.
    velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
      std::string error;
      return velk::PrefabAsset::FromJson(path, json, error);
    });
  }

  // One step moves the arms first, then loading, effects and tweens. Four rounds of LateUpdate let
  // a load that needs several updates finish within the same step, so an effect shown before a
  // step has its object after it.
  void Step(float seconds) {
    Frame(seconds);
    for (int i = 0; i < 4; ++i)
      ResManager::Instance()->LateUpdate(0.0f);
    if (effects) effects->Tick(seconds);
    velk::TweenManager::Update(seconds, seconds);
  }

  void Show(ArmEffectType type, const std::string& path, std::vector<ArmEffectParm> parms = {}) {
    effects->ShowArmEffect(1, type, path, 1.0f, std::move(parms));
  }

  ArmEffectManager* effects = nullptr;
};

TEST_F(ArmEffectTest, OneEffectAPathAndAShowCancelsAQueuedRemoval) {
  Show(ArmEffectType::Common, "fx/common");
  Step(0.1f);
  ArmEffectBase* effect = effects->Find(1, "fx/common");
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(effect->IsHaveObj());
  // The removal is only queued. Showing the effect again before the next tick takes it off the
  // queue, and the same object is still there afterwards.
  effects->ReveiveImmediately(1, "fx/common");
  Show(ArmEffectType::Common, "fx/common");
  EXPECT_EQ(effects->PendingRemovals(), 0u);
  Step(0.1f);
  EXPECT_EQ(effects->Find(1, "fx/common"), effect);
  // No render arm, no effect.
  effects->ShowArmEffect(55, ArmEffectType::Common, "fx/common", 1.0f, {});
  EXPECT_EQ(effects->Find(55, "fx/common"), nullptr);
}

TEST_F(ArmEffectTest, TimedEffectIsQueuedAtItsTimeAndRemovedOnTheNextTick) {
  // For this type the first parameter is the time in seconds and the second the turn about the y
  // axis in degrees.
  Show(ArmEffectType::Common, "fx/common", {2.0, 90.0});
  Step(0.1f);
  ArmEffectBase* effect = effects->Find(1, "fx/common");
  ASSERT_NE(effect, nullptr);
  EXPECT_NEAR(effect->EffectObject()->GetLocalEulerAngles().y, 90.0f, 1e-3f);
  // With the step above this makes 20 steps of 0.1 s, which is the full 2 s: the last one queues
  // the removal and the step after it carries it out.
  for (int i = 0; i < 19; ++i)
    Step(0.1f);
  EXPECT_EQ(effects->PendingRemovals(), 1u);
  EXPECT_NE(effects->Find(1, "fx/common"), nullptr);
  Step(0.1f);
  EXPECT_EQ(effects->Find(1, "fx/common"), nullptr);
  // The pointer stays usable after the removal because the effect went back to the pool and was
  // not freed.
  EXPECT_EQ(effect->Stage(), Stage::CloseIng);
  EXPECT_FALSE(effect->EffectObject()->GetSceneObject()->GetActiveSelf());
  // Taken again from the pool, it shows at once with its loaded object.
  Show(ArmEffectType::Common, "fx/common");
  // No step lies between the show and these checks, so the object must be there already and not be
  // loaded again.
  EXPECT_EQ(effects->Find(1, "fx/common"), effect);
  EXPECT_TRUE(effect->EffectObject()->GetSceneObject()->GetActiveSelf());
}

TEST_F(ArmEffectTest, RemovingAllLeavesGroundEffects) {
  Show(ArmEffectType::MoveEffect, "fx/dust");
  // The ground effect gets a time of 1 s and a place of its own, which it keeps instead of the
  // arm's position.
  Show(ArmEffectType::NotFollowPos, "fx/ground", {1.0, velk::Vector3(4.0f, 0.0f, 5.0f)});
  Step(0.1f);
  auto* ground = dynamic_cast<ArmNotFollowEffect*>(effects->Find(1, "fx/ground"));
  ASSERT_NE(ground, nullptr);
  EXPECT_FLOAT_EQ(ground->Place().x, 4.0f);
  EXPECT_FLOAT_EQ(ground->Place().z, 5.0f);
  effects->ReveiveAll(1);
  Step(0.1f);
  EXPECT_EQ(effects->Find(1, "fx/dust"), nullptr);
  EXPECT_NE(effects->Find(1, "fx/ground"), nullptr);
  // Ten more steps bring the total to 1.2 s, past the effect's 1 s and the extra tick that its
  // removal takes.
  for (int i = 0; i < 10; ++i)
    Step(0.1f);
  EXPECT_EQ(effects->Find(1, "fx/ground"), nullptr);
}

TEST_F(ArmEffectTest, AnEffectAlwaysReadsTheRenderArmItsIdNamesNow) {
  // A ground effect outlives its arm; the id is looked up again whenever the live arms change.
  Show(ArmEffectType::NotFollowPos, "fx/ground");
  Step(0.1f);
  ArmEffectBase* ground = effects->Find(1, "fx/ground");
  ASSERT_NE(ground, nullptr);
  ArmManager* arms = ArmManager::Instance();
  RArm* first = arms->GetRArmy(1);
  first->SetTargetPos({2.0f, 0.0f, 3.0f});
  EXPECT_EQ(ground->GetArmPos(), velk::Vector3(2.0f, 0.0f, 3.0f));
  arms->DeleteArmAtOnce(1);
  // Moves the arm that has gone back to the pool: an effect that had kept the old pointer would
  // now report (4, 0, 4).
  first->SetTargetPos({4.0f, 0.0f, 4.0f});
  EXPECT_EQ(ground->GetArmPos(), velk::Vector3::Zero()) << "the pooled arm is no longer its arm";
  Spawn(2, true, ArmType::HUMEN, 1, {5.0f, 0.0f, 5.0f});
  EXPECT_EQ(ground->GetArmPos(), velk::Vector3::Zero()) << "another arm is not its arm";
  Spawn(1, true, ArmType::HUMEN, 1, {7.0f, 0.0f, 9.0f});
  EXPECT_EQ(ground->GetArmPos(), velk::Vector3(7.0f, 0.0f, 9.0f));
  arms->GetRArmy(1)->Destroy();
  EXPECT_EQ(ground->GetArmPos(), velk::Vector3::Zero()) << "a destroyed arm reads as none";
  // Given another arm's data, it follows that arm at once, though no arm came or went.
  ground->SetEffectData(2, "fx/ground", 1.0f, {});
  // This is the position arm 2 was spawned at, read without a step in between.
  EXPECT_EQ(ground->GetArmPos(), velk::Vector3(5.0f, 0.0f, 5.0f));
  EXPECT_EQ(ground->GetPath(), "fx/ground");
}

TEST_F(ArmEffectTest, LineNeedsItsFourParameters) {
  Show(ArmEffectType::LineEffect, "fx/line", {int64_t(1), 2.0, velk::Vector3::Zero()});
  Step(0.1f);
  auto* line = dynamic_cast<ArmLineEffect*>(effects->Find(1, "fx/line"));
  ASSERT_NE(line, nullptr);
  // Three parameters are too few, so the 2.0 among them is not taken as the time either and the
  // close time stays at -1.
  EXPECT_FLOAT_EQ(line->CloseTime(), -1.0f);
  auto* renderer =
      line->EffectObject()->GetSceneObject()->GetComponentInChildren<velk::LineRenderer>(true);
  EXPECT_EQ(renderer->GetPositionCount(), 0) << "nothing is drawn";
  effects->ReveiveImmediately(1, "fx/line");
  Step(0.1f);
  Show(ArmEffectType::LineEffect, "fx/line",
       {int64_t(1), 1.0, velk::Vector3(0.0f, 1.0f, 0.0f), velk::Vector3(0.0f, 1.0f, 0.0f)});
  Step(0.1f);
  // The same renderer as before, since the pooled effect kept its object. It gets its four
  // positions even though the two points given are equal.
  EXPECT_EQ(renderer->GetPositionCount(), 4);
  EXPECT_FLOAT_EQ(line->CloseTime(), 1.0f);
}

TEST_F(ArmEffectTest, DustFadesInAgainWhenReshownDuringItsFadeOut) {
  // The parameter is the opacity the dust fades in to, so Alpha settles at 0.5 and not at 1.
  Show(ArmEffectType::MoveEffect, "fx/dust", {0.5});
  Step(0.1f);
  auto* dust = dynamic_cast<ArmMoveEffect*>(effects->Find(1, "fx/dust"));
  ASSERT_NE(dust, nullptr);
  for (int i = 0; i < 6; ++i)
    Step(0.1f);
  EXPECT_EQ(dust->Stage(), Stage::ShowIng);
  EXPECT_FLOAT_EQ(dust->Alpha(), 0.5f);
  // With false the removal goes through a fade-out first and is not queued at once; the effect
  // joins the queue when the fade has ended.
  effects->Reveive(1, "fx/dust", false);
  EXPECT_EQ(dust->Stage(), Stage::CloseTween);
  // Long enough to be inside the fade-out but not to end it, so the next show has to turn a
  // running fade around.
  Step(0.2f);
  Show(ArmEffectType::MoveEffect, "fx/dust");
  EXPECT_EQ(dust->Stage(), Stage::ShowTween);
  for (int i = 0; i < 6; ++i)
    Step(0.1f);
  EXPECT_EQ(dust->Stage(), Stage::ShowIng);
  // Re-shown after the fade-out ended: it is removed all the same.
  effects->Reveive(1, "fx/dust", false);
  for (int i = 0; i < 6; ++i)
    Step(0.1f);
  EXPECT_EQ(effects->PendingRemovals(), 1u);
  Show(ArmEffectType::MoveEffect, "fx/dust");
  // The show has just cancelled the queued removal, so this call must be able to queue the effect
  // again.
  effects->ReveiveImmediately(1, "fx/dust");
  Step(0.1f);
  EXPECT_EQ(effects->Find(1, "fx/dust"), nullptr);
}

TEST_F(ArmEffectTest, RingColourByType) {
  // Types 1, 2 and 3 have their own colour, and not in counting order. Types 7 and 0 stand for
  // values outside that range, and both get index 2.
  const struct {
    int32_t type;
    int32_t index;
  } cases[] = {{1, 0}, {2, 3}, {3, 1}, {7, 2}, {0, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(ArmFollowDirEffect::ColourIndex(c.type), c.index) << c.type;
}

TEST_F(ArmEffectTest, AMarkTakesNoTimeForATarget) {
  Show(ArmEffectType::EnmyEffect, "fx/ring", {2.5});
  Step(0.1f);
  ASSERT_NE(effects->Find(1, "fx/ring"), nullptr);
  // A whole number is an id, a number with a fraction is not: the mark keeps the main enemy.
  EXPECT_EQ(effects->Find(1, "fx/ring")->Stage(), Stage::ShowIng);
}

}  // namespace
