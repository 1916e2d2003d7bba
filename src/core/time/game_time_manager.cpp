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

velk::Ref<GameTimeManager>& Slot() {
  static velk::Ref<GameTimeManager> instance;
  return instance;
}

}  // namespace

void GameTimeManager::SetScriptHooks(ScriptLookup lookup, RuntimeProbe runtimeAlive) {
  ScriptHooks() = {std::move(lookup), std::move(runtimeAlive)};
}

GameTimeManager& GameTimeManager::Instance() {
  auto& slot = Slot();
  if (!slot) slot = velk::MakeRef<GameTimeManager>();
  return *slot;
}

GameTimeManager* GameTimeManager::TryInstance() { return Slot().Get(); }

void GameTimeManager::DestroyInstance() {
  velk::Ref<GameTimeManager> ending = std::move(Slot());
  if (ending) ending->Destroy();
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

void GameTimeManager::OnDestroy() {
  _handlers = {};
  velk::Object::OnDestroy();
}
