#include "shell/device/desktop_device_classes.h"

#include <memory>
#include <string>

#include "engine/base/object_census.h"
#include "engine/device/device.h"
#include "engine/device/platform_bridge.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/texture.h"
#include "sdk/desktop_platform.h"
#include "shell/device/memory_utils.h"
#include "shell/device/runtime_memory.h"

namespace {

using velk::BridgeArgs;
using velk::BridgeObject;
using velk::BridgeValue;
using velk::PlatformBridge;

constexpr const char* kActivityClass = "android.app.Activity";
constexpr const char* kBatteryManagerClass = "android.os.BatteryManager";
constexpr const char* kIntentClass = "android.content.Intent";
constexpr const char* kIntentFilterClass = "android.content.IntentFilter";

const BridgeValue& Arg(BridgeArgs args, size_t index) {
  static const BridgeValue none;
  return index < args.size() ? args[index] : none;
}

/// What the process has given the GPU: every live texture and mesh.
int64_t GraphicsBytes() {
  int64_t bytes = 0;
  velk::ForEachLiveObjectOf<velk::Texture>(
      [&bytes](velk::Texture& texture) { bytes += RuntimeMemory::SizeOf(texture); });
  velk::ForEachLiveObjectOf<velk::Mesh>(
      [&bytes](velk::Mesh& mesh) { bytes += RuntimeMemory::SizeOf(mesh); });
  return bytes;
}

void RegisterUtilities(PlatformBridge& bridge) {
  bridge.RegisterStatic(MemoryAndroid::kMemInfoClass, "Init",
                        [](BridgeArgs) { return BridgeValue{}; });
  bridge.RegisterStatic(
      MemoryAndroid::kMemInfoClass, "getCurProcessUsedMemoryByte",
      [](BridgeArgs) { return BridgeValue{velk::CurrentDevice().ProcessMemoryBytes()}; });
  bridge.RegisterStatic(MemoryAndroid::kMemInfoClass, "getCurProcessUsedGLMemoryByte",
                        [](BridgeArgs) { return BridgeValue{GraphicsBytes()}; });
  bridge.RegisterStatic(MemoryAndroid::kCpuInfoClass, "GetCPU", [](BridgeArgs) {
    return BridgeValue{velk::CurrentDevice().ProcessorType()};
  });
  const auto field = [&bridge](const char* name, std::string (velk::Device::*fact)() const) {
    bridge.RegisterStaticField(MemoryAndroid::kBuildClass, name, [fact](BridgeArgs) {
      return BridgeValue{(velk::CurrentDevice().*fact)()};
    });
  };
  field("HARDWARE", &velk::Device::HardwareName);
  field("BOARD", &velk::Device::BoardName);
  field("BRAND", &velk::Device::Brand);
  field("MODEL", &velk::Device::DeviceModel);
}

void RegisterBattery(PlatformBridge& bridge) {
  bridge.RegisterInstance(kActivityClass, "getSystemService", [](BridgeObject&, BridgeArgs args) {
    if (velk::BridgeAs<std::string>(Arg(args, 0)) != "batterymanager") return BridgeValue{};
    return BridgeValue{std::make_shared<BridgeObject>(kBatteryManagerClass)};
  });
  // The sticky broadcast exists only where the machine has a battery.
  bridge.RegisterInstance(kActivityClass, "registerReceiver", [](BridgeObject&, BridgeArgs) {
    if (!velk::CurrentDevice().Battery().present) return BridgeValue{};
    return BridgeValue{std::make_shared<BridgeObject>(kIntentClass)};
  });
  bridge.RegisterConstructor(kIntentFilterClass, [](BridgeArgs) {
    return std::make_shared<BridgeObject>(kIntentFilterClass);
  });
  bridge.RegisterInstance(kBatteryManagerClass, "getIntProperty",
                          [](BridgeObject&, BridgeArgs args) {
                            const velk::BatteryReport battery = velk::CurrentDevice().Battery();
                            switch (velk::BridgeAs<int32_t>(Arg(args, 0))) {
                              case 1:
                                return BridgeValue{static_cast<int32_t>(battery.chargeCounter)};
                              case 2:
                                return BridgeValue{static_cast<int32_t>(battery.currentNow)};
                              case 4:
                                return BridgeValue{battery.levelPercent};
                              default:
                                return BridgeValue{int32_t{0}};
                            }
                          });
  bridge.RegisterInstance(kIntentClass, "getIntExtra", [](BridgeObject&, BridgeArgs args) {
    const velk::BatteryReport battery = velk::CurrentDevice().Battery();
    const std::string name = velk::BridgeAs<std::string>(Arg(args, 0));
    const int32_t fallback = velk::BridgeAs<int32_t>(Arg(args, 1));
    if (name == "voltage") return BridgeValue{battery.voltageMillivolts};
    if (name == "temperature" && battery.temperatureTenths >= 0) {
      return BridgeValue{battery.temperatureTenths};
    }
    return BridgeValue{fallback};
  });
}

bool gRegistered = false;

}  // namespace

void DesktopDeviceClasses::Register() {
  PlatformBridge& bridge = PlatformBridge::Instance();
  // The current activity comes with the SDK layer's desktop answers.
  DesktopPlatform::EnsureRegistered();
  RegisterUtilities(bridge);
  RegisterBattery(bridge);
  gRegistered = true;
}

void DesktopDeviceClasses::EnsureRegistered() {
  if (gRegistered || velk::CurrentDevice().PlatformName() == "Android") return;
  Register();
}
