/*
 * Runs a Lua scenario as a coroutine that drives the running client frame by frame. The embedded
 * chunk defines the global `drive`, whose functions call native helpers gathered in one table;
 * helpers that depend on the drive's surroundings go through the hooks. The constructor fills that
 * table, hands it to the chunk together with the scenario's source, and keeps the step function it
 * gets back. While the scenario runs, each `Step` resumes it up to its next yield and turns the
 * answer into a status. Screenshots are compared on the native side, pixel by pixel.
 */
#include "drive_scenario.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "engine/audio/audio_engine.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/heap.h"
#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/base/object_census.h"
#include "engine/gfx/device.h"
#include "engine/gfx/rgba_image.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"
#include "engine/math/rect.h"

namespace {

// The scenario's side of the drive: a function that receives the scenario's source, its chunk name,
// the wait limit and the native helpers, and returns the step function that the frame loop calls.
constexpr std::string_view kDriveChunk = R"lua(
return function(source, chunkName, waitLimit, native, resumeAfter)
local body = assert(load(source, "@" .. chunkName))
local drive = {}
local skipping = resumeAfter ~= ""

function drive.frames(count)
  for _ = 1, count or 1 do
    coroutine.yield()
  end
end

-- Waits for the login state, starts the game as the start screen's button would, and asserts that
-- the content was current (no update asked for) before the game began.
function drive.startGame()
  drive.wait(function() return Game ~= nil and Game.fsmState == 1 end)
  Game.boot.Begin()
  drive.wait(function() return Game.boot.step == "game" or Game.boot.step == "prompt" end)
  assert(Game.boot.step == "game", "the sample's content is current")
  drive.frames(10)
end

function drive.wait(predicate, limit)
  limit = limit or waitLimit
  for _ = 1, limit do
    if predicate() then
      return
    end
    coroutine.yield()
  end
  if not predicate() then
    error("drive.wait: still false after " .. limit .. " frames", 2)
  end
end

-- heapKb: the live bytes of each heap beside what it holds from the system, in kB.
function drive.stats()
  local frame, time, errors, memoryKb, objects, audioPeak, voices, scalableInUse, scalableHeld,
        cInUse, cHeld = native.stats()
  return { frame = frame, time = time, errors = errors, scriptMemoryKb = memoryKb,
           objects = objects, audioPeak = audioPeak, voices = voices,
           heapKb = { scalableInUse = scalableInUse, scalableHeld = scalableHeld, cInUse = cInUse,
                      cHeld = cHeld } }
end

-- The live objects by class: { [class name] = count }. Objects that were destroyed but are still
-- owned somewhere count under "(destroyed)".
function drive.census()
  return native.census()
end

function drive.screenshot(path)
  native.screenshot(tostring(path))
end

-- Compares two screenshots taken so far: the share of pixels (0 to 1) whose colour moved by more
-- than a little, and the mean change of the colour channels (0 to 255). `rect`, when given, is
-- { x, y, width, height } in screen pixels from the bottom left.
function drive.difference(a, b, rect)
  rect = rect or {}
  return native.difference(tostring(a), tostring(b), rect[1] or 0, rect[2] or 0, rect[3] or -1,
                           rect[4] or -1)
end

-- Runs `fn` as the scenario's stage `name`. After the scripts restart, the scenario starts again
-- in their new state and skips every stage up to and including the one that was running.
function drive.stage(name, fn)
  if skipping then
    if name == resumeAfter then
      skipping = false
    end
    return
  end
  native.stage(tostring(name))
  fn()
end

-- Lets `count` more logged errors pass (a download that is cut on purpose logs one).
function drive.expectErrors(count)
  native.expectErrors(count or 1)
end

-- Errors whose text contains `text` are ones the game logs in its normal course: not counted.
function drive.allowErrors(text)
  native.allowErrors(tostring(text))
end

-- Runs `code` in the game's own script state (a scenario of its own state reaches the game's
-- scripts this way) and returns its first result as text, or nil while the scripts are down.
function drive.game(code)
  return native.game(tostring(code))
end

-- True once the game asked the application to quit (the drive goes on until the scenario ends).
function drive.quitRequested()
  return native.quitRequested()
end

function drive.servers()
  local content, game, chat = native.servers()
  return { content = content, game = game, chat = chat }
end

