#include "shooting/events/shoot_script_functions.h"

#include <fmt/format.h>

#include <exception>
#include <string>

#include "core/logging/logger.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "script/lua_manager.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"

namespace Velk::ShootingGame {
namespace {

/// The first result of the call, or nothing when there is no state, no function or an error
/// (the script host logs those) or the answer is nil.
std::optional<velk::LuaValue> FirstResult(const std::string& name, velk::LuaValueList args) {
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return std::nullopt;
  std::optional<velk::LuaValueList> results = lua->CallLuaFunc(name, args);
  if (!results || results->empty() || results->front().IsNil()) return std::nullopt;
  return std::move(results->front());
}

/// The value as T; nothing, with the reason logged, when it has another form.
template <class T>
std::optional<T> Read(const std::string& name, const velk::LuaValue& value) {
  try {
    return LuaManager::Instance()->ToNative<T>(value);
  } catch (const std::exception& error) {
    Logger::LogError(fmt::format("{}: unexpected answer: {}", name, error.what()));
    return std::nullopt;
  }
}

void CallWithoutAnswer(const char* name) {
  LuaManager* lua = LuaManager::TryInstance();
  if (lua && lua->LuaEnvExist()) lua->CallLuaFunc(name, {});
}

}  // namespace

void ShootScriptFunctions::ShowBuffConfusion() { CallWithoutAnswer(kShowBuffConfusion); }

void ShootScriptFunctions::CloseBuffConfusion() { CallWithoutAnswer(kCloseBuffConfusion); }

velk::SceneObject* ShootScriptFunctions::CShapeGetHpTrs(int32_t chaId) {
  std::optional<velk::LuaValue> answer = FirstResult(kCShapeGetHpTrs, {velk::LuaValue(chaId)});
  if (!answer) return nullptr;
  return Read<velk::SceneObject*>(kCShapeGetHpTrs, *answer).value_or(nullptr);
}

std::optional<int32_t> ShootScriptFunctions::GetShootMazeBuffCount(int32_t kind) {
  std::optional<velk::LuaValue> answer =
      FirstResult(kGetShootMazeBuffCount, {velk::LuaValue(kind)});
  if (!answer) return std::nullopt;
  return Read<int32_t>(kGetShootMazeBuffCount, *answer);
}

bool ShootScriptFunctions::GetStageIsPass() {
  std::optional<velk::LuaValue> answer = FirstResult(kGetStageIsPass, {});
  if (!answer) return false;
  return Read<bool>(kGetStageIsPass, *answer).value_or(false);
}

std::optional<ShootItem> ShootScriptFunctions::GetShootItemCSharpInfo(int32_t itemId) {
  std::optional<velk::LuaValue> answer =
      FirstResult(kGetShootItemCSharpInfo, {velk::LuaValue(itemId)});
  if (!answer) return std::nullopt;
  return Read<ShootItem>(kGetShootItemCSharpInfo, *answer);
}

}  // namespace Velk::ShootingGame
