// The clip player: plays, fades, queues, wrap modes, events and the values clips drive.
#include "engine/anim/animation.h"

#include <gtest/gtest.h>

#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fixture.h"

namespace velk::test {
namespace {

// Automatic play is off so that clips start only when a test asks, and time moves only through
// Advance.
class AnimationTest : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    _object = SceneObject::Create("Model");
    _player = _object->AddComponent<Animation>();
    _player->SetPlayAutomatically(false);
  }
  // The MoveX clips drive this one coordinate, so a blended pose can be read as a single number.
  float X() const { return _object->GetTransform()->GetLocalPosition().x; }

  SceneObject* _object = nullptr;
  Animation* _player = nullptr;
};

// After 0.1 of a 0.4 second fade the new clip has weight 0.25 and the old one 0.75, so x is 0.75 *
// 0 + 0.25 * 10 = 2.5. The remaining 0.3 seconds finish the fade, which also disables the old
// state.
TEST_F(AnimationTest, CrossFadeMovesWeightsOverTheFadeAndStopsTheOldClip) {
  _player->AddClip(MoveX("left", {{0, 0}, {1, 0}}, WrapMode::Loop).Get());
  _player->AddClip(MoveX("right", {{0, 10}, {1, 10}}, WrapMode::Loop).Get());
  ASSERT_TRUE(_player->Play("left"));
  _player->Advance(0.1f);
  EXPECT_FLOAT_EQ(X(), 0.0f);

  _player->CrossFade("right", 0.4f);
  _player->Advance(0.1f);
  EXPECT_NEAR(_player->GetState("left")->GetWeight(), 0.75f, 1e-5f);
  EXPECT_NEAR(_player->GetState("right")->GetWeight(), 0.25f, 1e-5f);
  EXPECT_NEAR(X(), 2.5f, 1e-4f);

  _player->Advance(0.3f);
  EXPECT_FALSE(_player->GetState("left")->GetEnabled());
  EXPECT_TRUE(_player->IsPlaying("right"));
  EXPECT_NEAR(X(), 10.0f, 1e-4f);
}

TEST_F(AnimationTest, BlendFromNothingMixesWithTheRestPose) {
  _object->GetTransform()->SetLocalPosition({4, 0, 0});
  _player->AddClip(MoveX("right", {{0, 8}, {1, 8}}, WrapMode::Loop).Get());
  _player->Blend("right", 0.5f, 0.0f);
  _player->Advance(0.1f);
  // Weights that add up to less than 1 are filled with the pose the object had before: 0.5 * 8 +
  // 0.5 * 4 = 6.
  EXPECT_NEAR(X(), 6.0f, 1e-4f);
}

