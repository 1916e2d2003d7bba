/*
 * Turns a command line into a running game. `ParseClientArguments` yields either the options or a
 * text about the first mistake; the constructor applies the options in an order where later steps
 * lean on earlier ones, and ends by asking for the start scene. The caller then repeats
 * `RunFrame`, which pumps window events, ticks the frame loop and, in a window only, waits in
 * `Pace`. A failed start is thrown, not returned.
 */
#include "shell/boot/client_app.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/anim/model_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/error.h"
#include "engine/content/builtin_resources.h"
#include "engine/device/device.h"
#include "engine/device/platform_bridge.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/shader.h"
#include "engine/input/input.h"
#include "engine/input/window_events.h"
#include "engine/io/http.h"
#include "engine/io/stores.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "render/feature/game_renderer_features.h"
#include "sdk/sdk_manager.h"
#include "shell/boot/start_scene.h"

namespace {

/// The folder of the built-in resources that holds the content's shaders.
constexpr const char* kShadersFolder = "Shaders";

// The engine services that poll once a frame, hung on the frame loop once per process.
void InstallFrameServices() {
  // Outlives any one `ClientApp`: without it, a second one in the same process would add the
  // polling hook again and poll twice a frame.
  static bool installed = false;
  if (installed) return;
  installed = true;
  velk::RenderPipeline::InstallFrameHook();
  render_features::InstallGameFeatures(*velk::GraphicsSettings::Current());
  velk::Canvas::InstallFrameHook();
  velk::Input::Install();
  velk::ModelAsset::InstallImporter();
  // The unary plus turns the captureless lambda into a plain function pointer.
  velk::FrameLoop::Hook(velk::FramePhase::BeforeUpdate) += +[] {
    velk::HttpClient::Instance().Poll();
    velk::PlatformBridge::Instance().DispatchMessages();
  };
}

}  // namespace

bool ClientApp::HasDisplay() {
  // One non-empty variable is enough, and an empty one counts as unset. Only the environment is
  // read, so true does not prove that a window can be opened.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

std::string_view ClientUsage() {
  // The size shown here repeats the defaults of `ClientOptions` by hand; change both together.
  return "usage: velk-client [options]\n"
         "  --content DIR           the packaged content folder, as velk-content builds it (its\n"
         "                          app folder); \"content\" when not given\n"
         "  --data DIR              the persistent folder: settings, downloads, caches\n"
         "  --size WxH              the window's size in pixels (1280x720)\n"
         "  --server URL            the content server, in place of the configured one\n"
         "  --gpu-shader-level N    report at most this shader level, as a weaker device would\n"
         "  -h, --help              print this and exit\n"
         "In the window: Escape goes back, Control+Q quits, F1 shows the developer overlay.\n";
}

void CheckContentFolder() {
  const char* kConfig = "gameconfig.txt";
  const std::filesystem::path packaged(velk::Stores::PackagedFolder());
  std::error_code error;
  // With an `error_code` a missing or unreadable folder just counts as "no file" instead of
  // throwing, so the persistent folder still gets its turn.
  if (std::filesystem::is_regular_file(packaged / kConfig, error)) return;
  const std::filesystem::path persistent(velk::Stores::PersistentFolder());
  if (std::filesystem::is_regular_file(persistent / kConfig, error)) return;
  throw velk::IoError("no game content in " + std::filesystem::absolute(packaged, error).string() +
                      " (it has no " + kConfig +
                      "); give --content the app folder that velk-content builds");
}

std::variant<ClientOptions, std::string> ParseClientArguments(
    const std::vector<std::string_view>& arguments) {
  ClientOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    // An option that needs a value but stands last matches no branch below and ends as "unknown
    // option". Otherwise the next argument is taken as the value whatever it looks like: "--data
    // --help" names a folder "--help".
    const bool hasValue = i + 1 < arguments.size();
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so a mistake after "--help" is still returned in place of the options.
      options.usage = true;
    } else if ((arg == "--content" || arg == "--data") && hasValue) {
      options.storeArguments.emplace_back(arg);
      options.storeArguments.emplace_back(arguments[++i]);
    } else if (arg == "--size" && hasValue) {
      const std::string size(arguments[++i]);
      // Catches trailing text: "800x600" converts two fields and passes, "800x600p" converts three
      // and "800" one, and both are refused.
      char rest = 0;
      if (std::sscanf(size.c_str(), "%dx%d%c", &options.width, &options.height, &rest) != 2 ||
          options.width <= 0 || options.height <= 0 || options.width > 16384 ||
          options.height > 16384) {
        return "--size takes WIDTHxHEIGHT, not " + size;
      }
    } else if (arg == "--server" && hasValue) {
      options.contentServer = arguments[++i];
      // The prefix test is case-sensitive and looks at nothing after the scheme.
      if (!options.contentServer.starts_with("http://") &&
          !options.contentServer.starts_with("https://")) {
        return "--server takes an http:// or https:// address, not " + options.contentServer;
      }
    } else if (arg == "--gpu-shader-level" && hasValue) {
      const std::string level(arguments[++i]);
      char rest = 0;
      // "3" converts one field and passes, "3x" converts two and fails. 0 is refused too; it stays
      // the value for "no limit given".
      if (std::sscanf(level.c_str(), "%d%c", &options.shaderLevelLimit, &rest) != 1 ||
          options.shaderLevelLimit <= 0) {
        return "--gpu-shader-level takes a positive number, not " + level;
      }
    } else {
      return "unknown option " + std::string(arg);
    }
  }
  return options;
}

