// The program around the game: it reads the command line, configures the stores, opens the drawing
// surface, hangs the engine's services on the frame loop and loads the start scene, which boots
// the game. `velk-client` runs it in a window until the player closes it; `velk-drive` runs the
// same thing offscreen on a fixed step and plays a scenario inside it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/gfx/device.h"
#include "engine/scene/frame_loop.h"

struct ClientOptions {
  /// The command line as the stores read it ("--content DIR", "--data DIR").
  std::vector<std::string> storeArguments;
  int width = 1280;
  int height = 720;
  velk::SurfaceKind surface = velk::SurfaceKind::Window;
  velk::GraphicsBackend backend = velk::GraphicsBackend::OpenGLES;
  /// "--server URL": the content server to use in place of the game configuration's.
  std::string contentServer;
  /// "--gpu-shader-level N": report at most this shader level, to try a start on a weaker device.
  int shaderLevelLimit = 0;
  /// "--help" or "-h": print `ClientUsage()` and start nothing.
  bool usage = false;
};

/// Reads velk-client's options: --content DIR, --data DIR, --size WxH, --server URL,
/// --gpu-shader-level N, --help. Returns the options, or the text of the first mistake.
std::variant<ClientOptions, std::string> ParseClientArguments(
    const std::vector<std::string_view>& arguments);

/// What `velk-client --help` prints: every option with what it does.
std::string_view ClientUsage();

/// Throws `velk::IoError`, naming the folder it looked in, when the configured packaged folder
/// holds no game content (its game configuration file) and the persistent folder none either.
void CheckContentFolder();

class ClientApp {
 public:
  /// The folder of the packaged content whose files are the program's built-in resources.
  static constexpr const char* kResourcesFolder = "Resources";

  /// Starts everything up to the start scene's load. Throws `velk::StateError` when the surface
  /// cannot be opened (no display, no EGL) and `velk::IoError` when the stores cannot be made.
  explicit ClientApp(const ClientOptions& options);
  /// Tells the game that the application quits (once), then closes the surface.
  ~ClientApp();
  ClientApp(const ClientApp&) = delete;
  ClientApp& operator=(const ClientApp&) = delete;

  /// One displayed frame: the window's events, then the frame loop. In a window, the frame is
  /// then held to the display or to the target frame rate that the game set.
  void RunFrame();
  /// True once the window was closed or the device was asked to quit.
  bool QuitRequested() const;

  velk::GraphicsDevice& Device() { return *_device; }

  /// A window needs an X or Wayland display, unless the window system was chosen by hand
  /// (SDL_VIDEODRIVER).
  static bool HasDisplay();

 private:
  void Pace();

  std::unique_ptr<velk::GraphicsDevice> _device;
  bool _window = false;
  int _swapInterval = -1;
  velk::FramePacer _pacer;
};
