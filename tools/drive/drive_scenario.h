// A scenario played inside the game's script state: a coroutine that the drive resumes once a
// frame, with a `drive` table to wait for frames and conditions and to read the client's figures.
// Owned by the drive's frame loop; main thread only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/lua/lua_ref.h"

namespace velk {
class LuaRuntime;
}

class DriveScenario {
 public:
  enum class Status { Running, Done, Failed };

  struct Hooks {
    /// Writes a picture of the last frame to the path; unset without a drawing device.
    std::function<void(const std::string& path)> screenshot;
    /// Where the screenshot of that name lies; unset without a drawing device.
    std::function<std::string(const std::string& name)> shotPath;
    /// The dev server's ports (content, game, chat); unset when the drive runs none.
    std::function<std::array<int, 3>()> servers;
    /// Marks logged errors that contain the text as ones the game writes in its normal course.
    std::function<void(const std::string& text)> allowErrors;
    /// True once the game asked the application to quit.
    std::function<bool()> quitRequested;
    /// Runs a chunk in the game's own script state and gives its first result as text; nothing
    /// while the game's scripts are down or when the chunk fails.
    std::function<std::optional<std::string>(const std::string& code)> gameScript;
  };

  /// A `wait` that has not come true after this many frames fails the scenario.
  static constexpr int kDefaultWaitFrames = 30 * 60;

  /// Loads the scenario's source into `runtime` under `chunkName` and sets the global `drive`.
  /// With `resumeAfter`, the scenario's stages up to and including that one are skipped: the
  /// scripts restarted while it ran, and the scenario goes on in their new state. Throws
  /// `velk::ScriptError` when the source does not compile.
  DriveScenario(velk::LuaRuntime& runtime, const std::string& source, const std::string& chunkName,
                Hooks hooks = {}, const std::string& resumeAfter = {});

  /// Runs the scenario up to its next wait. Once it is done or failed, it stays so.
  Status Step();
  Status GetStatus() const { return _status; }
  /// The error with its traceback, once failed.
  const std::string& Failure() const { return _failure; }
  /// The stage that runs now (`drive.stage`), empty before the first.
  const std::string& CurrentStage() const { return _stage; }
  /// Logged errors that the scenario said to expect (`drive.expectErrors`).
  int ExpectedErrors() const { return _expectedErrors; }

 private:
  /// Screenshots and their comparison.
  void SetShots(velk::LuaTable& native);
  /// The scenario's stages, the errors it expects, the dev server and the game's own scripts.
  void SetControl(velk::LuaTable& native);

  velk::LuaFunction _step;
  Hooks _hooks;
  Status _status = Status::Running;
  std::string _failure;
  std::string _stage;
  int _expectedErrors = 0;
};
