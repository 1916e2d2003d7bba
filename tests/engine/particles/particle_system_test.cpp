// Particle systems: emission counts, seeds, play, pause, stop and clear with children, particle
// arrays and simulation spaces.
#include "engine/particles/particle_system.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk::test {
namespace {

class ParticleTest : public ::testing::Test {
 protected:
  // Time is driven by hand: with the fixed step, a tick of the frame loop moves the systems on by
  // 0.1 seconds whatever the real time.
  void SetUp() override {
    Time::SetSource(&_clock);
    Time::SetFixedStep(0.1f);
  }
  // The scenes and the time settings are global, so they are put back for the next test. The time
  // source points at a member of this fixture and must be dropped before the fixture goes away.
  void TearDown() override {
    SceneManager::Reset();
    ObjectHeap::FlushFrameEnd();
    Time::SetFixedStep(0.0f);
    Time::SetSource(nullptr);
  }
  /// A system that emits `rate` particles a second living `lifetime` seconds, seeded, not
  /// playing on wake.
  ParticleSystem* System(const char* name, float rate, float lifetime,
                         Transform* parent = nullptr) {
    SceneObject* object = SceneObject::Create(name, parent);
    auto* system = object->AddComponent<ParticleSystem>();
    // Stopped and cleared before it is set up, so nothing begun under the default settings can
    // enter a count.
    system->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    system->main.playOnAwake = false;
    system->main.startLifetime = lifetime;
    system->main.duration = 1.0f;
    system->emission.rateOverTime = rate;
    // The automatic seed is turned off first, so that the fixed one is what the system uses.
    system->SetUseAutoRandomSeed(false);
    system->SetRandomSeed(7);
    return system;
  }

  ManualTimeSource _clock;
};

TEST_F(ParticleTest, SimulateEmitsAtTheRateAndBursts) {
  ParticleSystem* system = System("Sparks", 10.0f, 5.0f);
  system->emission.bursts.push_back({});
  system->emission.bursts.back().count = 30.0f;
  // One second at 10 a second gives 10 particles, and the burst at the start of the cycle adds 30.
  // Simulate leaves the system paused at the time it reached.
  system->Simulate(1.0f);
  EXPECT_EQ(system->GetParticleCount(), 40);
  EXPECT_TRUE(system->GetIsPaused());
  // The third argument, false, carries on from the present state. Without it Simulate starts again
  // from zero, which is why the later calls give 40 and 12 and not growing sums.
  system->Simulate(0.5f, true, false);
  EXPECT_EQ(system->GetParticleCount(), 45 + 30);  // the second cycle bursts again at its start
  // The cycle lasts 1 second, so the other two emit nothing. Lives of 5 seconds outlast the run,
  // so nothing has died either.
  system->main.loop = false;
  system->Simulate(3.0f);
  EXPECT_EQ(system->GetParticleCount(), 40);  // one cycle only
  // The cap holds for bursts and rate together: 12 remain of the 40 that would have been born.
  system->main.maxParticles = 12;
  system->Simulate(3.0f);
  EXPECT_EQ(system->GetParticleCount(), 12);
}

TEST_F(ParticleTest, ATimeThatIsNotFiniteOrTooLongIsRefusedAndLeavesTheSystem) {
  ParticleSystem* system = System("Sparks", 10.0f, 5.0f);
  system->Simulate(1.0f);
  // The last value is finite but far too long to step through. The count of 10 checked after the
  // loop shows that the refusal comes before the restart clears the particles.
  for (float t :
       {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1e30f}) {
    EXPECT_THROW(system->Simulate(t), ArgumentError) << t;
  }
  EXPECT_EQ(system->GetParticleCount(), 10);
  EXPECT_THROW(system->Simulate(std::numeric_limits<float>::infinity(), true, false, false),
               ArgumentError);
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLives) {
  ParticleSystem* system = System("Puff", 10.0f, 0.5f);
  system->Simulate(2.0f);
  // Only those born in the last half second live: five of them.
  EXPECT_EQ(system->GetParticleCount(), 5);
  // Dead particles are taken out of the array, not merely marked, so whatever is listed still has
  // life left and no more than it was born with.
  for (const Particle& particle : system->GetParticles()) {
    EXPECT_GT(particle.remainingLifetime, 0.0f);
    EXPECT_LE(particle.remainingLifetime, 0.5f);
  }
}

TEST_F(ParticleTest, ASeedRepeatsTheSameParticles) {
  ParticleSystem* first = System("A", 20.0f, 5.0f);
  ParticleSystem* second = System("B", 20.0f, 5.0f);
  // A range of speeds gives the seed something to decide; with a constant speed two seeds could
  // look alike.
  first->main.startSpeed = MinMaxCurve(1.0f, 4.0f);
  second->main.startSpeed = MinMaxCurve(1.0f, 4.0f);
  first->Simulate(1.0f);
  second->Simulate(1.0f);
  std::vector<Particle> a = first->GetParticles();
  std::vector<Particle> b = second->GetParticles();
  ASSERT_EQ(a.size(), b.size());
  // Compared exactly, without a tolerance, because the same seed and steps must repeat the same
  // arithmetic.
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position.x, b[i].position.x);
    EXPECT_EQ(a[i].velocity.z, b[i].velocity.z);
  }
  // The new seed takes effect through the restart that Simulate makes by default.
  second->SetRandomSeed(8);
  second->Simulate(1.0f);
  EXPECT_NE(second->GetParticles()[0].velocity.z, a[0].velocity.z);
}

