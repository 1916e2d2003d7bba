// Pieces shared by the animation tests: a stepped frame clock, clips built from keys, and a
// component that receives clip events and carries animatable values.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/base/clock.h"
#include "engine/math/color.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_manager.h"

namespace velk::test {

/// Notes the clip events it receives, and has a field and a property for curves to drive.
class VELK_REFLECT EventProbe : public Component {
 public:
  void Step();
  void Hit(float power);
  void Say(const std::string& text);
  void Whole(const AnimationEvent& event);

  VELK_PROPERTY Color GetTint() const { return _tint; }
  VELK_PROPERTY void SetTint(Color tint);
  /// An accessor pair that is no property: curves reach it through its methods.
  float GetGlow() const { return _glow; }
  void SetGlow(float glow);

  VELK_FIELD float level = 0.0f;
  VELK_FIELD std::vector<std::string> calls;
  VELK_FIELD int tintWrites = 0;

 private:
  Color _tint = Color::White();
  float _glow = 0.0f;
};

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::SetSource(&_clock);
    Time::SetFixedStep(1.0f / 30.0f);
  }
  void TearDown() override {
    SceneManager::Reset();
    ObjectHeap::FlushFrameEnd();
    Time::SetFixedStep(0.0f);
    Time::SetSource(nullptr);
  }

  ManualTimeSource _clock;
};

/// A clip that moves its root's local x along straight segments through (time, x) points.
Ref<AnimationClip> MoveX(const std::string& name, std::vector<std::pair<float, float>> points,
                         WrapMode wrap = WrapMode::Default);

}  // namespace velk::test
