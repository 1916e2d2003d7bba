/*
 * Converts between Lua stack values and `LuaValue`, a variant that native code can hold after the
 * stack slot is gone. `FromStack` and `Push` are the two directions: plain values are copied,
 * while tables, functions and other script values are held through registry references. A native
 * function travels as a shared body inside a userdata, which `PushNativeClosure` wraps in a C
 * closure and `CallNativeFunction` runs with the whole argument list. The `As` accessors throw
 * `CastError` when the kind does not match.
 */
#include "engine/lua/lua_value.h"

#include "engine/base/error.h"
#include "engine/lua/lua_delegate.h"
#include "engine/lua/lua_internal.h"
#include "engine/lua/lua_runtime.h"

namespace velk {
namespace {

using Kind = LuaValue::Kind;

using NativeBody = std::shared_ptr<const LuaNativeFunction>;

int CallNativeFunction(lua_State* state, void* body) {
  const LuaNativeFunction& function = *static_cast<const LuaNativeFunction*>(body);
  int count = lua_gettop(state);
  LuaValueList args;
  args.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i)
    args.push_back(LuaValue::FromStack(state, i));
  LuaValueList results = function(args);
  // Lua grants a C function only a limited number of free slots, so a long result list has to ask
  // for room before it is pushed.
  if (!lua_checkstack(state, static_cast<int>(results.size()))) {
    return luaL_error(state, "too many results from a native function");
  }
  for (const LuaValue& result : results)
    result.Push(state);
  return static_cast<int>(results.size());
}

[[noreturn]] void ThrowKind(const LuaValue& value, const char* expected) {
  throw CastError(fmt::format("{} expected, the value is {}", expected, value.KindName()));
}

}  // namespace

namespace lua_detail {
namespace {

constexpr const char* kClosureMetatable = "velk.NativeClosure";

struct Closure {
  std::shared_ptr<void> body;
  int (*call)(lua_State* state, void* body);
};

int ClosureGc(lua_State* state) {
  static_cast<Closure*>(lua_touserdata(state, 1))->~Closure();
  return 0;
}

int CallClosure(lua_State* state) {
  auto* closure = static_cast<Closure*>(lua_touserdata(state, lua_upvalueindex(1)));
  // A copy keeps the body alive if the call drops the last script reference to it.
  std::shared_ptr<void> keep = closure->body;
  return closure->call(state, keep.get());
}

}  // namespace

void PushNativeClosure(lua_State* state, std::shared_ptr<void> body,
                       int (*call)(lua_State* state, void* body)) {
  void* memory = lua_newuserdatauv(state, sizeof(Closure), 0);
  new (memory) Closure{std::move(body), call};
  // The metatable is created once per state and pushed in either case. `__gc` is set before the
  // metatable is attached, because Lua marks an object for finalisation at that moment. The
  // `Closure` is constructed earlier still, so the finaliser never meets raw memory.
  if (luaL_newmetatable(state, kClosureMetatable)) {
    lua_pushcfunction(state, &ClosureGc);
    lua_setfield(state, -2, "__gc");
  }
  lua_setmetatable(state, -2);
  // The userdata becomes upvalue 1, where `CallClosure` looks for it, and lives as long as the
  // function does.
  lua_pushcclosure(state, &Guarded<&CallClosure>, 1);
}

void RethrowForArgument(int position) {
  try {
    // Rethrows the exception being handled, so this may only be called from within a catch block.
    // A failed read of argument 2 becomes "argument 2: integer expected, the value is string";
    // exceptions not derived from `std::exception` pass unchanged.
    throw;
  } catch (const std::exception& error) {
    throw ArgumentError(fmt::format("argument {}: {}", position, error.what()));
  }
}

}  // namespace lua_detail

// An inert table makes a nil value; the next three constructors do the same with empty input.
LuaValue::LuaValue(LuaTable table) {
  if (table.IsValid()) _value = std::move(table);
}

LuaValue::LuaValue(LuaFunction function) {
  if (function.IsValid()) _value = std::move(function);
}

LuaValue::LuaValue(Ref<Object> object) {
  if (object) _value = std::move(object);
}

LuaValue::LuaValue(LuaNativeFunction function) {
  if (function) _value = std::make_shared<const LuaNativeFunction>(std::move(function));
}

LuaValue LuaValue::FromRef(LuaRef ref) {
  LuaRuntime* runtime = ref.Runtime();
  if (!runtime || !ref.IsValid()) return {};
  lua_State* state = runtime->State();
  // Goes through the stack so that the kind comes from the value itself: a reference to an
  // object's handle gives an object, not a table.
  ref.Push(state);
  LuaValue value = FromStack(state, -1);
  lua_pop(state, 1);
  return value;
}

std::string_view LuaValue::KindName() const noexcept {
  switch (GetKind()) {
    case Kind::Nil:
      return "nil";
    case Kind::Boolean:
      return "boolean";
    case Kind::Integer:
      return "integer";
    case Kind::Number:
      return "number";
    case Kind::String:
      return "string";
    case Kind::Table:
      return "table";
    case Kind::Function:
    case Kind::Native:
      return "function";
    case Kind::Object:
      return "object";
    case Kind::Other:
      return "userdata";
  }
  return "nil";
}