ClientApp::ClientApp(const ClientOptions& options) {
  const std::vector<std::string_view> storeArguments(options.storeArguments.begin(),
                                                     options.storeArguments.end());
  // Must come first: the content check, the resource folder and the shader path below all ask the
  // stores for the packaged folder.
  velk::Stores::Configure(velk::Stores::FromArguments(storeArguments));
  CheckContentFolder();
  // The program's own resources (device list, start screens) ship in the packaged folder.
  velk::BuiltinResources::RegisterFolder(velk::Stores::PackagedFolder() + "/" + kResourcesFolder);
  // Content shaders among them are found by name, as the engine's own are.
  velk::ShaderLibrary::AddSearchPath(velk::Stores::PackagedFolder() + "/" + kResourcesFolder + "/" +
                                     kShadersFolder);
  // An offscreen run skips this test, so it can start on a machine without a display.
  if (options.surface == velk::SurfaceKind::Window && !HasDisplay())
    throw velk::StateError("there is no display to open a window on");
  velk::GraphicsDeviceOptions surface;
  surface.backend = options.backend;
  surface.surface = options.surface;
  surface.width = options.width;
  surface.height = options.height;
  surface.shaderLevelLimit = options.shaderLevelLimit;
  _device = velk::GraphicsDevice::Create(surface);
  _window = options.surface == velk::SurfaceKind::Window;
  // An offscreen run plays to the loopback output, which keeps its sound in step with the frames.
  velk::AudioEngine::Open(options.surface == velk::SurfaceKind::Window
                              ? velk::AudioOutput::Device
                              : velk::AudioOutput::Loopback);
  // Set before the start scene is requested, so that a configuration loaded during the boot finds
  // it. The setter is static and needs no `SDKManager` yet.
  if (!options.contentServer.empty()) SDKManager::SetContentServerOverride(options.contentServer);
  InstallFrameServices();
  // Pointer input reaches every screen's UI, the start's notices included, through one event
  // system that lives as long as the program.
  velk::SceneObject* events = velk::SceneObject::Create("EventSystem");
  events->AddComponent<velk::EventSystem>();
  events->KeepAcrossSceneLoads();
  // The load below finds the scene by its name, so the registration has to precede it.
  StartScene::Register();
  velk::SceneManager::LoadSceneAsync(StartScene::kName);
}

ClientApp::~ClientApp() {
  // The game hears of the quit while sound and device still exist. `_device` goes last, as members
  // are destroyed after this body.
  velk::FrameLoop::SendAppQuit();
  velk::AudioEngine::Close();
}

void ClientApp::RunFrame() {
  // Pumped before the tick, so the frame works with the input that has just arrived.
  velk::WindowEvents::Pump();
  velk::FrameLoop::Tick();
  if (_window) Pace();
}

void ClientApp::Pace() {
  const int interval = velk::FrameLoop::VSyncCount();
  // The game may change the interval at run time; the device is told only on a change. The initial
  // -1 makes the first frame send 0 or more.
  if (interval != _swapInterval) {
    _swapInterval = interval;
    _device->SetSwapInterval(interval);
  }
  // With vertical sync on, the display holds the frame back, and sleeping as well would slow it
  // further.
  if (interval > 0) return;
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // A steady clock keeps changes of the system time out of the pacing. A wait of zero or less
  // means no sleep.
  const double wait = _pacer.WaitSeconds(now, velk::FrameLoop::TargetFrameRate());
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

bool ClientApp::QuitRequested() const { return velk::CurrentDevice().QuitRequested(); }