-- Touches, in pixels from the bottom-left corner of the screen. Each takes whole frames: a finger
-- goes down in one frame and up in a later one, as on a phone.
function drive.tap(x, y, finger)
  finger = finger or 1
  native.touch(finger, "began", x, y)
  coroutine.yield()
  native.touch(finger, "ended", x, y)
  coroutine.yield()
end

-- A finger that goes down and stays until `drive.touchUp`: for holds that wait on the game.
function drive.touchDown(x, y, finger)
  native.touch(finger or 1, "began", x, y)
  coroutine.yield()
end

-- A finger that `drive.touchDown` put down moves to (x, y).
function drive.touchMove(x, y, finger)
  native.touch(finger or 1, "moved", x, y)
  coroutine.yield()
end

function drive.touchUp(x, y, finger)
  native.touch(finger or 1, "ended", x, y)
  coroutine.yield()
end

function drive.longPress(x, y, frames, finger)
  finger = finger or 1
  native.touch(finger, "began", x, y)
  drive.frames(frames or 30)
  native.touch(finger, "ended", x, y)
  coroutine.yield()
end

function drive.drag(x1, y1, x2, y2, frames, finger)
  frames = math.max(1, frames or 10)
  finger = finger or 1
  native.touch(finger, "began", x1, y1)
  coroutine.yield()
  for i = 1, frames do
    local t = i / frames
    native.touch(finger, "moved", x1 + (x2 - x1) * t, y1 + (y2 - y1) * t)
    coroutine.yield()
  end
  native.touch(finger, "ended", x2, y2)
  coroutine.yield()
end

-- Two fingers about (cx, cy) that part (to > from) or close, over `frames` frames.
function drive.pinch(cx, cy, from, to, frames)
  frames = math.max(1, frames or 10)
  native.touch(1, "began", cx - from, cy)
  native.touch(2, "began", cx + from, cy)
  coroutine.yield()
  for i = 1, frames do
    local spread = from + (to - from) * (i / frames)
    native.touch(1, "moved", cx - spread, cy)
    native.touch(2, "moved", cx + spread, cy)
    coroutine.yield()
  end
  native.touch(1, "ended", cx - to, cy)
  native.touch(2, "ended", cx + to, cy)
  coroutine.yield()
end

-- The mouse's wheel at (x, y): `notches` in each of `frames` frames (positive away from the user,
-- which zooms in), then the frames in which the wheel's fingers lift.
function drive.wheel(x, y, notches, frames)
  for _ = 1, math.max(1, frames or 1) do
    native.wheel(x, y, notches)
    coroutine.yield()
  end
  drive.frames(8)
end

function drive.type(text)
  native.type(tostring(text))
  coroutine.yield()
end

-- Presses a key by name ("Return", "Escape", "F1", ...) for the next frame.
function drive.key(name)
  native.key(tostring(name))
  coroutine.yield()
end

function drive.screen()
  local width, height = native.screen()
  return width, height
end

-- Gives the screen a new size in pixels, as a turned phone or a resized window does; the game
-- sees it from the next frame.
function drive.resize(width, height)
  native.resize(width, height)
  coroutine.yield()
end

_G.drive = drive
local routine = coroutine.create(body)
return function()
  if coroutine.status(routine) == "dead" then
    return "done"
  end
  local ok, message = coroutine.resume(routine)
  if not ok then
    return "failed", native.traceback(routine, tostring(message))
  end
  return coroutine.status(routine) == "dead" and "done" or "running"
end
end
)lua";

// The two figures answer different questions: how much of the picture changed, and how strongly it
// changed on average. A small area that changes completely moves the first, while a faint tint
// over everything may move only the second.
struct ImageDifference {
  // From 0 to 1, over the pixels of the compared rectangle.
  double changedShare = 0.0;
  // From 0 to 255, averaged over three channels of every compared pixel, the unchanged ones
  // included.
  double meanChange = 0.0;
};

// A channel that moves by this much or less is noise of the drawing (dithering, rounding).
constexpr int kUnchangedChannel = 6;

