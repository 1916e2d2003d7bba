// Typed conversions between native values and script values, used wherever native code calls into
// scripts with known types (delegates, typed calls, table reads). The bound classes do not go
// through here: their calls convert from the class tables.
//
// Integers are exact to 64 bits; a number with no fraction reads as an integer, anything else that
// does not fit throws. Byte arrays are strings. Lists are 1-based tables, `LuaValueList` argument
// arrays carry their count in `n`. Maps with integer or string keys are tables.
#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/lua/lua_ref.h"
#include "engine/lua/lua_value.h"
#include "engine/reflect/class_info.h"

namespace velk {

template <class T, class = void>
struct LuaConvert;

namespace lua_detail {

// Stack primitives, so that headers need not include the library's.
void PushNil(lua_State* state);
void PushBool(lua_State* state, bool value);
void PushInteger(lua_State* state, int64_t value);
void PushNumber(lua_State* state, double value);
void PushString(lua_State* state, std::string_view value);
void PushBytes(lua_State* state, std::span<const uint8_t> value);
void NewTable(lua_State* state, int sequence, int records);
/// t[key] = top; pops the value. `table` is an absolute index.
void RawSetIndex(lua_State* state, int table, int64_t key);
void RawSetField(lua_State* state, int table, std::string_view key);
void RawSet(lua_State* state, int table);
/// Pushes t[key] raw.
void RawGetIndex(lua_State* state, int table, int64_t key);
/// Pushes t[key] raw for the key on top, which it replaces.
void RawGet(lua_State* state, int table);
void Pop(lua_State* state, int count);
int AbsIndex(lua_State* state, int index);
int Top(lua_State* state);
bool IsNil(lua_State* state, int index);
/// Iterates a table: pushes the next key and value and returns true, or returns false at the end.
bool Next(lua_State* state, int table);
void PushCopy(lua_State* state, int index);

bool ReadBool(lua_State* state, int index);
int64_t ReadInteger(lua_State* state, int index, int64_t low, int64_t high);
uint64_t ReadUnsigned(lua_State* state, int index, uint64_t high);
double ReadNumber(lua_State* state, int index);
/// A script number as a float. A finite one beyond the float's range is refused with
/// `OverflowError` (converting it would be undefined); infinities and NaN pass as they are.
float NarrowToFloat(double value);
std::string_view ReadString(lua_State* state, int index);
/// Throws `ArgumentError` unless the value is a table; returns its absolute index.
int CheckTable(lua_State* state, int index);
int64_t RawLength(lua_State* state, int index);
enum class RefKind { Table, Function };
/// A reference to a table or function; nil gives an empty reference, another type throws.
LuaRef ReadRef(lua_State* state, int index, RefKind kind);

// Described values and objects, through the class tables.
void PushDescribed(lua_State* state, const ClassInfo& cls, const void* value);
void ReadDescribed(lua_State* state, int index, const ClassInfo& cls, void* value);
void PushObjectHandle(lua_State* state, Object* object);
/// The object of a handle; null for nil. Throws `ArgumentError` for any other value or a
/// destroyed object.
Object* ReadObjectHandle(lua_State* state, int index);
[[noreturn]] void ThrowNotA(lua_State* state, int index, const std::type_info& type);

/// A value pushed for a typed read and popped again at the end of the scope: a raw field of a
/// table (nil when the reference is inert), or the value under a global name or dotted path.
class ReadScope {
 public:
  ReadScope(const LuaRef& table, std::string_view key);
  ReadScope(const LuaRef& table, int64_t key);
  ReadScope(LuaRuntime& runtime, std::string_view path);
  ~ReadScope();
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

  lua_State* State() const noexcept { return _state; }
  /// The index of the value read.
  int Index() const noexcept { return _base + 1; }

 private:
  Ref<Object> _keep;
  lua_State* _state = nullptr;
  int _base = 0;
};

/// One call from native code into a script function: pushes the function, keeps the runtime
/// alive while the call runs and restores the stack at the end.
class CallScope {
 public:
  CallScope(const LuaRef& function, int argumentCount);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  lua_State* State() const noexcept { return _state; }
  /// Runs the call with the pushed arguments; returns the index of the first result. Script errors
  /// throw `ScriptError` with the traceback.
  int Invoke(int argumentCount, int resultCount);
  /// The number of results of the last `Invoke` with `resultCount` -1.
  int ResultCount() const noexcept;

