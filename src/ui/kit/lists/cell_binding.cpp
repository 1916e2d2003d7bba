#include "ui/kit/lists/cell_binding.h"

#include <exception>

#include "core/logging/logger.h"
#include "engine/lua/lua_delegate.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/transform.h"

namespace Velk::UI {
namespace {

velk::LuaFunction FunctionField(const velk::LuaTable& table, std::string_view name) {
  velk::LuaValue value = table.Get(name);
  if (value.GetKind() != velk::LuaValue::Kind::Function) return {};
  return value.AsFunction();
}

void LogCallError(std::string_view what, const std::exception& error) {
  Logger::LogError(std::string(what) + ": " + error.what());
}

}  // namespace

void CellBinding::Bind(const CallLua_trans_obj& create, velk::Transform* cell) {
  *this = {};
  const velk::LuaFunction function = velk::ScriptFunctionOf(create);
  if (!function.IsValid()) return;
  const velk::LuaValue argument{velk::Ref<velk::Object>(cell)};
  const velk::LuaValueList results =
      function.CallList(std::span<const velk::LuaValue>(&argument, 1));
  if (results.empty() || results.front().GetKind() != velk::LuaValue::Kind::Table) return;
  table = results.front().AsTable();
  change = FunctionField(table, "ChangeCell");
  receive = FunctionField(table, "OnCellReceive");
  destroy = FunctionField(table, "OnCellDestory");
  tweenEnd = FunctionField(table, "OnCellTweenEnd");
  select = FunctionField(table, "SelectCell");
}

void CellBinding::Call(const velk::LuaFunction& function, std::string_view what) const {
  if (!function.IsValid() || !table.IsValid()) return;
  try {
    function.Call(velk::LuaValue(table));
  } catch (const std::exception& error) {
    LogCallError(what, error);
  }
}

void CellBinding::Call(const velk::LuaFunction& function, int64_t position,
                       std::string_view what) const {
  if (!function.IsValid() || !table.IsValid()) return;
  try {
    function.Call(velk::LuaValue(table), position);
  } catch (const std::exception& error) {
    LogCallError(what, error);
  }
}

void CellBinding::CallDestroy() const {
  // A table of a script runtime that has gone (shutdown, the restart to login) is inert.
  if (!table.IsValid()) return;
  Call(destroy, "OnCellDestory");
}

}  // namespace Velk::UI
