// Object handles: the userdata through which scripts hold native objects. A handle owns its object
// (a `Ref`), so an object that only a script keeps stays whole; a destroyed object's handle tests
// as null and every use of it fails with a script error. One object has one handle per state, so
// handles compare and index tables by identity.
#include "engine/base/error.h"
#include "engine/lua/lua_internal.h"
#include "engine/lua/lua_runtime.h"

namespace velk::lua_detail {
namespace {

constexpr const char* kHandleMetatable = "velk.Object";

// Registry keys: their addresses are unique.
char kHandleCache;

struct Handle {
  Ref<Object> ref;
};

Handle* ToHandle(lua_State* state, int index) {
  if (lua_type(state, index) != LUA_TUSERDATA) return nullptr;
  return static_cast<Handle*>(luaL_testudata(state, index, kHandleMetatable));
}

int HandleGc(lua_State* state) {
  if (Handle* handle = ToHandle(state, 1)) handle->~Handle();
  return 0;
}

int HandleToString(lua_State* state) {
  Handle* handle = ToHandle(state, 1);
  Object* object = handle ? handle->ref.Get() : nullptr;
  if (!object) {
    lua_pushliteral(state, "Object (destroyed)");
  } else {
    lua_pushfstring(state, "Object #%I", static_cast<lua_Integer>(object->InstanceId()));
  }
  return 1;
}

// A destroyed object equals nil in the scripts' eyes only through `Native.isnull`; two handles
// are equal when they name the same object.
int HandleEq(lua_State* state) {
  Handle* a = ToHandle(state, 1);
  Handle* b = ToHandle(state, 2);
  lua_pushboolean(state, a && b && a->ref.Raw() == b->ref.Raw());
  return 1;
}

void PushHandleMetatable(lua_State* state) {
  if (luaL_newmetatable(state, kHandleMetatable)) {
    lua_pushcfunction(state, &HandleGc);
    lua_setfield(state, -2, "__gc");
    lua_pushcfunction(state, &HandleToString);
    lua_setfield(state, -2, "__tostring");
    lua_pushcfunction(state, &HandleEq);
    lua_setfield(state, -2, "__eq");
  }
}

}  // namespace

void PushObject(lua_State* state, Object* object) {
  if (IsNull(object)) {
    lua_pushnil(state);
    return;
  }
  lua_rawgetp(state, LUA_REGISTRYINDEX, &kHandleCache);
  lua_rawgetp(state, -1, object);
  if (!lua_isnil(state, -1)) {
    lua_remove(state, -2);
    return;
  }
  lua_pop(state, 1);
  void* memory = lua_newuserdatauv(state, sizeof(Handle), 0);
  new (memory) Handle{Ref<Object>(object)};
  PushHandleMetatable(state);
  lua_setmetatable(state, -2);
  lua_pushvalue(state, -1);
  lua_rawsetp(state, -3, object);
  lua_remove(state, -2);
}

Object* ToObject(lua_State* state, int index, bool* isHandle) {
  Handle* handle = ToHandle(state, index);
  if (isHandle) *isHandle = handle != nullptr;
  return handle ? handle->ref.Get() : nullptr;
}

void InstallBindings(lua_State* state) {
  // The handle cache holds its handles weakly.
  lua_newtable(state);
  lua_newtable(state);
  lua_pushliteral(state, "v");
  lua_setfield(state, -2, "__mode");
  lua_setmetatable(state, -2);
  lua_rawsetp(state, LUA_REGISTRYINDEX, &kHandleCache);

  lua_newtable(state);
  lua_setglobal(state, "Native");
}

void ClearPatches(LuaRuntime*) {}

}  // namespace velk::lua_detail
