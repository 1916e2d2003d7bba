// Spring-bone chains and colliders: chain set-up, the step clock, swinging under gravity, the
// dense tables when chains leave, and the collision shapes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/gfx/device.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/spring/spring_bone_collider_job.h"
#include "render/spring/spring_bone_job.h"
#include "render/spring/spring_bone_job_manager.h"

namespace {

using velk::Vector3;
using ColliderInfo = SpringBoneColliderJob::ColliderInfo;

// The tests follow one order: MakeChain builds an inactive chain, the test sets its fields, Enable
// switches it on, and Step lets the manager pick up the change. Fields such as EndLength belong
// before Enable, since the particle count is read straight after it.
class SpringBoneTest : public ::testing::Test {
 protected:
  // The manager is reached through a static Instance(), so the scene is reset after each test to
  // keep chains and colliders from reaching the next one. The heap is flushed after the reset, not
  // before it.
  void TearDown() override {
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }

  /// A chain of `bones` bones of length 1 along +x under a new object, not yet enabled.
  SpringBoneJob* MakeChain(int bones, Vector3 at = Vector3::Zero()) {
    velk::SceneObject* model = velk::SceneObject::Create("Model");
    model->GetTransform()->SetPosition(at);
    // The object is inactive before the component is added, so the chain does not start up while
    // Root and the test's own settings are still missing.
    model->SetActive(false);
    velk::Transform* parent = model->GetTransform();
    velk::Transform* root = nullptr;
    for (int i = 0; i < bones; ++i) {
      velk::SceneObject* bone = velk::SceneObject::Create("Bone" + std::to_string(i), parent);
      // The first bone sits on the model and each later one is 1 along x from its parent, so bone
      // i lies at x = i from `at`. Three bones make two segments and put the leaf at x = 2.
      bone->GetTransform()->SetLocalPosition(i == 0 ? Vector3::Zero() : Vector3(1, 0, 0));
      if (!root) root = bone->GetTransform();
      parent = bone->GetTransform();
    }
    auto* chain = model->AddComponent<SpringBoneJob>();
    chain->Root = velk::Weak<velk::Transform>(root);
    return chain;
  }
  static void Enable(SpringBoneJob* chain) { chain->GetSceneObject()->SetActive(true); }
  SpringBoneJobManager* Manager() { return SpringBoneJobManager::Instance(); }
  /// One frame of the manager at `dt` seconds.
  void Step(float dt = 1.0f / 30.0f) {
    Manager()->BeginFrame();
    Manager()->Simulate(dt);
  }
  // Follows the first child down to a bone without children. MakeChain gives a bone at most one
  // child, so this is the last bone; Root must be set.
  static velk::Transform* Leaf(SpringBoneJob* chain) {
    velk::Transform* bone = chain->Root.Get();
    while (bone->ChildCount() > 0)
      bone = bone->GetChild(0);
    return bone;
  }
};

TEST_F(SpringBoneTest, ChainsTakeTheirBonesAndEndPointsAndAreCutAt32WithOneWarning) {
  SpringBoneJob* plain = MakeChain(3);
  Enable(plain);
  EXPECT_EQ(plain->GetParticleCount(), 3) << "no end point without an end length or offset";
  EXPECT_FLOAT_EQ(plain->GetBoneTotalLength(), 2.0f);

  SpringBoneJob* tipped = MakeChain(3);
  tipped->EndLength = 0.5f;
  Enable(tipped);
  ASSERT_EQ(tipped->GetParticleCount(), 4);
  // The end point takes index 3, after the three bones, and hangs from the leaf at index 2. The
  // leaf lies at x = 2, so the end point lies at 2 + 0.5 = 2.5.
  const auto& end = tipped->Particles()[3];
  EXPECT_TRUE(end.IsEndBone);
  EXPECT_EQ(end.ParentIndex, 2);
  EXPECT_NEAR(end.TmpWorldPosition.x, 2.5f, 1e-4f) << "half a bone beyond the leaf";

  // The capture starts just before the long chain is made, so the one warning counted below
  // belongs to the cut from 40 bones to 32 particles.
  velk::LogCapture log;
  SpringBoneJob* long_ = MakeChain(40);
  Enable(long_);
  EXPECT_EQ(long_->GetParticleCount(), SpringBoneJob::kMaxParticles);
  EXPECT_EQ(log.Count(velk::LogLevel::Warning), 1u);
  Step();
  EXPECT_EQ(Manager()->ChainCount(), 3);
  // A chain takes a whole block of the table whatever its own count: 3, 4 and 32 particles still
  // fill 3 * 32 = 96 entries.
  EXPECT_EQ(Manager()->ParticleTable().size(), 3u * SpringBoneJob::kMaxParticles);
}

TEST_F(SpringBoneTest, TheStepClockRunsAtItsRateAndDropsTimeBeyondThreeSteps) {
  Enable(MakeChain(3));
  // At a rate of 30 a step is due after 1/30 s. Frames of 1/60 s bring half a step each, so a step
  // falls on the second and fourth frames.
  Manager()->m_UpdateRate = 30;
  std::vector<int> steps;
  for (int frame = 0; frame < 4; ++frame) {
    Step(1.0f / 60.0f);
    steps.push_back(Manager()->LastStepCount());
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 0, 1}));
  // 0.101 s is just over three periods of 1/30 s. The extra millisecond keeps rounding from
  // leaving the clock short of the third step.
  Step(1.0f / 10.0f + 0.001f);
  EXPECT_EQ(Manager()->LastStepCount(), 3);
  Step(1.0f / 60.0f);
  EXPECT_EQ(Manager()->LastStepCount(), 0) << "the carried time was dropped";
  // With a rate of 0 the number of steps no longer depends on elapsed time: a frame of zero
  // seconds still runs one.
  Manager()->m_UpdateRate = 0;
  Step(0.0f);
  EXPECT_EQ(Manager()->LastStepCount(), 1);
}

