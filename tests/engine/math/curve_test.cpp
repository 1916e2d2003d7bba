/*
 * Checks that curves and gradients evaluate to hand-worked values between their keys, beyond their
 * ends and before keys are set. Each test builds its own curve or gradient, so the tests share no
 * state. Within the editing test, though, the expected indices depend on the key order left by the
 * calls before them.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "engine/math/animation_curve.h"
#include "engine/math/gradient.h"

namespace velk {
namespace {

TEST(AnimationCurve, HermiteSegmentsAndTheirEnds) {
  const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 10);
  EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 2.5f);
  EXPECT_FLOAT_EQ(line.Evaluate(2), 10);
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);  // 3s^2 - 2s^3
  // A step: an infinite out tangent holds the value until the next key.
  AnimationCurve step({Keyframe(0, 1, 0, std::numeric_limits<float>::infinity()), Keyframe(1, 5)});
  EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1);
  EXPECT_FLOAT_EQ(step.Evaluate(1), 5);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0);
  EXPECT_FLOAT_EQ(AnimationCurve({Keyframe(1, 7)}).Evaluate(-4), 7);
}

TEST(AnimationCurve, WrapModes) {
  struct Case {
    WrapMode mode;
    float time;
    float expected;
  };
  // The line rises 5 per unit of time from 0 to 2. Loop reads time 2.5 at 0.5 and -0.5 at 1.5;
  // PingPong mirrors instead, reading 2.5 at 1.5 and -0.5 at 0.5.
  const Case cases[] = {
      {WrapMode::Clamp, 5.0f, 10.0f},    {WrapMode::Clamp, -1.0f, 0.0f},
      {WrapMode::Once, 3.0f, 10.0f},     {WrapMode::Loop, 2.5f, 2.5f},
      {WrapMode::Loop, -0.5f, 7.5f},     {WrapMode::PingPong, 2.5f, 7.5f},
      {WrapMode::PingPong, -0.5f, 2.5f},
  };
  for (const Case& c : cases) {
    AnimationCurve curve = AnimationCurve::Linear(0, 0, 2, 10);
    curve.SetPreWrapMode(c.mode);
    curve.SetPostWrapMode(c.mode);
    EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f) << int(c.mode) << " " << c.time;
  }
}

TEST(AnimationCurve, EditingKeys) {
  AnimationCurve curve;
  EXPECT_EQ(curve.AddKey(1, 1), 0);
  EXPECT_EQ(curve.AddKey(0, 0), 0);
  EXPECT_EQ(curve.AddKey(2, 0), 2);
  // Key times are unique: a second key at time 1 is refused with -1 and the length stays 3.
  EXPECT_EQ(curve.AddKey(1, 3), -1);
  EXPECT_EQ(curve.Length(), 3);
  // The middle key was added before its neighbours; smoothing now gives it their slope.
  curve.SmoothTangents(1, 0);
  EXPECT_FLOAT_EQ(curve[1].outTangent, 0.0f);
  EXPECT_EQ(curve.MoveKey(0, Keyframe(3, 4)), 2);
  EXPECT_FLOAT_EQ(curve[0].time, 1);
  // A refused move returns the key's own index and drops nothing, so the removal below goes from
  // three keys to two.
  EXPECT_EQ(curve.MoveKey(0, Keyframe(2, 9)), 0) << "a key at that time already exists";
  curve.RemoveKey(0);
  EXPECT_EQ(curve.Length(), 2);
  EXPECT_THROW(curve.RemoveKey(5), IndexError);
  EXPECT_THROW(curve[-1], IndexError);
}

TEST(Gradient, BlendAndFixedKeys) {
  Gradient gradient;
  EXPECT_EQ(gradient.Evaluate(0.3f), Color::White());
  // Keys may be given out of time order. Alpha has its own keys, value first and time second, so
  // it falls from 1 to 0 by time 0.5 and stays there while the colour goes on blending.
  gradient.SetKeys({{Color::Blue(), 1.0f}, {Color::Red(), 0.0f}}, {{0.0f, 0.5f}, {1.0f, 0.0f}});
  EXPECT_EQ(gradient.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 0.0f));
  EXPECT_EQ(gradient.Evaluate(-1.0f), Color(1, 0, 0, 1));
  EXPECT_EQ(gradient.Evaluate(0.75f), Color(0.25f, 0, 0.75f, 0.0f));
  EXPECT_EQ(gradient.Evaluate(0.25f), Color(0.75f, 0, 0.25f, 0.5f));
  gradient.SetMode(GradientMode::Fixed);
  // Fixed mode takes the next key instead of blending: at 0.25 that is blue at 1.0 and alpha 0 at
  // 0.5.
  EXPECT_EQ(gradient.Evaluate(0.25f), Color(0, 0, 1, 0));
}

}  // namespace
}  // namespace velk
