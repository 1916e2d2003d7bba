// Particle batching: the worker's start, wake, conversion and stop, which are driven only by
// explicit hand-overs (no clocks, no sleeps), and the merging of registered systems.

#include <gtest/gtest.h>

#include "../battle_fixture.h"
#include "battle/effects/batch/particle_batch_manager.h"
#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

CalDataPtr Buffer(int32_t key, std::vector<velk::Vector3> positions, int32_t member) {
  auto buffer = std::make_shared<CalData>();
  buffer->Key = key;
  buffer->IsSimulateLocal = true;
  for (velk::Vector3 p : positions) {
    velk::Particle particle;
    particle.position = p;
    buffer->PsDatas.push_back(particle);
    buffer->PSHashCode.push_back(member);
  }
  buffer->AliveCount = int32_t(positions.size());
  return buffer;
}

TEST(ParticleBatchWorker, ConvertsHandedOverBuffersAndStops) {
  BatchPlacements placements;
  // The merged system stands at x = 10; the member at z = 5.
  placements._batchWtLMatrix.Set(1, velk::Matrix4x4::Translate({-10.0f, 0.0f, 0.0f}));
  placements._allPsTranData.Set(
      7, PSTransformData{velk::Matrix4x4::Translate({0.0f, 0.0f, 5.0f}), {}});
  ParticleBatchWorker worker;
  worker.Start(&placements);
  ASSERT_TRUE(worker.IsRunning());

  // A wake with nothing queued finds no work; work without a wake waits.
  worker.Wake();
  worker.Push(Buffer(1, {{1, 0, 0}, {0, 2, 0}}, 7));
  worker.Wake();
  worker.WaitUntilIdle();
  std::optional<CalDataPtr> done = worker.Output().Take(1);
  ASSERT_TRUE(done);
  EXPECT_EQ((*done)->PsDatas[0].position, velk::Vector3(-9.0f, 0.0f, 5.0f));
  EXPECT_EQ((*done)->PsDatas[1].position, velk::Vector3(-10.0f, 2.0f, 5.0f));

  // A batch without matrix has ended: its buffer is dropped. A member without placement keeps
  // its particles unconverted.
  worker.Push(Buffer(2, {{1, 0, 0}}, 7));
  worker.Push(Buffer(1, {{1, 0, 0}}, 8));
  worker.Wake();
  worker.WaitUntilIdle();
  EXPECT_FALSE(worker.Output().Contains(2));
  ASSERT_TRUE(worker.Output().Contains(1));
  EXPECT_EQ((*worker.Output().Get(1))->PsDatas[0].position, velk::Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_GE(worker.Passes(), 2);

  worker.Stop();
  EXPECT_FALSE(worker.IsRunning());
  worker.Stop();  // twice is harmless
  worker.Start(&placements);
  EXPECT_TRUE(worker.IsRunning());
}

TEST(ParticleBatchWorker, StopsWhileWaitingForItsFirstSignal) {
  BatchPlacements placements;
  for (int i = 0; i < 3; ++i) {
    ParticleBatchWorker worker;
    worker.Start(&placements);
    if (i == 1) worker.Push(Buffer(1, {{0, 0, 0}}, 7));  // queued, never woken
    if (i == 2) worker.Wake();                           // woken, nothing queued
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.Passes(), 0);
  }
}

TEST(ParticleBatchWorker, TurnsMeshRotationsByTheirMember) {
  BatchPlacements placements;
  placements._batchWtLMatrix.Set(1, velk::Matrix4x4::Identity());
  placements._allPsTranData.Set(
      7, PSTransformData{velk::Matrix4x4::Identity(), velk::Quaternion::Euler(0, 90, 0)});
  CalDataPtr buffer = Buffer(1, {{0, 0, 0}}, 7);
  buffer->IsSimulateLocal = false;
  buffer->IsMeshPs = true;
  buffer->PsDatas[0].rotation3D = {0, -30, 0};
  ASSERT_TRUE(ConvertBatchBuffer(*buffer, placements));
  EXPECT_NEAR(buffer->PsDatas[0].rotation3D.y, 60.0f, 1e-3f);
}

class ParticleBatchTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (ParticleBatchManager* m = ParticleBatchManager::TryInstance()) m->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
  static velk::ParticleSystem* System(const std::string& name, int capacity = 50,
                                      bool loop = true) {
    velk::SceneObject* object = velk::SceneObject::Create(name);
    auto* system = object->AddComponent<velk::ParticleSystem>();
    object->AddComponent<velk::ParticleSystemRenderer>();
    system->SetMaxParticles(capacity);
    system->SetLoop(loop);
    return system;
  }
};

