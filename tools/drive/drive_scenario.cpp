#include "drive_scenario.h"

#include <array>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"

namespace {

// The scenario's side of the drive: a function that receives the scenario's source, its chunk name,
// the wait limit and the native helpers, and returns the step function that the frame loop calls.
constexpr std::string_view kDriveChunk = R"lua(
return function(source, chunkName, waitLimit, native)
local body = assert(load(source, "@" .. chunkName))
local drive = {}

function drive.frames(count)
  for _ = 1, count or 1 do
    coroutine.yield()
  end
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

function drive.stats()
  local frame, time, errors, memoryKb = native.stats()
  return { frame = frame, time = time, errors = errors, scriptMemoryKb = memoryKb }
end

function drive.screenshot(path)
  native.screenshot(tostring(path))
end

-- TODO(shell): drive.tap, drive.drag and drive.pinch through the client's pointer input

_G.drive = drive
local routine = coroutine.create(body)
return function()
  if coroutine.status(routine) == "dead" then
    return "done"
  end
  local ok, message = coroutine.resume(routine)
  if not ok then
    return "failed", debug.traceback(routine, tostring(message))
  end
  return coroutine.status(routine) == "dead" and "done" or "running"
end
end
)lua";

}  // namespace

DriveScenario::DriveScenario(velk::LuaRuntime& runtime, const std::string& source,
                             const std::string& chunkName, Hooks hooks)
    : _hooks(std::move(hooks)) {
  velk::LuaTable native = runtime.NewTable();
  velk::LuaRuntime* owner = &runtime;
  native.Set("stats", velk::LuaNativeFunction([owner](std::span<const velk::LuaValue>) {
               return velk::LuaValueList{velk::LuaValue(velk::Time::FrameCount()),
                                         velk::LuaValue(velk::Time::UnscaledTime()),
                                         velk::LuaValue(static_cast<int64_t>(velk::ErrorCount())),
                                         velk::LuaValue(owner->MemoryKilobytes())};
             }));
  native.Set("screenshot", velk::LuaNativeFunction([this](std::span<const velk::LuaValue> args) {
               if (!_hooks.screenshot) throw velk::StateError("screenshots need a drawing device");
               _hooks.screenshot(args.empty() ? std::string() : args[0].AsString());
               return velk::LuaValueList{};
             }));
  const velk::LuaFunction setup = runtime.Execute(kDriveChunk, "drive").at(0).AsFunction();
  _step = setup
              .CallList(std::array<velk::LuaValue, 4>{
                  velk::LuaValue(source), velk::LuaValue(chunkName),
                  velk::LuaValue(kDefaultWaitFrames), velk::LuaValue(native)})
              .at(0)
              .AsFunction();
}

DriveScenario::Status DriveScenario::Step() {
  if (_status != Status::Running) return _status;
  const velk::LuaValueList results = _step.CallList({});
  const std::string& state = results.at(0).AsString();
  if (state == "failed") {
    _status = Status::Failed;
    _failure = results.size() > 1 ? results[1].AsString() : "the scenario failed";
  } else if (state == "done") {
    _status = Status::Done;
  }
  return _status;
}
