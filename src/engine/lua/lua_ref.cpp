/*
 * Pins script values in the Lua registry and builds table access and calls on top of that. A valid
 * reference owns one registry slot, known by its number, and holds its runtime weakly. Table
 * operations fetch the value onto the Lua stack, work on it there and leave the stack as they
 * found it. Reads check the runtime and the slot first and fall back to nil, zero or an empty
 * list, while writes go through `StateOrThrow`. Calls are handed to `lua_detail::CallScope`.
 */
#include "engine/lua/lua_ref.h"

#include "engine/base/error.h"
#include "engine/lua/lua_convert.h"
#include "engine/lua/lua_internal.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"

namespace velk {
namespace {

// Equals the header's initial `_ref` of -2. `LUA_REFNIL` is negative too, so `_ref >= 0` is the
// test for an owned slot.
constexpr int kEmpty = LUA_NOREF;

// A stack slot that is popped again at the end of the scope.
struct Pushed {
  Pushed(lua_State* s, const LuaRef& ref) : state(s) { ref.Push(s); }
  ~Pushed() { lua_pop(state, 1); }
  lua_State* state;
};

}  // namespace

// A copy takes a slot of its own, so either side can release without affecting the other. Copying
// an inert reference gives an empty one.
LuaRef::LuaRef(const LuaRef& other) {
  if (lua_State* state = other.IsValid() ? other.Runtime()->State() : nullptr) {
    other.Push(state);
    _ref = luaL_ref(state, LUA_REGISTRYINDEX);
    _runtime = other._runtime;
  }
}

LuaRef::LuaRef(LuaRef&& other) noexcept
    : _runtime(std::exchange(other._runtime, {})), _ref(std::exchange(other._ref, kEmpty)) {}

LuaRef& LuaRef::operator=(const LuaRef& other) {
  // The temporary takes its slot before the old one is released, so a failure while copying leaves
  // this reference unchanged.
  if (this != &other) *this = LuaRef(other);
  return *this;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
  if (this != &other) {
    Reset();
    _runtime = std::exchange(other._runtime, {});
    _ref = std::exchange(other._ref, kEmpty);
  }
  return *this;
}

LuaRef::~LuaRef() { Reset(); }

void LuaRef::Reset() noexcept {
  // Inside a closed state there is nothing left to release.
  if (_ref >= 0) {
    if (LuaRuntime* runtime = _runtime.Get()) luaL_unref(runtime->State(), LUA_REGISTRYINDEX, _ref);
  }
  _ref = kEmpty;
  _runtime.Reset();
}

LuaRef LuaRef::FromStack(lua_State* state, int index) {
  LuaRef ref;
  if (lua_isnoneornil(state, index)) return ref;
  // A value read from a state that is closing gives an inert reference.
  LuaRuntime* runtime = LuaRuntime::From(state);
  if (!runtime) return ref;
  // `luaL_ref` pops what it stores, so it is given a duplicate and the caller's stack stays as it
  // was.
  lua_pushvalue(state, index);
  ref._ref = luaL_ref(state, LUA_REGISTRYINDEX);
  ref._runtime = runtime;
  return ref;
}

bool LuaRef::IsValid() const noexcept { return _ref >= 0 && _runtime.Get() != nullptr; }

LuaRuntime* LuaRef::Runtime() const noexcept { return _runtime.Get(); }

void LuaRef::Push(lua_State* state) const {
  if (!IsValid()) {
    lua_pushnil(state);
    return;
  }
  lua_rawgeti(state, LUA_REGISTRYINDEX, _ref);
}

std::string_view LuaRef::TypeName() const {
  LuaRuntime* runtime = Runtime();
  if (!runtime || _ref < 0) return "nil";
  lua_State* state = runtime->State();
  // `lua_typename` returns fixed strings of the library, so the view stays good after the pop.
  int type = lua_rawgeti(state, LUA_REGISTRYINDEX, _ref);
  lua_pop(state, 1);
  return lua_typename(state, type);
}

lua_State* LuaRef::StateOrThrow() const {
  LuaRuntime* runtime = Runtime();
  if (!runtime) throw StateError("the script state is closed");
  if (_ref < 0) throw NullReferenceError("empty script reference");
  return runtime->State();
}

bool operator==(const LuaRef& a, const LuaRef& b) {
  if (!a.IsValid() || !b.IsValid()) return !a.IsValid() && !b.IsValid() && a._ref == b._ref;
  if (a.Runtime() != b.Runtime()) return false;
  if (a._ref == b._ref) return true;
  // Copies hold different slots for one value: slots 5 and 7 may both name the same table, so the
  // values themselves have to be compared.
  lua_State* state = a.Runtime()->State();
  a.Push(state);
  b.Push(state);
  bool same = lua_rawequal(state, -1, -2);
  lua_pop(state, 2);
  return same;
}

LuaTable::LuaTable(LuaRef ref) : LuaRef(std::move(ref)) {}

LuaValue LuaTable::Get(std::string_view key) const {
  LuaRuntime* runtime = Runtime();
  if (!runtime || _ref < 0) return {};
  lua_State* state = runtime->State();
  // The guard pops only the table, on the early return as well. The looked-up value has to be
  // popped by hand before the scope ends.
  Pushed table(state, *this);
  if (!lua_istable(state, -1)) return {};
  lua_pushlstring(state, key.data(), key.size());
  lua_rawget(state, -2);
  LuaValue value = LuaValue::FromStack(state, -1);
  lua_pop(state, 1);
  return value;
}

LuaValue LuaTable::Get(int64_t key) const {
  LuaRuntime* runtime = Runtime();
  if (!runtime || _ref < 0) return {};
  lua_State* state = runtime->State();
  Pushed table(state, *this);
  if (!lua_istable(state, -1)) return {};
  lua_rawgeti(state, -1, key);
  LuaValue value = LuaValue::FromStack(state, -1);
  lua_pop(state, 1);
  return value;
}

void LuaTable::Set(std::string_view key, const LuaValue& value) const {
  lua_State* state = StateOrThrow();
  Pushed table(state, *this);
  if (!lua_istable(state, -1)) throw CastError("the script value is not a table");
  lua_pushlstring(state, key.data(), key.size());
  value.Push(state);
  // Key and value lie above the table, which puts it at -3; the write pops both. A nil value
  // removes the entry.
  lua_rawset(state, -3);
}

void LuaTable::Set(int64_t key, const LuaValue& value) const {
  lua_State* state = StateOrThrow();
  Pushed table(state, *this);
  if (!lua_istable(state, -1)) throw CastError("the script value is not a table");
  value.Push(state);
  lua_rawseti(state, -2, key);
}

int64_t LuaTable::Length() const {
  LuaRuntime* runtime = Runtime();
  if (!runtime || _ref < 0) return 0;
  lua_State* state = runtime->State();
  Pushed table(state, *this);
  return static_cast<int64_t>(lua_rawlen(state, -1));
}

std::vector<std::pair<LuaValue, LuaValue>> LuaTable::Entries() const {
  std::vector<std::pair<LuaValue, LuaValue>> entries;
  LuaRuntime* runtime = Runtime();
  if (!runtime || _ref < 0) return entries;
  lua_State* state = runtime->State();
  Pushed table(state, *this);
  if (!lua_istable(state, -1)) return entries;
  lua_pushnil(state);
  while (lua_next(state, -2)) {
    // `lua_next` needs the key unchanged for its next step. `FromStack` reads by actual type, so a
    // numeric key is not turned into a string in place, and only the value is popped. The last
    // step pops the key itself.
    entries.emplace_back(LuaValue::FromStack(state, -2), LuaValue::FromStack(state, -1));
    lua_pop(state, 1);
  }
  return entries;
}

LuaFunction::LuaFunction(LuaRef ref) : LuaRef(std::move(ref)) {}

LuaValueList LuaFunction::CallList(std::span<const LuaValue> args) const {
  LuaValueList results;
  CallListInto(args, results);
  return results;
}

void LuaFunction::CallListInto(std::span<const LuaValue> args, LuaValueList& results) const {
  // `args` must not view the storage of `results`, which is emptied before the arguments are
  // pushed.
  results.clear();
  lua_detail::CallScope scope(*this, static_cast<int>(args.size()));
  for (const LuaValue& arg : args)
    arg.Push(scope.State());
  int first = scope.Invoke(static_cast<int>(args.size()), LUA_MULTRET);
  results.reserve(static_cast<size_t>(scope.ResultCount()));
  for (int i = 0; i < scope.ResultCount(); ++i) {
    results.push_back(LuaValue::FromStack(scope.State(), first + i));
  }
}

}  // namespace velk
