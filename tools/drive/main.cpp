// velk-drive SCENARIO.lua [--content DIR] [--data DIR] [--size WxH] [--shots DIR] [--no-server]
//            [--server-arg ARG]... [--own-state] [--gpu-shader-level N] [--max-frames N]:
// plays the client offscreen on a fixed 1/30 s step of game and real time, with the shared random
// numbers seeded and loads ending in set frames, and, once the game's scripts have started, the
// scenario inside them. With --own-state the scenario runs from the first frame in a Lua state of
// its own, for starts that never reach the game's scripts; --gpu-shader-level is the client's.
// Screenshots go to --shots (default "screenshots" in the working folder); each --server-arg is
// handed on to the drive's own dev server ("--cut-once", "SUFFIX:BYTES"). A scenario may run for
// --max-frames frames (half an hour of game time unless told; a long soak needs more). Exit status
// 0 when the scenario returns; 1, with the traceback, when it fails, when an error is logged that
// the scenario did not expect, when the scripts never start, or when the drive's own dev server
// ends with a failure of its own.
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dev_server_process.h"
#include "drive_clock.h"
#include "drive_scenario.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/content/bundle_request.h"
#include "engine/gfx/rgba_image.h"
#include "engine/io/network_status.h"
#include "engine/lua/lua_runtime.h"
#include "home/home_install.h"
#include "net/net_traffic.h"
#include "script/lua_manager.h"
#include "shell/boot/client_app.h"
#include "shooting/shooting_install.h"

namespace {

/// Game time and the client's real time move by this much a frame; a frame also takes at least
/// this much of the system's time, which the servers and the network run on.
constexpr float kFrameStep = 1.0f / 30.0f;
/// How long a frame waits at most for the game server to answer what the client sent. A wait that
/// runs out takes what is still in flight as lost, as it is with a connection that the server
/// ended.
constexpr auto kSettleLimit = std::chrono::milliseconds(500);
/// Frames the scripts may take to start (or to start again) before the drive gives up.
constexpr int kStartFrameLimit = 30 * 120;
/// Frames a scenario may run in all unless told otherwise (half an hour of game time), so that
/// nothing runs forever.
constexpr int kScenarioFrameLimit = 30 * 60 * 30;

struct Options {
  std::string scenario;
  std::string content = "build/content/app";
  std::string data;
  std::string size = "540x960";
  std::string shots = "screenshots";
  std::vector<std::string> serverArgs;
  bool ownServer = true;
  bool ownState = false;
  std::string shaderLevel;
  int maxFrames = kScenarioFrameLimit;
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
    } else if (arg == "--size" && hasValue) {
      options.size = argv[++i];
    } else if (arg == "--shots" && hasValue) {
      options.shots = argv[++i];
    } else if (arg == "--server-arg" && hasValue) {
      options.serverArgs.emplace_back(argv[++i]);
    } else if (arg == "--no-server") {
      options.ownServer = false;
    } else if (arg == "--own-state") {
      options.ownState = true;
    } else if (arg == "--gpu-shader-level" && hasValue) {
      options.shaderLevel = argv[++i];
    } else if (arg == "--max-frames" && hasValue) {
      const std::string_view text = argv[++i];
      int frames = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frames);
      if (error != std::errc() || end != text.data() + text.size() || frames <= 0)
        return std::nullopt;
      options.maxFrames = frames;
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

/// The client offscreen: drawing through EGL where it can start, else counted by the null device.
std::unique_ptr<ClientApp> StartClient(ClientOptions options) {
  options.surface = velk::SurfaceKind::Offscreen;
  try {
    return std::make_unique<ClientApp>(options);
  } catch (const velk::StateError& error) {
    std::fprintf(stderr, "velk-drive: no offscreen drawing (%s); frames are counted, not drawn\n",
                 error.what());
    options.backend = velk::GraphicsBackend::Null;
    return std::make_unique<ClientApp>(options);
  }
}

/// The client's command line: the content, a fresh data folder, the size, and the drive's own
/// dev server when it runs one.
std::vector<std::string> ClientArguments(const Options& options, const std::string& dataDir,
                                         const DevServerProcess* server) {
  std::vector<std::string> arguments = {"--content", options.content, "--data",
                                        dataDir,     "--size",        options.size};
  if (server) {
    arguments.push_back("--server");
    arguments.push_back("http://127.0.0.1:" + std::to_string(server->GetPorts().content));
  }
  if (!options.shaderLevel.empty()) {
    arguments.push_back("--gpu-shader-level");
    arguments.push_back(options.shaderLevel);
  }
  return arguments;
}

/// Keeps the errors that are logged, through a sink of its own that writes every line to standard
/// error as the default sink would (sinks run on the thread that logs). An error counts unless it
/// contains a text that the scenario allows, also one allowed after it was logged: the boot logs
/// before the scenario starts.
class ErrorLog {
 public:
  ErrorLog()
      : _state(std::make_shared<State>()),
        _sink(velk::AddLogSink([state = _state](velk::LogLevel level, std::string_view message) {
          const std::string_view name = velk::LogLevelName(level);
          std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                       static_cast<int>(message.size()), message.data());
          if (level != velk::LogLevel::Error) return;
          std::lock_guard lock(state->mutex);
          state->logged.emplace_back(message);
        })) {}
  ~ErrorLog() { velk::RemoveLogSink(_sink); }
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  /// What `allowErrors` of the scenario calls.
  std::function<void(const std::string&)> Allower() const {
    return [state = _state](const std::string& text) {
      std::lock_guard lock(state->mutex);
      state->allowed.push_back(text);
    };
  }