 private:
  Ref<Object> _keep;
  lua_State* _state = nullptr;
  int _base = 0;
  int _results = 0;
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T, class A>
struct IsVector<std::deque<T, A>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

template <class T>
struct IsOrderedMap : std::false_type {};
template <class K, class V, class H, class E>
struct IsOrderedMap<OrderedMap<K, V, H, E>> : std::true_type {
  using Key = K;
  using Value = V;
};

/// Sorts the keys of the table at `table` as an ordered map takes them from a plain table, which
/// has no order of its own: integers ascending, then strings in byte order; other keys last, in
/// the table's order. Leaves the keys in a new sequence on the stack top.
void PushSortedKeys(lua_State* state, int table);

/// The object handle at `index` as a `T` (an object class or an interface it implements); nil is
/// null, and an object of another kind throws.
template <class T>
T* ReadAs(lua_State* state, int index) {
  Object* object = ReadObjectHandle(state, index);
  if (!object) return nullptr;
  T* typed = dynamic_cast<T*>(object);
  if (!typed) ThrowNotA(state, index, typeid(T));
  return typed;
}

}  // namespace lua_detail

/// Described value structs copy across (and read from tables by field name); everything else that
/// crosses has a specialisation below.
template <class T, class>
struct LuaConvert {
  static_assert(std::is_class_v<T>, "this type has no script form");
  static void Push(lua_State* s, const T& v) { lua_detail::PushDescribed(s, ClassOf<T>(), &v); }
  static T Read(lua_State* s, int i) {
    T out{};
    lua_detail::ReadDescribed(s, i, ClassOf<T>(), &out);
    return out;
  }
};

template <>
struct LuaConvert<bool> {
  static void Push(lua_State* s, bool v) { lua_detail::PushBool(s, v); }
  static bool Read(lua_State* s, int i) { return lua_detail::ReadBool(s, i); }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct LuaConvert<T> {
  // An unsigned 64-bit value beyond the signed range crosses as its two's-complement image.
  static void Push(lua_State* s, T v) { lua_detail::PushInteger(s, static_cast<int64_t>(v)); }
  static T Read(lua_State* s, int i) {
    if constexpr (std::is_unsigned_v<T>) {
      return static_cast<T>(lua_detail::ReadUnsigned(s, i, std::numeric_limits<T>::max()));
    } else {
      return static_cast<T>(lua_detail::ReadInteger(s, i, std::numeric_limits<T>::min(),
                                                    std::numeric_limits<T>::max()));
    }
  }
};

template <class T>
  requires std::is_enum_v<T>
struct LuaConvert<T> {
  using U = std::underlying_type_t<T>;
  static void Push(lua_State* s, T v) { LuaConvert<U>::Push(s, static_cast<U>(v)); }
  static T Read(lua_State* s, int i) { return static_cast<T>(LuaConvert<U>::Read(s, i)); }
};

template <class T>
  requires std::is_floating_point_v<T>
struct LuaConvert<T> {
  static void Push(lua_State* s, T v) { lua_detail::PushNumber(s, static_cast<double>(v)); }
  static T Read(lua_State* s, int i) {
    if constexpr (std::is_same_v<T, float>) {
      return lua_detail::NarrowToFloat(lua_detail::ReadNumber(s, i));
    } else {
      return static_cast<T>(lua_detail::ReadNumber(s, i));
    }
  }
};

template <>
struct LuaConvert<std::string> {
  static void Push(lua_State* s, const std::string& v) { lua_detail::PushString(s, v); }
  static std::string Read(lua_State* s, int i) { return std::string(lua_detail::ReadString(s, i)); }
};

template <>
struct LuaConvert<std::string_view> {
  static void Push(lua_State* s, std::string_view v) { lua_detail::PushString(s, v); }
};

template <>
struct LuaConvert<const char*> {
  static void Push(lua_State* s, const char* v) {
    if (v) {
      lua_detail::PushString(s, v);
    } else {
      lua_detail::PushNil(s);
    }
  }
};

template <size_t N>
struct LuaConvert<char[N]> {
  static void Push(lua_State* s, const char* v) { lua_detail::PushString(s, v); }
};

/// Byte arrays are binary-safe strings.
template <>
struct LuaConvert<std::vector<uint8_t>> {
  static void Push(lua_State* s, const std::vector<uint8_t>& v) { lua_detail::PushBytes(s, v); }
  static std::vector<uint8_t> Read(lua_State* s, int i) {
    std::string_view bytes = lua_detail::ReadString(s, i);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
};

template <>
struct LuaConvert<std::span<const uint8_t>> {
  static void Push(lua_State* s, std::span<const uint8_t> v) { lua_detail::PushBytes(s, v); }
};

template <>
struct LuaConvert<LuaValue> {
  static void Push(lua_State* s, const LuaValue& v) { v.Push(s); }
  static LuaValue Read(lua_State* s, int i) { return LuaValue::FromStack(s, i); }
};

/// An argument array: one table holding every element at 1..n and its count in `n`, so that nils
/// inside survive.
template <>
struct LuaConvert<LuaValueList> {
  static void Push(lua_State* s, const LuaValueList& v) {
    lua_detail::NewTable(s, static_cast<int>(v.size()), 1);
    int table = lua_detail::AbsIndex(s, -1);
    for (size_t i = 0; i < v.size(); ++i) {
      v[i].Push(s);
      lua_detail::RawSetIndex(s, table, static_cast<int64_t>(i) + 1);
    }
    lua_detail::PushInteger(s, static_cast<int64_t>(v.size()));
    lua_detail::RawSetField(s, table, "n");
  }
  static LuaValueList Read(lua_State* s, int i);
};

template <class T>
  requires std::is_base_of_v<LuaRef, T>
struct LuaConvert<T> {
  static void Push(lua_State* s, const T& v) { v.Push(s); }
  static T Read(lua_State* s, int i) {
    if constexpr (std::is_same_v<T, LuaTable>) {
      return LuaTable(lua_detail::ReadRef(s, i, lua_detail::RefKind::Table));
    } else if constexpr (std::is_same_v<T, LuaFunction>) {
      return LuaFunction(lua_detail::ReadRef(s, i, lua_detail::RefKind::Function));
    } else {
      return LuaRef::FromStack(s, i);
    }
  }
};

template <class T>
struct LuaConvert<std::optional<T>> {
  static void Push(lua_State* s, const std::optional<T>& v) {
    if (v) {
      LuaConvert<T>::Push(s, *v);
    } else {
      lua_detail::PushNil(s);
    }
  }
  static std::optional<T> Read(lua_State* s, int i) {
    if (lua_detail::IsNil(s, i)) return std::nullopt;
    return LuaConvert<T>::Read(s, i);
  }
};

/// Lists cross as 1-based sequences.
template <class T>
  requires(lua_detail::IsVector<T>::value && !std::is_same_v<T, std::vector<uint8_t>> &&
           !std::is_same_v<T, LuaValueList>)
struct LuaConvert<T> {
  using E = typename T::value_type;
  static void Push(lua_State* s, const T& v) {
    lua_detail::NewTable(s, static_cast<int>(v.size()), 0);
    int table = lua_detail::AbsIndex(s, -1);
    int64_t key = 1;
    for (const auto& element : v) {
      LuaConvert<E>::Push(s, element);
      lua_detail::RawSetIndex(s, table, key++);
    }
  }
  static T Read(lua_State* s, int i) {
    int table = lua_detail::CheckTable(s, i);
    T out;
    int64_t length = lua_detail::RawLength(s, table);
    if constexpr (requires { out.reserve(size_t()); }) out.reserve(static_cast<size_t>(length));
    for (int64_t key = 1; key <= length; ++key) {
      lua_detail::RawGetIndex(s, table, key);
      out.push_back(LuaConvert<E>::Read(s, -1));
      lua_detail::Pop(s, 1);
    }
    return out;
  }
};

/// Maps with integer or string keys.
template <class T>
  requires lua_detail::IsMap<T>::value
struct LuaConvert<T> {
  using K = typename T::key_type;
  using V = typename T::mapped_type;
  static void Push(lua_State* s, const T& v) {
    lua_detail::NewTable(s, 0, static_cast<int>(v.size()));
    int table = lua_detail::AbsIndex(s, -1);
    for (const auto& [key, value] : v) {
      LuaConvert<K>::Push(s, key);
      LuaConvert<V>::Push(s, value);
      lua_detail::RawSet(s, table);
    }
  }
  static T Read(lua_State* s, int i) {
    int table = lua_detail::CheckTable(s, i);
    T out;
    lua_detail::PushNil(s);
    while (lua_detail::Next(s, table)) {
      out.emplace(LuaConvert<K>::Read(s, -2), LuaConvert<V>::Read(s, -1));
      lua_detail::Pop(s, 1);
    }
    return out;
  }
};

/// Ordered maps: a table of their entries (a table keeps no order); read from a table in the order
/// of `PushSortedKeys`, so that one table always makes the same map.
template <class T>
  requires lua_detail::IsOrderedMap<T>::value
struct LuaConvert<T> {
  using K = typename lua_detail::IsOrderedMap<T>::Key;
  using V = typename lua_detail::IsOrderedMap<T>::Value;
  static void Push(lua_State* s, const T& v) {
    lua_detail::NewTable(s, 0, static_cast<int>(v.Count()));
    int table = lua_detail::AbsIndex(s, -1);
    for (const auto& entry : v) {
      LuaConvert<K>::Push(s, entry.key);
      LuaConvert<V>::Push(s, entry.value);
      lua_detail::RawSet(s, table);
    }
  }
  static T Read(lua_State* s, int i) {
    int table = lua_detail::CheckTable(s, i);
    lua_detail::PushSortedKeys(s, table);
    int keys = lua_detail::AbsIndex(s, -1);
    T out;
    int64_t count = lua_detail::RawLength(s, keys);
    for (int64_t at = 1; at <= count; ++at) {
      lua_detail::RawGetIndex(s, keys, at);
      lua_detail::PushCopy(s, -1);
      lua_detail::RawGet(s, table);
      out.Set(LuaConvert<K>::Read(s, -2), LuaConvert<V>::Read(s, -1));
      lua_detail::Pop(s, 2);
    }
    lua_detail::Pop(s, 1);
    return out;
  }
};

/// Objects cross as handles; a handle of another class, or of a destroyed object, throws.
template <class T>
  requires std::is_base_of_v<Object, T>
struct LuaConvert<T*> {
  static void Push(lua_State* s, T* v) { lua_detail::PushObjectHandle(s, v); }
  static T* Read(lua_State* s, int i) { return lua_detail::ReadAs<T>(s, i); }
};

/// An interface crosses as the object that implements it; an object that does not, throws.
template <class T>
  requires(std::is_polymorphic_v<T> && !std::is_base_of_v<Object, T>)
struct LuaConvert<T*> {
  static void Push(lua_State* s, T* v) {
    lua_detail::PushObjectHandle(s, dynamic_cast<Object*>(v));
  }
  static T* Read(lua_State* s, int i) { return lua_detail::ReadAs<T>(s, i); }
};

template <class T>
  requires std::is_base_of_v<Object, T>
struct LuaConvert<Ref<T>> {
  static void Push(lua_State* s, const Ref<T>& v) { lua_detail::PushObjectHandle(s, v.Get()); }
  static Ref<T> Read(lua_State* s, int i) { return Ref<T>(LuaConvert<T*>::Read(s, i)); }
};

template <class T>
  requires std::is_base_of_v<Object, T>
struct LuaConvert<Weak<T>> {
  static void Push(lua_State* s, const Weak<T>& v) { lua_detail::PushObjectHandle(s, v.Get()); }
  static Weak<T> Read(lua_State* s, int i) { return Weak<T>(LuaConvert<T*>::Read(s, i)); }
};

template <class T>
T LuaTable::GetAs(std::string_view key) const {
  lua_detail::ReadScope scope(*this, key);
  return LuaConvert<T>::Read(scope.State(), scope.Index());
}

template <class T>
T LuaTable::GetAs(int64_t key) const {
  lua_detail::ReadScope scope(*this, key);
  return LuaConvert<T>::Read(scope.State(), scope.Index());
}

template <class R, class... A>
R LuaFunction::Call(A&&... args) const {
  constexpr int count = static_cast<int>(sizeof...(A));
  lua_detail::CallScope scope(*this, count);
  (LuaConvert<std::remove_cvref_t<A>>::Push(scope.State(), args), ...);
  if constexpr (std::is_void_v<R>) {
    scope.Invoke(count, 0);
  } else {
    int first = scope.Invoke(count, 1);
    return LuaConvert<R>::Read(scope.State(), first);
  }
}

}  // namespace velk
