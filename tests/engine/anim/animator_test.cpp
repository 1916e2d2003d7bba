// The state animator: parameters, transitions, blends, layers, posing and controller swaps.
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fixture.h"

namespace velk::test {
namespace {

// Two states with one transition each way: the trigger leads from Idle to Fire over 0.2 seconds,
// and Fire returns by itself when its clip ends. Idle holds x at 0 and Fire at 10, so x shows how
// far a blend has come.
class AnimatorTest : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    _idle = MoveX("idle", {{0, 0}, {1, 0}}, WrapMode::Loop);
    _fire = MoveX("fire", {{0, 10}, {0.5f, 10}});
    _controller = AnimatorController::Create("soldier");
    _controller->AddParameter("Fire", AnimatorControllerParameterType::Trigger);
    _controller->AddParameter("Speed", AnimatorControllerParameterType::Float);
    _controller->AddParameter("IsDead", AnimatorControllerParameterType::Bool);
    AnimatorState& idle = _controller->AddState("Idle", _idle.Get());
    AnimatorStateTransition toFire;
    // Destinations are given by name, so this one can point to a state that is only added further
    // down.
    toFire.destinationState = "Fire";
    toFire.conditions.push_back({AnimatorConditionMode::If, "Fire", 0.0f});
    toFire.duration = 0.2f;
    idle.transitions.push_back(toFire);
    AnimatorState& fire = _controller->AddState("Fire", _fire.Get());
    AnimatorStateTransition back;
    back.destinationState = "Idle";
    back.hasExitTime = true;
    // Exit time is counted in lengths of the clip, so 1 means the end of the half-second clip, at
    // 0.5 seconds.
    back.exitTime = 1.0f;
    back.duration = 0.0f;
    fire.transitions.push_back(back);
    _object = SceneObject::Create("Soldier");
    _animator = _object->AddComponent<Animator>();
    _animator->SetRuntimeAnimatorController(_controller.Get());
  }
  float X() const { return _object->GetTransform()->GetLocalPosition().x; }
  // Asks for the current state of layer 0; during a transition the target is reported separately
  // as the next state.
  bool In(const char* state) const {
    return _animator->GetCurrentAnimatorStateInfo(0).IsName(state);
  }

  // The fixture holds references because the controller and animator are given plain pointers.
  Ref<AnimationClip> _idle, _fire;
  Ref<AnimatorController> _controller;
  SceneObject* _object = nullptr;
  Animator* _animator = nullptr;
};

TEST_F(AnimatorTest, ATriggerCrossFadesAndIsConsumed) {
  _animator->Advance(0.1f);
  EXPECT_TRUE(In("Idle"));
  _animator->SetTrigger("Fire");
  // A step of no length is enough to take the transition and use up the trigger, yet leaves the
  // blend at its start.
  _animator->Advance(0.0f);
  EXPECT_TRUE(_animator->IsInTransition(0));
  EXPECT_FALSE(_animator->GetBool("Fire"));
  _animator->Advance(0.05f);
  // 0.05 of 0.2 seconds is a quarter of the blend: 0.25 * 10 = 2.5. The next 0.15 seconds complete
  // it.
  EXPECT_NEAR(X(), 2.5f, 1e-4f);
  EXPECT_TRUE(_animator->GetNextAnimatorStateInfo(0).IsName("Fire"));
  _animator->Advance(0.15f);
  EXPECT_TRUE(In("Fire"));
  EXPECT_FALSE(_animator->IsInTransition(0));
  EXPECT_NEAR(X(), 10.0f, 1e-4f);
}

TEST_F(AnimatorTest, ExitTimeLeavesAStateWhenItEnds) {
  _animator->Play("Fire");
  _animator->Advance(0.25f);
  EXPECT_TRUE(In("Fire"));
  EXPECT_NEAR(_animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);
  // Reaches the exit time exactly. The way back has no duration, so the state changes within this
  // same step.
  _animator->Advance(0.25f);
  EXPECT_TRUE(In("Idle"));
}