// Compares the part of `rect` that lies inside the pictures. Pictures of different sizes have no
// matching pixels and are refused, as happens when the screen was resized between the two shots.
ImageDifference Difference(const velk::RgbaImage& a, const velk::RgbaImage& b, velk::RectInt rect) {
  if (a.width != b.width || a.height != b.height) {
    throw velk::ArgumentError("drive.difference: the screenshots differ in size");
  }
  // A negative size means up to the far edge: x = 100 in a picture 1280 wide gives a width of
  // 1180. `drive.difference` passes -1 when the scenario names no size, so a call without a
  // rectangle covers the whole picture.
  if (rect.width < 0) rect.width = a.width - rect.x;
  if (rect.height < 0) rect.height = a.height - rect.y;
  // The far edges are worked out from the unclamped corner, so a rectangle that starts outside
  // loses the part outside: x = -20 with width 50 covers columns 0 to 29. Using `left` and
  // `bottom` as lower limits keeps the ranges from turning negative.
  const int left = std::clamp(rect.x, 0, a.width);
  const int bottom = std::clamp(rect.y, 0, a.height);
  const int right = std::clamp(rect.x + rect.width, left, a.width);
  const int top = std::clamp(rect.y + rect.height, bottom, a.height);
  int64_t changed = 0;
  int64_t total = 0;
  int64_t sum = 0;
  for (int y = bottom; y < top; ++y) {
    for (int x = left; x < right; ++x) {
      // Four bytes a pixel. Row `y` is used as it stands, so the first row in memory is the bottom
      // one of the scenario's coordinates. The cast makes the multiplication run in `size_t`.
      const size_t at = (static_cast<size_t>(y) * a.width + x) * 4;
      int most = 0;
      // The fourth byte, alpha, is left out. A pixel is judged by its largest channel change, but
      // every change goes into the sum: changes of 6, 6 and 6 leave the pixel unchanged yet add
      // 18, while 7, 0 and 0 mark it as changed and add 7.
      for (size_t c = 0; c < 3; ++c) {
        const int delta = std::abs(int(a.pixels[at + c]) - int(b.pixels[at + c]));
        most = std::max(most, delta);
        sum += delta;
      }
      changed += most > kUnchangedChannel;
      ++total;
    }
  }
  // Reached when the rectangle is empty or lies wholly outside the picture; the divisions below
  // need at least one pixel.
  if (total == 0) throw velk::ArgumentError("drive.difference: the rectangle holds no pixel");
  // If 25 of 100 pixels move by 12 in each channel, the share is 0.25 and the mean is 900 / 300 =
  // 3.
  return {static_cast<double>(changed) / total, static_cast<double>(sum) / (3.0 * total)};
}

/// What the scenario reads of the running client: its frame, time, errors, memory and objects.
void SetMeasures(velk::LuaTable& native, velk::LuaRuntime& runtime) {
  // The helpers keep this pointer, so they may be called only while the runtime exists.
  velk::LuaRuntime* owner = &runtime;
  // The eleven values are matched by position to the names that `drive.stats` unpacks. A value
  // added, removed or moved here needs the same change in the Lua chunk, or the figures after it
  // land under the wrong names.
  native.Set("stats", velk::LuaNativeFunction([owner](std::span<const velk::LuaValue>) {
               // Read once, so that the four heap figures of one answer come from the same
               // reading.
               const velk::HeapFigures heap = velk::ReadHeapFigures();
               // Whole kilobytes, rounded down: 1536 bytes give 1.
               const auto kb = [](uint64_t bytes) { return velk::LuaValue(int64_t(bytes / 1024)); };
               return velk::LuaValueList{
                   velk::LuaValue(velk::Time::FrameCount()),
                   velk::LuaValue(velk::Time::UnscaledTime()),
                   velk::LuaValue(static_cast<int64_t>(velk::ErrorCount())),
                   velk::LuaValue(owner->MemoryKilobytes()),
                   velk::LuaValue(static_cast<int64_t>(velk::ObjectHeap::LiveCount())),
                   velk::LuaValue(double(velk::AudioEngine::LastFramePeak())),
                   velk::LuaValue(int64_t(velk::AudioEngine::PlayingVoiceCount())),
                   kb(heap.scalableInUse),
                   kb(heap.scalableHeld),
                   kb(heap.cInUse),
                   kb(heap.cHeld)};
             }));
  native.Set("census", velk::LuaNativeFunction([owner](std::span<const velk::LuaValue>) {
               velk::LuaTable counts = owner->NewTable();
               size_t alive = 0;
               for (const velk::ClassCount& count : velk::CountLiveObjectsByClass()) {
                 counts.Set(count.className, velk::LuaValue(static_cast<int64_t>(count.live)));
                 alive += count.live;
               }
               // The count by class leaves out objects that were destroyed but are still held,
               // while the heap's count includes them; the difference is their number. With 120 on
               // the heap and 115 by class, 5 are reported. The comparison keeps the unsigned
               // subtraction from wrapping round when the heap's count is the smaller one.
               const size_t live = velk::ObjectHeap::LiveCount();
               const auto destroyed = static_cast<int64_t>(live > alive ? live - alive : 0);
               // Without such objects the entry is missing rather than 0, so a scenario reads nil
               // for it.
               if (destroyed > 0) counts.Set("(destroyed)", velk::LuaValue(destroyed));
               return velk::LuaValueList{velk::LuaValue(std::move(counts))};
             }));
}