TEST_F(SpringBoneTest, AForceSwingsTheChainDownAndDisablingRestoresTheBones) {
  SpringBoneJob* chain = MakeChain(4);
  chain->Force = {0, -0.02f, 0};
  chain->Stiffness = 0.0f;
  chain->Elasticity = 0.0f;
  Enable(chain);
  velk::Transform* leaf = Leaf(chain);
  for (int frame = 0; frame < 60; ++frame)
    Step();
  Vector3 hanging = leaf->GetPosition();
  EXPECT_LT(hanging.y, -1.0f) << "the tip fell";
  // Four bones make three segments of length 1. The distance from root to tip is 3 only when they
  // lie in one line, so this checks that the chain hangs straight as well as that it does not
  // stretch.
  EXPECT_NEAR((hanging - chain->Root->GetPosition()).Magnitude(), 3.0f, 0.05f)
      << "the bones keep their lengths";
  EXPECT_LT(chain->Root->GetChild(0)->GetRotation().EulerAngles().z, 350.0f);

  // The pose is compared before another Step, so disabling itself must put the bones back. The
  // manager's chain count is read after the next Step.
  chain->SetEnabled(false);
  EXPECT_EQ(chain->Root->GetChild(0)->GetLocalPosition(), Vector3(1, 0, 0));
  EXPECT_EQ(leaf->GetPosition(), Vector3(3, 0, 0)) << "back to the pose of its set-up";
  Step();
  EXPECT_EQ(Manager()->ChainCount(), 0);
}

TEST_F(SpringBoneTest, RemovingAMiddleChainMovesTheLastIntoItsBlock) {
  // The chains differ in bone count and in z, so a block's contents show which chain it holds
  // after the move.
  SpringBoneJob* a = MakeChain(2, {0, 0, 0});
  SpringBoneJob* b = MakeChain(3, {0, 0, 5});
  SpringBoneJob* c = MakeChain(4, {0, 0, 10});
  auto* colliderObject = velk::SceneObject::Create("Collider");
  auto* collider = colliderObject->AddComponent<SpringBoneColliderJob>();
  c->Colliders.emplace_back(collider);
  // Enabling in this order gives a, b and c the blocks 0, 1 and 2, which the offsets below rely
  // on.
  for (SpringBoneJob* chain : {a, b, c})
    Enable(chain);
  Step();
  Step();
  // The third block starts at entry 2 * 32 = 64. The position is copied because the table shrinks
  // to 64 entries below, and entry 64 is then gone.
  const Vector3 cRoot = Manager()->ParticleTable()[2 * 32].TmpWorldPosition;
  // The collider index table has 16 entries per chain, so the third chain's start at 32. The value
  // 0 is the place of the single collider in the collider table.
  EXPECT_EQ(Manager()->ColliderIndexTable()[2 * 16], 0);

  b->SetEnabled(false);
  Step();
  ASSERT_EQ(Manager()->ChainCount(), 2);
  const auto& heads = Manager()->HeadTable();
  EXPECT_EQ(heads[1].HeadIndex, 1);
  EXPECT_EQ(heads[1].jobDataOffset, 32);
  EXPECT_EQ(heads[1].particleCount, 4) << "the third chain now fills the second block";
  EXPECT_EQ(Manager()->ParticleTable().size(), 64u);
  EXPECT_NEAR(Manager()->ParticleTable()[32].TmpWorldPosition.z, cRoot.z, 1e-4f);
  EXPECT_EQ(Manager()->ColliderIndexTable().size(), 32u);
  EXPECT_EQ(Manager()->ColliderIndexTable()[16], 0) << "its collider entries moved with it";
}

