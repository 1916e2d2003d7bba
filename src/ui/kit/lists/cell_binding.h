// How the recycling lists bind their cells to script tables: a list is given one create callback,
// calls it once for every cell it makes and keeps the table it returns; the table's functions are
// read once, by name, and every later call into the table goes through them, guarded.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/base/delegate.h"
#include "engine/lua/lua_ref.h"

namespace velk {
class Transform;
}  // namespace velk

namespace Velk::UI {

/// Binds a new cell: called with the cell's transform, it returns the cell's script table. Only a
/// script function can return a table, so a native delegate binds nothing.
using CallLua_trans_obj = velk::Delegate<void(velk::Transform*)>;
/// A function of a cell's table and an item position counted from 1.
using CallLua_t_i = velk::LuaFunction;
/// A function of a cell's table.
using CallLua_t = velk::LuaFunction;

/// A cell's script table and the functions read from it. Owned by the cell; the table owns the
/// cell's script state.
struct CellBinding {
  velk::LuaTable _cellTable;
  CallLua_t_i _cellChangeCall;
  CallLua_t _funReveive;
  CallLua_t _funDestory;
  CallLua_t _funTweenEnd;
  CallLua_t_i _cellSelectCall;

  /// Calls `create` with `cell` and reads the table it returns. Without a callback, or when the
  /// result is no table, the cell stays unbound. An error raised by the callback passes on.
  void Bind(const CallLua_trans_obj& create, velk::Transform* cell);
  bool IsBound() const { return _cellTable.IsValid(); }

  /// Calls `function` with the table (and `position`) when both are set; a script error is logged
  /// with `what` and the cell carries on.
  void Call(const velk::LuaFunction& function, std::string_view what) const;
  void Call(const velk::LuaFunction& function, int64_t position, std::string_view what) const;
  /// The destroy function, unless the script runtime is gone.
  void CallDestroy() const;
};

}  // namespace Velk::UI
