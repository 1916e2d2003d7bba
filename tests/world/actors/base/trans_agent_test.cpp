/*
 * Checks the store of pending transform values that actors write into. Setters flag what changed,
 * SyncTRS writes the flagged values to a transform and clears the flags, and Init returns the
 * agent to its starting values. The last case reaches an agent through a DynamicActor that has no
 * transform to write to.
 */
#include "world/actors/base/trans_agent.h"

#include <gtest/gtest.h>

#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/base/dynamic_actor.h"

namespace {

class TransAgentTest : public ::testing::Test {
 protected:
  void TearDown() override {
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
};

TEST_F(TransAgentTest, SyncWritesOnlyFlaggedValuesAndWorldWinsOverLocal) {
  velk::SceneObject* object = velk::SceneObject::Create("Agent");
  velk::Transform* transform = object->GetTransform();
  TransAgent agent;
  agent.SetPosition({1, 0, 0});
  agent.SetPosition({2, 0, 0});
  // Flags a local position beside the world one. The local one is written first, so the world
  // position (2, 0, 0) remains.
  agent.SetLocalPosition({9, 9, 9});
  transform->SetLocalScale({3, 3, 3});
  agent.SyncTRS(transform, false);
  EXPECT_EQ(transform->GetPosition(), velk::Vector3(2, 0, 0));
  EXPECT_EQ(transform->GetLocalScale(), velk::Vector3(3, 3, 3)) << "scale was not flagged";
  EXPECT_FALSE(agent.IsChange());

  transform->SetPosition({5, 5, 5});
  agent.SyncTRS(transform, false);
  EXPECT_EQ(transform->GetPosition(), velk::Vector3(5, 5, 5)) << "nothing pending, nothing written";
  agent.SyncTRS(nullptr, false);

  // Passing true writes the values without any flag: the position returns to (2, 0, 0) and the
  // scale to the agent's own 1.
  agent.SyncTRS(transform, true);
  EXPECT_EQ(transform->GetPosition(), velk::Vector3(2, 0, 0));
  EXPECT_EQ(transform->GetLocalScale(), velk::Vector3(1, 1, 1));
}

TEST_F(TransAgentTest, DirectionAndAnglesRespectTheirRules) {
  TransAgent agent;
  agent.SetForward({0, 0, 0});
  EXPECT_FALSE(agent.isTurn) << "a zero direction is ignored";
  agent.SetEulerAngles({0, -90, 0});
  // Angles are reported from 0 up to 360, so -90 comes back as 270.
  const velk::Vector3 euler = agent.GetEulerAngles();
  EXPECT_NEAR(euler.y, 270.0f, 1e-3f);
  EXPECT_NEAR(agent.GetForward().x, -1.0f, 1e-5f);
  agent.SetPosition({1, 0, 0});
  // The agent faces -x, so one unit ahead of x = 1 is x = 0.
  EXPECT_NEAR(agent.TransformPoint({0, 0, 1}).x, 0.0f, 1e-5f);
  agent.Init();
  EXPECT_FALSE(agent.IsChange());
  EXPECT_EQ(agent.GetPosition(), velk::Vector3::Zero());
}

TEST_F(TransAgentTest, ADynamicActorWithoutARootWritesNothing) {
  auto actor = velk::MakeRef<DynamicActor>();
  actor->Start();
  actor->transAgent().SetPosition({1, 2, 3});
  actor->Update();
  actor->Disable();
  // The flag stays set because nothing could be written, so the position is not lost.
  EXPECT_TRUE(actor->transAgent().isMove);
  // Followers of the agent check its actor: starting the values again keeps it.
  actor->transAgent().Init();
  EXPECT_EQ(actor->transAgent().Owner().Get(), actor.Get());
}

}  // namespace
