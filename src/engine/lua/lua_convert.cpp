/*
 * Carries out the typed conversions that the templates in the header call, so that those need only
 * plain functions over the Lua stack. A pushing function leaves its value on the stack top; a
 * reading one takes an index, checks the Lua type strictly and throws a native exception on a
 * mismatch, which `Guarded` turns into a script error when scripts made the call. Container reads
 * go through `CheckTable` first, because its absolute index stays right while elements are pushed
 * and popped. A call into a script runs in a fixed order: construct `CallScope`, push the
 * arguments, `Invoke`, then read the results before the scope ends.
 */
#include "engine/lua/lua_convert.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/lua/lua_internal.h"
#include "engine/lua/lua_runtime.h"
#include "engine/reflect/class_info.h"

namespace velk {
namespace lua_detail {
namespace {

[[noreturn]] void ThrowType(lua_State* state, int index, const char* expected) {
  const char* got = lua_type(state, index) == LUA_TNONE ? "no value" : luaL_typename(state, index);
  throw ArgumentError(fmt::format("{} expected, got {}", expected, got));
}

}  // namespace

void PushNil(lua_State* state) { lua_pushnil(state); }
void PushBool(lua_State* state, bool value) { lua_pushboolean(state, value); }
void PushInteger(lua_State* state, int64_t value) { lua_pushinteger(state, value); }
void PushNumber(lua_State* state, double value) { lua_pushnumber(state, value); }
void PushString(lua_State* state, std::string_view value) {
  lua_pushlstring(state, value.data(), value.size());
}
// Lua strings carry their length, so zero bytes inside the data survive.
void PushBytes(lua_State* state, std::span<const uint8_t> value) {
  lua_pushlstring(state, reinterpret_cast<const char*>(value.data()), value.size());
}
void NewTable(lua_State* state, int sequence, int records) {
  lua_createtable(state, sequence, records);
}
void RawSetIndex(lua_State* state, int table, int64_t key) { lua_rawseti(state, table, key); }
// The value is already on top, so the key goes in above it and is swapped below, the order
// `lua_rawset` expects. That extra push would shift a relative `table`, which must therefore be
// absolute.
void RawSetField(lua_State* state, int table, std::string_view key) {
  lua_pushlstring(state, key.data(), key.size());
  lua_insert(state, -2);
  lua_rawset(state, table);
}
void RawSet(lua_State* state, int table) { lua_rawset(state, table); }
void RawGetIndex(lua_State* state, int table, int64_t key) { lua_rawgeti(state, table, key); }
void RawGet(lua_State* state, int table) { lua_rawget(state, table); }

// Example: the keys true, "b", 7, "a", 2 come out as 2, 7, "a", "b", true.
void PushSortedKeys(lua_State* state, int table) {
  // Made absolute before the new table is pushed, which would shift a relative index.
  table = lua_absindex(state, table);
  std::vector<lua_Integer> integers;
  std::vector<std::string> strings;
  lua_newtable(state);
  int keys = lua_gettop(state);
  lua_Integer count = 0;
  // Other keys go in first, as the table gives them, and move behind the sorted ones below.
  lua_pushnil(state);
  while (lua_next(state, table)) {
    // Drops the value and keeps the key, which the next `lua_next` needs on top.
    lua_pop(state, 1);
    if (lua_isinteger(state, -1)) {
      integers.push_back(lua_tointeger(state, -1));
    } else if (lua_type(state, -1) == LUA_TSTRING) {
      // Reached for real strings only: `lua_tolstring` would turn a number key into a string in
      // place and confuse `lua_next`.
      strings.emplace_back(ToView(state, -1));
    } else {
      lua_pushvalue(state, -1);
      lua_rawseti(state, keys, ++count);
    }
  }
  std::sort(integers.begin(), integers.end());
  std::sort(strings.begin(), strings.end());
  const lua_Integer otherCount = count;
  const lua_Integer total = otherCount + static_cast<lua_Integer>(integers.size() + strings.size());
  // Move the other keys behind the sorted ones.
  for (lua_Integer i = otherCount; i >= 1; --i) {
    // Runs from the last key down, since source and target may overlap: with three other keys and
    // one integer, 3 goes to 4, 2 to 3 and 1 to 2. Going up would overwrite keys not yet moved.
    // The slots freed at the front are filled by the sorted keys.
    lua_rawgeti(state, keys, i);
    lua_rawseti(state, keys, total - otherCount + i);
  }
  lua_Integer at = 0;
  for (lua_Integer key : integers) {
    lua_pushinteger(state, key);
    lua_rawseti(state, keys, ++at);
  }
  for (const std::string& key : strings) {
    lua_pushlstring(state, key.data(), key.size());
    lua_rawseti(state, keys, ++at);
  }
}
void Pop(lua_State* state, int count) { lua_pop(state, count); }
int AbsIndex(lua_State* state, int index) { return lua_absindex(state, index); }
int Top(lua_State* state) { return lua_gettop(state); }
// An index above the stack top counts as nil too, so an argument left out reads like an explicit
// nil.
bool IsNil(lua_State* state, int index) { return lua_isnoneornil(state, index); }
// The caller pops the value but leaves the key for the next step; at the end the key is gone and
// nothing is pushed.
bool Next(lua_State* state, int table) { return lua_next(state, table) != 0; }
void PushCopy(lua_State* state, int index) { lua_pushvalue(state, index); }

// Takes no truthy values: nil, 0 or a string throws.
bool ReadBool(lua_State* state, int index) {
  if (lua_type(state, index) != LUA_TBOOLEAN) ThrowType(state, index, "boolean");
  return lua_toboolean(state, index);
}

namespace {

int64_t ReadExactInteger(lua_State* state, int index) {
  // Tested first because Lua would also convert a numeric string such as "10".
  if (lua_type(state, index) != LUA_TNUMBER) ThrowType(state, index, "integer");
  int isInteger = 0;
  // A float with an integral value converts, so 3.0 gives 3, while 3.5 clears the flag.
  lua_Integer value = lua_tointegerx(state, index, &isInteger);
  if (!isInteger) {
    throw ArgumentError(
        fmt::format("integer expected, got the number {}", lua_tonumber(state, index)));
  }
  return value;
}

}  // namespace

int64_t ReadInteger(lua_State* state, int index, int64_t low, int64_t high) {
  int64_t value = ReadExactInteger(state, index);
  // For an `int8_t` the bounds are -128..127, so 200 throws rather than wrapping to -56.
  if (value < low || value > high) {
    throw OverflowError(fmt::format("{} does not fit {}..{}", value, low, high));
  }
  return value;
}

// With `high` at the 64-bit maximum, -1 reads as 18446744073709551615; with a smaller bound a
// negative number throws.
uint64_t ReadUnsigned(lua_State* state, int index, uint64_t high) {
  int64_t value = ReadExactInteger(state, index);
  // The full unsigned 64-bit range comes back from its two's-complement image.
  if (high == UINT64_MAX) return static_cast<uint64_t>(value);
  // The sign is tested before the cast, which would turn a negative number into a huge one.
  if (value < 0 || static_cast<uint64_t>(value) > high) {
    throw OverflowError(fmt::format("{} does not fit 0..{}", value, high));
  }
  return static_cast<uint64_t>(value);
}

double ReadNumber(lua_State* state, int index) {
  if (lua_type(state, index) != LUA_TNUMBER) ThrowType(state, index, "number");
  return lua_tonumber(state, index);
}

float NarrowToFloat(double value) {
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
    throw OverflowError(fmt::format("{} does not fit a float", value));
  }
  return static_cast<float>(value);
}

// The view points into memory that Lua owns, so it holds only while the string stays reachable,
// for instance on the stack. Copy it before popping if it must last longer. Numbers are refused,
// not converted.
std::string_view ReadString(lua_State* state, int index) {
  if (lua_type(state, index) != LUA_TSTRING) ThrowType(state, index, "string");
  return ToView(state, index);
}

int CheckTable(lua_State* state, int index) {
  if (!lua_istable(state, index)) ThrowType(state, index, "table");
  return lua_absindex(state, index);
}

int64_t RawLength(lua_State* state, int index) {
  return static_cast<int64_t>(lua_rawlen(state, index));
}

LuaRef ReadRef(lua_State* state, int index, RefKind kind) {
  if (lua_isnoneornil(state, index)) return {};
  bool ok = kind == RefKind::Table ? lua_istable(state, index) : lua_isfunction(state, index);
  if (!ok) ThrowType(state, index, kind == RefKind::Table ? "table" : "function");
  return LuaRef::FromStack(state, index);
}

void PushDescribed(lua_State* state, const ClassInfo& cls, const void* value) {
  if (cls.kind != ClassKind::Value)
    throw ArgumentError(fmt::format("{} is no value type", cls.fullName));
  PushValueCopy(state, cls, value);
}

void ReadDescribed(lua_State* state, int index, const ClassInfo& cls, void* value) {
  if (cls.kind != ClassKind::Value)
    throw ArgumentError(fmt::format("{} is no value type", cls.fullName));
  ReadValue(state, index, *cls.valueType, value);
}

void PushObjectHandle(lua_State* state, Object* object) { PushObject(state, object); }

Object* ReadObjectHandle(lua_State* state, int index) {
  if (lua_isnoneornil(state, index)) return nullptr;
  bool isHandle = false;
  // A null result has two meanings, which `isHandle` separates: not a handle at all, or a handle
  // whose object is gone.
  Object* object = ToObject(state, index, &isHandle);
  if (!isHandle)
    throw ArgumentError(fmt::format("object expected, got {}", DescribeValue(state, index)));
  if (!object)
    throw ArgumentError(fmt::format("the {} was destroyed", DescribeValue(state, index)));
  return object;
}

void ThrowNotA(lua_State* state, int index, const std::type_info& type) {
  // Scripts know the class by its script name; a class no table describes by its C++ one.
  std::string text;
  if (const ClassInfo* cls = FindClass(type)) {
    text = cls->fullName;
  } else {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    text = status == 0 && name ? name : type.name();
    // The demangler allocates its result with `malloc`; `text` has its own copy by now, and
    // freeing null is harmless.
    std::free(name);
  }
  throw ArgumentError(fmt::format("{} expected, got {}", text, DescribeValue(state, index)));
}

CallScope::CallScope(const LuaRef& function, int argumentCount) {
  LuaRuntime* runtime = function.Runtime();
  if (!runtime) throw StateError("the script state is closed");
  if (!function.IsValid()) throw NullReferenceError("empty script function");
  _keep = Ref<Object>(runtime);
  _state = runtime->State();
  // Room for the handler, the function and the arguments, with two slots to spare. The checks come
  // before the first push, as the destructor does not run when the constructor throws.
  if (!lua_checkstack(_state, argumentCount + 4)) throw StateError("script stack overflow");
  _base = lua_gettop(_state);
  lua_pushcfunction(_state, &Traceback);
  function.Push(_state);
}

// Discards handler and results alike. Members are destroyed after this body, so `_keep` still
// holds the runtime here.
CallScope::~CallScope() {
  if (_state) lua_settop(_state, _base);
}

// With `_base` 5 the handler sits at 6, the function at 7 and the arguments from 8. The call
// replaces function and arguments with the results, so the first is at 7; two results put the top
// at 8, and 8 - 6 counts them.
int CallScope::Invoke(int argumentCount, int resultCount) {
  int handler = _base + 1;
  int status = lua_pcall(_state, argumentCount, resultCount, handler);
  if (status != LUA_OK) {
    // Copied before the stack is cut, after which Lua may collect the string.
    std::string message(ToView(_state, -1));
    lua_settop(_state, _base);
    throw ScriptError(message);
  }
  _results = lua_gettop(_state) - handler;
  return handler + 1;
}

int CallScope::ResultCount() const noexcept { return _results; }

}  // namespace lua_detail

