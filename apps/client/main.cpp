// velk-client: the game. Options: --content DIR (packaged folder), --data DIR (persistent folder),
// --size WxH (window size).
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/device.h"
#include "engine/device/platform_bridge.h"
#include "engine/gfx/device.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/input/input.h"
#include "engine/input/window_events.h"
#include "engine/io/http.h"
#include "engine/io/stores.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "shell/boot/start_scene.h"

namespace {

volatile std::sig_atomic_t quitSignal = 0;

}  // namespace

int main(int argc, char** argv) {
  // Installed before the window layer starts, which then leaves them in place.
  std::signal(SIGINT, [](int) { quitSignal = 1; });
  std::signal(SIGTERM, [](int) { quitSignal = 1; });
  try {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    velk::GraphicsDeviceOptions window;
    window.surface = velk::SurfaceKind::Window;
    window.width = 1280;
    window.height = 720;
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
      if (arguments[i] != "--size") continue;
      const std::string size(arguments[i + 1]);
      if (std::sscanf(size.c_str(), "%dx%d", &window.width, &window.height) != 2 ||
          window.width <= 0 || window.height <= 0) {
        std::fprintf(stderr, "velk-client: --size takes WIDTHxHEIGHT, not %s\n", size.c_str());
        return 2;
      }
    }

    velk::Stores::Configure(velk::Stores::FromArguments(arguments));
    const auto device = velk::GraphicsDevice::Create(window);
    velk::RenderPipeline::InstallFrameHook();
    velk::Input::Install();
    velk::FrameLoop::Hook(velk::FramePhase::BeforeUpdate) += +[] {
      velk::HttpClient::Instance().Poll();
      velk::PlatformBridge::Instance().DispatchMessages();
    };

    StartScene::Register();
    velk::SceneManager::LoadSceneAsync(StartScene::kName);
    while (!velk::CurrentDevice().QuitRequested()) {
      velk::WindowEvents::Pump();
      if (quitSignal) velk::CurrentDevice().RequestQuit();
      velk::FrameLoop::Tick();
    }
    velk::FrameLoop::SendAppQuit();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velk-client: %s\n", error.what());
    return 1;
  }
}
