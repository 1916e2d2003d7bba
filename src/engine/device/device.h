// The device the client runs on: what it is, how much memory it has, and the few services it offers
// (brightness, vibration, opening a web page, the clipboard, quitting). The desktop answer reads
// Linux's figures; tests and headless drives install a device of their own with `SetDevice`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velk {

/// What kind of machine the client runs on.
enum class DeviceType : uint8_t { Unknown, Handheld, Console, Desktop };

/// The battery as its driver counts, in the driver's own units (phones and laptops report micro-
/// or milli-units); `present` is false, and every figure 0, on a machine without one.
struct BatteryReport {
  bool present = false;
  /// The charge left, in micro- or milliampere-hours.
  int64_t chargeCounter = 0;
  /// The current now, in micro- or milliamperes.
  int64_t currentNow = 0;
  int32_t levelPercent = 0;
  int32_t voltageMillivolts = 0;
  /// Tenths of a degree Celsius; -1 when the battery has no thermometer.
  int32_t temperatureTenths = -1;
};

class Device {
 public:
  virtual ~Device() = default;

  /// The application's version text ("1.0.0"), as the package declares it.
  virtual std::string ApplicationVersion() const;
  /// "Linux", "Android" ...
  virtual std::string PlatformName() const = 0;
  /// The operating system in one line, with its version.
  virtual std::string OperatingSystem() const = 0;
  /// Logical processors, at least 1.
  virtual int ProcessorCount() const = 0;
  /// The device's memory in megabytes, and what of it is still free.
  virtual int64_t SystemMemoryMb() const = 0;
  virtual int64_t AvailableMemoryMb() const = 0;
  /// The memory this process uses (resident set) in megabytes, and in bytes.
  virtual int64_t ProcessMemoryMb() const = 0;
  virtual int64_t ProcessMemoryBytes() const { return ProcessMemoryMb() * 1024 * 1024; }

  /// The facts below are for diagnostics; a device that does not know one keeps the answer here.
  /// The maker's model name and the name the user gave the device; empty when unknown.
  virtual std::string DeviceModel() const { return {}; }
  virtual std::string DeviceName() const { return {}; }
  virtual DeviceType Type() const { return DeviceType::Unknown; }
  /// The battery's charge from 0 to 1; -1 when the device reports none.
  virtual float BatteryLevel() const { return -1.0f; }
  /// The processor's model name (empty when unknown) and its top clock in MHz (0 when unknown).
  virtual std::string ProcessorType() const { return {}; }
  virtual int ProcessorFrequencyMhz() const { return 0; }
  /// The chip's hardware name, the board's name and the maker's brand; empty when unknown.
  virtual std::string HardwareName() const { return {}; }
  virtual std::string BoardName() const { return {}; }
  virtual std::string Brand() const { return {}; }
  virtual BatteryReport Battery() const { return {}; }
  /// An identifier of this device that stays across runs; empty when there is none.
  virtual std::string UniqueIdentifier() const { return {}; }
  /// The system's language and region as a locale name ("en_US"); "en" when unknown.
  virtual std::string SystemLocale() const { return "en"; }

  /// The screen's brightness from 0 to 1.
  virtual float Brightness() const = 0;
  /// A value below 0 gives the brightness back to the system's own setting.
  virtual void SetBrightness(float value) = 0;

  /// Vibrates once for `milliseconds` at `amplitude` (0 to 255).
  virtual void Vibrate(int64_t milliseconds, int32_t amplitude) = 0;

  /// Opens an http:// or https:// page in the user's browser. Any other URL is refused with a
  /// warning and false; the URL never passes through a shell.
  virtual bool OpenUrl(const std::string& url) = 0;

  virtual std::string Clipboard() const = 0;
  virtual void SetClipboard(std::string_view text) = 0;

  /// Asks the program to end after the current frame; the frame loop reads `QuitRequested`.
  void RequestQuit() { _quitRequested = true; }
  bool QuitRequested() const { return _quitRequested; }

 private:
  bool _quitRequested = false;
};

/// The device in use: the desktop device unless another was installed.
Device& CurrentDevice();
/// Installs `device` (null: back to the desktop device). For tests and headless drives.
void SetDevice(std::unique_ptr<Device> device);

/// True for the URLs `OpenUrl` may hand on: "http://" or "https://" (any case) followed by a host,
/// with no control characters or blanks.
bool IsOpenableUrl(std::string_view url);

/// Linux's answers. Vibration is logged; the clipboard is the desktop's while a window is open
/// and the process's own otherwise; `OpenUrl` starts xdg-open with the URL as its one argument,
/// or only logs it when `headless` is set or there is no display.
class DesktopDevice : public Device {
 public:
  explicit DesktopDevice(bool headless = false) : _headless(headless) {}

  std::string PlatformName() const override;
  std::string OperatingSystem() const override;
  int ProcessorCount() const override;
  int64_t SystemMemoryMb() const override;
  int64_t AvailableMemoryMb() const override;
  int64_t ProcessMemoryMb() const override;
  int64_t ProcessMemoryBytes() const override;
  std::string DeviceModel() const override;
  std::string DeviceName() const override;
  DeviceType Type() const override { return DeviceType::Desktop; }
  float BatteryLevel() const override;
  std::string ProcessorType() const override;
  int ProcessorFrequencyMhz() const override;
  std::string HardwareName() const override;
  std::string BoardName() const override;
  std::string Brand() const override;
  BatteryReport Battery() const override;
  std::string UniqueIdentifier() const override;
  std::string SystemLocale() const override;
  float Brightness() const override { return _brightness; }
  void SetBrightness(float value) override;
  void Vibrate(int64_t milliseconds, int32_t amplitude) override;
  bool OpenUrl(const std::string& url) override;
  std::string Clipboard() const override;
  void SetClipboard(std::string_view text) override;

 private:
  bool _headless;
  float _brightness = 1.0f;
  std::string _clipboard;
};

}  // namespace velk
