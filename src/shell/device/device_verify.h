// Decides once per application version how capable the device is: its graphics-device name and
// memory are compared with the packaged device list "Devices", and the grade is stored in the
// preferences. The grade gives the default quality level; `Demand` separately checks the graphics
// features the renderer cannot do without. Static; main thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/enum_names.h"
#include "shell/device/device_level.h"

struct DeviceData {
  std::string SocName;
  std::string GpuName;
};

struct DeviceCommomData {
  /// Megabytes, as decimal text.
  std::string MinMemory;
};

struct DeviceLevel {
  std::vector<DeviceData> DeviceList;
  DeviceCommomData DeviceCommomData;
};

struct DeviceJson {
  DeviceLevel HighDevice;
  DeviceLevel MiddleDevice;
  DeviceLevel LowDevice;
  DeviceLevel BlackDevice;
};

/// The list keyed by device model identifiers ("DevicesIOS"): the same shape, identifiers in place
/// of GPU names. The grading does not read it.
struct DeviceDataIOS {
  std::string DeviceName;
  std::string Identifier;
};

struct DeviceLevelIOS {
  std::vector<std::string> DeviceList;
  DeviceCommomData DeviceCommomData;
};

struct DeviceJsonIOS {
  DeviceLevelIOS HighDevice;
  DeviceLevelIOS MiddleDevice;
  DeviceLevelIOS LowDevice;
  DeviceLevelIOS BlackDevice;
};

class DeviceVerify {
 public:
  static constexpr int64_t kBlackMemoryMb = 1499;

  /// Shader level 30 or more, instancing, constant buffers and four-channel float textures.
  static bool Demand();
  /// Grades the device unless a grade is stored and `isForce` is false; returns the grade's
  /// `QualityLevel`. An empty name means the device's own graphics-device name.
  static int32_t CheckDeviceQuality(const std::string& gpuName, bool isForce);
  static int32_t GetDefaultQualityLevel();
  /// The stored grade; Middle when none is stored (or the stored text is unreadable).
  static DeviceLevelEnum GetDeviceLevel();
  /// The pool capacity factor: whole gigabytes of memory minus 1, at most 1.
  static int32_t MemCheck();
  /// Loads and parses the device list; a failure leaves no list.
  static void InitDevicesList();

  static int32_t SetHighQuality();
  static int32_t SetNormalQuality();
  static int32_t SetLowQuality();
  static int32_t SetBlackQuality() { return SetLowQuality(); }

  static bool IsContainDeviceByGpu(const DeviceLevel& deviceLevel, const std::string& gpuName);
  static bool IsContainDeviceByMasterGpuNum(const DeviceLevel& deviceLevel,
                                            const std::string& gpuName);
  static bool IsContainDeviceByGpuCompareNum(const DeviceLevel& deviceLevel,
                                             const std::string& gpuName);
  static bool IsContainDeviceByMemory(const DeviceLevel& deviceLevel);
  static bool IsContainDeviceByMemory(const DeviceLevelIOS& deviceLevel);
  static bool IsContainDeviceByMemory(const std::string& minMemory);
  /// An exact match of the identifier.
  static bool IsContainDeviceByIdentifier(const DeviceLevelIOS& deviceLevel,
                                          const std::string& identifier);

  /// Trimmed, without blanks, lower case, without "(tm)": the form the list is written in.
  static std::string NormaliseGpuName(const std::string& name);
  /// "DEVICE_LEVEL_KEY" followed by the application version.
  static const std::string& DeviceLevelKey();

  /// The device report for developers: the sections below, in this order. The sections share
  /// one text buffer, so report calls must not overlap.
  static std::string GetDeviceInfoDetail();
  static std::string GetDeviceInfo();
  static std::string GetCPUInfo();
  static std::string GetMemoryInfo();
  static std::string GetGPUInfo();
  static std::string GetScreenInfo();
  static std::string GetSensorInfo();
  static std::string GetOSInfo();
  /// Six sections: basics, buffers and shaders, and the supported vertex, texture,
  /// render-texture and general formats.
  static std::string GetGraphicsInfo();
  /// A title line: a run of '=' on each side, (68 - title length) / 2 long, at least none.
  static void AppendTitle(std::string& builder, std::string_view title);
  /// Calls `action(builder, member)` for every member of the enumeration in declaration order; a
  /// member whose query throws is left out and the walk goes on.
  template <class E, class F>
  static void Append(std::string& builder, F&& action) {
    for (const auto& [member, name] : EnumNames<E>::kMembers) {
      try {
        action(builder, member);
      } catch (const std::exception&) {
      }
    }
  }

 private:
  static inline std::unique_ptr<DeviceJson> _deviceJson;
  static inline std::string _infoBuilder;
};