// The clip runs from 0 to 10 in one second and is advanced by 1.25. Loop wraps to 0.25, and
// PingPong comes back to 0.75. The other modes all show the last key, but only Clamp still counts
// as playing; Once and Default have ended.
TEST_F(AnimationTest, WrapModesDecideWhereTimePastTheEndLands) {
  struct Case {
    WrapMode mode;
    float time;
    float x;
    bool playing;
  } cases[] = {
      {WrapMode::Loop, 1.25f, 2.5f, true},      {WrapMode::PingPong, 1.25f, 7.5f, true},
      {WrapMode::Clamp, 1.25f, 10.0f, true},    {WrapMode::Once, 1.25f, 10.0f, false},
      {WrapMode::Default, 1.25f, 10.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    // Drops the state left by the case before, so that each mode starts from a new one. In the
    // first round there is no such clip, and the call does nothing.
    _player->RemoveClip("run");
    _player->AddClip(MoveX("run", {{0, 0}, {1, 10}}, c.mode).Get());
    _player->Play("run");
    _player->Advance(c.time);
    EXPECT_NEAR(X(), c.x, 1e-4f);
    EXPECT_EQ(_player->IsPlaying("run"), c.playing);
  }
}

TEST_F(AnimationTest, QueuedPlayStartsWhenTheOthersEnd) {
  _player->AddClip(MoveX("start", {{0, 0}, {0.5f, 5}}).Get());
  _player->AddClip(MoveX("loop", {{0, 20}, {1, 30}}, WrapMode::Loop).Get());
  _player->Play("start", PlayMode::StopAll);
  AnimationState* queued =
      _player->PlayQueued("loop", QueueMode::CompleteOthers, PlayMode::StopAll);
  ASSERT_NE(queued, nullptr);
  // A queued clip already counts as playing by name, although its own state stays disabled until
  // its turn comes.
  EXPECT_TRUE(_player->IsPlaying("loop"));
  _player->Advance(0.25f);
  EXPECT_NEAR(X(), 2.5f, 1e-4f);
  EXPECT_FALSE(queued->GetEnabled());
  _player->Advance(0.25f);
  // The first clip ends exactly here. The queued state is enabled in the same step, but the pose
  // is still the last key of the first clip; the next 0.5 seconds bring the loop to 25.
  EXPECT_NEAR(X(), 5.0f, 1e-4f);
  EXPECT_TRUE(queued->GetEnabled());
  _player->Advance(0.5f);
  EXPECT_NEAR(X(), 25.0f, 1e-4f);
  EXPECT_FALSE(_player->IsPlaying("start"));

  // Stop ends the copy too; it then tests as null through its references.
  Weak<AnimationState> copy(queued);
  _player->Stop();
  EXPECT_FALSE(copy.Get());
  EXPECT_FALSE(_player->GetIsPlaying());
}

// Covers exactly three seconds in steps from 0.125 to 1, values that add up without rounding
// error. The event at time 0 must fire on the first step, and the loop start at 3 must not fire
// yet, since an event at the very end of a step belongs to the next one. A full-second step passes
// both events at once and must miss neither.
TEST_F(AnimationTest, EventsFireOncePerLoopWhateverTheStep) {
  auto* probe = _object->AddComponent<EventProbe>();
  auto clip = MoveX("walk", {{0, 0}, {1, 1}}, WrapMode::Loop);
  AnimationEvent start;
  start.functionName = "Step";
  AnimationEvent middle;
  middle.time = 0.5f;
  middle.functionName = "Hit";
  middle.floatParameter = 2.5f;
  // Added out of time order on purpose, as the clip must not depend on the order of insertion.
  clip->AddEvent(middle);
  clip->AddEvent(start);
  _player->AddClip(clip.Get());
  for (float step : {0.125f, 0.25f, 0.5f, 1.0f}) {
    SCOPED_TRACE(step);
    probe->calls.clear();
    _player->Stop();
    _player->Play("walk");
    for (float t = 0.0f; t < 3.0f; t += step)
      _player->Advance(step);
    // Loops begin at 0, 1 and 2; their middles come at 0.5, 1.5 and 2.5.
    EXPECT_EQ(std::count(probe->calls.begin(), probe->calls.end(), "Step"), 3);
    EXPECT_EQ(std::count(probe->calls.begin(), probe->calls.end(), "Hit 2.5"), 3);
  }
}

// The receiving method decides what it gets: Say takes the string, Whole takes the event itself
// with its time and integer. A name that no component has is passed over without stopping the
// others.
TEST_F(AnimationTest, EventsReachMethodsByTheirParameter) {
  auto* probe = _object->AddComponent<EventProbe>();
  auto clip = MoveX("talk", {{0, 0}, {1, 1}});
  AnimationEvent say;
  say.time = 0.2f;
  say.functionName = "Say";
  say.stringParameter = "hello";
  AnimationEvent whole;
  whole.time = 0.4f;
  whole.functionName = "Whole";
  whole.intParameter = 7;
  AnimationEvent nobody;
  nobody.time = 0.6f;
  nobody.functionName = "NoSuchMethod";
  clip->SetEvents({nobody, whole, say});
  _player->AddClip(clip.Get());
  _player->Play("talk");
  // One step crosses all three events and runs past the end. They arrive by time although they
  // were set in reverse, and the ended clip fires nothing afterwards.
  _player->Advance(2.0f);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Say hello", "Whole 0.4 7"}));
  _player->Advance(1.0f);
  EXPECT_EQ(probe->calls.size(), 2u);
}

// An empty path means the animated object itself and "Arm" its child. At half time each linear
// curve gives half its range, for example 45 degrees of 90.
TEST_F(AnimationTest, CurvesDriveRotationFieldsPropertiesMaterialsAndActivity) {
  auto* probe = _object->AddComponent<EventProbe>();
  SceneObject* child = SceneObject::Create("Arm", _object->GetTransform());
  auto mesh = Mesh::CreateQuad();
  child->AddComponent<MeshFilter>()->SetSharedMesh(mesh.Get());
  auto* renderer = child->AddComponent<MeshRenderer>();
  // Taken from the reflected class, so the curves bind by the same name the reflection data uses.
  const std::string probeType = ClassOf<EventProbe>().fullName;
  auto clip = AnimationClip::Create("all");
  clip->SetCurve("Arm", "", "localEulerAngles.y", AnimationCurve::Linear(0, 0, 1, 90));
  clip->SetCurve("", probeType, "level", AnimationCurve::Linear(0, 0, 1, 4));
  clip->SetCurve("", probeType, "Tint.g", AnimationCurve::Linear(0, 1, 1, 0));
  clip->SetCurve("", probeType, "Glow", AnimationCurve::Linear(0, 0, 1, 2));
  clip->SetCurve("Arm", "", "material._Cutoff", AnimationCurve::Linear(0, 0, 1, 1));
  clip->SetCurve("Arm", "", "active", AnimationCurve::Constant(0, 1, 0));
  // A path that finds no object is skipped and must not keep the other curves from applying.
  clip->SetCurve("Missing", "", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 1));
  _player->AddClip(clip.Get());
  _player->Play("all");
  _player->Advance(0.5f);
  EXPECT_NEAR(child->GetTransform()->GetLocalEulerAngles().y, 45.0f, 1e-3f);
  EXPECT_NEAR(probe->level, 2.0f, 1e-5f);
  EXPECT_NEAR(probe->GetTint().g, 0.5f, 1e-5f);
  // Only the green part has a curve, so red must keep its value when the colour is written back.
  EXPECT_NEAR(probe->GetTint().r, 1.0f, 1e-5f);
  EXPECT_NEAR(probe->GetGlow(), 1.0f, 1e-5f);
  // Glow is set through its setter, and one step must call that setter once.
  EXPECT_EQ(std::count(probe->calls.begin(), probe->calls.end(), "SetGlow"), 1);
  MaterialPropertyBlock block;
  // The material value lands in the renderer's property block, not in a shared material.
  renderer->GetPropertyBlock(block);
  EXPECT_NEAR(block.GetFloat("_Cutoff"), 0.5f, 1e-5f);
  EXPECT_FALSE(child->GetActiveSelf());
}

