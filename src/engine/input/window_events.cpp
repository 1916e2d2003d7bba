/*
 * Drains SDL's event queue and translates each event into calls on `Input`, the frame loop, the
 * graphics device or the current device. `Pump` first brings SDL's screen saver and text entry
 * into line with what the game last asked for, then hands the events one by one to `Handle`.
 * Positions are turned into bottom-left pixels on the way, and SDL's keys and finger ids into the
 * game's own. The state between calls is a few flags and the map of fingers that are down, all
 * without locks, so everything here belongs on one thread.
 */
#include "engine/input/window_events.h"

#include <SDL.h>

#include <cmath>
#include <map>

#include "engine/device/device.h"
#include "engine/gfx/device.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/scene/frame_loop.h"

namespace velk {
namespace {

// The state last sent to the frame loop; `SetPaused` changes it and is what keeps pauses and
// resumes alternating.
bool gPaused = false;
bool gRunInBackground = false;
// Only a wish: `Pump` applies it, so it can be set before SDL's video is running.
bool gKeepScreenOn = false;
// SDL's finger ids are large and per device; the game sees small ones from 1 (0 is the mouse).
std::map<SDL_FingerID, int> gFingers;

// Gives a new finger the lowest free number: with 1 and 2 down, lifting 1 lets the next finger be
// 1 again. Only a finger going down may create an entry; a move or lift of an unknown id gets -1,
// which the caller drops.
int FingerFor(SDL_FingerID id, bool create) {
  if (auto it = gFingers.find(id); it != gFingers.end()) return it->second;
  if (!create) return -1;
  int next = 1;
  auto taken = [&](int finger) {
    for (const auto& [sdl, ours] : gFingers)
      if (ours == finger) return true;
    return false;
  };
  while (taken(next))
    ++next;
  gFingers[id] = next;
  return next;
}

// Window coordinates start at the top left in window points; the game's start at the bottom left in
// drawable pixels.
Vector2 ToScreen(SDL_Window* window, float x, float y) {
  int pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
  SDL_GetWindowSize(window, &pointsW, &pointsH);
  SDL_GL_GetDrawableSize(window, &pixelsW, &pixelsH);
  // The two sizes differ on high-density displays. In a window of 400x300 points with 800x600
  // pixels, the point (100, 50) becomes (200, 600 - 100) = (200, 500). A zero window size falls
  // back to a scale of 1 rather than dividing by zero.
  const float sx = pointsW > 0 ? static_cast<float>(pixelsW) / static_cast<float>(pointsW) : 1.0f;
  const float sy = pointsH > 0 ? static_cast<float>(pixelsH) / static_cast<float>(pointsH) : 1.0f;
  return {x * sx, static_cast<float>(pixelsH) - y * sy};
}

// Minimising a window can also take its focus, and coming back can report both again; the early
// return makes each such pair a single notice.
void SetPaused(bool paused) {
  if (paused == gPaused) return;
  gPaused = paused;
  FrameLoop::SendAppPause(paused);
}

// The keypad's enter counts as Return, and the phone's back button as Escape. Keys the game has no
// use for become `None`.
KeyCode KeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_F1:
      return KeyCode::F1;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_w:
      return KeyCode::W;
    case SDLK_a:
      return KeyCode::A;
    case SDLK_s:
      return KeyCode::S;
    case SDLK_d:
      return KeyCode::D;
    case SDLK_q:
      return KeyCode::Q;
    case SDLK_e:
      return KeyCode::E;
    case SDLK_r:
      return KeyCode::R;
    default:
      return KeyCode::None;
  }
}

/// The editing shortcut of a key pressed with control (or command); other keys as they are.
KeyCode ShortcutOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_a:
      return KeyCode::SelectAll;
    case SDLK_c:
      return KeyCode::Copy;
    case SDLK_x:
      return KeyCode::Cut;
    case SDLK_v:
      return KeyCode::Paste;
    default:
      return KeyOf(key);
  }
}

void Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      CurrentDevice().RequestQuit();
      break;
    case SDL_APP_LOWMEMORY:
      FrameLoop::SendLowMemory();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      SetPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      SetPaused(false);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          SDL_Window* window = SDL_GetWindowFromID(event.window.windowID);
          int w = 0, h = 0;
          if (window) SDL_GL_GetDrawableSize(window, &w, &h);
          // The size is asked for in drawable pixels because the event carries window units. A
          // zero size, as when the window is already gone, never reaches the device.
          if (GraphicsDevice* device = GraphicsDevice::Current(); device && w > 0 && h > 0)
            device->Resize(w, h);
          break;
        }
        // The release loop below runs up to `KeyCode::R`, the last value of the enum; a key added
        // after it needs the bound moved as well.
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys let go of in another window never come up in this one.
          for (int key = 0; key <= static_cast<int>(KeyCode::R); ++key)
            Input::InjectKeyHeld(static_cast<KeyCode>(key), false);
          SetPaused(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          SetPaused(false);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          CurrentDevice().RequestQuit();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Mouse events that SDL makes up from touches are dropped, since the same finger already
      // arrives as a finger event and would be counted twice.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      SDL_Window* window = SDL_GetWindowFromID(event.button.windowID);
      if (!window) break;
      Input::InjectMouseButton(
          event.type == SDL_MOUSEBUTTONDOWN,
          ToScreen(window, static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      break;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      SDL_Window* window = SDL_GetWindowFromID(event.motion.windowID);
      if (!window) break;
      Input::InjectMouseMove(
          ToScreen(window, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
      const float notches = event.wheel.preciseY;
      // A flipped ("natural") wheel reports the opposite sign; turning it back keeps positive as
      // away from the user.
      Input::InjectScroll(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const bool down = event.type == SDL_FINGERDOWN;
      const int finger = FingerFor(event.tfinger.fingerId, down);
      if (finger < 0) break;
      SDL_Window* window = SDL_GetWindowFromID(event.tfinger.windowID);
      int w = 0, h = 0;
      if (window) SDL_GL_GetDrawableSize(window, &w, &h);
      // SDL gives finger positions as fractions of the window from the top left: y 0.25 on a
      // height of 2000 becomes 1500 from the bottom. Without a window the position is (0, 0), but
      // the event still goes on, so a lift is not lost.
      const Vector2 position(event.tfinger.x * static_cast<float>(w),
                             (1.0f - event.tfinger.y) * static_cast<float>(h));
      if (event.type == SDL_FINGERUP) {
        // The number was copied into `finger` above, so the entry can go now and free it for the
        // next touch.
        gFingers.erase(event.tfinger.fingerId);
        Input::InjectTouch(finger, TouchPhase::Ended, position);
      } else {
        Input::InjectTouch(finger, down ? TouchPhase::Began : TouchPhase::Moved, position);
      }
      break;
    }
    case SDL_TEXTINPUT:
      Input::InjectText(event.text.text);
      break;
    case SDL_KEYDOWN: {
      Input::SetShiftHeld((event.key.keysym.mod & KMOD_SHIFT) != 0);
      const bool command = (event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
      // The desktop's quit shortcut, as the window's close button.
      if (command && event.key.keysym.sym == SDLK_q) {
        CurrentDevice().RequestQuit();
        break;
      }
      // With control or command held, A arrives as `SelectAll` and not as the letter. The held
      // state is left alone in that case, so a shortcut does not also steer the game.
      const KeyCode key = command ? ShortcutOf(event.key.keysym.sym) : KeyOf(event.key.keysym.sym);
      if (key != KeyCode::None) Input::InjectKey(key);
      if (!command) Input::InjectKeyHeld(KeyOf(event.key.keysym.sym), true);
      break;
    }
    case SDL_KEYUP:
      Input::SetShiftHeld((event.key.keysym.mod & KMOD_SHIFT) != 0);
      // Released whatever modifiers are down, so a key pressed alone and let go with control held
      // does not stay held.
      Input::InjectKeyHeld(KeyOf(event.key.keysym.sym), false);
      break;
    default:
      break;
  }
}

}  // namespace

void WindowEvents::Pump() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  // Stops SDL from turning touches into mouse events, which would show one finger as finger 0 too.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // Equal values mean a mismatch: wanting the screen on while the saver is enabled, or not wanting
  // it while the saver is disabled. SDL is called only then.
  if (gKeepScreenOn == (SDL_IsScreenSaverEnabled() == SDL_TRUE)) {
    if (gKeepScreenOn) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }
  if (Input::TextInputActive() != (SDL_IsTextInputActive() == SDL_TRUE)) {
    if (Input::TextInputActive()) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0)
    Handle(event);
}

bool WindowEvents::Paused() { return gPaused; }

void WindowEvents::KeepScreenOn(bool on) { gKeepScreenOn = on; }

void WindowEvents::SetRunInBackground(bool run) { gRunInBackground = run; }

}  // namespace velk