/// Touches, the wheel, text and keys, as a person would give them.
void SetInput(velk::LuaTable& native) {
  // Injects a single phase and does not wait. The `drive` functions yield between phases, which is
  // what puts a finger's going down and its lifting into different frames.
  native.Set("touch", velk::LuaNativeFunction([](std::span<const velk::LuaValue> args) {
               if (args.size() < 4) throw velk::ArgumentError("touch(finger, phase, x, y)");
               const std::string& phase = args[1].AsString();
               velk::TouchPhase kind;
               if (phase == "began") {
                 kind = velk::TouchPhase::Began;
               } else if (phase == "moved") {
                 kind = velk::TouchPhase::Moved;
               } else if (phase == "ended") {
                 kind = velk::TouchPhase::Ended;
               } else {
                 throw velk::ArgumentError("touch phase is began, moved or ended, not " + phase);
               }
               velk::Input::InjectTouch(static_cast<int>(args[0].AsInteger()), kind,
                                        velk::Vector2(static_cast<float>(args[2].ToNumber()),
                                                      static_cast<float>(args[3].ToNumber())));
               return velk::LuaValueList{};
             }));
  native.Set("wheel", velk::LuaNativeFunction([](std::span<const velk::LuaValue> args) {
               if (args.size() < 3) throw velk::ArgumentError("wheel(x, y, notches)");
               // The scroll carries only its notches, so the pointer is moved first to say where
               // on the screen the wheel turns.
               velk::Input::InjectMouseMove(velk::Vector2(static_cast<float>(args[0].ToNumber()),
                                                          static_cast<float>(args[1].ToNumber())));
               velk::Input::InjectScroll(static_cast<float>(args[2].ToNumber()));
               return velk::LuaValueList{};
             }));
  native.Set("type", velk::LuaNativeFunction([](std::span<const velk::LuaValue> args) {
               // Without an argument this does nothing, whereas touches and the wheel refuse a
               // call that lacks arguments. `drive.type` always passes a text.
               if (!args.empty()) velk::Input::InjectText(args[0].AsString());
               return velk::LuaValueList{};
             }));
  native.Set("key", velk::LuaNativeFunction([](std::span<const velk::LuaValue> args) {
               // Names are compared exactly, including case: "Return" is found and "return" is
               // not. A key that scenarios should be able to press needs a row here.
               static constexpr std::pair<std::string_view, velk::KeyCode> kKeys[] = {
                   {"Backspace", velk::KeyCode::Backspace},
                   {"Delete", velk::KeyCode::Delete},
                   {"Return", velk::KeyCode::Return},
                   {"Escape", velk::KeyCode::Escape},
                   {"Tab", velk::KeyCode::Tab},
                   {"LeftArrow", velk::KeyCode::LeftArrow},
                   {"RightArrow", velk::KeyCode::RightArrow},
                   {"UpArrow", velk::KeyCode::UpArrow},
                   {"DownArrow", velk::KeyCode::DownArrow},
                   {"Home", velk::KeyCode::Home},
                   {"End", velk::KeyCode::End},
                   {"F1", velk::KeyCode::F1}};
               const std::string name = args.empty() ? std::string() : args[0].AsString();
               for (const auto& [keyName, key] : kKeys) {
                 if (keyName == name) {
                   velk::Input::InjectKey(key);
                   return velk::LuaValueList{};
                 }
               }
               // A name that is not in the table is an error rather than a key press that silently
               // does nothing.
               throw velk::ArgumentError("drive.key: no key named " + name);
             }));
}

