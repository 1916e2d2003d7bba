/*
 * Keeps the reasons for low-battery mode as bits and calls the scripts' handlers when they change.
 * Init looks up the handlers, Start arms the idle deadline, and Tick then checks touches against
 * it.
 */
#include "shell/monitor/game_battery.h"

#include "core/defines/game_define.h"
#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "engine/base/clock.h"
#include "engine/input/input.h"
#include "script/lua_manager.h"

namespace {

float Now() { return velk::Time::RealtimeSinceStartup(); }

constexpr int32_t Bit(LowBatteryReason reason) { return static_cast<int32_t>(reason); }

// The function `name` of the scripts' "QualityConfig", or an empty handler.
velk::LuaFunction QualityFunction(velk::LuaRuntime& env, const char* name) {
  const velk::LuaValue value = env.Find(std::string("QualityConfig.") + name);
  if (value.GetKind() != velk::LuaValue::Kind::Function) return {};
  return value.AsFunction();
}

}  // namespace

void GameBattery::Init() {
  _ignoreIdle = false;
  _IdleTimeDeadLine = 0;
  _curLowBatteryReason = 0;
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return;
  velk::LuaRuntime& env = *lua->Env();
  if (env.Find("QualityConfig").GetKind() != velk::LuaValue::Kind::Table) return;
  _enterIdleLowBatteryModeHandler = QualityFunction(env, "EnterIdleLowBatteryMode");
  // Looked up by this exact spelling; a name the scripts lack gives an empty handler, which Call
  // skips.
  _exitLowBatteryModeHandler = QualityFunction(env, "ExistLowBatteryMode");
  _enterUseLowBatteryModeHandler = QualityFunction(env, "EnterUserLowBatteryMode");
}

void GameBattery::Start() {
  _isStart = true;
  // Init leaves the deadline at 0, so without this the first Tick would enter idle mode.
  _IdleTimeDeadLine = Now() + GameDefine::Idle_Low_Battery_Delay;
}

void GameBattery::Tick(float) {
  if (_isStart) CheckIdle();
}

void GameBattery::Destroy() {
  ExitLowBatteryMode();
  _isStart = false;
}

void GameBattery::CheckIdle() {
  const float now = Now();
  if (!_ignoreIdle && velk::Input::AnyTouch()) {
    // With the five-minute delay, a touch at 100 s moves the deadline to 400 s.
    _IdleTimeDeadLine = now + GameDefine::Idle_Low_Battery_Delay;
  }
  if (now >= _IdleTimeDeadLine) {
    EnterLowBatteryMode(LowBatteryReason::LongTimeIdle);
    return;
  }
  if (!IsInLongTimeIdleLowBatteryMode()) return;
  // The player is back.
  if ((_curLowBatteryReason & Bit(LowBatteryReason::UserSet)) != 0) {
    // Both bits are cleared (257 becomes 0) because EnterLowBatteryMode returns early for a bit
    // already set; entering again then applies the player's mode without the idle one.
    _curLowBatteryReason &= ~(Bit(LowBatteryReason::LongTimeIdle) | Bit(LowBatteryReason::UserSet));
    EnterUserSetLowBatteryMode();
  } else {
    ExitLowBatteryMode();
  }
}

void GameBattery::EnterLowBatteryMode(LowBatteryReason reason) {
  if ((_curLowBatteryReason & Bit(reason)) != 0) return;
  // Undoes the current mode first, then applies each set reason anew. Idle on top of the player's
  // mode calls exit, user, idle, so idle has the last word.
  Call(_exitLowBatteryModeHandler);
  _curLowBatteryReason |= Bit(reason);
  if ((_curLowBatteryReason & Bit(LowBatteryReason::UserSet)) != 0) {
    Call(_enterUseLowBatteryModeHandler);
  }
  if (IsInLongTimeIdleLowBatteryMode()) Call(_enterIdleLowBatteryModeHandler);
  EventManager::Instance()->PostMessage(EEventType::LowBatteryEvent);
}

// Drops all reasons at once. Past the deadline, a running idle check enters idle mode again on the
// next Tick.
void GameBattery::ExitLowBatteryMode() {
  if (_curLowBatteryReason == 0) return;
  _curLowBatteryReason = 0;
  Call(_exitLowBatteryModeHandler);
  EventManager::Instance()->PostMessage(EEventType::NormalBateryEvent);
}

void GameBattery::SetIgnoreIdle(bool ignore) {
  if (ignore == _ignoreIdle) return;
  // The largest float is a deadline that is not reached, and CheckIdle stops moving it on touches.
  // If idle mode is on, its next check ends it.
  _IdleTimeDeadLine =
      ignore ? std::numeric_limits<float>::max() : Now() + GameDefine::Idle_Low_Battery_Delay;
  _ignoreIdle = ignore;
}

void GameBattery::Call(const velk::LuaFunction& handler) {
  if (!handler) return;
  try {
    handler.CallList({});
  } catch (const std::exception& error) {
    // A handler of a closed or failing script state must not stop the mode change.
    Logger::LogError(error.what());
  }
}
