/*
 * Reads the battery through Android's battery service and its battery broadcast, both reached over
 * the platform bridge. The first query binds both and keeps them, with the voltage and full
 * capacity worked out from them, in one cached record. Later queries use that record and ask the
 * bridge only for the current and the temperature. `Reset` empties the record, so the next query
 * binds again.
 */
#include "shell/device/power_utils.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "core/text/u_string.h"
#include "engine/device/platform_bridge.h"
#include "sdk/sdk_manager.h"
#include "shell/device/desktop_device_classes.h"

namespace {

using velk::BridgeObject;
using velk::BridgeValue;
using velk::PlatformBridge;

constexpr const char* kBatteryService = "batterymanager";
constexpr const char* kIntentFilterClass = "android.content.IntentFilter";
constexpr const char* kBatteryChanged = "android.intent.action.BATTERY_CHANGED";

// Either object may be null, when there is no activity or the platform returns nothing; the
// figures that depend on it then stay 0.
struct Battery {
  std::shared_ptr<BridgeObject> manager;
  std::shared_ptr<BridgeObject> receive;
  float voltage = 0.0f;
  int32_t capacity = 0;
};

// Turns the bridge's empty value into a null pointer, so that callers test only for null.
std::shared_ptr<BridgeObject> AsObject(const BridgeValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return nullptr;
  return velk::BridgeAs<std::shared_ptr<BridgeObject>>(value);
}

int32_t IntProperty(BridgeObject& manager, int32_t id) {
  const std::array<BridgeValue, 1> args{id};
  return velk::BridgeAs<int32_t>(
      PlatformBridge::Instance().CallInstance(manager, "getIntProperty", args));
}

int32_t IntExtra(BridgeObject& intent, const char* name, int32_t fallback) {
  // The name is made a `std::string` explicitly, so that the bridge value holds a string and not
  // whatever a bare pointer would convert to.
  const std::array<BridgeValue, 2> args{std::string(name), fallback};
  return velk::BridgeAs<int32_t>(
      PlatformBridge::Instance().CallInstance(intent, "getIntExtra", args));
}

// Reference to the one record of the process, empty until `Bound` fills it. References that
// `Bound` gave out end with `Reset`.
std::optional<Battery>& Cached() {
  static std::optional<Battery> battery;
  return battery;
}

/// Binds the battery service and reads the sticky battery broadcast, once. A failure reaches the
/// caller.
Battery& Bound() {
  std::optional<Battery>& cached = Cached();
  if (cached) return *cached;
  // Must precede the first bridge call below, which already looks up a platform class.
  DesktopDeviceClasses::EnsureRegistered();
  PlatformBridge& bridge = PlatformBridge::Instance();
  Battery battery;
  const auto activity =
      AsObject(bridge.GetStaticField(SDKManager::kPlayerClass, "currentActivity"));
  if (activity) {
    const std::array<BridgeValue, 1> service{std::string(kBatteryService)};
    battery.manager = AsObject(bridge.CallInstance(*activity, "getSystemService", service));
  }
  if (battery.manager) {
    // The remaining charge divided by the level gives the full capacity: 2000000 microampere-hours
    // become 2000 milliampere-hours, and at 50 percent that makes 4000.
    const float charge = Power::ToMA(float(IntProperty(*battery.manager, Power::kChargeCounter)));
    const int32_t percent = IntProperty(*battery.manager, Power::kCapacityPercent);
    // A battery that reports no level has no full charge to work out.
    battery.capacity = percent > 0 ? int32_t(charge / (float(percent) / 100.0f)) : 0;
  }
  if (activity) {
    const std::array<BridgeValue, 1> action{std::string(kBatteryChanged)};
    // The empty first value stands for a null receiver. Android then registers nothing and just
    // returns the last battery broadcast, so there is nothing to unregister later.
    const std::array<BridgeValue, 2> receiver{
        BridgeValue{}, BridgeValue{bridge.NewObject(kIntentFilterClass, action)}};
    battery.receive = AsObject(bridge.CallInstance(*activity, "registerReceiver", receiver));
  }
  // The broadcast gives millivolts: 3850 becomes 3.85 volts.
  if (battery.receive) battery.voltage = float(IntExtra(*battery.receive, "voltage", 0)) / 1000.0f;
  // Stored only once everything has succeeded; after an exception the cache is still empty and the
  // next query starts over.
  cached = std::move(battery);
  return *cached;
}

}  // namespace

// The size decides the unit: 9999 is returned as it is, while 450000 becomes 450.
float Power::ToMA(float value) { return value < 10000.0f ? value : value / 1000.0f; }

float Power::electricity() {
  Battery& battery = Bound();
  if (!battery.manager) return 0.0f;
  return ToMA(float(IntProperty(*battery.manager, PARAM_BATTERY)));
}

float Power::voltage() { return Bound().voltage; }

int32_t Power::capacity() { return Bound().capacity; }

// Two fallbacks: 0 without a broadcast, -1 when the broadcast has no temperature entry. A value of
// 250 means 25.0 degrees.
int32_t Power::temperature() {
  Battery& battery = Bound();
  return battery.receive ? IntExtra(*battery.receive, "temperature", -1) : 0;
}

void Power::Reset() { Cached().reset(); }

std::string PowerUtils::CurPowerState() {
  const float e = Power::electricity();
  const float v = Power::voltage();
  const int32_t c = Power::capacity();
  std::string text = UString::Format("<size=40>电池总容量{0}毫安,电压{1}伏</size>", c, v);
  // Milliamperes times volts gives milliwatts, cut to a whole number; capacity over current gives
  // hours. With 4000 mAh, 500 mA and 4 V the line shows 2000 and 8.00.
  text += UString::Format("<size=40>实时电流{0}毫安,实时功率{1},满电量能玩{2}小时</size>", e,
                          static_cast<int32_t>(e * v),
                          UString::Format("{0:f2}", static_cast<double>(c) / e));
  return text;
}
