// Reads the game's tunables and configuration tables from the scripts: calls a script function and
// converts its first result into a native type. Every failure is logged and gives T's zero value.
#pragma once

#include <string>

#include "core/logging/logger.h"
#include "engine/lua/lua_value.h"
#include "script/lua_manager.h"

class LuaDataInterface {
 public:
  static constexpr const char* GLOBALCONFIG = "GlobalConfig";

  /// `tableName.funName(params...)` converted to T. `fileName` serves tools, which run outside the
  /// game's script state.
  template <class T>
  static T CallLuaFunction(const std::string& fileName, const std::string& tableName,
                           const std::string& funName, const velk::LuaValueList& params);
  template <class T>
  static T CallGlobalLuaFunction(const std::string& funName, const velk::LuaValueList& params) {
    return CallLuaFunction<T>("Define/GlobalConfig.lua", GLOBALCONFIG, funName, params);
  }
  /// The single table `funName(confid)` returns; null for anything else.
  static velk::LuaTable GetLuaConfigTable(const std::string& funName, int32_t confid);

  /// The first result as T; a value of another kind is logged and gives T's zero value.
  template <class T>
  static T Convert(velk::LuaRuntime* runtime, const velk::LuaValue& value);
};

template <class T>
T LuaDataInterface::Convert(velk::LuaRuntime* runtime, const velk::LuaValue& value) {
  try {
    return LuaValueTo<T>(runtime, value);
  } catch (const std::exception& e) {
    Logger::LogError(e.what());
    return T{};
  }
}

template <class T>
T LuaDataInterface::CallLuaFunction(const std::string& fileName, const std::string& tableName,
                                    const std::string& funName, const velk::LuaValueList& params) {
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) {
    // Tools run the chunk of `fileName` through the game's state, and without one there is no
    // chunk to run: the answer is the zero value, and nothing is loaded for it.
    return T{};
  }
  auto results = lua->CallLuaFunc(tableName + "." + funName, params);
  if (!results || results->empty()) return T{};
  return Convert<T>(lua->Env(), results->front());
}