/// The screen's size, read and changed.
void SetScreen(velk::LuaTable& native) {
  native.Set("resize", velk::LuaNativeFunction([](std::span<const velk::LuaValue> args) {
               if (args.size() < 2) throw velk::ArgumentError("resize(width, height)");
               // Kept in 64 bits until the range check has passed, so that a huge number cannot
               // turn into a valid size when it is narrowed to `int` below.
               const int64_t width = args[0].AsInteger();
               const int64_t height = args[1].AsInteger();
               // As large as the textures a device makes.
               constexpr int64_t kMaxSide = 8192;
               if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
                 throw velk::ArgumentError("resize takes 1 to 8192 pixels a side");
               // The size belongs to the drawing device, so a run without one cannot be resized
               // and says so.
               velk::GraphicsDevice* device = velk::GraphicsDevice::Current();
               if (!device) throw velk::StateError("resizing needs a drawing device");
               device->Resize(static_cast<int>(width), static_cast<int>(height));
               return velk::LuaValueList{};
             }));
  native.Set("screen", velk::LuaNativeFunction([](std::span<const velk::LuaValue>) {
               return velk::LuaValueList{velk::LuaValue(velk::Screen::Width()),
                                         velk::LuaValue(velk::Screen::Height())};
             }));
}

}  // namespace

// The screenshot helpers, which work through the drive's hooks. Like those of `SetControl`, they
// capture `this`, so the scenario object has to stay where it is for as long as its scripts can
// call them.
void DriveScenario::SetShots(velk::LuaTable& native) {
  native.Set("screenshot", velk::LuaNativeFunction([this](std::span<const velk::LuaValue> args) {
               // The hook is unset in a drive without drawing. The error comes at the scenario's
               // call, not when the scenario is built, so scenarios that take no pictures run
               // without it.
               if (!_hooks.screenshot) throw velk::StateError("screenshots need a drawing device");
               _hooks.screenshot(args.empty() ? std::string() : args[0].AsString());
               return velk::LuaValueList{};
             }));
  native.Set("difference", velk::LuaNativeFunction([this](std::span<const velk::LuaValue> args) {
               if (!_hooks.shotPath) throw velk::StateError("screenshots need a drawing device");
               // `drive.difference` fills in a missing rectangle, so six arguments arrive even
               // when the scenario gives only the two names.
               if (args.size() < 6) throw velk::ArgumentError("drive.difference: two names");
               // Both pictures are loaded from their files on every call, so the two shots must
               // have been written by then.
               const velk::RgbaImage a = velk::LoadPng(_hooks.shotPath(args[0].AsString()));
               const velk::RgbaImage b = velk::LoadPng(_hooks.shotPath(args[1].AsString()));
               auto integer = [&](size_t i) { return static_cast<int>(args[i].AsInteger()); };
               const ImageDifference diff =
                   Difference(a, b, {integer(2), integer(3), integer(4), integer(5)});
               return velk::LuaValueList{velk::LuaValue(diff.changedShare),
                                         velk::LuaValue(diff.meanChange)};
             }));
}

