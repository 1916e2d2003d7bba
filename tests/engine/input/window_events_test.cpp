/*
 * Feeds made-up SDL key and window events through SDL's real queue and checks what arrives in
 * Input and in the current device. Press pushes one event and pumps it at once; a test then calls
 * BeginFrame before it asks for keys that went down in that frame.
 */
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
    // Has to be set before the video subsystem starts, because SDL picks its driver then; the 1
    // overwrites a value already in the environment.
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
  static void Press(SDL_Keycode key, Uint16 mod, bool down = true) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    // SDL_PushEvent gives 1 only when the event was queued; 0 means an event filter dropped it and
    // a negative value is an error.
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

TEST_F(WindowEventsTest, PlayKeysAreHeldFromDownToUpAndLetGoWhenTheWindowLosesFocus) {
  Press(SDLK_w, KMOD_NONE);
  Press(SDLK_SPACE, KMOD_NONE);
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W)) << "a press lasts one frame";
  EXPECT_TRUE(Input::GetKey(KeyCode::W)) << "holding lasts until the key comes up";
  Press(SDLK_w, KMOD_NONE, false);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  // With control the letters are editing shortcuts, not held play keys.
  Press(SDLK_a, KMOD_LCTRL);
  EXPECT_FALSE(Input::GetKey(KeyCode::A));

  // Space is still held and gets no key-up event, so only the loss of focus can release it.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&focus), 1);
  WindowEvents::Pump();
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

}  // namespace
}  // namespace velk::test