TEST_F(AnimationTest, SampleShowsThePoseAtTheSetTimeWithoutEvents) {
  auto* probe = _object->AddComponent<EventProbe>();
  auto clip = MoveX("pose", {{0, 0}, {2, 20}});
  AnimationEvent event;
  event.time = 0.5f;
  event.functionName = "Step";
  clip->AddEvent(event);
  _player->AddClip(clip.Get());
  _player->Play("pose");
  _player->GetState("pose")->SetTime(1.5f);
  // Shows the pose at 1.5 of 2 seconds, 15 of 20. Setting the time jumped over the event at 0.5,
  // and sampling must not make up for it.
  _player->Sample();
  EXPECT_NEAR(X(), 15.0f, 1e-4f);
  EXPECT_TRUE(probe->calls.empty());
}

TEST_F(AnimationTest, TheFramePlaysTheDefaultClipWhenAutomaticPlayIsOn) {
  SceneObject* fan = SceneObject::Create("Fan");
  // The object is inactive while the player is set up, so the default clip is in place before the
  // player first becomes active.
  fan->SetActive(false);
  auto* player = fan->AddComponent<Animation>();
  auto spin = MoveX("spin", {{0, 0}, {1, 30}}, WrapMode::Loop);
  player->SetClip(spin.Get());
  fan->SetActive(true);
  // Activation alone does not start the clip; that waits for the frame loop. After the ticks only
  // movement past 0 is checked, since the distance depends on the frame's step.
  EXPECT_FALSE(player->GetIsPlaying());
  FrameLoop::Tick();
  FrameLoop::Tick();
  EXPECT_TRUE(player->IsPlaying("spin"));
  EXPECT_GT(fan->GetTransform()->GetLocalPosition().x, 0.0f);
}

TEST_F(AnimationTest, UnknownNamesAndNullClipsChangeNothing) {
  EXPECT_FALSE(_player->Play("none"));
  // Without a name Play falls back on the default clip, and none was set here.
  EXPECT_FALSE(_player->Play());
  EXPECT_EQ(_player->PlayQueued("none"), nullptr);
  _player->CrossFade("none");
  _player->AddClip(nullptr, "x");
  EXPECT_EQ(_player->GetClipCount(), 0);
  EXPECT_EQ(_player->GetState("none"), nullptr);
}

}  // namespace
}  // namespace velk::test
