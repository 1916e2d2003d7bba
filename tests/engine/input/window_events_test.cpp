#include "engine/input/window_events.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "engine/device/device.h"
#include "engine/input/input.h"

namespace velk::test {
namespace {

// The window layer's keys, through SDL's own queue with its window-less video driver.
class WindowEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SetDevice(std::make_unique<DesktopDevice>(true));
    Input::Reset();
  }
  void TearDown() override {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SetDevice(nullptr);
    Input::Reset();
  }
  static void Press(SDL_Keycode key, Uint16 mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    WindowEvents::Pump();
  }
};

TEST_F(WindowEventsTest, ControlQQuitsAndALoneQOrEscapeDoesNot) {
  Press(SDLK_q, KMOD_NONE);
  Press(SDLK_ESCAPE, KMOD_NONE);
  EXPECT_FALSE(CurrentDevice().QuitRequested()) << "Escape is the game's back key";
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  Press(SDLK_q, KMOD_LCTRL);
  EXPECT_TRUE(CurrentDevice().QuitRequested());
}

}  // namespace
}  // namespace velk::test
