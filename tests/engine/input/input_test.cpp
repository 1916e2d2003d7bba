#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/input/screen.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"

namespace velk::test {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override {
    Input::Reset();
    Input::SetMultiTouchEnabled(true);
  }

  /// The frame's touches as "id:phase" words, in list order.
  static std::string Frame() {
    Input::BeginFrame();
    std::string out;
    for (const Touch& t : Input::Touches()) {
      static const char* names[] = {"B", "M", "S", "E", "C"};
      if (!out.empty()) out += ' ';
      out += std::to_string(t.fingerId) + ":" + names[static_cast<int>(t.phase)];
    }
    return out;
  }
};

TEST_F(InputTest, FingerPhasesFollowEventsAndNeverBeginAndEndInOneFrame) {
  Input::InjectTouch(3, TouchPhase::Began, {10, 10});
  Input::InjectTouch(3, TouchPhase::Moved, {14, 13});
  Input::InjectTouch(3, TouchPhase::Ended, {20, 10});
  // The finger begins where it went down; its move and its end wait for the next frame. Before,
  // the move was folded into the frame of the down, and the press was picked where the finger had
  // got to: a quick drag off a button started beside it.
  EXPECT_EQ(Frame(), "3:B");
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 10));
  EXPECT_EQ(Frame(), "3:E");
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(20, 10));
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 0));
  // An ended touch is listed for its own frame only.
  EXPECT_EQ(Frame(), "");
  EXPECT_FALSE(Input::AnyTouch());
}

TEST_F(InputTest, HeldFingersAreStationaryAndMovesAddUp) {
  Input::InjectTouch(1, TouchPhase::Began, {0, 0});
  EXPECT_EQ(Frame(), "1:B");
  EXPECT_EQ(Frame(), "1:S");
  Input::InjectTouch(1, TouchPhase::Moved, {5, 0});
  Input::InjectTouch(1, TouchPhase::Moved, {8, 4});
  EXPECT_EQ(Frame(), "1:M");
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(8, 4));
  EXPECT_EQ(Frame(), "1:S");
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));
  Input::InjectTouch(1, TouchPhase::Canceled, {8, 4});
  EXPECT_EQ(Frame(), "1:C");
  EXPECT_THROW(Input::GetTouch(1), IndexError);
}

TEST_F(InputTest, TwoFingersAndTheSingleTouchSwitch) {
  Input::InjectTouch(1, TouchPhase::Began, {0, 0});
  Input::InjectTouch(2, TouchPhase::Began, {50, 0});
  EXPECT_EQ(Frame(), "1:B 2:B");
  Input::SetMultiTouchEnabled(false);
  EXPECT_EQ(Frame(), "1:S");
  Input::InjectTouch(1, TouchPhase::Ended, {0, 0});
  EXPECT_EQ(Frame(), "1:E");
  // With the first finger gone the other one is the single touch.
  EXPECT_EQ(Frame(), "2:S");
}

TEST_F(InputTest, TheMouseIsFingerZeroAndTheWheelAPinch) {
  Input::InjectMouseMove({100, 100});
  EXPECT_EQ(Frame(), "");
  Input::InjectMouseButton(true, {100, 100});
  Input::InjectMouseMove({110, 100});
  EXPECT_EQ(Frame(), "0:B");
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 100));
  EXPECT_TRUE(Input::GetMouseButton(0));
  Input::InjectMouseButton(false, {110, 100});
  EXPECT_EQ(Frame(), "0:E");

  Input::InjectScroll(1);
  const int a = Input::kPinchFingerId;
  const std::string began = std::to_string(a) + ":B " + std::to_string(a + 1) + ":B";
  // The fingers go down where they start, so that the game can measure them; the notch that
  // brought them moves them in the next frame.
  EXPECT_EQ(Frame(), began);
  auto spread = [] { return Input::GetTouch(1).position.y - Input::GetTouch(0).position.y; };
  EXPECT_FLOAT_EQ(spread(), 2 * Input::kPinchStartSpread);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 110);
  EXPECT_EQ(Frame(), std::to_string(a) + ":M " + std::to_string(a + 1) + ":M");
  EXPECT_FLOAT_EQ(spread(), 2 * Input::kPinchStartSpread * Input::kPinchStepFactor);
  Input::InjectScroll(-2);
  Frame();
  EXPECT_LT(spread(), 2 * Input::kPinchStartSpread);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The fingers lift a few idle frames after the last notch.
  std::string last;
  for (int i = 0; i < Input::kPinchIdleFrames; ++i)
    last = Frame();
  EXPECT_EQ(last, std::to_string(a) + ":E " + std::to_string(a + 1) + ":E");
  EXPECT_EQ(Frame(), "");
}