// Speed 0 stops time but not posing, so Play can pick a fixed pose: 0.25 of a two-second clip is
// 0.5 seconds, where x is 5. Further steps must not move it.
TEST_F(AnimatorTest, SpeedZeroPosesAtTheNormalisedTimeAsked) {
  auto clip = MoveX("cell", {{0, 0}, {2, 20}});
  _controller->AddState("Cell", clip.Get());
  _animator->SetSpeed(0.0f);
  _animator->Play("Cell", 0, 0.25f);
  _animator->Advance(0.5f);
  EXPECT_NEAR(X(), 5.0f, 1e-4f);
  _animator->Advance(0.5f);
  EXPECT_NEAR(X(), 5.0f, 1e-4f);
}

TEST_F(AnimatorTest, SpeedParametersMultiplyTheStateSpeed) {
  _controller->FindState(0, "Fire")->speedParameter = "Speed";
  _animator->SetFloat("Speed", 2.0f);
  _animator->Play("Fire");
  _animator->Advance(0.1f);
  // 0.1 seconds at double speed is 0.2 seconds of a 0.5 second clip, which is 0.4 of its length.
  EXPECT_NEAR(_animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-5f);
  EXPECT_FLOAT_EQ(_animator->GetCurrentAnimatorStateInfo(0).speedMultiplier, 2.0f);
}

// On the line, a value between two children is shared by distance: 0.25 gives three quarters ahead
// and one quarter right, so 2.5. A value past the last child, such as 3, stays at that child. In
// the plane the centre gives 0 because left and right weigh the same and cancel out.
TEST_F(AnimatorTest, BlendTreesWeighByTheirParameters) {
  auto left = MoveX("left", {{0, -10}, {1, -10}}, WrapMode::Loop);
  auto right = MoveX("right", {{0, 10}, {1, 10}}, WrapMode::Loop);
  auto ahead = MoveX("ahead", {{0, 0}, {1, 0}}, WrapMode::Loop);
  _controller->AddParameter("Horizontal", AnimatorControllerParameterType::Float);
  _controller->AddParameter("Vertical", AnimatorControllerParameterType::Float);
  AnimatorState& line = _controller->AddState("Line", nullptr);
  line.blendTree.blendParameter = "Horizontal";
  line.blendTree.children = {{left, -1.0f}, {ahead, 0.0f}, {right, 1.0f}};
  AnimatorState& plane = _controller->AddState("Plane", nullptr);
  plane.blendTree.blendType = BlendTreeType::FreeformCartesian2D;
  plane.blendTree.blendParameter = "Horizontal";
  plane.blendTree.blendParameterY = "Vertical";
  // The two-dimensional tree places its children by the last pair; the single threshold is left at
  // 0 for all of them.
  plane.blendTree.children = {{left, 0, {-1, 0}}, {right, 0, {1, 0}}, {ahead, 0, {0, 1}}};
  struct Case {
    const char* state;
    float h, v, x;
  } cases[] = {
      {"Line", -1.0f, 0, -10.0f}, {"Line", -0.5f, 0, -5.0f}, {"Line", 0.25f, 0, 2.5f},
      {"Line", 3.0f, 0, 10.0f},   {"Plane", 1.0f, 0, 10.0f}, {"Plane", 0.0f, 1, 0.0f},
      {"Plane", 0.0f, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.h) + " " + std::to_string(c.v));
    _animator->SetFloat("Horizontal", c.h);
    _animator->SetFloat("Vertical", c.v);
    // Starts again at time 0, so that no case inherits progress from the one before.
    _animator->Play(c.state, 0, 0.0f);
    _animator->Advance(0.1f);
    EXPECT_NEAR(X(), c.x, 1e-3f);
  }
}

