/*
 * Keeps the weather the scripts set and passes pause and resume on to the rain manager while that
 * weather is rain; nothing here takes effect before `Init`.
 */
#include "world/scene/env/weather_manager.h"

#include "world/scene/env/rain_manager.h"

void WeatherManager::Run() {
  if (_isInit) _isRun = true;
}

void WeatherManager::Stop() {
  if (_isInit) _isRun = false;
}

void WeatherManager::Pause(WeatherEnum) {
  if (!_isInit) return;
  _isRun = false;
  if (curEum == WeatherEnum::Rain) RainManager::Instance()->Pause();
}

void WeatherManager::Resume() {
  if (!_isInit) return;
  _isRun = true;
  if (curEum == WeatherEnum::Rain) {
    RainManager::Instance()->Resume();
  } else {
    SetFine(false);
  }
}

void WeatherManager::Resume(bool) {
  if (!_isInit) return;
  _isRun = true;
  // Replaces recorded rain too, so a later `Pause` no longer reaches the rain manager.
  curEum = WeatherEnum::Fine;
  SetFine(false);
}

void WeatherManager::ChangeWeather(WeatherEnum wEum) {
  if (!_isInit) return;
  if (_isRun) {
    if (wEum == WeatherEnum::Rain) SetRain();
    if (wEum == WeatherEnum::Fine) SetFine(true);
  }
  curEum = wEum;
}