// The helpers that steer the drive itself: stages, tolerated errors, the servers' ports, quitting
// and the game's scripts. A hook that is not set is an error only for `servers`; the others then
// do nothing or answer false or nil.
void DriveScenario::SetControl(velk::LuaTable& native) {
  native.Set("stage", velk::LuaNativeFunction([this](std::span<const velk::LuaValue> args) {
               // `drive.stage` sets this before it runs the stage's function. If the scripts
               // restart in the middle, the name is already that of the interrupted stage, and a
               // new scenario given it as `resumeAfter` goes on with the stage after it.
               _stage = args.empty() ? std::string() : args[0].AsString();
               return velk::LuaValueList{};
             }));
  native.Set("expectErrors", velk::LuaNativeFunction([this](std::span<const velk::LuaValue> args) {
               const int64_t count = args.empty() ? 1 : args[0].AsInteger();
               if (count < 0 || count > 1000)
                 throw velk::ArgumentError("expectErrors takes 0..1000");
               // Calls add up: 2 and then 3 allow five errors more. The limit of 1000 applies to
               // each call and keeps the narrowing to `int` exact.
               _expectedErrors += static_cast<int>(count);
               return velk::LuaValueList{};
             }));
  native.Set("allowErrors", velk::LuaNativeFunction([this](std::span<const velk::LuaValue> args) {
               // An empty text is contained in every message and would let all errors pass, so it
               // is refused.
               if (args.empty() || args[0].AsString().empty())
                 throw velk::ArgumentError("allowErrors takes a text");
               if (_hooks.allowErrors) _hooks.allowErrors(args[0].AsString());
               return velk::LuaValueList{};
             }));
  native.Set("servers", velk::LuaNativeFunction([this](std::span<const velk::LuaValue>) {
               if (!_hooks.servers) throw velk::StateError("the drive runs no dev server");
               // In the order content, game, chat, which `drive.servers` relies on when it names
               // them.
               const std::array<int, 3> ports = _hooks.servers();
               return velk::LuaValueList{velk::LuaValue(ports[0]), velk::LuaValue(ports[1]),
                                         velk::LuaValue(ports[2])};
             }));
  native.Set("quitRequested", velk::LuaNativeFunction([this](std::span<const velk::LuaValue>) {
               // The first test also keeps an unset hook from being called, which would throw;
               // such a drive never reports a request to quit.
               const bool quit = _hooks.quitRequested && _hooks.quitRequested();
               return velk::LuaValueList{velk::LuaValue(quit)};
             }));
  native.Set("game", velk::LuaNativeFunction([this](std::span<const velk::LuaValue> args) {
               if (args.empty()) throw velk::ArgumentError("game takes a chunk");
               // Stays without a value when there is no hook or the hook has no result, and the
               // scenario then gets nil. A result that is an empty text is still passed on as
               // text.
               std::optional<std::string> result;
               if (_hooks.gameScript) result = _hooks.gameScript(args[0].AsString());
               return velk::LuaValueList{result ? velk::LuaValue(*result) : velk::LuaValue()};
             }));
}

// Prepares the scenario without running any of it: the chunk compiles the source and wraps it in a
// coroutine, which the first `Step` starts. A syntax error in the source therefore stops the
// construction and does not show up as a failed step.
DriveScenario::DriveScenario(velk::LuaRuntime& runtime, const std::string& source,
                             const std::string& chunkName, Hooks hooks,
                             const std::string& resumeAfter)
    : _hooks(std::move(hooks)) {
  // The table is handed over as an argument and not made a global, so the scenario itself sees
  // only `drive`. It has to be filled completely before the call to `setup` below.
  velk::LuaTable native = runtime.NewTable();
  SetMeasures(native, runtime);
  SetShots(native);
  SetControl(native);
  SetInput(native);
  SetScreen(native);
  // The game's state has no debug library; the drive's chunk gets its traceback alone.
  native.Set("traceback", runtime.OpenToolLibrary("debug").AsTable().Get("traceback"));
  // Running the chunk does no more than return its outer function, which is called next with the
  // scenario's particulars.
  const velk::LuaFunction setup = runtime.Execute(kDriveChunk, "drive").at(0).AsFunction();
  // The five arguments are taken by position: source, chunk name, wait limit, native table, stage
  // to resume after. The wait limit is the number of frames `drive.wait` allows when the scenario
  // gives none. With an empty `resumeAfter` no stage is skipped.
  _step =
      setup
          .CallList(std::array<velk::LuaValue, 5>{
              velk::LuaValue(source), velk::LuaValue(chunkName), velk::LuaValue(kDefaultWaitFrames),
              velk::LuaValue(native), velk::LuaValue(resumeAfter)})
          .at(0)
          .AsFunction();
}

// Moves the scenario on by one frame's worth: everything up to its next yield runs inside this
// call. A scenario that waits ten frames therefore needs ten more calls before it goes on.
DriveScenario::Status DriveScenario::Step() {
  // Done and failed are final. Later calls give the same status without entering Lua, and the
  // first failure's text is kept.
  if (_status != Status::Running) return _status;
  const velk::LuaValueList results = _step.CallList({});
  // Refers into `results`, which therefore has to outlive the comparisons below.
  const std::string& state = results.at(0).AsString();
  if (state == "failed") {
    _status = Status::Failed;
    // The second result is the message with the traceback of the scenario's coroutine; the fixed
    // text stands in if only the state was returned.
    _failure = results.size() > 1 ? results[1].AsString() : "the scenario failed";
  } else if (state == "done") {
    _status = Status::Done;
  }
  // The answer "running" matches neither branch and leaves the status as it was.
  return _status;
}