// The upper layer drives y to 8 on the masked child and x to 99 on the root. At weight 0.5 the
// child goes halfway from 0 to 8, while the root lies outside the mask and keeps the 10 of the
// base layer.
TEST_F(AnimatorTest, AMaskedLayerOverridesOnlyItsPartByItsWeight) {
  SceneObject* upper = SceneObject::Create("Upper", _object->GetTransform());
  auto aim = AnimationClip::Create("aim");
  aim->SetCurve("Upper", "", "localPosition.y", AnimationCurve::Constant(0, 1, 8));
  aim->SetCurve("", "", "localPosition.x", AnimationCurve::Constant(0, 1, 99));
  int layer = _controller->AddLayer("Upper");
  _controller->Layers()[layer].mask = {"Upper"};
  _controller->AddState("Aim", aim.Get(), layer);
  // The layer was added after the controller was assigned, so the animator binds again before the
  // new layer's weight is set.
  _animator->Rebind();
  _animator->SetLayerWeight(layer, 0.5f);
  _animator->Play("Fire");
  _animator->Advance(0.1f);
  EXPECT_NEAR(upper->GetTransform()->GetLocalPosition().y, 4.0f, 1e-4f);
  EXPECT_NEAR(X(), 10.0f, 1e-4f);
  EXPECT_EQ(_animator->GetLayerIndex("Upper"), layer);
}

// Both controllers have a parameter of the same name, yet the value is not carried over. Going
// back to the first controller does not resume Fire either; it starts again in its first state.
TEST_F(AnimatorTest, ASwappedControllerStartsOverWithItsDefaults) {
  _animator->SetBool("IsDead", true);
  _animator->Play("Fire");
  _animator->Advance(0.1f);
  auto other = AnimatorController::Create("other");
  other->AddParameter("IsDead", AnimatorControllerParameterType::Bool);
  other->AddState("Stand", MoveX("stand", {{0, 3}, {1, 3}}, WrapMode::Loop).Get());
  _animator->SetRuntimeAnimatorController(other.Get());
  EXPECT_FALSE(_animator->GetBool("IsDead"));
  _animator->Advance(0.1f);
  EXPECT_TRUE(In("Stand"));
  EXPECT_NEAR(X(), 3.0f, 1e-4f);
  _animator->SetRuntimeAnimatorController(_controller.Get());
  _animator->Advance(0.0f);
  EXPECT_TRUE(In("Idle"));
}

TEST_F(AnimatorTest, StateEventsReachTheObject) {
  auto* probe = _object->AddComponent<EventProbe>();
  AnimationEvent shot;
  shot.time = 0.25f;
  shot.functionName = "Step";
  // This is the clip the Fire state already plays, so the event takes effect without rebuilding
  // the controller.
  _fire->AddEvent(shot);
  _animator->Play("Fire");
  _animator->Advance(0.2f);
  EXPECT_TRUE(probe->calls.empty());
  _animator->Advance(0.1f);
  EXPECT_EQ(probe->calls, std::vector<std::string>{"Step"});
  _animator->SetFireEvents(false);
  // The time of 0 is given so that the clip starts again and passes the event a second time, now
  // with events off.
  _animator->Play("Fire", 0, 0.0f);
  _animator->Advance(0.3f);
  EXPECT_EQ(probe->calls.size(), 1u);
}

TEST_F(AnimatorTest, BadNamesAndTypesChangeNothing) {
  _animator->SetFloat("Nope", 1.0f);
  // Speed is a float parameter, so setting it as an integer is ignored and not converted.
  _animator->SetInteger("Speed", 3);
  EXPECT_FLOAT_EQ(_animator->GetFloat("Speed"), 0.0f);
  _animator->Play("Nowhere");
  _animator->Advance(0.1f);
  EXPECT_TRUE(In("Idle"));
  // The controller has three parameters. Unlike an unknown name, an index out of range throws.
  EXPECT_THROW(_animator->GetParameter(9), IndexError);
  _animator->SetRuntimeAnimatorController(nullptr);
  // Without a controller, advancing does nothing and the animator reports no layers.
  _animator->Advance(0.1f);
  EXPECT_FALSE(_animator->GetIsInitialized());
  EXPECT_EQ(_animator->GetLayerCount(), 0);
}

}  // namespace
}  // namespace velk::test
