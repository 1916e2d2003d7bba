/*
 * Describes the Linux machine mostly by reading small text files under /proc, /sys and /etc,
 * afresh at each call, and answers with an empty string, 0 or -1 when a figure cannot be had. One
 * process-wide device sits behind `CurrentDevice`, which builds a `DesktopDevice` on demand, while
 * `SetDevice` replaces it. The desktop device itself keeps just the headless flag, the brightness
 * and a clipboard text. A URL must pass `IsOpenableUrl` before `OpenUrl` logs it or hands it to a
 * child process.
 */
#include "engine/device/device.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/base/log.h"
#include "engine/io/file_io.h"

extern char** environ;

namespace velk {
namespace {

// The static is built on the first call, so it is ready however early that call comes. Returning
// the pointer by reference lets `CurrentDevice` fill it and `SetDevice` replace it.
std::unique_ptr<Device>& Installed() {
  static std::unique_ptr<Device> device;
  return device;
}

/// A field of /proc/meminfo in megabytes, 0 when missing.
int64_t MemInfoMb(std::string_view field) {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    // The colon must follow the field at once, so that a longer name with the same beginning does
    // not match. The length is tested first, which keeps the index in range.
    if (line.compare(0, field.size(), field) != 0 || line.size() <= field.size() ||
        line[field.size()] != ':') {
      continue;
    }
    std::istringstream values(line.substr(field.size() + 1));
    int64_t kilobytes = 0;
    values >> kilobytes;
    // The figure is in kilobytes and the division drops the rest: 16000000 gives 15625. The unit
    // after the number stays unread.
    return kilobytes / 1024;
  }
  return 0;
}

/// The PRETTY_NAME of /etc/os-release, empty when there is none.
std::string DistributionName() {
  std::ifstream in("/etc/os-release");
  std::string line;
  constexpr std::string_view kKey = "PRETTY_NAME=";
  while (std::getline(in, line)) {
    if (line.compare(0, kKey.size(), kKey) != 0) continue;
    std::string value = line.substr(kKey.size());
    // At least two characters are needed, or a lone quote would count as both the opening and the
    // closing one and `size() - 2` would wrap around.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return {};
}

/// Starts xdg-open with the URL as its only argument, without a shell, and reaps it in the
/// background so that no zombie stays behind.
bool LaunchOpener(const std::string& url) {
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads from /dev/null, so it cannot take input from the client's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  int error = posix_spawnp(&pid, "xdg-open", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number instead of setting errno. Success means that the child
  // was started, not that a page was shown.
  if (error != 0) {
    LogWarning("cannot start xdg-open for {}: {}", url, std::strerror(error));
    return false;
  }
  // waitpid blocks until the child ends, so it gets a thread of its own. The pid is captured by
  // value because this function returns before that.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return true;
}

/// The first line of a small system file, without its line end; empty when it cannot be read.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

/// The value of the first "key : value" line of /proc/cpuinfo with that key, empty when missing.
std::string CpuInfoField(std::string_view key) {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // The name is padded before the colon, so "model name\t: X" must lose its tab before it can
    // equal "model name". The view points into `line` and lasts until the next line is read.
    std::string_view name(line.data(), colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
      name.remove_suffix(1);
    if (name != key) continue;
    size_t start = line.find_first_not_of(' ', colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return {};
}

}  // namespace

std::string Device::ApplicationVersion() const { return VELK_APPLICATION_VERSION; }

Device& CurrentDevice() {
  auto& device = Installed();
  if (!device) device = std::make_unique<DesktopDevice>();
  // The reference is good until the next `SetDevice`, which destroys the device behind it; fetch
  // it again rather than keep it.
  return *device;
}

// After a null the holder is empty, and the next `CurrentDevice` builds a fresh desktop device
// that is not headless.
void SetDevice(std::unique_ptr<Device> device) { Installed() = std::move(device); }

bool IsOpenableUrl(std::string_view url) {
  // Only the URL's letters are lowered, so the prefix must be given in lower case. The folding is
  // plain ASCII and does not depend on the locale.
  auto startsWithNoCase = [url](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  size_t rest;
  if (startsWithNoCase("https://")) {
    rest = 8;
  } else if (startsWithNoCase("http://")) {
    rest = 7;
  } else {
    return false;
  }
  if (url.size() == rest || url[rest] == '/') return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be -61 and count as a control
    // character; the cast makes it 195, which passes.
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

std::string DesktopDevice::PlatformName() const { return "Linux"; }

std::string DesktopDevice::OperatingSystem() const {
  struct utsname name {};
  std::string kernel = ::uname(&name) == 0
                           ? fmt::format("{} {} {}", name.sysname, name.release, name.machine)
                           : std::string("Linux");
  std::string distribution = DistributionName();
  return distribution.empty() ? kernel : fmt::format("{} ({})", distribution, kernel);
}

int DesktopDevice::ProcessorCount() const {
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  return std::max(1, int(std::thread::hardware_concurrency()));
}

int64_t DesktopDevice::SystemMemoryMb() const { return MemInfoMb("MemTotal"); }

int64_t DesktopDevice::AvailableMemoryMb() const { return MemInfoMb("MemAvailable"); }

std::string DesktopDevice::DeviceModel() const {
  return FirstLine("/sys/devices/virtual/dmi/id/product_name");
}

std::string DesktopDevice::DeviceName() const {
  char name[256] = {};
  // The last byte is held back and stays zero, because gethostname need not terminate a name that
  // it cuts short.
  if (::gethostname(name, sizeof(name) - 1) != 0) return {};
  return name;
}

float DesktopDevice::BatteryLevel() const {
  // The first battery that reports a charge; desktops and servers usually have none.
  for (int index = 0; index < 4; ++index) {
    std::ifstream in(fmt::format("/sys/class/power_supply/BAT{}/capacity", index));
    int percent = 0;
    // A reading of 87 gives 0.87. The clamp keeps a driver's figure outside 0 to 100 within the
    // promised range.
    if (in >> percent) return std::clamp(percent, 0, 100) / 100.0f;
  }
  return -1.0f;
}

std::string DesktopDevice::ProcessorType() const { return CpuInfoField("model name"); }

int DesktopDevice::ProcessorFrequencyMhz() const {
  std::ifstream top("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  int64_t kilohertz = 0;
  // The file counts in kilohertz: 3600000 gives 3600.
  if (top >> kilohertz && kilohertz > 0) return int(kilohertz / 1000);
  // Virtual machines often lack the frequency driver; the current clock is the best left.
  std::string current = CpuInfoField("cpu MHz");
  return current.empty() ? 0 : int(std::lround(std::atof(current.c_str())));
}

// The base class derives bytes from megabytes, and this class goes the other way. Both overrides
// must therefore stay together: without the one for bytes, the two methods would call each other
// without end.
int64_t DesktopDevice::ProcessMemoryMb() const { return ProcessMemoryBytes() / (1024 * 1024); }

int64_t DesktopDevice::ProcessMemoryBytes() const {
  std::ifstream in("/proc/self/statm");
  int64_t size = 0;
  int64_t resident = 0;
  // statm counts pages, and the total size is read just to reach the resident count behind it.
  // With 4096-byte pages, 2500 resident pages are 10240000 bytes, or 9 whole megabytes.
  if (!(in >> size >> resident)) return 0;
  return resident * ::sysconf(_SC_PAGESIZE);
}

std::string DesktopDevice::HardwareName() const {
  // Boards with ARM chips name them in cpuinfo; PCs name only the processor.
  return CpuInfoField("Hardware");
}

std::string DesktopDevice::BoardName() const {
  std::string board = FirstLine("/sys/devices/virtual/dmi/id/board_name");
  if (board.empty()) board = FirstLine("/proc/device-tree/model");
  // The device tree ends its strings with a zero.
  while (!board.empty() && board.back() == '\0')
    board.pop_back();
  return board;
}

std::string DesktopDevice::Brand() const {
  return FirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
}

BatteryReport DesktopDevice::Battery() const {
  BatteryReport report;
  for (int index = 0; index < 4; ++index) {
    const std::string folder = fmt::format("/sys/class/power_supply/BAT{}/", index);
    auto number = [&folder](const char* name, int64_t fallback) {
      std::ifstream in(folder + name);
      int64_t value = fallback;
      // The fallback is returned explicitly because a failed number extraction can set `value` to
      // 0.
      if (!(in >> value)) return fallback;
      return value;
    };
    const int64_t level = number("capacity", -1);
    // A slot without a readable charge is passed over, and the first one that has it fills the
    // whole report.
    if (level < 0) continue;
    report.present = true;
    report.levelPercent = static_cast<int32_t>(std::clamp<int64_t>(level, 0, 100));
    report.chargeCounter = number("charge_now", 0);
    report.currentNow = number("current_now", 0);
    // The kernel gives microvolts: 12345000 becomes 12345 millivolts.
    report.voltageMillivolts = static_cast<int32_t>(number("voltage_now", 0) / 1000);
    report.temperatureTenths = static_cast<int32_t>(number("temp", -1));
    break;
  }
  return report;
}

std::string DesktopDevice::UniqueIdentifier() const { return FirstLine("/etc/machine-id"); }

std::string DesktopDevice::SystemLocale() const {
  // This is the POSIX order of precedence, except that an unset, empty or language-free variable
  // lets the next one answer.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string locale(value);
    // Encoding and modifier are cut off: "de_DE.UTF-8" gives "de_DE". Without either,
    // find_first_of returns npos and the whole text stays.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // The portable "C" and "POSIX" locales say nothing of a language.
    if (locale.empty() || locale == "C" || locale == "POSIX") continue;
    return locale;
  }
  return "en";
}

std::string DesktopDevice::Clipboard() const {
  // SDL's clipboard needs its video subsystem; without it the text last set through this object is
  // the answer.
  if (_headless || SDL_WasInit(SDL_INIT_VIDEO) == 0) return _clipboard;
  char* text = SDL_GetClipboardText();
  std::string copy = text ? text : "";
  // SDL allocates the text for the caller, so it is freed once copied. SDL_free accepts null.
  SDL_free(text);
  return copy;
}

void DesktopDevice::SetClipboard(std::string_view text) {
  // The copy is made in both cases: it answers `Clipboard` when SDL cannot, and it supplies the
  // terminating zero that a string_view need not have.
  _clipboard = text;
  if (!_headless && SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_SetClipboardText(_clipboard.c_str());
}

void DesktopDevice::SetBrightness(float value) {
  // NaN would slip through the comparisons below unchanged, so a value that is not finite leaves
  // the brightness as it was.
  if (!std::isfinite(value)) return;
  // The desktop's own brightness is full.
  _brightness = value < 0 ? 1.0f : std::clamp(value, 0.0f, 1.0f);
}

void DesktopDevice::Vibrate(int64_t milliseconds, int32_t amplitude) {
  LogDebug("vibrate {} ms at {}", milliseconds, amplitude);
}

bool DesktopDevice::OpenUrl(const std::string& url) {
  // The check precedes the headless test, so a bad URL is refused there as well.
  if (!IsOpenableUrl(url)) {
    LogWarning("refused to open {}: only http and https pages are opened", url);
    return false;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty display variable counts as unset. With neither X11 nor Wayland to show a page, the
  // URL is logged and the call still reports success.
  if (_headless || ((!display || !*display) && (!wayland || !*wayland))) {
    LogInfo("open url {}", url);
    return true;
  }
  return LaunchOpener(url);
}

}  // namespace velk
