/*
 * Wraps one script call so that native callers get a plain float: an absent script environment
 * returns the fallback silently, while a std::exception is logged first.
 */
#include "world/actors/building/script_values.h"

#include <exception>

#include "engine/base/log.h"
#include "script/lua_manager.h"

namespace script_values {

float Float(const std::string& name, const velk::LuaValueList& args, float fallback) {
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return fallback;
  try {
    return lua->CallLuaFloatFunc(name, args);
  } catch (const std::exception& error) {
    velk::LogError("the scripts' value {} is no number: {}", name, error.what());
    return fallback;
  }
}

}  // namespace script_values
