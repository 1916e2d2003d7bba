// Shared by the .cpp files of this folder only: the library's headers and the helpers that every
// native function handed to scripts is built with.
#pragma once

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <exception>
#include <string>
#include <string_view>

namespace velk {

class LuaRuntime;
class Object;

namespace lua_detail {

/// Runs a native function for the scripts: a native exception becomes a script error with its
/// message, and script errors raised inside (which unwind as the library's own exceptions) pass
/// through untouched.
template <int (*F)(lua_State*)>
int Guarded(lua_State* state) {
  try {
    return F(state);
  } catch (const std::exception& error) {
    lua_pushstring(state, error.what());
  }
  return lua_error(state);
}

/// The message handler of every protected call from native code: the message with the traceback.
int Traceback(lua_State* state);

/// Calls the function below `argumentCount` arguments on the top under `Traceback`. On failure the
/// stack is left as before the function and `ScriptError` is thrown.
void ProtectedCall(lua_State* state, int argumentCount, int resultCount);

/// The main state of the runtime that owns `state`, even while it is closing.
lua_State* MainState(lua_State* state);

inline std::string_view ToView(lua_State* state, int index) {
  size_t length = 0;
  const char* text = lua_tolstring(state, index, &length);
  return text ? std::string_view(text, length) : std::string_view();
}

// The object handles of the binding layer.
void PushObject(lua_State* state, Object* object);
/// The object behind a handle (null when destroyed), or null when the value is no object handle.
Object* ToObject(lua_State* state, int index, bool* isHandle = nullptr);
/// Installs the `Native` global and the handle metatables into a new state.
void InstallBindings(lua_State* state);
/// Takes away every patch that scripts of `runtime` put in place.
void ClearPatches(LuaRuntime* runtime);

}  // namespace lua_detail
}  // namespace velk