TEST_F(ParticleTest, StopLetsParticlesLiveOutAndClearRemovesThem) {
  ParticleSystem* parent = System("Parent", 10.0f, 1.0f);
  ParticleSystem* child = System("Child", 10.0f, 1.0f, parent->GetTransform());
  // Play reaches the children too, unless told otherwise.
  parent->Play();
  EXPECT_TRUE(child->GetIsPlaying());
  FrameLoop::Tick();
  for (int i = 0; i < 5; ++i)
    FrameLoop::Tick();
  int live = parent->GetParticleCount();
  EXPECT_GT(live, 0);
  // A plain Stop only ends emission. The system counts as stopped once its last particle has died,
  // not at the call.
  parent->Stop();
  EXPECT_FALSE(parent->GetIsEmitting());
  EXPECT_EQ(parent->GetParticleCount(), live);
  EXPECT_TRUE(parent->AnyAlive());
  // Lives last 1 second, or ten ticks, so eleven ticks outlast even a particle born just before
  // the stop.
  for (int i = 0; i < 11; ++i)
    FrameLoop::Tick();
  EXPECT_EQ(parent->GetParticleCount(), 0);
  EXPECT_TRUE(parent->GetIsStopped());
  EXPECT_FALSE(parent->AnyAlive());

  parent->Play();
  for (int i = 0; i < 5; ++i)
    FrameLoop::Tick();
  // With false, Pause and Clear touch this system alone, so the child keeps playing and keeps its
  // particles until the Stop below includes it.
  parent->Pause(false);
  int frozen = parent->GetParticleCount();
  FrameLoop::Tick();
  EXPECT_EQ(parent->GetParticleCount(), frozen);
  EXPECT_TRUE(child->GetIsPlaying());
  parent->Clear(false);
  EXPECT_EQ(parent->GetParticleCount(), 0);
  EXPECT_GT(child->GetParticleCount(), 0);
  parent->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(child->GetParticleCount(), 0);
}

TEST_F(ParticleTest, PlayOnWakeRestartsWhenTheObjectIsActivatedAgain) {
  ParticleSystem* system = System("Glow", 10.0f, 5.0f);
  // The helper turned this off after the component was added, so the object is switched off and on
  // to go through waking again with the flag set.
  system->main.playOnAwake = true;
  system->GetSceneObject()->SetActive(false);
  system->GetSceneObject()->SetActive(true);
  EXPECT_TRUE(system->GetIsPlaying());
  for (int i = 0; i < 5; ++i)
    FrameLoop::Tick();
  EXPECT_GT(system->GetParticleCount(), 0);
  system->GetSceneObject()->SetActive(false);
  system->GetSceneObject()->SetActive(true);
  // Waking again is a fresh start: the particles from before are gone, and none is born until time
  // moves.
  EXPECT_EQ(system->GetParticleCount(), 0);
  EXPECT_TRUE(system->GetIsPlaying());
}

