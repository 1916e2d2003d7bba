// velk-drive SCENARIO.lua [--content DIR] [--data DIR] [--no-server]: plays the client offscreen on
// a fixed 1/30 s step and, once the game's scripts have started, the scenario inside them.
// Exit status 0 when the scenario returns; 1, with the traceback, when it fails, when an error is
// logged that the scenario did not expect, or when the scripts never start.
#include <stdlib.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dev_server_process.h"
#include "drive_scenario.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/io/network_status.h"
#include "engine/scene/frame_loop.h"
#include "script/lua_manager.h"

namespace {

constexpr float kFrameStep = 1.0f / 30.0f;
/// Frames the scripts may take to start before the drive gives up (two minutes of game time).
constexpr int kStartFrameLimit = 30 * 120;
/// Frames a scenario may run in all (half an hour of game time), so that nothing runs forever.
constexpr int kScenarioFrameLimit = 30 * 60 * 30;

struct Options {
  std::string scenario;
  std::string content = "build/content/app";
  std::string data;
  bool ownServer = true;
};

std::optional<Options> ParseArgs(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--content" && hasValue) {
      options.content = argv[++i];
    } else if (arg == "--data" && hasValue) {
      options.data = argv[++i];
    } else if (arg == "--no-server") {
      options.ownServer = false;
    } else if (options.scenario.empty() && !arg.starts_with("--")) {
      options.scenario = arg;
    } else {
      return std::nullopt;
    }
  }
  if (options.scenario.empty()) return std::nullopt;
  return options;
}

std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "velk-drive: %s\n", message.c_str());
  return 1;
}

/// Plays the client and the scenario until the scenario ends; the exit status.
int Drive(const Options& options, const std::string& source, const std::string& dataDir) {
  velk::SetLoopbackCounts(true);
  velk::Time::SetFixedStep(kFrameStep);
  std::unique_ptr<DevServerProcess> server;
  if (options.ownServer) {
    const auto self = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const auto tree = std::filesystem::path(options.content).parent_path() / "server";
    try {
      server = DevServerProcess::Start((self / "velk-devserver").string(), tree.string());
    } catch (const std::exception& error) {
      return Fail(error.what());
    }
  }
  // TODO(shell): hand the client the content server http://127.0.0.1:<server->GetPorts().content>
  // and the game and chat ports
  // TODO(shell): boot the client offscreen (surfaceless EGL device, the start scene of
  // options.content, the data folder dataDir) and hand screenshots to the device's readback

  const uint64_t errorsBefore = velk::ErrorCount();
  std::unique_ptr<DriveScenario> scenario;
  velk::LuaRuntime* scripts = nullptr;
  for (int frame = 0; frame < kScenarioFrameLimit; ++frame) {
    velk::FrameLoop::Tick();
    const LuaManager* manager = LuaManager::TryInstance();
    velk::LuaRuntime* env = manager ? manager->Env() : nullptr;
    if (!scenario) {
      if (!env) {
        if (frame >= kStartFrameLimit) return Fail("the game's scripts never started");
        continue;
      }
      try {
        scenario = std::make_unique<DriveScenario>(*env, source, options.scenario);
      } catch (const std::exception& error) {
        return Fail(error.what());
      }
      scripts = env;
    }
    // TODO(shell): follow a restart of the scripts into the stage the scenario names
    if (env != scripts) return Fail("the game's scripts restarted under the scenario");
    const DriveScenario::Status status = scenario->Step();
    if (status == DriveScenario::Status::Failed) return Fail(scenario->Failure());
    if (velk::ErrorCount() != errorsBefore) {
      return Fail("an error was logged at frame " + std::to_string(frame));
    }
    if (status == DriveScenario::Status::Done) {
      std::printf("velk-drive: %s passed\n", options.scenario.c_str());
      return 0;
    }
  }
  return Fail(options.scenario + ": still running after " + std::to_string(kScenarioFrameLimit) +
              " frames");
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseArgs(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: velk-drive SCENARIO.lua [--content DIR] [--data DIR] [--no-server]\n");
    return 2;
  }
  const auto source = ReadText(options->scenario);
  if (!source) return Fail(options->scenario + ": cannot be read");

  std::string dataDir = options->data;
  if (dataDir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velk-drive-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return Fail("no fresh data folder can be made");
    dataDir = pattern;
  }
  const int status = Drive(*options, *source, dataDir);
  if (options->data.empty()) {
    std::error_code error;
    std::filesystem::remove_all(dataDir, error);
  }
  return status;
}
