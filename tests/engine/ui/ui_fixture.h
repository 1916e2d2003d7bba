// The scene tests' clean world, with frames that move the clock by 1/30 s and a helper that
// builds rectangles.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../scene/scene_fixture.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace velk::test {

class UITest : public SceneTest {
 protected:
  /// Advances the clock by one step and runs a frame.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      _clock.Advance(1.0 / 30.0);
      SceneTest::Frame();
    }
  }
  /// A rectangle of `size` whose pivot sits at `position` in its parent (centred anchors).
  static RectTransform* MakeRect(const std::string& name, Transform* parent, Vector2 size,
                                 Vector2 position = {}) {
    SceneObject* object = RectTransform::CreateObject(name, parent);
    auto* rect = static_cast<RectTransform*>(object->GetTransform());
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
  }
};

}  // namespace velk::test