// An argument array longer than this is refused rather than walked.
constexpr int64_t kMaxArgumentCount = int64_t(1) << 24;

LuaValueList LuaConvert<LuaValueList>::Read(lua_State* state, int index) {
  int table = lua_detail::CheckTable(state, index);
  int64_t count = 0;
  lua_pushliteral(state, "n");
  // Only an integer `n` counts; a missing one, or a float such as 3.0, falls back to the raw
  // length. With `n` = 3, a table holding 1, nil, 3 gives three values, the nil included.
  if (lua_rawget(state, table) == LUA_TNUMBER && lua_isinteger(state, -1)) {
    count = lua_tointeger(state, -1);
  } else {
    count = static_cast<int64_t>(lua_rawlen(state, table));
  }
  lua_pop(state, 1);
  if (count < 0 || count > kMaxArgumentCount) {
    throw ArgumentError(fmt::format("argument array count {} is out of range", count));
  }
  LuaValueList list;
  // The count is whatever the script claims, so the storage reserved up front is capped and a
  // longer list grows as it is read.
  list.reserve(static_cast<size_t>(std::min<int64_t>(count, 1024)));
  for (int64_t i = 1; i <= count; ++i) {
    lua_rawgeti(state, table, i);
    list.push_back(LuaValue::FromStack(state, -1));
    lua_pop(state, 1);
  }
  return list;
}

}  // namespace velk
