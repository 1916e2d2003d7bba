// The current weather of the big world, as the scripts set it, and the pause and resume of its
// rain. The world environment initialises and ticks it at the high quality levels; it lives on
// across world scenes. Main thread only.
#pragma once

#include <cstdint>

#include "core/framework/manager_base.h"
#include "engine/reflect/macros.h"

enum class VELK_REFLECT WeatherEnum : int32_t { None = -1, Fine = 0, Rain = 1, Max = 2 };

class VELK_REFLECT WeatherManager : public ManagerBase<WeatherManager> {
 public:
  virtual void Init() { _isInit = true; }
  virtual void Run();
  virtual void Stop();
  void Tick(float deltaTime) override {}

  /// Stops running; the rain pauses when it rains. The argument is not used.
  void Pause(WeatherEnum wEum);
  /// Runs again: the rain resumes when it rains, otherwise the weather turns fine.
  void Resume();
  /// Runs again with fine weather. The argument is not used.
  void Resume(bool fine);
  /// While running, starts rain or fine weather; the weather is recorded either way.
  void ChangeWeather(WeatherEnum wEum);
  void SetRain() {}
  void SetFine(bool fadeOut) {}
  WeatherEnum GetCurWeather() const { return curEum; }

 private:
  friend class ManagerBase<WeatherManager>;
  WeatherManager() = default;

  bool _isRun = false;
  WeatherEnum curEum = WeatherEnum::None;
  bool _isInit = false;
};
