/*
 * Fills a cell's binding from the table that a script's create function returns, and makes the
 * guarded calls into it. `Bind` must come first: until it finds a table, the calls here do
 * nothing.
 */
#include "ui/kit/lists/cell_binding.h"

#include <exception>

#include "core/logging/logger.h"
#include "engine/lua/lua_delegate.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/transform.h"

namespace Velk::UI {
namespace {

// A missing field or one of another kind gives an invalid function, which `Call` skips, so a
// script may leave out what it does not need.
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
  // The delegate's own type returns nothing, so the script function behind it is called directly
  // to obtain its results. The binding was cleared beforehand, so leaving early keeps no old
  // table.
  const velk::LuaFunction function = velk::ScriptFunctionOf(create);
  if (!function.IsValid()) return;
  const velk::LuaValue argument{velk::Ref<velk::Object>(cell)};
  const velk::LuaValueList results =
      function.CallList(std::span<const velk::LuaValue>(&argument, 1));
  if (results.empty() || results.front().GetKind() != velk::LuaValue::Kind::Table) return;
  _cellTable = results.front().AsTable();
  // The names are looked up exactly as spelled here; a changed letter silently loses the call.
  _cellChangeCall = FunctionField(_cellTable, "ChangeCell");
  _funReveive = FunctionField(_cellTable, "OnCellReceive");
  _funDestory = FunctionField(_cellTable, "OnCellDestory");
  _funTweenEnd = FunctionField(_cellTable, "OnCellTweenEnd");
  _cellSelectCall = FunctionField(_cellTable, "SelectCell");
}

void CellBinding::Call(const velk::LuaFunction& function, std::string_view what) const {
  if (!function.IsValid() || !_cellTable.IsValid()) return;
  try {
    // The table goes first, as the script function's self argument.
    function.Call(velk::LuaValue(_cellTable));
  } catch (const std::exception& error) {
    LogCallError(what, error);
  }
}

void CellBinding::Call(const velk::LuaFunction& function, int64_t position,
                       std::string_view what) const {
  if (!function.IsValid() || !_cellTable.IsValid()) return;
  try {
    function.Call(velk::LuaValue(_cellTable), position);
  } catch (const std::exception& error) {
    LogCallError(what, error);
  }
}

void CellBinding::CallDestroy() const {
  // A table of a script runtime that has gone (shutdown, the restart to login) is inert.
  if (!_cellTable.IsValid()) return;
  Call(_funDestory, "OnCellDestory");
}

}  // namespace Velk::UI
