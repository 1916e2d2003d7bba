/*
 * Counts frames twice over: CalFPS derives the displayed rate from half-second intervals and,
 * during analysis, judges one-second windows. Enough low windows in a row make CalCurFpsState
 * declare an overload to the bus and the scripts.
 */
#include "shell/monitor/game_fps.h"

#include "core/events/event_manager.h"
#include "engine/base/clock.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "shell/device/device_verify.h"
#include "shell/monitor/game_battery.h"

namespace {
float Now() { return velk::Time::RealtimeSinceStartup(); }

void SendToScripts(int32_t id) {
  if (LuaEventManager* lua = LuaEventManager::TryInstance()) lua->SendEventToLua(id);
}

}  // namespace

void GameFPS::Start() {
  _lastInterval = Now();
  _frames = 0;
  _instance = velk::Weak<GameFPS>(this);
}

void GameFPS::Update() { CalFPS(); }

void GameFPS::CalFPS() {
  const float now = Now();
  ++_frames;
  if (now > _lastInterval + _updateInterval) {
    // Divides by the time really elapsed: 31 frames in 0.51 s give about 60.8, not 62.
    _fps = static_cast<float>(_frames) / (now - _lastInterval);
    _frames = 0;
    _lastInterval = now;
  }
  // Idle low-battery mode suspends the judging, so its frames do not count towards an overload.
  if (!_isAnalysis || GameBattery::Instance()->IsInLongTimeIdleLowBatteryMode()) return;
  if (now - _lastAnalysisTime < 1.0f) {
    // Counts frames; as a window lasts about a second, the count compares directly with a frame
    // rate.
    _lastTotalFps += 1;
    return;
  }
  // A one-second window is over; the frame that ends it is not counted.
  if (_lastTotalFps < _curDeviceOverloadFps) {
    LuaManager* lua = LuaManager::TryInstance();
    const std::string state = lua ? lua->CallLuaStringFunc("FsmSystem.GetCurStateName", {}) : "";
    // A low window during loading neither adds to the streak nor resets it. Otherwise, with a
    // threshold of 30 and a delay of 10, the tenth window in a row with, say, 24 frames declares
    // the overload.
    if (state != "FsmLoading") {
      ++_lowFpsTimes;
      if (_analysisDelay <= static_cast<float>(_lowFpsTimes)) CalCurFpsState(true);
    }
  } else {
    _lowFpsTimes = 0;
  }
  _lastTotalFps = 0;
  _lastAnalysisTime = now;
}

void GameFPS::EnterAnalysis() {
  if (_isAnalysis) return;
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return;
  _isAnalysis = true;
  const velk::LuaValue threshold = lua->Env()->Find("QualityConfig.GetGameFpsOverloadValue");
  // Without a usable number from the scripts the previous threshold stays, 30 at first. Integer
  // and Number are separate kinds, so both are accepted.
  if (threshold.GetKind() == velk::LuaValue::Kind::Function) {
    const velk::LuaValueList result = threshold.AsFunction().CallList(std::array<velk::LuaValue, 1>{
        velk::LuaValue(static_cast<int64_t>(DeviceVerify::GetDeviceLevel()))});
    if (!result.empty() && result[0].GetKind() == velk::LuaValue::Kind::Integer) {
      _curDeviceOverloadFps = static_cast<float>(result[0].AsInteger());
    } else if (!result.empty() && result[0].GetKind() == velk::LuaValue::Kind::Number) {
      _curDeviceOverloadFps = static_cast<float>(result[0].AsNumber());
    }
  }
  _analysisDelay =
      static_cast<float>(lua->CallLuaIntFunc("GlobalConfig.GetAnalysisAverageFPSDelay", {}));
  // Opens a fresh window; an old start time would close it on the next frame with a count of 0.
  _lastAnalysisTime = Now();
  _lastTotalFps = 0;
}

void GameFPS::ExistAnalysis() {
  _isAnalysis = false;
  _fpsState = FPSState::Normal;
}

void GameFPS::CalCurFpsState(bool overload) {
  if (overload) {
    // Any low-battery mode blocks the declaration, the player's own included.
    if (GameBattery::Instance()->IsInLowBatteryMode() || _fpsState == FPSState::Overload) return;
    _fpsState = FPSState::Overload;
    EventManager::Instance()->PostMessage(EEventType::GameOverLoadEvent);
    SendToScripts(LuaEventKey::GameOverLoadEvent);
  } else if (_fpsState != FPSState::Normal) {
    _fpsState = FPSState::Normal;
    EventManager::Instance()->PostMessage(EEventType::GameFpsNormalEvent);
    SendToScripts(LuaEventKey::GameFpsNormalEvent);
  }
}
