// Converts a script value held by native code into a native type, through the same conversions as
// typed calls: tables become lists, maps or records by field name.
#pragma once

#include <type_traits>

#include "engine/lua/lua_convert.h"
#include "engine/lua/lua_runtime.h"

/// `value` as T; T's default for nil and when the runtime has closed. Throws the conversion's error
/// for a value of another type.
template <class T>
T LuaValueTo(velk::LuaRuntime* runtime, const velk::LuaValue& value) {
  if constexpr (std::is_same_v<T, velk::LuaValue>) {
    return value;
  } else {
    lua_State* state = runtime ? runtime->State() : nullptr;
    if (!state || value.IsNil()) return T{};
    value.Push(state);
    struct Pop {
      lua_State* state;
      ~Pop() { velk::lua_detail::Pop(state, 1); }
    } pop{state};
    return velk::LuaConvert<T>::Read(state, -1);
  }
}
