/*
 * Answers its queries through handlers that Init takes from a process-wide lookup hook.
 * SetScriptHooks has to run before Init, which otherwise leaves the handlers alone. Each query
 * asks the runtime probe before it touches its handler, so a handler still held while no runtime
 * exists is not called.
 */
#include "core/time/game_time_manager.h"

#include "core/logging/logger.h"
#include "core/time/clock.h"

namespace {

struct Hooks {
  GameTimeManager::ScriptLookup lookup;
  GameTimeManager::RuntimeProbe runtimeAlive;
};

Hooks& ScriptHooks() {
  static Hooks hooks;
  return hooks;
}

}  // namespace

void GameTimeManager::SetScriptHooks(ScriptLookup lookup, RuntimeProbe runtimeAlive) {
  ScriptHooks() = {std::move(lookup), std::move(runtimeAlive)};
}

bool GameTimeManager::RuntimeAlive() const {
  // An unset probe counts as no runtime, so the queries give their fallbacks.
  const auto& probe = ScriptHooks().runtimeAlive;
  return probe && probe();
}

void GameTimeManager::Init() {
  if (!ScriptHooks().lookup) return;
  std::optional<Handlers> found = ScriptHooks().lookup();
  if (!found) return;
  // A found table replaces the whole set, empty functions included, which is why each query also
  // tests its own handler.
  _getServerTimeHandler = std::move(found->getServerTime);
  _getFormatUtcServerTimeHandler = std::move(found->getFormatUtcServerTime);
  _getNetWorkDelayHandler = std::move(found->getNetWorkDelay);
}

double GameTimeManager::GetServerTime() {
  // The game clock counts seconds: 12.5 becomes 12500.
  const double fallback = Velk::Time::GameTime() * 1000.0;
  if (!RuntimeAlive() || !_getServerTimeHandler) return fallback;
  try {
    return _getServerTimeHandler();
  } catch (const std::exception& error) {
    Logger::LogError(error.what());
    return fallback;
  }
}

std::string GameTimeManager::GetFormatUtcServerTime(const std::string& format) {
  if (!RuntimeAlive() || !_getFormatUtcServerTimeHandler) return {};
  try {
    return _getFormatUtcServerTimeHandler(format);
  } catch (const std::exception& error) {
    Logger::LogError(error.what());
    return {};
  }
}

double GameTimeManager::GetCurNetWorkDelay() {
  if (!RuntimeAlive() || !_getNetWorkDelayHandler) return 0;
  return _getNetWorkDelayHandler();
}

void GameTimeManager::Destroy() {
  _getServerTimeHandler = nullptr;
  _getFormatUtcServerTimeHandler = nullptr;
  _getNetWorkDelayHandler = nullptr;
}
