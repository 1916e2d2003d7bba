// The tools' counterpart of `LuaDataInterface`: a private script state of its own that can run a
// script file from disk and turn a configuration table into plain key-value rows. Not used by the
// running game, whose tables it reads from the game's state instead.
#pragma once

#include <string>

#include "core/logging/logger.h"
#include "engine/lua/lua_runtime.h"
#include "script/lua_manager.h"

class LuaHelper {
 public:
  /// Defines `ReadOnly.readOnly(t)`, which hands `t` back: tools do not protect tables.
  static constexpr const char* readOnlyStr =
      "ReadOnly = ReadOnly or {}\n"
      "function ReadOnly.readOnly(t) return t end\n";
  /// Returns `ConvertConfigToKeyValue(confName)`, which fills the global `result` with the rows of
  /// the configuration `confName`: only the listed columns when "<confName>Config_Keys" exists,
  /// else shallow copies of what the table module's `GetAll()` returns.
  static constexpr const char* luaCallConfTable =
      "ReadOnly = ReadOnly or {}\n"
      "function ReadOnly.readOnly(t) return t end\n"
      "local function ConvertConfigToKeyValue(confName)\n"
      "  require('Framework/Functions')\n"
      "  require('Config/Resources')\n"
      "  local module = require('Config/' .. confName)\n"
      "  result = {}\n"
      "  local keys = _G[confName .. 'Config_Keys']\n"
      "  if keys then\n"
      "    for id, row in pairs(_G[confName .. 'Config'] or {}) do\n"
      "      local copy = {}\n"
      "      for _, column in ipairs(keys) do copy[column] = row[column] end\n"
      "      result[id] = copy\n"
      "    end\n"
      "  else\n"
      "    for k, row in pairs(module.GetAll()) do\n"
      "      local copy = {}\n"
      "      for name, value in pairs(row) do copy[name] = value end\n"
      "      result[k] = copy\n"
      "    end\n"
      "  end\n"
      "  return result\n"
      "end\n"
      "return ConvertConfigToKeyValue\n";

  /// Runs the script file at `fileName` in the private state.
  static void Require(const std::string& fileName);
  template <class T>
  static T GetLuaConfigTable(const std::string& tableName);
  static void Dispose();

  /// The private state, made when missing.
  static velk::LuaRuntime& Env();

 private:
  static inline velk::Ref<velk::LuaRuntime> _luaEnv;
};

template <class T>
T LuaHelper::GetLuaConfigTable(const std::string& tableName) {
  if (LuaManager* lua = LuaManager::TryInstance(); lua && lua->LuaEnvExist()) {
    return lua->GetLuaGlobalTable<T>(tableName);
  }
  T out{};
  try {
    velk::LuaRuntime& env = Env();
    velk::LuaValueList made = env.Execute(luaCallConfTable, "chunk");
    if (!made.empty() && made.front().GetKind() == velk::LuaValue::Kind::Function) {
      velk::LuaValueList args{velk::LuaValue(tableName)};
      velk::LuaValueList rows = made.front().AsFunction().CallList(args);
      if (!rows.empty()) out = LuaValueTo<T>(&env, env.Find("result"));
    }
  } catch (const std::exception& e) {
    Logger::LogError(e.what());
    out = T{};
  }
  Dispose();
  return out;
}
