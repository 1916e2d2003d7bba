/*
 * Blends the main light and ambient colours between two phases and keeps the night shader keyword
 * in step. Init copies the phases' lighting into a table; after that, UpdateEnviroment sets up a
 * blend and SetEnviroment flags a jump. Both change the keyword at once but leave the lighting to
 * Tick, which applies it through ApplyLighting. A phase asked for before Init is stored and shown
 * once Init has run. SetStaticEnviroment and the sky material bypass this state.
 */
#include "world/scene/env/enviroment_time_manager.h"

#include "assets/system/asset_reference.h"
#include "common/camera/camera_manager.h"
#include "core/logging/logger.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/gfx/material.h"
#include "engine/gfx/shader.h"
#include "engine/math/mathf.h"
#include "render/land/k_big_world_land_bake_render_feature.h"
#include "script/lua_manager.h"
#include "world/map/config/map_asset_load.h"

namespace {

constexpr const char* kNightKeyword = "_NIGHT_PARAM";

const char* NameOf(TimeEnum time) {
  switch (time) {
    case TimeEnum::None:
      return "None";
    case TimeEnum::DayTime:
      return "DayTime";
    case TimeEnum::Night:
      return "Night";
    case TimeEnum::Max:
      return "Max";
  }
  return "Unknown";
}

}  // namespace

// The reference points into this asset and is valid only while the asset lives.
const TimeFactor& ETParam::GetTFactor(TimeEnum time) const {
  return time == TimeEnum::Night ? NightTFactor : DayTFactor;
}

EnviromentTimeManager::EnviromentTimeManager() = default;

EnviromentTimeManager::~EnviromentTimeManager() = default;

// Parameters that are already set, by an earlier load or by SetParam, are kept. Without a script
// manager or a path _param stays null, which Init reports.
void EnviromentTimeManager::LoadParam() {
  if (_param) return;
  if (_ar) _ar->Release();
  _ar.Reset();
  LuaManager* lua = LuaManager::TryInstance();
  const std::string path =
      lua ? lua->CallLuaStringFunc("GlobalConfig.GetEnviromentAssetPath", {}) : std::string();
  if (path.empty()) return;
  velk::Object* loaded = nullptr;
  _ar = world_map::LoadSync(path, loaded);
  _param = velk::Ref<ETParam>(velk::Cast<ETParam>(loaded));
}

void EnviromentTimeManager::Init() {
  if (_inital) return;
  LoadParam();
  if (!_param) {
    // Without the parameters there is no lighting to blend; the phase requests keep waiting.
    Logger::LogError("EnviromentTimeManager.Init: the environment parameters did not load");
    return;
  }
  _timeFactorDic = {{TimeEnum::DayTime, _param->DayTFactor},
                    {TimeEnum::Night, _param->NightTFactor}};
  // Set before SetEnviroment below, because SetEnvironmentOnce returns at once while _inital is
  // false.
  _inital = true;
  _isDelaySetOnce = false;
  _changeDelay = _param->ChangeDelay;
  if (_curTime != TimeEnum::None) SetEnviroment(_curTime);
}

// _curTime is left as it is, so a later Init shows the same phase again. Until then Tick does
// nothing and new requests are just stored.
void EnviromentTimeManager::Destroy() {
  if (_ar) _ar->Release();
  _ar.Reset();
  if (_skyboxMatAr) _skyboxMatAr->Release();
  _skyboxMatAr.Reset();
  _timeFactorDic.clear();
  _inital = false;
  _isChanging = false;
  _lastDeltaTime = 0.0f;
  _isDelaySetOnce = false;
}

void EnviromentTimeManager::ApplyLighting(velk::Color mainColor, velk::Color environmentColor,
                                          float strength) {
  const CameraManager* cameras = CameraManager::TryInstance();
  velk::Light* light = cameras ? cameras->GetCurSceneMainLight() : nullptr;
  // Without a main light the ambient colours and the bake are skipped as well.
  if (!light) return;
  light->color = mainColor;
  light->intensity = strength;
  velk::RenderSettings::ambientEquatorColor = environmentColor;
  velk::RenderSettings::ambientSkyColor = environmentColor;
  KBigWorldLandBakeRenderFeature::Bake();
}

void EnviromentTimeManager::ApplyTimeFactor(const TimeFactor& factor) {
  ApplyLighting(factor.MainLightColor, factor.EnvironmentColor, factor.MainLightIntensity);
}

// One factor, held to 0..1, drives both colours and the intensity: from 2 to 1 at 0.25 the
// intensity is 2 + (1 - 2) * 0.25 = 1.75. A phase missing from the table leaves the lighting
// alone.
void EnviromentTimeManager::LerpEnviroment(TimeEnum src, TimeEnum dst, float lerp) {
  const auto from = _timeFactorDic.find(src);
  const auto to = _timeFactorDic.find(dst);
  if (from == _timeFactorDic.end() || to == _timeFactorDic.end()) return;
  const float t = velk::Clamp01(lerp);
  const TimeFactor& a = from->second;
  const TimeFactor& b = to->second;
  ApplyLighting(velk::Color::LerpUnclamped(a.MainLightColor, b.MainLightColor, t),
                velk::Color::LerpUnclamped(a.EnvironmentColor, b.EnvironmentColor, t),
                a.MainLightIntensity + (b.MainLightIntensity - a.MainLightIntensity) * t);
}

void EnviromentTimeManager::EnvChangeBagen() { KBigWorldLandBakeRenderFeature::Enable(false); }

