/*
 * Calls a script function with one id and passes its result on only when that is exactly one
 * table.
 */
#include "script/lua_data_interface.h"

velk::LuaTable LuaDataInterface::GetLuaConfigTable(const std::string& funName, int32_t confid) {
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return {};
  auto results = lua->CallLuaFunc(funName, {confid});
  if (!results || results->size() != 1) return {};
  if (results->front().GetKind() != velk::LuaValue::Kind::Table) return {};
  return results->front().AsTable();
}