TEST_F(ParticleBatchTest, MergesFromTheSecondMemberAndRestoresTheLast) {
  ParticleBatchManager* m = ParticleBatchManager::Instance();
  velk::ParticleSystem* a = System("a");
  EXPECT_EQ(m->RegisterParticle("fx", a), -1);  // not started
  m->Start();
  EXPECT_NE(m->RegisterParticle("fx", a), -1);
  EXPECT_NE(m->RegisterParticle("fx", a), -1);
  BatchPSData* batch = m->GetBatch(ParticleBatchManager::KeyOf("fx"));
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->PSS.Count(), 1u);
  EXPECT_FALSE(batch->BatchPs);

  // Refused: a one-shot system, a mesh system; a different capacity stays out of the batch.
  EXPECT_EQ(m->RegisterParticle("fx", System("once", 50, false)), -1);
  velk::ParticleSystem* mesh = System("mesh");
  mesh->GetRenderer()->SetRenderMode(velk::ParticleSystemRenderMode::Mesh);
  EXPECT_EQ(m->RegisterParticle("fx", mesh), -1);
  EXPECT_NE(m->RegisterParticle("fx", System("big", 80)), -1);
  EXPECT_EQ(batch->PSS.Count(), 1u);

  velk::ParticleSystem* b = System("b");
  m->RegisterParticle("fx", b);
  ASSERT_TRUE(batch->BatchPs);
  EXPECT_EQ(batch->BatchPs->GetMaxParticles(), 100);
  EXPECT_EQ(a->GetCullingMode(), velk::ParticleSystemCullingMode::AlwaysSimulate);
  EXPECT_NE(m->GetWTLMatrix4X4(ParticleBatchManager::KeyOf("fx")), velk::Matrix4x4::Zero());

  // No visible world camera: every batch is off and its members draw themselves.
  m->Tick(0.1f);
  EXPECT_FALSE(batch->IsValidate());
  EXPECT_TRUE(a->GetRenderer()->IsEnabled());

  m->UnRegisterParticle("fx", b);
  EXPECT_FALSE(batch->BatchPs);
  EXPECT_TRUE(a->GetRenderer()->IsEnabled());
  EXPECT_EQ(a->GetCullingMode(), velk::ParticleSystemCullingMode::Automatic);
  EXPECT_EQ(m->GetWTLMatrix4X4(ParticleBatchManager::KeyOf("fx")), velk::Matrix4x4::Zero());

  m->OnDestroy();
  EXPECT_EQ(ParticleBatchManager::TryInstance(), nullptr);
}

/// The big world's camera, whose height the test sets without moving its view; no scripts, so
/// merging is allowed up to the height of 12 that holds until the scripts set one.
class ParticleMergeTest : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    battle_test::LookDownOnTheOrigin(camera);
  }
  void TearDown() override {
    if (ParticleBatchManager* m = ParticleBatchManager::TryInstance()) m->OnDestroy();
    HelperTest::TearDown();
  }
  void CameraHeight(float y) {
    velk::Vector3 at = camera->GetTransform()->GetPosition();
    at.y = y;
    camera->GetTransform()->SetPosition(at);
  }
  static velk::ParticleSystem* Member(const std::string& name, velk::Vector3 at) {
    velk::SceneObject* object = velk::SceneObject::Create(name);
    object->GetTransform()->SetPosition(at);
    auto* system = object->AddComponent<velk::ParticleSystem>();
    object->AddComponent<velk::ParticleSystemRenderer>();
    system->SetMaxParticles(20);
    system->SetLoop(true);
    return system;
  }
};

TEST_F(ParticleMergeTest, MembersDrawAsOneBelowTheHeightLimitWhileTheyAgree) {
  ParticleBatchManager* m = ParticleBatchManager::Instance();
  m->Start();
  EXPECT_FLOAT_EQ(m->AvailableHeight(), 12.0f);
  velk::ParticleSystem* a = Member("a", {0, 0, 0});
  velk::ParticleSystem* b = Member("b", {1, 0, 0});
  m->RegisterParticle("fx", a);
  m->RegisterParticle("fx", b);
  BatchPSData* batch = m->GetBatch(ParticleBatchManager::KeyOf("fx"));
  ASSERT_TRUE(batch && batch->BatchPs);
  a->Emit(3);
  b->Emit(2);

  CameraHeight(12.0f);
  m->Tick(0.05f);
  EXPECT_TRUE(batch->IsValidate());
  EXPECT_FALSE(a->GetRenderer()->IsEnabled());
  EXPECT_FALSE(b->GetRenderer()->IsEnabled());
  // The frame after the worker converted the members' particles, the merged system shows them.
  m->Worker().WaitUntilIdle();
  m->Tick(0.05f);
  EXPECT_EQ(batch->BatchPs->GetParticleCount(), 5);

  CameraHeight(12.01f);
  m->Tick(0.05f);
  EXPECT_FALSE(batch->IsValidate()) << "above the limit every member draws itself";
  EXPECT_TRUE(a->GetRenderer()->IsEnabled());

  CameraHeight(12.0f);
  b->GetTransform()->SetRotation(velk::Quaternion::Euler(0, 5, 0));
  m->Worker().WaitUntilIdle();
  m->Tick(0.05f);
  EXPECT_FALSE(batch->IsValidate()) << "a member turned against the others breaks the batch";
  b->GetTransform()->SetRotation(velk::Quaternion::Identity());
  m->Worker().WaitUntilIdle();
  m->Tick(0.05f);
  EXPECT_TRUE(batch->IsValidate());
}

}  // namespace
