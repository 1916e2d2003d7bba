// Shared by the .cpp files of this folder only: the library's headers and the helpers that every
// native function handed to scripts is built with.
#pragma once

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"

namespace velk {

class LuaRuntime;
class Object;
struct ClassInfo;
struct MethodInfo;
struct TypeDesc;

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

// The userdata of the binding layer. Each begins with a header whose first word no pointer and no
// other userdata of this program holds, so that foreign userdata is never mistaken for ours, and
// telling them apart costs no table lookup.
enum class UserKind : uint8_t { Object, Value, View, Event };

struct UserMeta {
  UserKind kind;
  const ClassInfo* cls;
};

/// Not a canonical address, so no userdata that starts with a pointer can hold it.
constexpr uint64_t kUserMagic = 0xE1D57A3C9B0F4D21ull;

struct UserHeader {
  uint64_t magic;
  const UserMeta* meta;
};

/// What the userdata at `index` is, or null for any other value.
inline const UserMeta* MetaOf(lua_State* state, int index) {
  void* box = lua_touserdata(state, index);
  // Light userdata has no length, so only full userdata passes.
  if (!box || lua_rawlen(state, index) < sizeof(UserHeader)) return nullptr;
  const auto* header = static_cast<const UserHeader*>(box);
  return header->magic == kUserMagic ? header->meta : nullptr;
}

/// Scripts hold an object through a table whose [1] is this userdata, which owns the object (so
/// that an object only a script keeps stays whole). A table, so that a method found once sits in
/// it and later calls find it with no metamethod.
struct Handle {
  UserHeader header;
  Ref<Object> ref;
};

/// The handle of the object table at `index`, or null for any other value.
Handle* HandleAt(lua_State* state, int index);
/// What the value at `index` is: userdata of ours directly, object tables through their handle.
const UserMeta* MetaOfValue(lua_State* state, int index);

/// A value-type copy: the header, then the value at `kValueOffset`.
constexpr size_t kValueOffset = 16;
static_assert(sizeof(UserHeader) == kValueOffset);
inline void* ValueData(void* box) { return static_cast<char*>(box) + kValueOffset; }

void PushObject(lua_State* state, Object* object);
/// The object behind a handle (null when destroyed), or null when the value is no object handle.
Object* ToObject(lua_State* state, int index, bool* isHandle = nullptr);
/// A new copy of a value of `cls` (default-constructed when `from` is null).
void* PushValueCopy(lua_State* state, const ClassInfo& cls, const void* from);
/// Sets on the value at the top the metatable that the registry keeps under `key`, made from
/// `entries` (ended by a null entry) the first time.
void SetKeptMetatable(lua_State* state, const void* key, const luaL_Reg* entries);
/// A live view of a list inside `owner`.
void PushView(lua_State* state, Object* owner, const TypeDesc& type, void* container);
/// A live view of a map inside `owner` that walks in the map's order: `pairs`, `#`, reads by key,
/// and writes by key (nil takes the key away).
void PushMapView(lua_State* state, Object* owner, const TypeDesc& type, void* container);
/// The same over a copy of the map at `from` that the view holds itself: how a map that keeps
/// its order reaches scripts as a value (a result, an argument of a callback).
void PushOwnedMapView(lua_State* state, const TypeDesc& type, const void* from);
/// An event field of `owner` for the scripts: `event:Add(f)` and `event:Remove(f)` list and take
/// away a script function.
void PushEventView(lua_State* state, Object* owner, const TypeDesc& type, void* event);

/// Reads the value at `index` into `at`, constructed storage of `type`. Throws `ArgumentError`.
void ReadValue(lua_State* state, int index, const TypeDesc& type, void* at);
/// Keeps the string at `index` alive until the next string anchored under `key`: a view returned
/// by a script lives as long as a reference returned by a patched method does.
void AnchorString(lua_State* state, const void* key, int index);
/// Pushes a copy of the value at `at` (objects as handles, containers as new tables).
void PushValue(lua_State* state, const TypeDesc& type, const void* at);
/// How well the value at `index` fits `type`, for choosing an overload: 0 when it does not.
int MatchScore(lua_State* state, int index, const TypeDesc& type);
/// The script name of what is at `index` ("integer", "Velk.Fsm.FsmManager", ...).
std::string DescribeValue(lua_State* state, int index);
/// A described type as scripts know it, for messages: "string", "integer", `Ease`, "Vector3[]",
/// "event", never the C++ spelling.
std::string ScriptTypeName(const TypeDesc& type);
/// Remembers the member that an object of `cls` was asked for and does not have.
void NoteMissingMember(const ClassInfo& cls, std::string_view name);
/// An error message that says a nil method was called, told in the script's terms when that
/// method is the member an object did not have: "UText has no method 'SetTxt'".
std::string ExplainMissingMethod(std::string_view message);

/// Storage for the arguments and result of one native call: on the stack when it fits, and
/// destroyed in reverse order however the call ends.
class ArgFrame {
 public:
  ArgFrame() = default;
  ArgFrame(const ArgFrame&) = delete;
  ArgFrame& operator=(const ArgFrame&) = delete;
  ~ArgFrame();
  /// Default-constructed storage for a value of `type`.
  void* Allocate(const TypeDesc& type);

 private:
  static constexpr size_t kBufferSize = 768;
  static constexpr int kMaxEntries = 40;
  struct Entry {
    const TypeDesc* type;
    void* at;
  };
  alignas(16) unsigned char _buffer[kBufferSize];
  size_t _used = 0;
  Entry _entries[kMaxEntries];
  int _count = 0;
  std::vector<std::unique_ptr<unsigned char[]>> _overflow;
};

/// Calls one method with the arguments on the stack and pushes its results. `first` is the index
/// of `self` (instance methods) or of the first argument; `exact` calls the declaring class's own
/// version of a virtual method.
int CallMethod(lua_State* state, const MethodInfo& method, int first, int top, bool exact);
/// Runs a bound method's body. With `exact` (the versions that `Native.base` gives) it calls the
/// declaring class's own version, and a patch in that method's own slot is set aside for the call:
/// a patch that wraps the method reaches the body it replaced, not itself again.
void InvokeMethod(const MethodInfo& method, bool exact, void* self, void* const* args,
                  void* result);
/// Pushes the overloads of one name as one script function; `base` is the stack index of `self`
/// or of the first argument.
void PushMethodGroup(lua_State* state, std::span<const MethodInfo> overloads, int base, bool exact);
/// The class of a class table under `Native`; throws `ArgumentError` for any other value.
const ClassInfo& ClassOfTable(lua_State* state, int index);

/// Installs the `Native` global and the handle metatables into a new state.
void InstallBindings(lua_State* state);
/// Takes away every patch that scripts of `runtime` put in place.
void ClearPatches(LuaRuntime* runtime);
/// `Native.patch` and `Native.base`.
void InstallPatchFunctions(lua_State* state, int native);

}  // namespace lua_detail
}  // namespace velk