bool LuaValue::AsBool() const {
  if (GetKind() != Kind::Boolean) ThrowKind(*this, "boolean");
  return std::get<bool>(_value);
}

// The kind has to match exactly: 3.0 is a Number and is refused here, as integer 3 is by
// `AsNumber`. `ToNumber` takes both.
int64_t LuaValue::AsInteger() const {
  if (GetKind() != Kind::Integer) ThrowKind(*this, "integer");
  return std::get<int64_t>(_value);
}

double LuaValue::AsNumber() const {
  if (GetKind() != Kind::Number) ThrowKind(*this, "number");
  return std::get<double>(_value);
}

double LuaValue::ToNumber() const {
  // Beyond 2^53 the result is rounded: 9007199254740993 becomes 9007199254740992.
  if (GetKind() == Kind::Integer) return static_cast<double>(std::get<int64_t>(_value));
  return AsNumber();
}

// The reference points into this value, so it must not be kept longer than the value or taken from
// a temporary.
const std::string& LuaValue::AsString() const {
  if (GetKind() != Kind::String) ThrowKind(*this, "string");
  return std::get<std::string>(_value);
}

LuaTable LuaValue::AsTable() const {
  // Nil gives an empty reference, which tells an absent value apart from one of the wrong kind,
  // which throws. `AsFunction` and `AsObject` follow the same rule.
  if (GetKind() == Kind::Nil) return {};
  if (GetKind() != Kind::Table) ThrowKind(*this, "table");
  return std::get<LuaTable>(_value);
}

LuaFunction LuaValue::AsFunction() const {
  if (GetKind() == Kind::Nil) return {};
  if (GetKind() != Kind::Function) ThrowKind(*this, "function");
  return std::get<LuaFunction>(_value);
}

Ref<Object> LuaValue::AsObject() const {
  if (GetKind() == Kind::Nil) return {};
  if (GetKind() != Kind::Object) ThrowKind(*this, "object");
  const Ref<Object>& object = std::get<Ref<Object>>(_value);
  return object ? object : Ref<Object>();
}

void LuaValue::Push(lua_State* state) const {
  switch (GetKind()) {
    case Kind::Nil:
      lua_pushnil(state);
      return;
    case Kind::Boolean:
      lua_pushboolean(state, std::get<bool>(_value));
      return;
    case Kind::Integer:
      lua_pushinteger(state, std::get<int64_t>(_value));
      return;
    case Kind::Number:
      lua_pushnumber(state, std::get<double>(_value));
      return;
    case Kind::String: {
      const std::string& text = std::get<std::string>(_value);
      lua_pushlstring(state, text.data(), text.size());
      return;
    }
    case Kind::Table:
      std::get<LuaTable>(_value).Push(state);
      return;
    case Kind::Function:
      std::get<LuaFunction>(_value).Push(state);
      return;
    case Kind::Object:
      lua_detail::PushObject(state, std::get<Ref<Object>>(_value).Get());
      return;
    case Kind::Native:
      // Each push makes a new Lua function over the shared body, so two pushes of one value are
      // not equal in the script, and reading one back gives the kind Function.
      lua_detail::PushNativeClosure(
          state, std::const_pointer_cast<LuaNativeFunction>(std::get<NativeBody>(_value)),
          &CallNativeFunction);
      return;
    case Kind::Other:
      std::get<LuaRef>(_value).Push(state);
      return;
  }
}

LuaValue LuaValue::FromStack(lua_State* state, int index) {
  LuaValue value;
  switch (lua_type(state, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
      break;
    case LUA_TBOOLEAN:
      value._value = static_cast<bool>(lua_toboolean(state, index));
      break;
    case LUA_TNUMBER:
      // Keeps Lua's number subtypes apart: 3 is read as an integer, 3.0 as a double.
      if (lua_isinteger(state, index)) {
        value._value = static_cast<int64_t>(lua_tointeger(state, index));
      } else {
        value._value = static_cast<double>(lua_tonumber(state, index));
      }
      break;
    case LUA_TSTRING:
      value._value = std::string(lua_detail::ToView(state, index));
      break;
    case LUA_TTABLE: {
      bool isHandle = false;
      Object* object = lua_detail::ToObject(state, index, &isHandle);
      if (isHandle) {
        // A handle whose object is gone leaves the value nil and is not passed on as a plain
        // table.
        if (object) value._value = Ref<Object>(object);
        break;
      }
      value._value = LuaTable(LuaRef::FromStack(state, index));
      break;
    }
    case LUA_TFUNCTION:
      value._value = LuaFunction(LuaRef::FromStack(state, index));
      break;
    default:
      value._value = LuaRef::FromStack(state, index);
      break;
  }
  return value;
}

// Integer 3 and number 3.0 differ here, although Lua holds them equal. Tables and functions
// compare by the equality of `LuaRef`, native functions by whether they share one body.
bool operator==(const LuaValue& a, const LuaValue& b) {
  if (a.GetKind() != b.GetKind()) return false;
  return a._value == b._value;
}

}  // namespace velk
