/*
 * Drives the parts of the big world's environment in step and animates the scene's main light. The
 * module only forwards its start, tick and end to the singletons, with the weather depending on
 * the quality level. The light animation adds up frame time in `_lastTime`, finds the segment for
 * that time and blends its colours. `_passTotalClipLength` holds the length of the segments
 * already finished, so the difference of the two is the time inside the current one.
 */
#include "world/scene/env/big_world_environment_manager.h"

#include "engine/base/clock.h"
#include "engine/gfx/light.h"
#include "engine/math/mathf.h"
#include "engine/scene/scene_object.h"
#include "shell/quality/game_quality.h"
#include "world/scene/env/cloud_manager.h"
#include "world/scene/env/enviroment_time_manager.h"
#include "world/scene/env/rain_manager.h"
#include "world/scene/env/weather_manager.h"

namespace {

/// The weather plays at the high quality levels only.
bool WeatherQuality() {
  const GameQuality* quality = GameQuality::TryInstance();
  // Without a quality manager the level counts as normal, which leaves the weather off.
  const QualityLevel level = quality ? quality->GetCurQualityLv() : QualityLevel::Normal;
  return level == QualityLevel::High || level == QualityLevel::Ultimate;
}

}  // namespace

void BigWorldEnvironmentManager::Init() {
  CloudManager::Instance()->Init();
  RainManager::Instance()->Init();
  EnviromentTimeManager::Instance()->Init();
  if (WeatherQuality()) WeatherManager::Instance()->Init();
}

void BigWorldEnvironmentManager::Tick(float deltaTime) {
  ModuleManager<BigWorldEnvironmentManager>::Tick(deltaTime);
  CloudManager::Instance()->Tick(deltaTime);
  if (WeatherQuality()) WeatherManager::Instance()->Tick(deltaTime);
  EnviromentTimeManager::Instance()->Tick(deltaTime);
}

void BigWorldEnvironmentManager::Destroy() {
  if (RainManager* rain = RainManager::TryInstance()) rain->Destroy();
  if (CloudManager* clouds = CloudManager::TryInstance()) clouds->Destroy();
  if (EnviromentTimeManager* time = EnviromentTimeManager::TryInstance()) time->Destroy();
}

void BigWorldLightCtrl::Start() {
  if (velk::SceneObject* object = GetSceneObject()) MainLight = object->GetComponent<velk::Light>();
}

void BigWorldLightCtrl::Play() {
  _lastTime = 0.0f;
  _isPlaying = true;
  _playTpe = PlayType::Forward;
  _lerpIdx = 0;
  _passTotalClipLength = 0.0f;
}

void BigWorldLightCtrl::PlayBack() {
  _isPlaying = true;
  _lastTime = 0.0f;
  _playTpe = PlayType::Backward;
  _passTotalClipLength = 0.0f;
  // An empty chain gives -1 here, which the next `UpdateLerpIdx` rejects, ending the play at once.
  _lerpIdx = static_cast<int>(CLDatas.size()) - 1;
}

void ColorLerpData::InitAnimCurve() {
  AnimCurve.AddKey(0.0f, 0.0f);
  AnimCurve.AddKey(1.0f, 1.0f);
}

void BigWorldLightCtrl::Make() {
  for (ColorLerpData& data : CLDatas)
    data.InitAnimCurve();
}

void BigWorldLightCtrl::Update() {
  if (!_isPlaying) return;
  _lastTime += velk::Time::DeltaTime();
  UpdateLerpIdx(_lastTime);
  // Checked again because `UpdateLerpIdx` stops the play once the chain has run out.
  if (_isPlaying) UpdateWorldLightColor();
}

// Moves on through as many segments as the time covers, so one long frame can pass several. With
// lengths 2 and 3 and a time of 2.5, the first leaves a rest of 0.5 and is added to the passed
// length; the second then holds the time.
void BigWorldLightCtrl::UpdateLerpIdx(float time) {
  float rest = time - _passTotalClipLength;
  while (_lerpIdx >= 0 && _lerpIdx < static_cast<int>(CLDatas.size())) {
    const float length = CLDatas[size_t(_lerpIdx)].Length;
    rest -= length;
    if (rest <= 0.0f) return;
    _passTotalClipLength += length;
    _lerpIdx += _playTpe == PlayType::Forward ? 1 : -1;
  }
  // Also an empty chain: there is nothing to play.
  _isPlaying = false;
}

void BigWorldLightCtrl::UpdateWorldLightColor() {
  velk::Light* light = MainLight.Get();
  if (!light || _lerpIdx < 0 || _lerpIdx >= static_cast<int>(CLDatas.size())) return;
  const ColorLerpData& data = CLDatas[size_t(_lerpIdx)];
  const float length = data.Length;
  const float elapsed = _lastTime - _passTotalClipLength;
  // Backward play reads the curve from its end: 0.5 seconds into a segment of 3 gives 2.5 / 3,
  // about 0.83. A segment without length takes the curve's end, which avoids a division by zero.
  const float at =
      length > 0.0f ? (_playTpe == PlayType::Forward ? elapsed : length - elapsed) / length : 1.0f;
  // The curve may overshoot, so the clamp keeps the unclamped blends below between their two ends.
  const float c = velk::Clamp01(data.AnimCurve.Evaluate(at));
  light->color = velk::Color::LerpUnclamped(data.LightColorFrom, data.LightColorTo, c);
  light->intensity =
      data.LightIntensityFrom + (data.LightIntensityTo - data.LightIntensityFrom) * c;
  velk::RenderSettings::SetAmbientLight(
      velk::Color::LerpUnclamped(data.AmbientColorFrom, data.AmbientColorTo, c));
}
