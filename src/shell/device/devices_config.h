// The device table of the offline device analysis: one row per device model seen, with its graphics
// device, memory and the detail level chosen for it. A configuration asset (loaded as a data asset
// of this class); the running client does not read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

struct VELK_REFLECT DevicesData {
  std::string DeviceModel;
  std::string DeviceName;
  std::string GraphicsDeviceName;
  /// Megabytes.
  int32_t SystemMemorySize = 0;
  int32_t QLod = 0;
};

class VELK_REFLECT DevicesConfig : public velk::Object {
 public:
  VELK_FIELD std::vector<DevicesData> DeviceConfigs;
};