  /// The errors logged so far that no allowed text covers.
  uint64_t Unexpected() const {
    std::lock_guard lock(_state->mutex);
    uint64_t count = 0;
    for (const std::string& message : _state->logged) {
      const bool allowed = std::any_of(
          _state->allowed.begin(), _state->allowed.end(),
          [&](const std::string& text) { return message.find(text) != std::string::npos; });
      if (!allowed) ++count;
    }
    return count;
  }

 private:
  struct State {
    std::mutex mutex;
    std::vector<std::string> allowed;
    std::vector<std::string> logged;
  };
  std::shared_ptr<State> _state;
  int _sink;
};

/// Holds each frame until the drive's game server has answered every frame that the client wrote
/// and the client has read every answer, so that an answer reaches the game in the same frame on
/// every play, however long the network or the server takes.
class GameTrafficSettle {
 public:
  void Wait(DevServerProcess& server) {
    const auto giveUp = std::chrono::steady_clock::now() + kSettleLimit;
    for (;;) {
      // The client's counts first: the server's only grow, so equal counts read later mean that
      // nothing the client had sent was still unanswered.
      const NetTraffic client = CurrentNetTraffic();
      const std::optional<DevServerProcess::GameTraffic> answered = server.AskGameTraffic();
      if (!answered) return;
      const Gap gap{int64_t(client.written - answered->handled),
                    int64_t(answered->sent - client.received),
                    int64_t(client.queued - client.written - client.dropped - client.held)};
      if (gap == _lost) return;
      if (std::chrono::steady_clock::now() >= giveUp) {
        _lost = gap;
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }

 private:
  /// Client frames written and not answered, server frames written and not read, and client
  /// frames queued and not yet written.
  struct Gap {
    int64_t unanswered = 0;
    int64_t unread = 0;
    int64_t unsent = 0;
    bool operator==(const Gap&) const = default;
  };
  Gap _lost;
};

/// What the scenario's `drive` table reaches of the client, the servers and the log.
DriveScenario::Hooks MakeHooks(const Options& options, ClientApp& client,
                               const DevServerProcess* server, const ErrorLog& errors) {
  DriveScenario::Hooks hooks;
  const bool drawing = client.Device().Backend() != velk::GraphicsBackend::Null;
  if (drawing) {
    hooks.shotPath = [&options](const std::string& name) {
      return (std::filesystem::path(options.shots) / name).string();
    };
    hooks.screenshot = [&options, shotPath = hooks.shotPath](const std::string& name) {
      std::filesystem::create_directories(options.shots);
      const std::string path = shotPath(name);
      velk::CaptureScreenshot(path);
      std::printf("velk-drive: screenshot %s at frame %d\n", path.c_str(),
                  velk::Time::FrameCount());
    };
  }
  if (server) {
    const DevServerProcess::Ports ports = server->GetPorts();
    hooks.servers = [ports] { return std::array<int, 3>{ports.content, ports.game, ports.chat}; };
  }
  hooks.quitRequested = [&client] { return client.QuitRequested(); };
  hooks.gameScript = [](const std::string& code) -> std::optional<std::string> {
    LuaManager* lua = LuaManager::TryInstance();
    if (!lua || !lua->LuaEnvExist()) return std::nullopt;
    // The chunk runs protected: a failure is an answer here, not an error of the game's.
    const std::string guarded = "local ok, value = pcall(function() " + code +
                                " end)\n"
                                "if ok and value ~= nil then return tostring(value) end";
    const velk::LuaValueList results = lua->Env()->Execute(guarded, "drive");
    if (results.empty() || results.front().GetKind() != velk::LuaValue::Kind::String) {
      return std::nullopt;
    }
    return results.front().AsString();
  };
  hooks.allowErrors = errors.Allower();
  return hooks;
}

/// Plays the client and the scenario until the scenario ends; the exit status.
int Play(const Options& options, const std::string& source, const std::string& dataDir,
         DevServerProcess* server, DriveClock& clock) {
  const std::vector<std::string> arguments = ClientArguments(options, dataDir, server);
  const auto parsed =
      ParseClientArguments(std::vector<std::string_view>(arguments.begin(), arguments.end()));
  if (const auto* mistake = std::get_if<std::string>(&parsed)) return Fail(*mistake);

  const ErrorLog errorLog;
  std::unique_ptr<ClientApp> client;
  try {
    client = StartClient(std::get<ClientOptions>(parsed));
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  const DriveScenario::Hooks hooks = MakeHooks(options, *client, server, errorLog);
  int expectedErrors = 0;
  std::unique_ptr<DriveScenario> scenario;
  velk::LuaRuntime* scripts = nullptr;
  int waitingSince = 0;
  // The stage after which a restarted scenario goes on; kept while the scripts are down.
  std::string resumeAfter;
  // A state of the drive's own for --own-state: it outlives every restart of the game's scripts.
  velk::Ref<velk::LuaRuntime> ownState;
  if (options.ownState) {
    try {
      ownState = velk::LuaRuntime::Create(velk::LuaRuntime::Libraries::Tool);
      scenario = std::make_unique<DriveScenario>(*ownState, source, options.scenario, hooks);
    } catch (const std::exception& error) {
      return Fail(error.what());
    }
  }
  GameTrafficSettle settle;
  for (int frame = 0; frame < options.maxFrames; ++frame) {
    clock.NextFrame();
    if (server) settle.Wait(*server);
    client->RunFrame();
    const LuaManager* manager = LuaManager::TryInstance();
    velk::LuaRuntime* env = manager ? manager->Env() : nullptr;
    if (!ownState && (!scenario || env != scripts)) {
      // The scripts have not started yet, or restarted: go on in their new state from the stage
      // after the one that ran.
      if (scenario) {
        resumeAfter = scenario->CurrentStage();
        expectedErrors += scenario->ExpectedErrors();
        if (resumeAfter.empty()) return Fail("the game's scripts restarted outside a stage");
        scenario.reset();
        waitingSince = frame;
      }
      if (!env) {
        if (frame - waitingSince >= kStartFrameLimit)
          return Fail("the game's scripts never started");
        continue;
      }
      try {
        scenario =
            std::make_unique<DriveScenario>(*env, source, options.scenario, hooks, resumeAfter);
      } catch (const std::exception& error) {
        return Fail(error.what());
      }
      scripts = env;
    }
    const DriveScenario::Status status = scenario->Step();
    if (status == DriveScenario::Status::Failed) return Fail(scenario->Failure());
    const uint64_t allowed = static_cast<uint64_t>(expectedErrors + scenario->ExpectedErrors());
    if (errorLog.Unexpected() > allowed) {
      return Fail("an error was logged at frame " + std::to_string(frame));
    }
    if (status == DriveScenario::Status::Done) {
      std::printf("velk-drive: %s passed\n", options.scenario.c_str());
      return 0;
    }
  }
  return Fail(options.scenario + ": still running after " + std::to_string(options.maxFrames) +
              " frames");
}

/// Plays the scenario against the drive's own dev server, when it runs one, and fails a passed
/// run whose server did not end cleanly.
int Drive(const Options& options, const std::string& source, const std::string& dataDir) {
  velk::SetLoopbackCounts(true);
  velk::SetRequestsFinishNextFrame(true);
  DriveClock clock(kFrameStep, DriveClock::kDefaultSeed);
  std::unique_ptr<DevServerProcess> server;
  if (options.ownServer) {
    const auto self = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const auto tree = std::filesystem::path(options.content).parent_path() / "server";
    try {
      server = DevServerProcess::Start((self / "velk-devserver").string(), tree.string(),
                                       options.serverArgs);
    } catch (const std::exception& error) {
      return Fail(error.what());
    }
  }
  const int status = Play(options, source, dataDir, server.get(), clock);
  if (!server) return status;
  const int serverStatus = server->Finish();
  if (status == 0 && serverStatus != 0)
    return Fail("the dev server ended with status " + std::to_string(serverStatus));
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseArgs(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: velk-drive SCENARIO.lua [--content DIR] [--data DIR] [--size WxH] "
                 "[--shots DIR] [--no-server] [--server-arg ARG]... [--own-state] "
                 "[--gpu-shader-level N] [--max-frames N]\n");
    return 2;
  }
  const auto source = ReadText(options->scenario);
  if (!source) return Fail(options->scenario + ": cannot be read");
  // The drive asks its dev server questions through a pipe: a server that has ended must make
  // the write fail, not end the drive.
  signal(SIGPIPE, SIG_IGN);
  InstallHome();
  InstallShooting();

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
