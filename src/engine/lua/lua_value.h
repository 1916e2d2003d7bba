// A script value held by native code: what crosses where the native side has no fixed type (the
// argument and result lists of dynamic calls, object arrays handed to scripts).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/base/object.h"
#include "engine/lua/lua_ref.h"

namespace velk {

/// A native function handed to scripts: arguments in, results out. Errors it throws reach the
/// script as script errors.
using LuaNativeFunction = std::function<LuaValueList(std::span<const LuaValue> args)>;

class LuaValue {
 public:
  enum class Kind : uint8_t {
    Nil,
    Boolean,
    Integer,
    Number,
    String,
    Table,
    Function,
    Object,
    /// A native function made on this side, not yet handed to a script.
    Native,
    /// Another script value (a value-type copy, a coroutine): kept by reference.
    Other,
  };

  LuaValue() noexcept = default;
  LuaValue(std::nullptr_t) noexcept {}
  LuaValue(bool value) noexcept : _value(value) {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  LuaValue(T value) noexcept : _value(static_cast<int64_t>(value)) {}
  LuaValue(double value) noexcept : _value(value) {}
  LuaValue(float value) noexcept : _value(static_cast<double>(value)) {}
  LuaValue(std::string value) : _value(std::move(value)) {}
  LuaValue(std::string_view value) : _value(std::string(value)) {}
  LuaValue(const char* value) : _value(std::string(value)) {}
  LuaValue(LuaTable table);
  LuaValue(LuaFunction function);
  /// Null and destroyed objects become nil.
  LuaValue(Ref<Object> object);
  LuaValue(LuaNativeFunction function);
  /// Takes the kind from the referenced value.
  static LuaValue FromRef(LuaRef ref);

  Kind GetKind() const noexcept { return static_cast<Kind>(_value.index()); }
  bool IsNil() const noexcept { return GetKind() == Kind::Nil; }
  /// "nil", "boolean", "integer", "number", "string", "table", "function", "object", "userdata".
  std::string_view KindName() const noexcept;

  // Strict reads: a value of another kind throws `CastError` (an integer is not read as a number).
  bool AsBool() const;
  int64_t AsInteger() const;
  double AsNumber() const;
  const std::string& AsString() const;
  LuaTable AsTable() const;
  LuaFunction AsFunction() const;
  /// The object, or null when it was destroyed since.
  Ref<Object> AsObject() const;
  /// Integers and numbers alike.
  double ToNumber() const;

  /// Pushes the value onto `state`. Tables and functions must come from the same runtime.
  void Push(lua_State* state) const;
  /// Reads the value at `index`.
  static LuaValue FromStack(lua_State* state, int index);

  /// Same kind and the same value; tables, functions and objects compare by identity.
  friend bool operator==(const LuaValue& a, const LuaValue& b);

 private:
  using Storage =
      std::variant<std::monostate, bool, int64_t, double, std::string, LuaTable, LuaFunction,
                   Ref<Object>, std::shared_ptr<const LuaNativeFunction>, LuaRef>;
  Storage _value;
};

}  // namespace velk