// A long turn either way keeps the fingers on the screen and apart, and every notch reaches the
// game as fingers that part or close, also at the edge of the screen.
TEST_F(InputTest, ALongTurnOfTheWheelPinchesOnTheScreenNotchByNotch) {
  constexpr int kWidth = 540;
  constexpr int kHeight = 960;
  Screen::SetSize(kWidth, kHeight);
  struct Case {
    Vector2 mouse;
    float notch;
  };
  for (const Case& c :
       {Case{{270, 480}, 1}, Case{{270, 480}, -1}, Case{{20, 900}, 1}, Case{{520, 30}, -1}}) {
    SCOPED_TRACE(testing::Message() << c.mouse.x << "," << c.mouse.y << " by " << c.notch);
    Input::Reset();
    Input::InjectMouseMove(c.mouse);
    int pinchingFrames = 0;
    float previous = -1;
    for (int frame = 0; frame < 120; ++frame) {
      Input::InjectScroll(c.notch);
      Input::BeginFrame();
      if (Input::TouchCount() != 2) continue;
      const Touch first = Input::GetTouch(0);
      const Touch second = Input::GetTouch(1);
      for (const Touch& t : {first, second}) {
        EXPECT_FLOAT_EQ(t.position.x, c.mouse.x);
        EXPECT_GE(t.position.y, 0);
        EXPECT_LE(t.position.y, kHeight);
      }
      const float spread = second.position.y - first.position.y;
      EXPECT_GT(spread, 0);
      if (first.phase == TouchPhase::Moved) {
        ++pinchingFrames;
        EXPECT_EQ(spread > previous, c.notch > 0) << "frame " << frame;
      }
      previous = spread;
    }
    // Only the frames that put fingers down or lift them do not pinch.
    EXPECT_GT(pinchingFrames, 80);
  }
  Screen::SetSize(0, 0);
}

// Where the interface takes the wheel its notches stay a scroll; elsewhere they pinch, and a pinch
// under way keeps them when the mouse moves over the interface.
TEST_F(InputTest, TheInterfaceUnderTheMouseTakesTheWheelFromThePinch) {
  Input::SetWheelClaim(+[](Vector2 at) { return at.y > 500; });
  Input::InjectMouseMove({100, 600});
  Input::InjectScroll(2);
  EXPECT_EQ(Frame(), "");
  EXPECT_TRUE(Input::WheelClaimed());
  EXPECT_FLOAT_EQ(Input::MouseScrollDelta(), 2);
  EXPECT_EQ(Frame(), "");
  EXPECT_FALSE(Input::WheelClaimed());

  const int a = Input::kPinchFingerId;
  Input::InjectMouseMove({100, 300});
  Input::InjectScroll(1);
  EXPECT_EQ(Frame(), std::to_string(a) + ":B " + std::to_string(a + 1) + ":B");
  EXPECT_FALSE(Input::WheelClaimed());
  Input::InjectMouseMove({100, 600});
  Input::InjectScroll(1);
  EXPECT_EQ(Frame(), std::to_string(a) + ":M " + std::to_string(a + 1) + ":M");
  EXPECT_FALSE(Input::WheelClaimed());

  // A reset forgets the input, not the claim's owner.
  Input::Reset();
  Input::InjectMouseMove({100, 600});
  Input::InjectScroll(1);
  EXPECT_EQ(Frame(), "");
  EXPECT_TRUE(Input::WheelClaimed());
  Input::SetWheelClaim(nullptr);
  Input::InjectScroll(1);
  EXPECT_EQ(Frame(), std::to_string(a) + ":B " + std::to_string(a + 1) + ":B");
}

TEST_F(InputTest, TextAndKeysLastOneFrame) {
  Input::InjectText("ab");
  Input::InjectText("\xe0\xb8\x81");
  Input::InjectKey(KeyCode::Backspace);
  Input::BeginFrame();
  EXPECT_EQ(Input::InputString(), "ab\xe0\xb8\x81");
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Backspace));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
  Input::BeginFrame();
  EXPECT_EQ(Input::InputString(), "");
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Backspace));
}

TEST_F(InputTest, InstalledInputFeedsEveryFrameOnceAlsoAfterTheSceneLayerIsReset) {
  for (int layer = 0; layer < 2; ++layer) {
    Input::Install();
    Input::Install();  // a second frame start would have taken the text again
    Input::InjectText("x");
    FrameLoop::Tick();
    EXPECT_EQ(Input::InputString(), "x") << "scene layer " << layer;
    // The reset drops the frame loop's hooks with the layer.
    SceneManager::Reset();
  }
}

TEST(ScreenTest, SafeAreaStaysInsideTheScreen) {
  Screen::SetSize(1080, 2340);
  Screen::SetSafeAreaInsets(0, 0, 90, 40);
  const Rect safe = Screen::SafeArea();
  EXPECT_EQ(safe.x, 0);
  EXPECT_EQ(safe.y, 40);
  EXPECT_EQ(safe.height, 2340 - 130);
  Screen::SetSafeAreaInsets(2000, 0, -5, 0);
  EXPECT_EQ(Screen::SafeArea().width, 0);
  Screen::SetSafeAreaInsets(0, 0, 0, 0);
  Screen::SetSize(0, 0);
}

}  // namespace
}  // namespace velk::test