TEST_F(SpringBoneTest, ChainsAreHeldOutOfTheirCollidersAndDestroyedCollidersStopColliding) {
  SpringBoneJob* chain = MakeChain(3);
  chain->Force = {0, -0.05f, 0};
  chain->Stiffness = 0.0f;
  chain->Elasticity = 0.0f;
  velk::SceneObject* ball = velk::SceneObject::Create("Ball");
  // The ball's top is at y = -1.0 + 0.9 = -0.1, just under the resting chain. The bones start
  // outside it and are then pushed against it by the force.
  ball->GetTransform()->SetPosition({1.5f, -1.0f, 0});
  auto* collider = ball->AddComponent<SpringBoneColliderJob>();
  collider->m_Radius = 0.9f;
  collider->Apply();
  chain->Colliders.emplace_back(collider);
  Enable(chain);
  for (int frame = 0; frame < 60; ++frame)
    Step();
  for (const auto& p : Manager()->ParticleTable()) {
    // The single chain owns a full block of 32 entries. The root, which has no parent, and the
    // entries past the three bones are passed over, leaving particles 1 and 2 to check.
    if (p.ParentIndex < 0 || p.Index >= 3) continue;
    EXPECT_GE((p.TmpWorldPosition - Vector3(1.5f, -1.0f, 0)).Magnitude(), 0.9f - 1e-3f);
  }
  ball->Destroy();
  Step();
  EXPECT_FALSE(Manager()->ColliderTable()[0].Enable) << "a destroyed collider counts as disabled";
  EXPECT_EQ(Manager()->ColliderCount(), 1) << "its entry stays";
}

// Position and rotation are left at the defaults of ColliderInfo; the expected points in the table
// below are worked out for a shape centred on the origin.
ColliderInfo Shape(float radius, float height, SpringBoneColliderJob::Direction direction,
                   Vector3 scale = Vector3::One(),
                   SpringBoneColliderJob::Bound bound = SpringBoneColliderJob::Bound::Outside) {
  ColliderInfo info;
  info.Radius = radius;
  info.Height = height;
  info.Direction = direction;
  info.LossyScale = scale;
  info.Bound = bound;
  info.Enable = true;
  return info;
}

TEST(SpringBoneColliderTest, SpheresAndCapsulesMoveParticlesOntoTheirSurface) {
  using Dir = SpringBoneColliderJob::Direction;
  using Bound = SpringBoneColliderJob::Bound;
  struct Case {
    const char* what;
    ColliderInfo shape;
    Vector3 particle;
    float particleRadius;
    bool hits;
    Vector3 moved;
  };
  // Height includes the caps. With radius 0.5 and height 2 the cap centres lie at 2 / 2 - 0.5 =
  // 0.5, so the top is at y = 1. A y scale of 3 moves the centre to 1.5 but keeps the radius, so
  // the top is at 2. An x scale of 2 doubles the radius to 1. A particle's radius is added outside
  // (0.5 + 0.2 = 0.7) and subtracted inside (1 - 0.25 = 0.75). A particle exactly at the centre
  // has no direction to be pushed in and counts as a miss.
  const Case cases[] = {
      {"default sphere", Shape(0.5f, 0, Dir::Y), {0.2f, 0, 0}, 0, true, {0.5f, 0, 0}},
      {"outside the sphere", Shape(0.5f, 0, Dir::Y), {0.6f, 0, 0}, 0, false, {0.6f, 0, 0}},
      {"at the centre", Shape(0.5f, 0, Dir::Y), {0, 0, 0}, 0, false, {0, 0, 0}},
      {"particle radius", Shape(0.5f, 0, Dir::Y), {0.6f, 0, 0}, 0.2f, true, {0.7f, 0, 0}},
      {"capsule side", Shape(0.5f, 2, Dir::Y), {0.2f, 0.4f, 0}, 0, true, {0.5f, 0.4f, 0}},
      {"capsule cap", Shape(0.5f, 2, Dir::Y), {0, 0.8f, 0}, 0, true, {0, 1.0f, 0}},
      {"x scale doubles", Shape(0.5f, 0, Dir::Y, {2, 1, 1}), {0.8f, 0, 0}, 0, true, {1, 0, 0}},
      {"y scale stretches", Shape(0.5f, 2, Dir::Y, {1, 3, 1}), {0, 1.8f, 0}, 0, true, {0, 2, 0}},
      {"held inside",
       Shape(1.0f, 0, Dir::Y, {1, 1, 1}, Bound::Inside),
       {3, 0, 0},
       0.25f,
       true,
       {0.75f, 0, 0}},
      {"inside and within",
       Shape(1.0f, 0, Dir::Y, {1, 1, 1}, Bound::Inside),
       {0.5f, 0, 0},
       0,
       false,
       {0.5f, 0, 0}},
  };
  for (const Case& c : cases) {
    // Collide moves the particle in place, so it works on a copy of the constant case. The
    // position is compared after a miss too, where it must be unchanged.
    Vector3 p = c.particle;
    EXPECT_EQ(SpringBoneColliderJob::Collide(p, c.particleRadius, c.shape), c.hits) << c.what;
    EXPECT_NEAR((p - c.moved).Magnitude(), 0.0f, 1e-4f) << c.what;
  }
}

}  // namespace
