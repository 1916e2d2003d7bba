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
  const auto& probe = ScriptHooks().runtimeAlive;
  return probe && probe();
}

void GameTimeManager::Init() {
  if (!ScriptHooks().lookup) return;
  if (std::optional<Handlers> found = ScriptHooks().lookup()) _handlers = std::move(*found);
}

double GameTimeManager::GetServerTime() {
  const double fallback = Velk::Time::GameTime() * 1000.0;
  if (!RuntimeAlive() || !_handlers.getServerTime) return fallback;
  try {
    return _handlers.getServerTime();
  } catch (const std::exception& error) {
    Logger::LogError(error.what());
    return fallback;
  }
}

std::string GameTimeManager::GetFormatUtcServerTime(const std::string& format) {
  if (!RuntimeAlive() || !_handlers.getFormatUtcServerTime) return {};
  try {
    return _handlers.getFormatUtcServerTime(format);
  } catch (const std::exception& error) {
    Logger::LogError(error.what());
    return {};
  }
}

double GameTimeManager::GetCurNetWorkDelay() {
  if (!RuntimeAlive() || !_handlers.getNetWorkDelay) return 0;
  return _handlers.getNetWorkDelay();
}

void GameTimeManager::Destroy() { _handlers = {}; }
