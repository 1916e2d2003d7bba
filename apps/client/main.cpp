// velk-client: the game. `velk-client --help` lists the options.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "engine/device/device.h"
#include "home/home_install.h"
#include "shell/boot/client_app.h"
#include "shooting/shooting_install.h"

namespace {

volatile std::sig_atomic_t quitSignal = 0;

}  // namespace

// The game runs inside the try below; before it only an allocation can throw.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  // Installed before the window layer starts, which then leaves them in place.
  std::signal(SIGINT, [](int) { quitSignal = 1; });
  std::signal(SIGTERM, [](int) { quitSignal = 1; });
  const auto parsed = ParseClientArguments(std::vector<std::string_view>(argv + 1, argv + argc));
  if (const auto* mistake = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "velk-client: %s (velk-client --help lists the options)\n",
                 mistake->c_str());
    return 2;
  }
  if (std::get<ClientOptions>(parsed).usage) {
    const std::string_view usage = ClientUsage();
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return 0;
  }
  if (!ClientApp::HasDisplay()) {
    std::fprintf(stderr,
                 "velk-client: there is no display to open a window on. velk-drive plays the game "
                 "offscreen: velk-drive SCENARIO.lua --content DIR\n");
    return 1;
  }
  InstallHome();
  InstallShooting();
  try {
    ClientApp app(std::get<ClientOptions>(parsed));
    while (!app.QuitRequested()) {
      if (quitSignal) velk::CurrentDevice().RequestQuit();
      app.RunFrame();
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velk-client: %s\n", error.what());
    return 1;
  }
}
