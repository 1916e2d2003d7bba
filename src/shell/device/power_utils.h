// The battery's figures for developers and for the device report: its current, voltage, full
// capacity and temperature, read from the platform's battery service through the platform bridge
// (the current and temperature at each call, the rest once), and a text of them for the overlay.
// Static; main thread only.
#pragma once

#include <cstdint>
#include <string>

class Power {
 public:
  /// The battery property ids of the platform's battery service.
  static constexpr int32_t kChargeCounter = 1;
  static constexpr int32_t kCurrentNow = 2;
  static constexpr int32_t kCapacityPercent = 4;
  static constexpr int32_t PARAM_BATTERY = kCurrentNow;

  /// The current now, in milliamperes.
  static float electricity();
  /// Volts, read once.
  static float voltage();
  /// Milliampere-hours of a full charge, computed once; 0 when the battery reports no level.
  static int32_t capacity();
  /// Tenths of a degree Celsius as the platform reports it; 0 without a battery broadcast.
  static int32_t temperature();
  /// Values below 10000 are milliamperes already; larger ones are microamperes.
  static float ToMA(float value);

  /// Drops what was read once (tests).
  static void Reset();
};

class PowerUtils {
 public:
  /// Capacity and voltage, then current, power and hours of play on a full charge, in the
  /// overlay's size tags.
  static std::string CurPowerState();
};
