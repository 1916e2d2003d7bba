#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/input/screen.h"
#include "engine/scene/frame_loop.h"

namespace velk {
namespace {

enum class RawKind : uint8_t { Down, Move, Up, Cancel };

struct RawTouch {
  int fingerId;
  RawKind kind;
  Vector2 position;
};

struct Tracked {
  Touch touch;
  float lastChange = 0;
};

struct Pinch {
  bool active = false;
  float spread = Input::kPinchStartSpread;
  /// The widest spread of this pinch; past either end the fingers lift and a fresh pinch goes on.
  float widest = Input::kPinchStartSpread * Input::kPinchSpreadRange;
  Vector2 centre;
  int idleFrames = 0;
  /// Notches that wait for the fingers to have gone down in an earlier frame.
  float carried = 0;
};

struct State {
  std::deque<RawTouch> queue;
  std::vector<Tracked> tracked;
  std::vector<Touch> touches;
  bool multiTouch = true;
  bool textInput = false;
  Vector2 mouse;
  bool mouseDown = false;
  float pendingScroll = 0;
  float scroll = 0;
  std::string pendingText;
  std::string text;
  std::vector<KeyCode> pendingKeys;
  bool shift = false;
  std::vector<KeyCode> keys;
  std::vector<KeyCode> held;
  Pinch pinch;
  int firstFinger = -1;
  bool wheelClaimed = false;
};

State& S() {
  static State state;
  return state;
}

// Outside the state: a reset forgets input, not who installed the claim.
Input::WheelClaim gWheelClaim = nullptr;

Tracked* Find(int fingerId) {
  for (Tracked& t : S().tracked)
    if (t.touch.fingerId == fingerId) return &t;
  return nullptr;
}

bool Ending(TouchPhase phase) {
  return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

void Queue(int fingerId, RawKind kind, Vector2 position) {
  S().queue.push_back({fingerId, kind, position});
}

// A mouse on the screen's edge still pinches, with fingers partly off it.
constexpr float kNarrowestWidestSpread = 8.0f;

Vector2 PinchFinger(const Pinch& pinch, float side) {
  return pinch.centre + Vector2(0, side * pinch.spread);
}

void QueuePinch(RawKind kind) {
  const Pinch& pinch = S().pinch;
  Queue(Input::kPinchFingerId, kind, PinchFinger(pinch, -1));
  Queue(Input::kPinchFingerId + 1, kind, PinchFinger(pinch, 1));
}

// Fingers that a pinch of this spread can place on the screen about `centre`: above and below it,
// as games ignore touches in bands along the screen's sides.
float WidestSpread(Vector2 centre) {
  float widest = Input::kPinchStartSpread * Input::kPinchSpreadRange;
  const int height = Screen::Height();
  if (height > 0) widest = std::min(widest, std::min(centre.y, float(height) - centre.y));
  return std::max(widest, kNarrowestWidestSpread);
}

// The wheel plays two fingers that part or close around the mouse, one step per frame. The fingers
// go down in one frame and move from the next, so that the game measures them before they move.
void AdvancePinch(float notches) {
  Pinch& pinch = S().pinch;
  notches += pinch.carried;
  pinch.carried = 0;
  if (notches != 0) {
    if (!pinch.active) {
      pinch.active = true;
      pinch.centre = S().mouse;
      pinch.widest = WidestSpread(pinch.centre);
      pinch.spread = pinch.widest / Input::kPinchSpreadRange;
      pinch.idleFrames = 0;
      pinch.carried = notches;
      QueuePinch(RawKind::Down);
      return;
    }
    const float spread = pinch.spread * std::pow(Input::kPinchStepFactor, notches);
    const float narrowest = pinch.widest / (Input::kPinchSpreadRange * Input::kPinchSpreadRange);
    if (spread > pinch.widest || spread < narrowest) {
      // The fingers would leave the screen or meet: lift them, and let a fresh pinch take the
      // notches. Moving them first to the bound keeps the part of the step that fits.
      const float bound = spread > pinch.widest ? pinch.widest : narrowest;
      const float fitted = std::log(bound / pinch.spread) / std::log(Input::kPinchStepFactor);
      pinch.spread = bound;
      QueuePinch(RawKind::Move);
      QueuePinch(RawKind::Up);
      pinch.active = false;
      pinch.carried = notches - fitted;
      return;
    }
    pinch.spread = spread;
    QueuePinch(RawKind::Move);
    pinch.idleFrames = 0;
  } else if (pinch.active && ++pinch.idleFrames >= Input::kPinchIdleFrames) {
    pinch.active = false;
    QueuePinch(RawKind::Up);
  }
}

}  // namespace

void Input::Install() {
  // A reset of the scene layer drops its hooks, so look rather than remember.
  auto& hook = FrameLoop::Hook(FramePhase::BeforeUpdate);
  if (!hook.Contains(&Input::BeginFrame)) hook.Add(&Input::BeginFrame);
}

void Input::BeginFrame() {
  State& s = S();
  const float now = Time::UnscaledTime();

  // Ended touches were listed for their frame; the rest hold still unless an event moves them.
  std::erase_if(s.tracked, [](const Tracked& t) { return Ending(t.touch.phase); });
  for (Tracked& t : s.tracked) {
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = Vector2();
  }

  s.scroll = s.pendingScroll;
  s.pendingScroll = 0;
  // Over the interface the notches stay the interface's; a pinch under way takes them wherever
  // the mouse has gone since it began.
  s.wheelClaimed = s.scroll != 0 && !s.pinch.active && gWheelClaim && gWheelClaim(s.mouse);
  AdvancePinch(s.wheelClaimed ? 0 : s.scroll);

  // Take events in order; a finger that began or ended in this frame keeps its later events, and
  // everything behind them for that finger, for the next frame.
  std::vector<int> held;
  std::deque<RawTouch> later;
  while (!s.queue.empty()) {
    const RawTouch raw = s.queue.front();
    s.queue.pop_front();
    if (std::find(held.begin(), held.end(), raw.fingerId) != held.end()) {
      later.push_back(raw);
      continue;
    }
    Tracked* t = Find(raw.fingerId);
    switch (raw.kind) {
      case RawKind::Down: {
        if (t) {
          // A down for a finger that is still down: it was lost; end it first.
          if (t->touch.phase == TouchPhase::Began || Ending(t->touch.phase)) {
            held.push_back(raw.fingerId);
            later.push_back(raw);
            break;
          }
          t->touch.phase = TouchPhase::Canceled;
          held.push_back(raw.fingerId);
          later.push_back(raw);
          break;
        }
        Tracked fresh;
        fresh.touch.fingerId = raw.fingerId;
        fresh.touch.position = raw.position;
        fresh.touch.phase = TouchPhase::Began;
        fresh.lastChange = now;
        s.tracked.push_back(fresh);
        break;
      }
      case RawKind::Move:
        if (!t || Ending(t->touch.phase)) break;
        if (t->touch.phase == TouchPhase::Began) {
          // A finger is listed where it went down in the frame it began, which is where the game
          // picks what it pressed; its moves follow in the next frame.
          held.push_back(raw.fingerId);
          later.push_back(raw);
          break;
        }
        t->touch.phase = TouchPhase::Moved;
        t->touch.deltaPosition += raw.position - t->touch.position;
        t->touch.position = raw.position;
        break;
      case RawKind::Up:
      case RawKind::Cancel:
        if (!t || Ending(t->touch.phase)) break;
        if (t->touch.phase == TouchPhase::Began) {
          held.push_back(raw.fingerId);
          later.push_back(raw);
          break;
        }
        t->touch.deltaPosition += raw.position - t->touch.position;
        t->touch.position = raw.position;
        t->touch.phase = raw.kind == RawKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        break;
    }
  }
  s.queue = std::move(later);

  // The first finger down is the one that a single-touch game sees.
  if (s.firstFinger >= 0 && !Find(s.firstFinger)) s.firstFinger = -1;
  if (s.firstFinger < 0 && !s.tracked.empty()) s.firstFinger = s.tracked.front().touch.fingerId;

  s.touches.clear();
  for (Tracked& t : s.tracked) {
    if (t.touch.phase != TouchPhase::Stationary) {
      t.touch.deltaTime = now - t.lastChange;
      t.lastChange = now;
    }
    if (!s.multiTouch && t.touch.fingerId != s.firstFinger) continue;
    s.touches.push_back(t.touch);
  }

  s.text = std::move(s.pendingText);
  s.pendingText.clear();
  s.keys = std::move(s.pendingKeys);
  s.pendingKeys.clear();
}

void Input::Reset() {
  State& s = S();
  const bool textInput = s.textInput;
  s = State();
  s.textInput = textInput;
}

int Input::TouchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  CheckIndex(index, S().touches.size(), "touch");
  return S().touches[static_cast<size_t>(index)];
}

std::span<const Touch> Input::Touches() { return S().touches; }

bool Input::MultiTouchEnabled() { return S().multiTouch; }
void Input::SetMultiTouchEnabled(bool enabled) { S().multiTouch = enabled; }

bool Input::AnyTouch() {
  for (const Touch& t : S().touches)
    if (!Ending(t.phase)) return true;
  return false;
}

Vector2 Input::MousePosition() { return S().mouse; }
bool Input::GetMouseButton(int button) { return button == 0 && S().mouseDown; }
float Input::MouseScrollDelta() { return S().scroll; }

void Input::SetWheelClaim(WheelClaim claim) { gWheelClaim = claim; }
bool Input::WheelClaimed() { return S().wheelClaimed; }

const std::string& Input::InputString() { return S().text; }

std::span<const KeyCode> Input::FrameKeys() { return S().keys; }

bool Input::GetKeyDown(KeyCode key) {
  const auto& keys = S().keys;
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool Input::GetKey(KeyCode key) {
  const auto& held = S().held;
  return std::find(held.begin(), held.end(), key) != held.end();
}

void Input::StartTextInput() {
  // The window layer starts the platform's text entry on its next pump.
  S().textInput = true;
}

void Input::StopTextInput() { S().textInput = false; }
bool Input::TextInputActive() { return S().textInput; }

void Input::InjectTouch(int fingerId, TouchPhase phase, Vector2 position) {
  switch (phase) {
    case TouchPhase::Began:
      Queue(fingerId, RawKind::Down, position);
      break;
    case TouchPhase::Moved:
      Queue(fingerId, RawKind::Move, position);
      break;
    case TouchPhase::Ended:
      Queue(fingerId, RawKind::Up, position);
      break;
    case TouchPhase::Canceled:
      Queue(fingerId, RawKind::Cancel, position);
      break;
    case TouchPhase::Stationary:
      break;
  }
}

void Input::InjectMouseButton(bool down, Vector2 position) {
  S().mouse = position;
  if (down == S().mouseDown) return;
  S().mouseDown = down;
  Queue(0, down ? RawKind::Down : RawKind::Up, position);
}

void Input::InjectMouseMove(Vector2 position) {
  S().mouse = position;
  if (S().mouseDown) Queue(0, RawKind::Move, position);
}

void Input::InjectScroll(float notches) {
  if (std::isfinite(notches)) S().pendingScroll += notches;
}

void Input::InjectText(std::string_view utf8) { S().pendingText.append(utf8); }
void Input::InjectKey(KeyCode key) { S().pendingKeys.push_back(key); }

void Input::InjectKeyHeld(KeyCode key, bool held) {
  if (key == KeyCode::None) return;
  std::vector<KeyCode>& keys = S().held;
  const auto found = std::find(keys.begin(), keys.end(), key);
  if (held && found == keys.end()) keys.push_back(key);
  if (!held && found != keys.end()) keys.erase(found);
}

bool Input::ShiftHeld() { return S().shift; }

void Input::SetShiftHeld(bool held) { S().shift = held; }

namespace {

bool HasSensor(SDL_SensorType type) {
  if (SDL_WasInit(SDL_INIT_SENSOR) == 0) return false;
  const int count = SDL_NumSensors();
  for (int i = 0; i < count; ++i) {
    if (SDL_SensorGetDeviceType(i) == type) return true;
  }
  return false;
}

}  // namespace

bool Input::SupportsGyroscope() { return HasSensor(SDL_SENSOR_GYRO); }

bool Input::SupportsAccelerometer() { return HasSensor(SDL_SENSOR_ACCEL); }

}  // namespace velk
