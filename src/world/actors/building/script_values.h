// Typed values asked of the scripts by the map actors. A script that is missing, fails or answers
// with a value of another kind is logged, and the caller's fallback is used.
#pragma once

#include <string>

#include "engine/lua/lua_value.h"

namespace script_values {

/// The scripts' float getter for `name`; `fallback` while the scripts are not running or when
/// the call fails.
float Float(const std::string& name, const velk::LuaValueList& args, float fallback);

}  // namespace script_values