TEST_F(ParticleTest, ParticleArraysGoOutAndComeBack) {
  ParticleSystem* system = System("Batch", 10.0f, 5.0f);
  system->main.maxParticles = 3;
  std::vector<Particle> in(5);
  for (size_t i = 0; i < in.size(); ++i) {
    in[i].position = {float(i), 0, 0};
    // Both lives are set, since a particle with nothing remaining counts as dead.
    in[i].remainingLifetime = in[i].startLifetime = 2.0f;
  }
  // The cap applies to particles handed in as well: the first 3 of the 5 are kept, in order.
  system->SetParticles(in);
  EXPECT_EQ(system->GetParticleCount(), 3);
  std::vector<Particle> out(8);
  // The buffer may be larger than needed; the return value tells how many entries were filled.
  EXPECT_EQ(system->GetParticles(std::span(out)), 3);
  EXPECT_EQ(out[2].position.x, 2.0f);
  in[1].remainingLifetime = 0.0f;
  system->SetParticles(std::span<const Particle>(in.data(), 2));
  // Must not restart, or the particles just set would be lost. The one with no life left is
  // dropped, and 0.01 seconds at 10 a second is a tenth of a particle, so none is added.
  system->Simulate(0.01f, false, false, false);
  EXPECT_EQ(system->GetParticleCount(), 1 + 0);
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindWhenTheObjectMoves) {
  ParticleSystem* local = System("Local", 0.0f, 5.0f);
  ParticleSystem* world = System("World", 0.0f, 5.0f);
  // The field is written directly while there are no particles yet. Once some exist,
  // SetSimulationSpace is the way, as it converts their positions.
  world->main.simulationSpace = ParticleSystemSimulationSpace::World;
  for (ParticleSystem* system : {local, world}) {
    system->main.startSpeed = 0.0f;
    system->shape.shapeType = ParticleSystemShapeType::Point;
    system->Emit(1);
    // Moved only after the particle is born: the local one is carried along to x = 5, the world
    // one stays at 0.
    system->GetTransform()->SetPosition({5, 0, 0});
  }
  auto worldPosition = [](ParticleSystem* system) {
    return system->SimulationToWorld().MultiplyPoint3x4(system->GetParticles()[0].position);
  };
  EXPECT_NEAR(worldPosition(local).x, 5.0f, 1e-5f);
  EXPECT_NEAR(worldPosition(world).x, 0.0f, 1e-5f);
  // Changing the space keeps the particle where it is in the world.
  world->SetSimulationSpace(ParticleSystemSimulationSpace::Local);
  // With the object at x = 5, the stored position has to become -5 in local space for this to
  // hold.
  EXPECT_NEAR(worldPosition(world).x, 0.0f, 1e-5f);
}

TEST_F(ParticleTest, ColourAndSizeFollowTheParticlesAge) {
  ParticleSystem* system = System("Fade", 0.0f, 2.0f);
  system->main.startColor = Color(1, 0, 0, 1);
  system->colorOverLifetime.enabled = true;
  Gradient fade;
  fade.SetKeys({{Color::White(), 0.0f}, {Color::White(), 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
  system->colorOverLifetime.color = fade;
  system->sizeOverLifetime.enabled = true;
  // The curve runs from 1 to 3 over the life, so at 1 second of 2 it gives 2. The alpha falls from
  // 1 to 0 and is 0.5 there.
  system->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::Linear(0, 1, 1, 3));
  system->Emit(1);
  system->Simulate(1.0f, false, false, false);
  // The current colour and size are worked out on request from the particle's age and the system's
  // modules, hence the system as an argument.
  const Particle particle = system->GetParticles()[0];
  EXPECT_NEAR(particle.GetCurrentColor(*system).a, 0.5f, 1e-4f);
  EXPECT_NEAR(particle.GetCurrentColor(*system).r, 1.0f, 1e-4f);
  EXPECT_NEAR(particle.GetCurrentSize(*system), 2.0f, 1e-4f);
}

}  // namespace
}  // namespace velk::test
