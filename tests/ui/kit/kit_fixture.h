// The kit's tests: a clean UI world with an event system fed by injected touches, frames of
// 1/30 s, and a clock that starts well after start-up so the first click is never too early.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../engine/ui/ui_fixture.h"
#include "engine/gfx/rgba_image.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/sprite_atlas.h"

namespace velk::test {

class KitTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Input::Reset();
    // The frame hooks live in the scene world, which each test starts afresh; the tweens hook
    // themselves again with the first one made, and the test installs the touches' hook.
    SceneManager::Reset();
    FrameLoop::Hook(FramePhase::BeforeUpdate) += +[] { Input::BeginFrame(); };
    _clock.Advance(10.0);
    SceneObject::Create("events")->AddComponent<EventSystem>();
  }
  void TearDown() override {
    TweenManager::KillAll();
    Input::Reset();
    UITest::TearDown();
  }

  /// One finger event, then one frame.
  void Touch(TouchPhase phase, Vector2 at, int finger = 0) {
    Input::InjectTouch(finger, phase, at);
    Frame();
  }
  /// A press and a release one frame apart.
  void Tap(Vector2 at) {
    Touch(TouchPhase::Began, at);
    Touch(TouchPhase::Ended, at);
  }
  /// Lets `seconds` pass without frames (as between two taps).
  void Wait(double seconds) { _clock.Advance(seconds); }

  /// A rectangle centred on `centre` in screen pixels, under `parent`; the object starts
  /// inactive so that components can be set up before they wake.
  static SceneObject* Box(const std::string& name, Vector2 size, Vector2 centre,
                          Transform* parent = nullptr) {
    RectTransform* rect = MakeRect(name, parent, size);
    rect->SetPosition({centre.x, centre.y, 0.0f});
    rect->GetSceneObject()->SetActive(false);
    return rect->GetSceneObject();
  }

  static RgbaImage Solid(int width, int height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width * height * 4), 255);
    return image;
  }
  /// An atlas holding a square sprite for each name.
  static Ref<SpriteAtlas> Atlas(const std::vector<std::string>& names, int size = 8) {
    Ref<SpriteAtlas> atlas = MakeRef<SpriteAtlas>(64);
    for (const std::string& name : names)
      atlas->Add(name, Solid(size, size));
    return atlas;
  }
};

/// Counts the calls of a listener and keeps the arguments it got.
template <class... A>
struct Calls {
  Ref<Object> owner = MakeRef<Object>();
  std::vector<std::tuple<A...>> got;
  Delegate<void(A...)> Listener() {
    return Delegate<void(A...)>::Closure(owner.Get(), [this](A... a) { got.emplace_back(a...); });
  }
  int Count() const { return int(got.size()); }
};

}  // namespace velk::test
