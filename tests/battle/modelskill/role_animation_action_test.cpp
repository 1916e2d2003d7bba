// The clip action of model skills: the clip joins the model's player under its name, plays at the
// skill time past its delay, poses at once, and leaves with the action's resources; the assigned
// kind drives the player of a named node, adding one when the node has none.
#include <gtest/gtest.h>

#include "battle/modelskill/base_skill_action_mgr.h"
#include "battle/modelskill/role_animation_action.h"
#include "battle/modelskill/role_skill_config.h"
#include "engine/anim/animation.h"
#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

// Moves x from 0 to 10 in one second, so x is ten times the clip time and a pose reveals the time
// it was sampled at. The empty path targets the object that carries the player.
velk::Ref<velk::AnimationClip> Slide() {
  auto clip = velk::AnimationClip::Create("slide");
  clip->SetCurve("", "", "localPosition.x", velk::AnimationCurve::Linear(0, 0, 1, 10));
  return clip;
}

class RoleAnimationActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model = velk::SceneObject::Create("hero_model");
    player = model->AddComponent<velk::Animation>();
    // Automatic play is off, so any pose seen in a test comes from the action.
    player->SetPlayAutomatically(false);
    auto made = velk::MakeRef<BaseSkillActionMgr>();
    model->AddComponent(made);
    manager = made.Get();
    record = velk::MakeRef<skillActionData>();
    record->actionType = 1;
    record->actionResName = "slide";
    record->beginDelayTime = 0.5f;
    record->speed = 2.0f;
  }
  void TearDown() override {
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }

  velk::SceneObject* model = nullptr;
  velk::Animation* player = nullptr;
  BaseSkillActionMgr* manager = nullptr;
  // The actions are given the bare pointer, so the fixture holds the record for the whole test.
  velk::Ref<skillActionData> record;
};

TEST_F(RoleAnimationActionTest, TheClipPlaysAtTheSkillTimePastItsDelayAndPosesAtOnce) {
  auto action = velk::MakeRef<RoleAnimationAction>(player, manager, record.Get(), 3.0f);
  auto clip = Slide();
  // Set before the clip arrives, yet it must still reach the state made in OnResPrepare: 2 × 1.5 =
  // 3.
  action->SetRunSpeed(1.5f);
  action->OnResPrepare(clip.Get());
  ASSERT_NE(player->GetState("slide"), nullptr);
  EXPECT_FLOAT_EQ(player->GetState("slide")->GetSpeed(), 3.0f) << "record speed × run speed";
  action->PlayActionImmediate(false, 1.75f);
  // 1.25 s past the delay wraps to 0.25 s in the one-second clip. The speed of 3 does not scale
  // this start time, and x is posed at 2.5 without a frame passing.
  EXPECT_NEAR(player->GetState("slide")->GetTime(), 0.25f, 1e-5f) << "(1.75 - 0.5) wrapped";
  EXPECT_NEAR(model->GetTransform()->GetLocalPosition().x, 2.5f, 1e-4f);
  action->StopPlayAction();
  EXPECT_FALSE(player->GetIsPlaying());
  action->DestoryRes();
  EXPECT_EQ(player->GetState("slide"), nullptr);
}

// The node starts without a player; constructing the action adds one and uses it.
TEST_F(RoleAnimationActionTest, TheAssignedKindDrivesTheNamedNodesPlayer) {
  velk::SceneObject* weapon = velk::SceneObject::Create("weapon", model->GetTransform());
  record->actionType = 11;
  record->boneName = "weapon";
  auto action = velk::MakeRef<RoleAssignAnimationAction>(player, manager, record.Get(), 3.0f);
  auto* added = weapon->GetComponent<velk::Animation>();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(action->Player(), added);
  auto clip = Slide();
  action->OnResPrepare(clip.Get());
  // 0.75 - 0.5 gives clip time 0.25, so the weapon's x is 2.5.
  action->PlayActionImmediate(false, 0.75f);
  EXPECT_NEAR(weapon->GetTransform()->GetLocalPosition().x, 2.5f, 1e-4f);
  EXPECT_EQ(player->GetState("slide"), nullptr) << "the model's own player is left alone";

  // When the named node is not found, the action falls back to the model's own player.
  record->boneName = "nowhere";
  auto fallback = velk::MakeRef<RoleAssignAnimationAction>(player, manager, record.Get(), 3.0f);
  EXPECT_EQ(fallback->Player(), player);
}

}  // namespace
