// References from native code into a script state: tables and functions that native code keeps,
// calls and fills. They are inert once their runtime has closed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"

struct lua_State;

namespace velk {

class LuaRuntime;
class LuaValue;
using LuaValueList = std::vector<LuaValue>;

/// Keeps one script value (a table, a function, a userdata) from being collected while it lives.
/// After its runtime closed it tests false, reads give nil and calls throw `StateError`; nothing
/// through it touches the closed state.
class LuaRef {
 public:
  LuaRef() noexcept = default;
  LuaRef(const LuaRef& other);
  LuaRef(LuaRef&& other) noexcept;
  LuaRef& operator=(const LuaRef& other);
  LuaRef& operator=(LuaRef&& other) noexcept;
  ~LuaRef();

  /// A reference to the value at `index` of `state`'s stack; empty for nil and once the runtime
  /// closed.
  static LuaRef FromStack(lua_State* state, int index);

  /// True while the runtime is open and a value is held.
  bool IsValid() const noexcept;
  explicit operator bool() const noexcept { return IsValid(); }
  /// The runtime, or null once it closed.
  LuaRuntime* Runtime() const noexcept;
  /// Pushes the value onto `state`, which must belong to the same runtime; nil when inert.
  void Push(lua_State* state) const;
  /// The script type name of the value ("table", "function", ...); "nil" when inert.
  std::string_view TypeName() const;
  void Reset() noexcept;

  /// The same script value (raw equality); two inert references are equal only if both are empty.
  friend bool operator==(const LuaRef& a, const LuaRef& b);

 protected:
  lua_State* StateOrThrow() const;

  Weak<LuaRuntime> _runtime;
  int _ref = -2;
};

/// A script table.
class LuaTable : public LuaRef {
 public:
  LuaTable() noexcept = default;
  explicit LuaTable(LuaRef ref);

  /// Raw reads and writes (no metamethods). Keys are integers or strings.
  LuaValue Get(std::string_view key) const;
  LuaValue Get(int64_t key) const;
  void Set(std::string_view key, const LuaValue& value) const;
  void Set(int64_t key, const LuaValue& value) const;
  /// The border of the sequence part (the `#` operator without metamethods).
  int64_t Length() const;
  /// Every entry in the order of the state's walk.
  std::vector<std::pair<LuaValue, LuaValue>> Entries() const;

  /// A raw read converted to `T` (a number, a list, a record, a delegate...); conversion
  /// failures throw. Include "engine/lua/lua_convert.h" to use them.
  template <class T>
  T GetAs(std::string_view key) const;
  template <class T>
  T GetAs(int64_t key) const;
};

/// A script function (or any value with a `__call`).
class LuaFunction : public LuaRef {
 public:
  LuaFunction() noexcept = default;
  explicit LuaFunction(LuaRef ref);

  /// Calls with each argument as one script value and returns every result. Script errors throw
  /// `ScriptError` with the traceback; a closed runtime throws `StateError`.
  LuaValueList CallList(std::span<const LuaValue> args) const;
  /// The same, with the results written into `results` (emptied first), whose storage a caller
  /// that calls often keeps from call to call.
  void CallListInto(std::span<const LuaValue> args, LuaValueList& results) const;

  template <class R = void, class... A>
  R Call(A&&... args) const;
};

}  // namespace velk
