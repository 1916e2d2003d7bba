// The low-battery mode: after five minutes of real time without a touch the game goes into an idle
// mode, and the player may choose a mode of their own; the scripts' quality configuration decides
// what each mode lowers. Set up when the game state is entered and ended when it is left. A lazily
// created singleton; main thread only.
#pragma once

#include <cstdint>
#include <limits>

#include "core/framework/manager_base.h"
#include "engine/lua/lua_ref.h"

/// Why the game is in low-battery mode, as bit flags; `LowBattery` is declared and never set.
enum class LowBatteryReason : int32_t {
  None = 0,
  LongTimeIdle = 1,
  LowBattery = 16,
  UserSet = 256
};

class GameBattery : public ManagerBase<GameBattery> {
 public:
  void Init();
  void Start();
  void Stop() { _isStart = false; }
  void Tick(float deltaTime) override;
  /// Ends every mode and the idle detection; the instance stays and the next `Init` sets it up.
  void Destroy() override;

  bool IsInLowBatteryMode() const { return _curLowBatteryReason != 0; }
  bool IsInLongTimeIdleLowBatteryMode() const {
    return (_curLowBatteryReason & static_cast<int32_t>(LowBatteryReason::LongTimeIdle)) != 0;
  }
  void EnterUserSetLowBatteryMode() { EnterLowBatteryMode(LowBatteryReason::UserSet); }
  void ExitLowBatteryMode();
  void SetIgnoreIdle(bool ignore);

 private:
  friend class ManagerBase<GameBattery>;
  GameBattery() = default;

  void CheckIdle();
  void EnterLowBatteryMode(LowBatteryReason reason);
  static void Call(const velk::LuaFunction& handler);

  float _IdleTimeDeadLine = 0;
  int32_t _curLowBatteryReason = 0;
  velk::LuaFunction _enterIdleLowBatteryModeHandler;
  velk::LuaFunction _exitLowBatteryModeHandler;
  velk::LuaFunction _enterUseLowBatteryModeHandler;
  bool _isStart = false;
  bool _ignoreIdle = false;
};
