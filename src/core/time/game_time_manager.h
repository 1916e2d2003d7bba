// The server clock, the formatted server time and the network delay. The scripts own all three;
// this manager reads them through three script functions of the scripts' "NetSystem" table, with
// the game clock as the fallback before the scripts run. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/framework/manager_base.h"

class GameTimeManager : public ManagerBase<GameTimeManager> {
 public:
  /// The three script functions. Each may throw `velk::ScriptError`.
  struct Handlers {
    std::function<double()> getServerTime;
    std::function<std::string(const std::string&)> getFormatUtcServerTime;
    std::function<double()> getNetWorkDelay;
  };
  /// Installed by the script host: the functions of the global table "NetSystem", or no value when
  /// the table is missing.
  using ScriptLookup = std::function<std::optional<Handlers>()>;
  /// Installed by the script host: whether the script runtime exists now.
  using RuntimeProbe = std::function<bool()>;

  static void SetScriptHooks(ScriptLookup lookup, RuntimeProbe runtimeAlive);

  /// Takes the "NetSystem" functions when the table exists; else keeps the handlers as they are.
  void Init();
  /// Milliseconds of server time; the game time in milliseconds before the scripts run or when
  /// the script function fails (which is logged).
  double GetServerTime();
  /// The scripts' formatted server time; "" when they are missing or fail (logged).
  std::string GetFormatUtcServerTime(const std::string& format);
  /// The scripts' network delay; 0 when they are missing. Script errors reach the caller.
  double GetCurNetWorkDelay();

 protected:
  /// Teardown: the handlers go (before the script runtime restarts).
  void Destroy() override;

 private:
  friend class ManagerBase<GameTimeManager>;
  GameTimeManager() = default;

  bool RuntimeAlive() const;

  std::function<double()> _getServerTimeHandler;
  std::function<std::string(const std::string&)> _getFormatUtcServerTimeHandler;
  std::function<double()> _getNetWorkDelayHandler;
};