void EnviromentTimeManager::SetNightKeyword(bool night) {
  if (night) {
    velk::Shader::EnableKeyword(kNightKeyword);
  } else {
    velk::Shader::DisableKeyword(kNightKeyword);
  }
}

// Cancels a running blend and flags the phase for the next unpaused tick; the keyword changes at
// once. Before Init, or for a phase without an entry, the blend state stays as it was.
void EnviromentTimeManager::SetEnvironmentOnce(TimeEnum time) {
  if (!_inital) return;
  if (!_timeFactorDic.contains(time)) {
    Logger::LogError(std::string("EnviromentTimeManager.SetEnviroment") + NameOf(time) +
                     " not find the key");
    return;
  }
  _isChanging = false;
  _lastDeltaTime = 0.0f;
  _curTime = time;
  _isDelaySetOnce = true;
  SetNightKeyword(time == TimeEnum::Night);
}

void EnviromentTimeManager::SetEnviroment(TimeEnum time) {
  // Stored ahead of the checks in SetEnvironmentOnce, so that a phase set before Init is
  // remembered.
  _curTime = time;
  SetEnvironmentOnce(time);
}

void EnviromentTimeManager::SetStaticEnviroment(TimeEnum time) {
  const auto found = _timeFactorDic.find(time);
  if (found == _timeFactorDic.end()) {
    Logger::LogError(std::string("EnviromentTimeManager.SetEnviroment") + NameOf(time) +
                     " not find the key");
    return;
  }
  ApplyTimeFactor(found->second);
  SetNightKeyword(time == TimeEnum::Night);
}

void EnviromentTimeManager::Pause(TimeEnum time) {
  if (_isPause) return;
  _isPause = true;
  SetEnvironmentOnce(time);
}

void EnviromentTimeManager::Resume(TimeEnum time) {
  // Cleared first, because UpdateEnviroment just stores the phase while _isPause is true.
  _isPause = false;
  UpdateEnviroment(time);
}

void EnviromentTimeManager::UpdateEnviroment(TimeEnum nextTime) {
  if (nextTime == TimeEnum::None) return;
  if (!_inital) {
    _curTime = nextTime;
    _nextTime = TimeEnum::None;
    return;
  }
  if (_isPause) {
    _nextTime = nextTime;
    return;
  }
  if (_curTime == TimeEnum::None) {
    _curTime = nextTime;
    _nextTime = nextTime;
    SetEnviroment(nextTime);
  } else if (_isChanging && nextTime != _nextTime) {
    // The old target becomes the new start. On the way from day to night, a request for day makes
    // night the start and day the target, with the elapsed time back at 0.
    _curTime = _nextTime;
    _nextTime = nextTime;
    _lastDeltaTime = 0.0f;
  } else if (!_isChanging && nextTime != _curTime) {
    _nextTime = nextTime;
    _isChanging = true;
    _lastDeltaTime = 0.0f;
  }
  // The keyword stays on while either end of the blend is night. Repeated requests reach this line
  // too, so after a night to day blend the next request for day turns it off.
  SetNightKeyword(_nextTime == TimeEnum::Night || _curTime == TimeEnum::Night);
}

void EnviromentTimeManager::Tick(float deltaTime) {
  if (!_inital || _isPause) return;
  if (_isDelaySetOnce) {
    const auto found = _timeFactorDic.find(_curTime);
    if (found != _timeFactorDic.end()) ApplyTimeFactor(found->second);
    _isDelaySetOnce = false;
  }
  if (!_isChanging) return;
  // Zero elapsed time marks the first step of a blend, which is why each start resets
  // _lastDeltaTime.
  if (_lastDeltaTime == 0.0f) EnvChangeBagen();
  // The factor uses the time before this tick is added. With a delay of 1 and ticks of 0.4 the
  // factors are 0, 0.4 and 0.8, and the fourth tick ends the blend.
  if (_lastDeltaTime < _changeDelay) {
    LerpEnviroment(_curTime, _nextTime, _changeDelay > 0.0f ? _lastDeltaTime / _changeDelay : 1.0f);
    _lastDeltaTime += deltaTime;
    return;
  }
  _lastDeltaTime = 0.0f;
  _isChanging = false;
  _curTime = _nextTime;
}

void EnviromentTimeManager::SetEnvSkyboxMat(const std::string& matPath) {
  const CameraManager* cameras = CameraManager::TryInstance();
  velk::Camera* camera = cameras ? cameras->GetCurCamera() : nullptr;
  if (matPath.empty()) {
    if (_skyboxMatAr) _skyboxMatAr->Release();
    _skyboxMatAr.Reset();
    _skyboxMat.Reset();
    velk::RenderSettings::skybox.Reset();
    if (camera) camera->SetClearFlags(velk::CameraClearFlags::SolidColor);
    return;
  }
  if (_skyboxMatAr && _skyboxMatAr->resourcePath() == matPath) return;
  if (_skyboxMatAr) _skyboxMatAr->Release();
  _skyboxMatAr.Reset();
  _skyboxMat.Reset();
  velk::Object* loaded = nullptr;
  _skyboxMatAr = world_map::LoadSync(matPath, loaded);
  // On a failed load the render settings and the camera's clear flags stay as they were.
  if (!loaded) return;
  _skyboxMat = velk::Ref<velk::Material>(velk::Cast<velk::Material>(loaded));
  velk::RenderSettings::skybox = _skyboxMat;
  if (camera) camera->SetClearFlags(velk::CameraClearFlags::Skybox);
}
