// What scripts see of the described classes, under the one global `Native`: namespaces as tables,
// a table per class (constructors, statics, constants, nested enumerations), and userdata for
// objects (checked handles that own their object) and for value types (copies).
#include <cfloat>
#include <cmath>
#include <iterator>
#include <string>
#include <unordered_map>

#include "engine/base/error.h"
#include "engine/lua/lua_internal.h"
#include "engine/lua/lua_runtime.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/type_desc.h"

namespace velk::lua_detail {

namespace {

// Registry keys: their addresses are unique.
char kHandleCache;
// Holds the metatables made so far, by the `UserMeta` pointer of their class and kind.
char kMetatables;
char kClassTableMeta;
// Metatable of the userdata inside an object's table, which holds the `Handle`; its `__gc`
// releases the object.
char kHandleBoxMeta;
// The key of a class table under which its `ClassInfo` sits.
char kClassKey;

// The key under which a namespace table keeps its dotted path. A private key can't clash with a
// member name, since those are strings.
char kNamespaceKey;
char kNamespaceMeta;

// Bounds the argument arrays on the C++ stack in `CallSimple` and `CallMethod`, which have one
// slot more for the result.
constexpr int kMaxParams = 32;

// Storage for one scalar argument or result: any integer, number, bool, enumeration or pointer.
union Scalar {
  // The members all start at the union's own address, so that address serves as a typed argument
  // pointer whatever the kind; narrow kinds are written there at their own width.
  int64_t integer;
  double number;
  void* pointer;
};

constexpr bool IsScalar(ValueKind kind) {
  // The range test relies on the declaration order of `ValueKind`: a kind added between Bool and
  // Double counts as a scalar and has to fit in a `Scalar`.
  return (kind >= ValueKind::Bool && kind <= ValueKind::Double) || kind == ValueKind::Enum ||
         kind == ValueKind::Pointer;
}

// The common scalars with no detour; false for anything else and for every failure.
bool ReadScalarFast(lua_State* state, int index, const TypeDesc& type, Scalar* at) {
  int isNumber = 0;
  switch (type.kind) {
    case ValueKind::Double: {
      // Lua also converts numeric strings here, so "2.5" is taken as 2.5.
      lua_Number value = lua_tonumberx(state, index, &isNumber);
      at->number = static_cast<double>(value);
      return isNumber;
    }
    case ValueKind::Float: {
      lua_Number value = lua_tonumberx(state, index, &isNumber);
      // One beyond the float's range goes to the general reader, which refuses it.
      if (!isNumber || (std::isfinite(value) && std::fabs(value) > FLT_MAX)) return false;
      *reinterpret_cast<float*>(at) = static_cast<float>(value);
      return true;
    }
    case ValueKind::Int64: {
      lua_Integer value = lua_tointegerx(state, index, &isNumber);
      at->integer = static_cast<int64_t>(value);
      return isNumber;
    }
    case ValueKind::Int32: {
      // `lua_tointegerx` takes floats with an exact integer value: 3.0 reads as 3, while 3.5
      // leaves `isNumber` at 0. 2147483648 passes this step and fails the range check.
      lua_Integer value = lua_tointegerx(state, index, &isNumber);
      if (!isNumber || value < INT32_MIN || value > INT32_MAX) return false;
      *reinterpret_cast<int32_t*>(at) = static_cast<int32_t>(value);
      return true;
    }
    case ValueKind::Bool:
      // No truthiness here: nil or 0 given for a bool goes to the general path.
      if (lua_type(state, index) != LUA_TBOOLEAN) return false;
      *reinterpret_cast<bool*>(at) = lua_toboolean(state, index);
      return true;
    default:
      return false;
  }
}

// The common scalars without the general reader's detours; anything else, and every failure, goes
// to the general reader.
void ReadScalar(lua_State* state, int index, const TypeDesc& type, Scalar* at) {
  int isNumber = 0;
  switch (type.kind) {
    case ValueKind::Double: {
      lua_Number value = lua_tonumberx(state, index, &isNumber);
      if (!isNumber) break;
      at->number = static_cast<double>(value);
      return;
    }
    case ValueKind::Float: {
      lua_Number value = lua_tonumberx(state, index, &isNumber);
      if (!isNumber) break;
      *reinterpret_cast<float*>(at) = NarrowToFloat(static_cast<double>(value));
      return;
    }
    case ValueKind::Int64: {
      lua_Integer value = lua_tointegerx(state, index, &isNumber);
      if (!isNumber) break;
      at->integer = static_cast<int64_t>(value);
      return;
    }
    default:
      break;
  }
  ReadValue(state, index, type, at);
}

// One `UserMeta` per class and kind, at a stable address for the life of the process.
const UserMeta* MetaFor(const ClassInfo* cls, UserKind kind) {
  // The map is never freed, since userdata headers and registry keys point into it;
  // `unordered_map` keeps its elements in place when it grows.
  static auto* metas = new std::unordered_map<const ClassInfo*, UserMeta[2]>();
  auto& pair = (*metas)[cls];
  int slot = kind == UserKind::Object ? 0 : 1;
  pair[slot] = {kind, cls};
  return &pair[slot];
}

std::string MemberName(const ClassInfo& cls, std::string_view member) {
  return fmt::format("{}.{}", cls.fullName, member);
}

std::string MethodName(const MethodInfo& method) {
  if (method.flags & kMethodConstructor) return fmt::format("{}()", method.owner->fullName);
  return MemberName(*method.owner, method.name);
}

// The chain from `cls` up to its root, nearest first.
template <class F>
auto WalkChain(const ClassInfo& cls, F&& visit) -> decltype(visit(cls)) {
  // `ancestors` runs from the root at 0 to the class itself at `depth`: a class of depth 2 visits
  // 2, 1, 0. Without `ancestors` the class alone is visited. The counter is unsigned, hence the
  // decrement inside the test.
  for (uint32_t level = cls.depth + 1; level-- > 0;) {
    const ClassInfo* at = cls.ancestors ? cls.ancestors[level] : &cls;
    if (auto found = visit(*at)) return found;
    if (!cls.ancestors) break;
  }
  return {};
}

const PropertyInfo* FindPropertyInChain(const ClassInfo& cls, std::string_view name,
                                        const ClassInfo** owner) {
  return WalkChain(cls, [&](const ClassInfo& at) -> const PropertyInfo* {
    const PropertyInfo* property = at.FindProperty(name);
    // `owner` becomes the class that declares the member, not the one asked for: accessors need
    // the object's pointer converted to that class by `FromObject`. It is left alone when nothing
    // is found.
    if (property) *owner = &at;
    return property;
  });
}

// The methods of that name of an interface that the class (or a base) implements, for objects
// whose own class does not declare them.
std::span<const MethodInfo> FindInterfaceMethods(const ClassInfo& cls, std::string_view name) {
  // Goes up the bases and, at each, through the interfaces in order and the ones those extend in
  // turn. The first group found wins as a whole; overloads from two interfaces are not merged.
  for (const ClassInfo* at = &cls; at; at = at->base) {
    for (const ClassInfo* implemented : at->interfaces) {
      if (!implemented) continue;
      std::span<const MethodInfo> found = implemented->FindMethods(name);
      if (found.empty()) found = FindInterfaceMethods(*implemented, name);
      if (!found.empty()) return found;
    }
  }
  return {};
}

// Whether a value may be `self` of a method of `owner`: an object of the class, or one that
// implements the interface. A destroyed object fits by its class; the call then reports it.
bool FitsSelf(const UserMeta* meta, Object* object, const ClassInfo& owner) {
  if (!meta || !meta->cls) return false;
  // Only an interface with a live object needs `isInstance`. Other cases, including a value (its
  // `object` is null) and a destroyed object, are judged by class.
  if (owner.kind == ClassKind::Interface && object) return owner.isInstance(object);
  return meta->cls->Fits(owner);
}

const FieldInfo* FindFieldInChain(const ClassInfo& cls, std::string_view name,
                                  const ClassInfo** owner) {
  return WalkChain(cls, [&](const ClassInfo& at) -> const FieldInfo* {
    const FieldInfo* field = at.FindField(name);
    // A field hidden from scripts counts as absent, so the walk goes on and may find a
    // script-visible one of the same name in a base.
    if (field && !(field->flags & kFieldScript)) field = nullptr;
    if (field) *owner = &at;
    return field;
  });
}

const ConstantInfo* FindConstantInChain(const ClassInfo& cls, std::string_view name) {
  return WalkChain(cls, [&](const ClassInfo& at) { return at.FindConstant(name); });
}

const EnumInfo* FindEnumInChain(const ClassInfo& cls, std::string_view name) {
  return WalkChain(cls, [&](const ClassInfo& at) { return at.FindEnum(name); });
}

// Builds a new table of names to integers at each call; `ClassIndexImpl` and `NamespaceIndex` keep
// the result, `ObjectIndexImpl` does not.
void PushEnumTable(lua_State* state, const EnumInfo& info) {
  lua_createtable(state, 0, static_cast<int>(info.count));
  for (uint32_t i = 0; i < info.count; ++i) {
    lua_pushinteger(state, info.entries[i].value);
    lua_setfield(state, -2, info.entries[i].name);
  }
}

// Reads a member through its getter into a frame and pushes it.
void PushProperty(lua_State* state, const PropertyInfo& property, void* self) {
  if (!property.get) throw StateError("the property is write-only");
  ArgFrame frame;
  void* value = frame.Allocate(*property.type);
  // Accessors share one calling form: self, argument pointers, result. A getter has no arguments,
  // a setter no result.
  property.get(self, nullptr, value);
  PushValue(state, *property.type, value);
}

void WriteProperty(lua_State* state, int index, const PropertyInfo& property, void* self) {
  if (!property.set) throw StateError("the property is read-only");
  ArgFrame frame;
  void* value = frame.Allocate(*property.type);
  // Converted before the setter is called, so a value of the wrong type throws and the property is
  // not touched.
  ReadValue(state, index, *property.type, value);
  void* args[1] = {value};
  property.set(self, args, nullptr);
}

void WriteField(lua_State* state, int index, const FieldInfo& field, void* at) {
  if (field.flags & kFieldReadOnly) throw StateError("the field is read-only");
  // Into a temporary first, so that a failed conversion leaves the field as it was.
  ArgFrame frame;
  void* value = frame.Allocate(*field.type);
  ReadValue(state, index, *field.type, value);
  CopyValue(*field.type, at, value);
}

// --- Method groups: the overloads of one name, as one script function. -------------------------

struct MethodGroup {
  // Borrowed, not copied: the array must outlive the closure that holds the group. The struct sits
  // in plain Lua memory with no `__gc`, so its members must need no destruction.
  const MethodInfo* overloads;
  uint32_t count;
  // The stack index of `self` or of the first argument: 2 for constructors (after the class
  // table), else 1.
  int base;
  // Calls exactly the declaring class's version (the base-class proxies of patches).
  bool exact;
  // A unary operator, which the library calls with its operand twice.
  bool unary = false;
  // One overload of an object's method with scalar arguments and result only: the common case,
  // called without the general path's frame.
  bool simple = false;
};

// True for a method that `CallSimple` can take.
bool IsSimple(std::span<const MethodInfo> overloads) {
  if (overloads.size() != 1) return false;
  const MethodInfo& method = overloads[0];
  if (method.IsStatic() || (method.flags & kMethodConstructor)) return false;
  // `CallSimple` tests with `IsA` and converts with `FromObject`, which leaves interfaces and
  // value types to the general path.
  if (method.owner->kind != ClassKind::Object || method.params.size() > kMaxParams) return false;
  if (method.result->kind != ValueKind::Void && !IsScalar(method.result->kind)) return false;
  for (const ParamInfo& param : method.params) {
    // `CallSimple` wants an argument for each parameter and makes no nil check, so out parameters,
    // defaults and `notNull` rule a method out.
    if (param.mode != ParamMode::In || param.hasDefault || param.notNull) return false;
    if (!IsScalar(param.type->kind) || param.type->kind == ValueKind::Pointer) return false;
  }
  return true;
}

// The simple case: an object, its exact count of scalar arguments, a scalar result or none.
// Anything unusual takes the general path, which also words the errors.
int CallSimple(lua_State* state, const MethodInfo& method, bool exact) {
  int top = lua_gettop(state);
  Handle* handle = HandleAt(state, 1);
  // -1 means not handled. It is returned only before the method is invoked and with the stack
  // unchanged, so the general path can start over with the same arguments.
  if (!handle || top - 1 != method.scriptArity) return -1;
  Object* object = handle->ref.Get();
  // A destroyed object gives null here and is reported by `SelfOf` on the general path.
  if (!object || !handle->header.meta->cls->IsA(*method.owner)) return -1;
  Scalar scalars[kMaxParams + 1];
  void* args[kMaxParams + 1];
  size_t count = method.params.size();
  for (size_t i = 0; i < count; ++i) {
    args[i] = &scalars[i];
    // Arguments start after self: parameter 0 is read from stack index 2, parameter 1 from 3.
    if (!ReadScalarFast(state, static_cast<int>(i) + 2, *method.params[i].type, &scalars[i])) {
      return -1;
    }
  }
  const TypeDesc& resultType = *method.result;
  // The last slot is the result's; `IsSimple` allows at most `kMaxParams` parameters, so no
  // argument uses it.
  void* result = resultType.kind == ValueKind::Void ? nullptr : &scalars[kMaxParams];
  InvokeMethod(method, exact, method.owner->FromObject(object), args, result);
  if (!result) return 0;
  PushValue(state, resultType, result);
  return 1;
}

[[noreturn]] void NoOverload(lua_State* state, const MethodGroup& group, int top) {
  const MethodInfo& first = group.overloads[0];
  bool hasSelf = !first.IsStatic() && !(first.flags & kMethodConstructor);
  std::string given;
  // Self is left out of the list: for a method called with ':' and two arguments, `base` is 1 and
  // the list covers indices 2 and 3.
  for (int i = group.base + (hasSelf ? 1 : 0); i <= top; ++i) {
    if (!given.empty()) given += ", ";
    given += DescribeValue(state, i);
  }
  throw ArgumentError(fmt::format("no overload takes ({})", given));
}

// The overload whose parameters fit the arguments best; the first declared wins a tie.
const MethodInfo& ChooseOverload(lua_State* state, const MethodGroup& group, int top) {
  // A single overload isn't scored, so that `CallMethod` can say which argument or count is wrong
  // instead of the vaguer message of `NoOverload`.
  if (group.count == 1) return group.overloads[0];
  const MethodInfo* best = nullptr;
  // Starts below 0 so that an overload that takes nothing and scores 0 can still be chosen.
  int bestScore = -1;
  for (uint32_t o = 0; o < group.count; ++o) {
    const MethodInfo& method = group.overloads[o];
    bool hasSelf = !method.IsStatic() && !(method.flags & kMethodConstructor);
    int first = group.base + (hasSelf ? 1 : 0);
    // For `obj:f(a, b)`, `top` is 3, `base` 1 and `first` 2, which gives 3 - 2 + 1 = 2.
    int given = top - first + 1;
    if (given < method.minArity || given > method.scriptArity) continue;
    if (hasSelf &&
        !FitsSelf(MetaOfValue(state, group.base), ToObject(state, group.base), *method.owner)) {
      continue;
    }
    int score = 0;
    int position = first;
    bool fits = true;
    for (const ParamInfo& param : method.params) {
      // Out parameters take no script argument, so `position` does not advance.
      if (param.mode == ParamMode::Out) continue;
      // The rest were left out; the `minArity` test above has made sure that they may be.
      if (position > top) break;
      int match = MatchScore(state, position++, *param.type);
      // One argument that can't convert rules the overload out, whatever the others score.
      if (match == 0) {
        fits = false;
        break;
      }
      score += match;
    }
    if (fits && score > bestScore) {
      best = &method;
      bestScore = score;
    }
  }
  if (!best) NoOverload(state, group, top);
  return *best;
}

void* SelfOf(lua_State* state, int index, const ClassInfo& owner) {
  if (Handle* handle = HandleAt(state, index);
      handle && FitsSelf(handle->header.meta, handle->ref.Get(), owner)) {
    Object* object = handle->ref.Get();
    // The class has already fitted, so null means destroyed, which gets its own error rather than
    // the one about a wrong self.
    if (!object) {
      throw NullReferenceError(
          fmt::format("the {} object was destroyed", handle->header.meta->cls->fullName));
    }
    return owner.FromObject(object);
  }
  const UserMeta* meta = MetaOf(state, index);
  // A value must be of exactly the owner's class. The pointer leads into the userdata itself, so a
  // method that changes its self changes the script's value.
  if (meta && meta->kind == UserKind::Value && meta->cls == &owner) {
    return ValueData(lua_touserdata(state, index));
  }
  throw ArgumentError(fmt::format("self must be a {}, got {} (call with ':')", owner.fullName,
                                  DescribeValue(state, index)));
}

int CallGroupImpl(lua_State* state, const MethodGroup& group) {
  if (group.simple) {
    int results = CallSimple(state, group.overloads[0], group.exact);
    if (results >= 0) return results;
  }
  // For `-v` Lua passes v twice; the second would count as an argument that the operator does not
  // take.
  if (group.unary) lua_settop(state, 1);
  int top = lua_gettop(state);
  const MethodInfo& method = ChooseOverload(state, group, top);
  return CallMethod(state, method, group.base, top, group.exact);
}

int CallGroup(lua_State* state) {
  const auto& group = *static_cast<const MethodGroup*>(lua_touserdata(state, lua_upvalueindex(1)));
  std::string message;
  try {
    return CallGroupImpl(state, group);
  } catch (const std::exception& error) {
    message = fmt::format("{}: {}", MethodName(group.overloads[0]), error.what());
  }
  // Raised only after the catch block has ended, because `lua_error` does not return and the
  // caught exception must be released first.
  lua_pushlstring(state, message.data(), message.size());
  return lua_error(state);
}

// `==` between values of different classes is false, not an error.
int EqualOperator(lua_State* state) {
  const UserMeta* a = MetaOf(state, 1);
  const UserMeta* b = MetaOf(state, 2);
  if (!a || !b || a->cls != b->cls) {
    lua_pushboolean(state, false);
    return 1;
  }
  // Works because `PushMetatable` gives this closure the method group as upvalue 1, which is where
  // `CallGroup` looks for it.
  return CallGroup(state);
}

}  // namespace

void PushMethodGroup(lua_State* state, std::span<const MethodInfo> overloads, int base,
                     bool exact) {
  // The group lives in a userdata that the closure keeps as its upvalue, so it lasts as long as
  // the closure.
  auto* group = static_cast<MethodGroup*>(lua_newuserdatauv(state, sizeof(MethodGroup), 0));
  *group = {overloads.data(),   static_cast<uint32_t>(overloads.size()), base, exact, false,
            IsSimple(overloads)};
  lua_pushcclosure(state, &CallGroup, 1);
}

namespace {

// --- Metatables ----------------------------------------------------------------------------------

int ObjectIndex(lua_State* state);
int ObjectNewIndex(lua_State* state);
int ValueIndex(lua_State* state);
int ValueNewIndex(lua_State* state);

int HandleGc(lua_State* state) {
  const UserMeta* meta = MetaOf(state, 1);
  // The handle was built by placement new in Lua's memory, so its destructor is run by hand to
  // give up the reference; Lua frees the memory.
  if (meta && meta->kind == UserKind::Object)
    static_cast<Handle*>(lua_touserdata(state, 1))->~Handle();
  return 0;
}

int UserGc(lua_State* state) {
  const UserMeta* meta = MetaOf(state, 1);
  if (!meta) return 0;
  void* box = lua_touserdata(state, 1);
  if (meta->kind == UserKind::Value) {
    const TypeDesc& type = *meta->cls->valueType;
    // Types without a `destroy` operation need no cleanup; Lua frees the box itself.
    if (type.ops && type.ops->destroy) type.ops->destroy(ValueData(box));
  }
  return 0;
}

// Declared ahead because this function and `AppendValueText` call each other for nested value
// types.
void AppendFieldsText(std::string& text, const ClassInfo& cls, const void* self, int depth);

// One stored value as `tostring` shows it inside a value's text.
void AppendValueText(std::string& text, const TypeDesc& type, const void* at, int depth) {
  switch (type.kind) {
    case ValueKind::Bool:
      text += *static_cast<const bool*>(at) ? "true" : "false";
      return;
    case ValueKind::Int8:
    case ValueKind::UInt8:
    case ValueKind::Int16:
    case ValueKind::UInt16:
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Int64:
      fmt::format_to(std::back_inserter(text), "{}", velk::ReadInteger(type, at));
      return;
    // Kept apart from the other integers: `ReadInteger` yields a signed 64-bit value, in which
    // 2^63 and above would show as negative.
    case ValueKind::UInt64:
      fmt::format_to(std::back_inserter(text), "{}", *static_cast<const uint64_t*>(at));
      return;
    case ValueKind::Float:
      // Six significant digits: 1.0 shows as 1, and 1234567.0 as 1.23457e+06.
      fmt::format_to(std::back_inserter(text), "{:g}", *static_cast<const float*>(at));
      return;
    case ValueKind::Double:
      fmt::format_to(std::back_inserter(text), "{:g}", *static_cast<const double*>(at));
      return;
    case ValueKind::String:
      fmt::format_to(std::back_inserter(text), "\"{}\"", *static_cast<const std::string*>(at));
      return;
    case ValueKind::Enum: {
      int64_t value = velk::ReadInteger(type, at);
      // A value without an entry of its own, such as a combination of flags, shows as its number.
      const EnumEntry* entry = type.enumInfo ? type.enumInfo->FindValue(value) : nullptr;
      if (entry) {
        text += entry->name;
      } else {
        fmt::format_to(std::back_inserter(text), "{}", value);
      }
      return;
    }
    case ValueKind::Struct:
      if (type.classInfo) {
        text += type.classInfo->fullName;
        AppendFieldsText(text, *type.classInfo, at, depth + 1);
        return;
      }
      break;
    default:
      break;
  }
  // Kinds with no text form above, and structs without a class description, show their type name.
  text += ScriptTypeName(type);
}

// "(1, 2, 3)": the script fields of a value class, bases first; nothing for a class without any.
void AppendFieldsText(std::string& text, const ClassInfo& cls, const void* self, int depth) {
  // Nested values deeper than this show their class only.
  constexpr int kMaxDepth = 4;
  bool first = true;
  // Level 0 is the root, so inherited fields come first. Without `ancestors` the loop ends after
  // the class itself.
  for (uint32_t level = 0; level <= cls.depth; ++level) {
    const ClassInfo& owner = cls.ancestors ? *cls.ancestors[level] : cls;
    for (const FieldInfo& field : owner.fields) {
      if (field.IsStatic() || !(field.flags & kFieldScript)) continue;
      text += first ? "(" : ", ";
      first = false;
      // The outer value is at depth 0. At depth 4 dots are written in place of the fields, as in
      // "(...)", and the nesting goes no further.
      if (depth >= kMaxDepth) {
        text += "...";
        break;
      }
      AppendValueText(text, *field.type, field.At(self), depth);
    }
    if (!cls.ancestors) break;
  }
  if (!first) text += ")";
}

int UserToString(lua_State* state) {
  const UserMeta* meta = MetaOfValue(state, 1);
  if (!meta) return 0;
  if (meta->kind == UserKind::Object) {
    Object* object = ToObject(state, 1);
    if (!object) {
      // The handle still knows its class after the object is gone, so the name can be shown.
      lua_pushfstring(state, "%s (destroyed)", meta->cls->fullName);
    } else {
      lua_pushfstring(state, "%s #%I", meta->cls->fullName,
                      static_cast<lua_Integer>(object->InstanceId()));
    }
    return 1;
  }
  std::string text = meta->cls->fullName;
  AppendFieldsText(text, *meta->cls, ValueData(lua_touserdata(state, 1)), 0);
  lua_pushlstring(state, text.data(), text.size());
  return 1;
}

// Looked up as method names, on value types only. Object metatables get no operators, so `==` on
// two objects compares their tables, which `PushObject` keeps to one per object.
constexpr const char* kOperators[] = {"__add", "__sub", "__mul", "__div",
                                      "__unm", "__eq",  "__lt",  "__le"};

// Pushes the metatable of objects or values of `cls`, made on first use.
void PushMetatable(lua_State* state, const ClassInfo& cls, UserKind kind) {
  const UserMeta* meta = MetaFor(&cls, kind);
  lua_rawgetp(state, LUA_REGISTRYINDEX, &kMetatables);
  // On a hit the lookup table is removed from under the metatable, so both paths leave exactly one
  // new value on the stack.
  if (lua_rawgetp(state, -1, meta) != LUA_TNIL) {
    lua_remove(state, -2);
    return;
  }
  lua_pop(state, 1);
  lua_createtable(state, 0, 8);
  lua_pushstring(state, cls.fullName);
  lua_setfield(state, -2, "__name");
  // In place before the metatable is first set on a value, as Lua marks an object for finalization
  // at that moment. Object tables need none, since the userdata inside them has its own.
  if (kind == UserKind::Value) {
    lua_pushcfunction(state, &UserGc);
    lua_setfield(state, -2, "__gc");
  }
  lua_pushcfunction(state, &UserToString);
  lua_setfield(state, -2, "__tostring");
  // __index resolves a name once per class and keeps the methods in its cache.
  lua_newtable(state);
  // Upvalue 1 is the method cache, an empty table at first, and upvalue 2 the class. The
  // `__newindex` closures have no cache and take the class as upvalue 1.
  lua_pushlightuserdata(state, const_cast<ClassInfo*>(&cls));
  if (kind == UserKind::Object) {
    lua_pushcclosure(state, &ObjectIndex, 2);
    lua_setfield(state, -2, "__index");
    lua_pushlightuserdata(state, const_cast<ClassInfo*>(&cls));
    lua_pushcclosure(state, &ObjectNewIndex, 1);
    lua_setfield(state, -2, "__newindex");
  } else {
    lua_pushcclosure(state, &ValueIndex, 2);
    lua_setfield(state, -2, "__index");
    lua_pushlightuserdata(state, const_cast<ClassInfo*>(&cls));
    lua_pushcclosure(state, &ValueNewIndex, 1);
    lua_setfield(state, -2, "__newindex");
    for (const char* name : kOperators) {
      std::span<const MethodInfo> overloads = cls.FindMethodsInChain(name);
      if (overloads.empty()) continue;
      PushMethodGroup(state, overloads, 1, false);
      if (std::string_view(name) == "__unm") {
        // Reaches into the closure just made to mark its group, since `PushMethodGroup` has no
        // parameter for it.
        lua_getupvalue(state, -1, 1);
        static_cast<MethodGroup*>(lua_touserdata(state, -1))->unary = true;
        lua_pop(state, 1);
      }
      if (std::string_view(name) == "__eq") {
        // Takes the group out of its closure, drops that closure and wraps the group in
        // `EqualOperator`, which does the class check first.
        lua_getupvalue(state, -1, 1);
        lua_remove(state, -2);
        lua_pushcclosure(state, &EqualOperator, 1);
      }
      lua_setfield(state, -2, name);
    }
  }
  // The copy is consumed by the store into the table of metatables at -3; removing that table
  // leaves the metatable on top.
  lua_pushvalue(state, -1);
  lua_rawsetp(state, -3, meta);
  lua_remove(state, -2);
}

// Errors of a member access name the class and the member.
template <int (*F)(lua_State*, const ClassInfo&, std::string_view)>
int MemberAccess(lua_State* state, const ClassInfo& cls) {
  // Read outside the try block, because the catch needs it for the message.
  std::string_view key = ToView(state, 2);
  std::string message;
  try {
    if (lua_type(state, 2) != LUA_TSTRING) throw ArgumentError("member names are strings");
    return F(state, cls, key);
  } catch (const std::exception& error) {
    message = fmt::format("{}: {}", MemberName(cls, key), error.what());
  }
  lua_pushlstring(state, message.data(), message.size());
  return lua_error(state);
}

// Methods (cached), then properties, fields, constants and enumerations up the chain.
int ObjectIndexImpl(lua_State* state, const ClassInfo& cls, std::string_view name) {
  std::span<const MethodInfo> overloads = cls.FindMethodsInChain(name);
  // Interfaces come after the whole class chain, so a class's own method hides an interface's of
  // the same name.
  if (overloads.empty()) overloads = FindInterfaceMethods(cls, name);
  // Methods alone are cached, in the class's cache and in the object's table. A property or field
  // must not be: Lua would then read the stale raw value and, as the key exists, skip `__newindex`
  // on assignment.
  if (!overloads.empty()) {
    PushMethodGroup(state, overloads, 1, false);
    lua_pushvalue(state, 2);
    lua_pushvalue(state, -2);
    lua_rawset(state, lua_upvalueindex(1));
    lua_pushvalue(state, 2);
    lua_pushvalue(state, -2);
    // A raw store, as a plain one would run `ObjectNewIndex`.
    lua_rawset(state, 1);
    return 1;
  }
  Handle* handle = HandleAt(state, 1);
  Object* object = handle ? handle->ref.Get() : nullptr;
  const ClassInfo* owner = nullptr;
  if (const PropertyInfo* property = FindPropertyInChain(cls, name, &owner)) {
    // Static members need no object and can still be read through the handle of a destroyed one.
    if (!property->isStatic && !object) throw NullReferenceError("the object was destroyed");
    PushProperty(state, *property, property->isStatic ? nullptr : owner->FromObject(object));
    return 1;
  }
  if (const FieldInfo* field = FindFieldInChain(cls, name, &owner)) {
    if (field->IsStatic()) {
      PushValue(state, *field->type, field->address);
      return 1;
    }
    if (!object) throw NullReferenceError("the object was destroyed");
    void* at = field->At(owner->FromObject(object));
    // Lists, insertion-ordered maps and events get views built from the object and the field's
    // address, which is why the object must be alive at this point. A Map type has to come with
    // `ops`, which are read directly.
    if (field->type->kind == ValueKind::List) {
      PushView(state, object, *field->type, at);
    } else if (field->type->kind == ValueKind::Map && field->type->ops->insertionOrder) {
      PushMapView(state, object, *field->type, at);
    } else if (field->type->kind == ValueKind::Event) {
      PushEventView(state, object, *field->type, at);
    } else {
      PushValue(state, *field->type, at);
    }
    return 1;
  }
  if (const ConstantInfo* constant = FindConstantInChain(cls, name)) {
    PushValue(state, *constant->type, constant->address);
    return 1;
  }
  if (const EnumInfo* info = FindEnumInChain(cls, name)) {
    PushEnumTable(state, *info);
    return 1;
  }
  // Absence is not an error here, so scripts can test for a member. The name is noted because a
  // call on the nil fails later, and `ExplainMissingMethod` can then turn Lua's message into one
  // that names the class.
  NoteMissingMember(cls, name);
  lua_pushnil(state);
  return 1;
}

int ObjectIndex(lua_State* state) {
  // A method that another object of the class found before: this object keeps it too, so that
  // its later calls find it in the object table itself.
  lua_pushvalue(state, 2);
  if (lua_rawget(state, lua_upvalueindex(1)) == LUA_TFUNCTION) {
    lua_pushvalue(state, 2);
    lua_pushvalue(state, -2);
    lua_rawset(state, 1);
    return 1;
  }
  lua_pop(state, 1);
  // Keys that aren't strings, such as `obj[5]`, read as nil instead of raising the error in
  // `MemberAccess`.
  if (lua_type(state, 2) != LUA_TSTRING) {
    lua_pushnil(state);
    return 1;
  }
  const auto& cls = *static_cast<const ClassInfo*>(lua_touserdata(state, lua_upvalueindex(2)));
  return MemberAccess<&ObjectIndexImpl>(state, cls);
}

int ObjectNewIndexImpl(lua_State* state, const ClassInfo& cls, std::string_view name) {
  // Null for a destroyed object; from there on, only static members can be written.
  Object* object = ToObject(state, 1);
  const ClassInfo* owner = nullptr;
  if (const PropertyInfo* property = FindPropertyInChain(cls, name, &owner)) {
    if (!property->isStatic && !object) throw NullReferenceError("the object was destroyed");
    WriteProperty(state, 3, *property, property->isStatic ? nullptr : owner->FromObject(object));
    return 0;
  }
  if (const FieldInfo* field = FindFieldInChain(cls, name, &owner)) {
    if (!field->IsStatic() && !object) throw NullReferenceError("the object was destroyed");
    WriteField(state, 3, *field,
               field->IsStatic() ? field->address : field->At(owner->FromObject(object)));
    return 0;
  }
  // Assigning to an unknown name is an error, though reading one gives nil, so a misspelt member
  // does not pass silently.
  throw ArgumentError("no writable property or field of that name");
}

int ObjectNewIndex(lua_State* state) {
  const auto& cls = *static_cast<const ClassInfo*>(lua_touserdata(state, lua_upvalueindex(1)));
  return MemberAccess<&ObjectNewIndexImpl>(state, cls);
}

int ValueIndexImpl(lua_State* state, const ClassInfo& cls, std::string_view name) {
  // Points into the userdata, which stays on the stack at index 1 for the whole access.
  void* self = ValueData(lua_touserdata(state, 1));
  // For values the fields come first, before methods, and the field lookup covers the class
  // itself, not its bases.
  if (const FieldInfo* field = cls.FindField(name); field && (field->flags & kFieldScript)) {
    PushValue(state, *field->type, field->At(self));
    return 1;
  }
  std::span<const MethodInfo> overloads = cls.FindMethods(name);
  if (!overloads.empty()) {
    PushMethodGroup(state, overloads, 1, false);
    lua_pushvalue(state, 2);
    lua_pushvalue(state, -2);
    // A userdata has no slots of its own, so the class's cache is the one place to keep the
    // method.
    lua_rawset(state, lua_upvalueindex(1));
    return 1;
  }
  if (const PropertyInfo* property = cls.FindProperty(name)) {
    PushProperty(state, *property, property->isStatic ? nullptr : self);
    return 1;
  }
  if (const ConstantInfo* constant = cls.FindConstant(name)) {
    PushValue(state, *constant->type, constant->address);
    return 1;
  }
  NoteMissingMember(cls, name);
  lua_pushnil(state);
  return 1;
}

int ValueIndex(lua_State* state) {
  lua_pushvalue(state, 2);
  // The cache holds methods only, so a hit is returned without asking the class.
  if (lua_rawget(state, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  lua_pop(state, 1);
  if (lua_type(state, 2) != LUA_TSTRING) {
    lua_pushnil(state);
    return 1;
  }
  const auto& cls = *static_cast<const ClassInfo*>(lua_touserdata(state, lua_upvalueindex(2)));
  return MemberAccess<&ValueIndexImpl>(state, cls);
}

int ValueNewIndexImpl(lua_State* state, const ClassInfo& cls, std::string_view name) {
  void* self = ValueData(lua_touserdata(state, 1));
  if (const FieldInfo* field = cls.FindField(name); field && (field->flags & kFieldScript)) {
    // Changes the script's copy in place. For a value taken from an object's field, the object
    // sees the change once the script assigns the value back.
    WriteField(state, 3, *field, field->At(self));
    return 0;
  }
  if (const PropertyInfo* property = cls.FindProperty(name)) {
    WriteProperty(state, 3, *property, property->isStatic ? nullptr : self);
    return 0;
  }
  throw ArgumentError("no writable property or field of that name");
}

int ValueNewIndex(lua_State* state) {
  const auto& cls = *static_cast<const ClassInfo*>(lua_touserdata(state, lua_upvalueindex(1)));
  return MemberAccess<&ValueNewIndexImpl>(state, cls);
}

// --- Class tables --------------------------------------------------------------------------------

}  // namespace

const ClassInfo& ClassOfTable(lua_State* state, int index) {
  const ClassInfo* cls = nullptr;
  if (lua_istable(state, index)) {
    // A raw read: a normal one would run `ClassIndex`, which comes back here. A namespace or any
    // other table lacks the key and gives null.
    lua_rawgetp(state, index, &kClassKey);
    cls = static_cast<const ClassInfo*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
  }
  if (!cls)
    throw ArgumentError(fmt::format("class table expected, got {}", DescribeValue(state, index)));
  return *cls;
}

namespace {

int ClassIndexImpl(lua_State* state, const ClassInfo& cls, std::string_view name) {
  // Instance methods are found too, so a script can name the class and pass self as the first
  // argument, as in `Class.Method(object)`.
  std::span<const MethodInfo> overloads = cls.FindMethodsInChain(name);
  if (!overloads.empty()) {
    PushMethodGroup(state, overloads, 1, false);
    lua_pushvalue(state, 2);
    lua_pushvalue(state, -2);
    lua_rawset(state, 1);
    return 1;
  }
  const ClassInfo* owner = nullptr;
  // Without an object an instance property can't be read, so it counts as not found; the same goes
  // for instance fields below.
  if (const PropertyInfo* property = FindPropertyInChain(cls, name, &owner);
      property && property->isStatic) {
    PushProperty(state, *property, nullptr);
    return 1;
  }
  if (const FieldInfo* field = FindFieldInChain(cls, name, &owner); field && field->IsStatic()) {
    PushValue(state, *field->type, field->address);
    return 1;
  }
  // Static properties and fields have returned above uncached, as their values can change.
  // Constants and enumeration tables are stored in the class table, where the next read finds them
  // without this call.
  bool cache = true;
  if (const ConstantInfo* constant = FindConstantInChain(cls, name)) {
    PushValue(state, *constant->type, constant->address);
  } else if (const EnumInfo* info = FindEnumInChain(cls, name)) {
    PushEnumTable(state, *info);
  } else {
    lua_pushnil(state);
    cache = false;
  }
  if (cache) {
    lua_pushvalue(state, 2);
    lua_pushvalue(state, -2);
    lua_rawset(state, 1);
  }
  return 1;
}

int ClassIndex(lua_State* state) {
  if (lua_type(state, 2) != LUA_TSTRING) {
    lua_pushnil(state);
    return 1;
  }
  return MemberAccess<&ClassIndexImpl>(state, ClassOfTable(state, 1));
}

int ClassNewIndexImpl(lua_State* state, const ClassInfo& cls, std::string_view name) {
  const ClassInfo* owner = nullptr;
  if (const PropertyInfo* property = FindPropertyInChain(cls, name, &owner);
      property && property->isStatic) {
    WriteProperty(state, 3, *property, nullptr);
    return 0;
  }
  if (const FieldInfo* field = FindFieldInChain(cls, name, &owner); field && field->IsStatic()) {
    WriteField(state, 3, *field, field->address);
    return 0;
  }
  // An instance member ends here too, since there is no object to write to.
  throw ArgumentError("no writable static property or field of that name");
}

int ClassNewIndex(lua_State* state) {
  return MemberAccess<&ClassNewIndexImpl>(state, ClassOfTable(state, 1));
}

int ClassCall(lua_State* state) {
  const ClassInfo& cls = ClassOfTable(state, 1);
  std::string message;
  try {
    if (cls.constructors.empty()) throw StateError("the class has no public constructor");
    // Base 2, as `__call` puts the class table at index 1. The group can live on the C++ stack
    // because it is used only during this call.
    MethodGroup group{cls.constructors.data(),
                      static_cast<uint32_t>(cls.constructors.size()),
                      2,
                      false,
                      false,
                      false};
    return CallGroupImpl(state, group);
  } catch (const std::exception& error) {
    message = fmt::format("{}(): {}", cls.fullName, error.what());
  }
  lua_pushlstring(state, message.data(), message.size());
  return lua_error(state);
}

int ClassToString(lua_State* state) {
  lua_rawgetp(state, 1, &kClassKey);
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(state, -1));
  lua_pushfstring(state, "class %s", cls ? cls->fullName : "?");
  return 1;
}

// A namespace table: its dotted path under a private key, and the shared metatable that finds
// the namespace's enumerations on first use.
void NewNamespace(lua_State* state, std::string_view path) {
  lua_newtable(state);
  lua_pushlstring(state, path.data(), path.size());
  // The path lets `NamespaceIndex` rebuild the full name of an enumeration. The metatable read
  // next has to be in the registry already, which `InstallBindings` sees to.
  lua_rawsetp(state, -2, &kNamespaceKey);
  lua_rawgetp(state, LUA_REGISTRYINDEX, &kNamespaceMeta);
  lua_setmetatable(state, -2);
}

int NamespaceIndex(lua_State* state) {
  if (lua_type(state, 2) != LUA_TSTRING) return 0;
  lua_rawgetp(state, 1, &kNamespaceKey);
  std::string path(ToView(state, -1));
  lua_pop(state, 1);
  // Under "A.B" the key "C" looks up "A.B.C"; an empty path takes no dot in front of the key.
  if (!path.empty()) path += '.';
  path += ToView(state, 2);
  const EnumInfo* info = FindEnum(path);
  if (!info) return 0;
  PushEnumTable(state, *info);
  lua_pushvalue(state, 2);
  lua_pushvalue(state, -2);
  // Stored raw in the namespace table, so the next read finds it there without this call.
  lua_rawset(state, 1);
  return 1;
}

// The table at `path` under the table on top, made when missing; replaces the top.
void DescendTo(lua_State* state, std::string_view path) {
  size_t start = 0;
  // For "A.B" the first round takes "A" (start 0, dot 1) and the second "B" (start 2, dot 3);
  // start then becomes 4 and ends the loop. An empty path leaves the table as it was.
  while (start < path.size()) {
    size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) dot = path.size();
    lua_pushlstring(state, path.data() + start, dot - start);
    if (lua_rawget(state, -2) != LUA_TTABLE) {
      lua_pop(state, 1);
      // Gets the path up to and including this part, not the part alone.
      NewNamespace(state, path.substr(0, dot));
      lua_pushlstring(state, path.data() + start, dot - start);
      lua_pushvalue(state, -2);
      // From the top: the new table, the key, the new table again, and at -4 the parent.
      lua_rawset(state, -4);
    }
    lua_remove(state, -2);
    start = dot + 1;
  }
}

std::pair<std::string_view, std::string_view> SplitLast(std::string_view fullName) {
  size_t dot = fullName.rfind('.');
  // "A.B.C" splits into "A.B" and "C"; a name without dots has an empty namespace. The views point
  // into the argument's characters.
  if (dot == std::string_view::npos) return {{}, fullName};
  return {fullName.substr(0, dot), fullName.substr(dot + 1)};
}

// Makes the class table of `cls` at its place under `Native` (on top), keeping what is there.
void AddClassTable(lua_State* state, const ClassInfo& cls) {
  auto [space, name] = SplitLast(cls.fullName);
  // `DescendTo` replaces the top, so it works on a copy and `Native` stays below.
  lua_pushvalue(state, -1);
  DescendTo(state, space);
  lua_pushlstring(state, name.data(), name.size());
  // A nested class may have made its outer class's table first, as a namespace.
  if (lua_rawget(state, -2) != LUA_TTABLE) {
    lua_pop(state, 1);
    lua_newtable(state);
    lua_pushlstring(state, name.data(), name.size());
    lua_pushvalue(state, -2);
    lua_rawset(state, -4);
  }
  lua_pushlightuserdata(state, const_cast<ClassInfo*>(&cls));
  lua_rawsetp(state, -2, &kClassKey);
  // Replaces the namespace metatable if the table began as one; nested tables already stored in it
  // stay.
  lua_rawgetp(state, LUA_REGISTRYINDEX, &kClassTableMeta);
  lua_setmetatable(state, -2);
  // Drops the class table and its parent, leaving `Native` on top for the next class.
  lua_pop(state, 2);
}

// Native.isnull(value): true for nil and for a handle whose object was destroyed.
int IsNullFunction(lua_State* state) {
  bool isHandle = false;
  Object* object = ToObject(state, 1, &isHandle);
  // `isHandle` is needed because `ToObject` gives null for numbers, strings and other non-handles
  // as well, and those must answer false.
  lua_pushboolean(state, lua_isnoneornil(state, 1) || (isHandle && !object));
  return 1;
}

}  // namespace

// Returns how many results it pushed. Errors are thrown as C++ exceptions, which `CallGroup` and
// `ClassCall` turn into Lua errors with a name in front.
int CallMethod(lua_State* state, const MethodInfo& method, int first, int top, bool exact) {
  void* self = nullptr;
  int argument = first;
  if (!method.IsStatic() && !(method.flags & kMethodConstructor)) {
    self = SelfOf(state, first, *method.owner);
    ++argument;
  }
  int given = top - argument + 1;
  // With `minArity` 1 and `scriptArity` 3, a call with no argument reports "takes 1 to 3
  // arguments, got 0", while one with 2 goes on.
  if (given != method.scriptArity) {
    int minArity = method.minArity;
    if (given < minArity || given > method.scriptArity) {
      if (minArity == method.scriptArity) {
        throw ArgumentError(fmt::format("takes {} argument{}, got {}", method.scriptArity,
                                        method.scriptArity == 1 ? "" : "s", given));
      }
      throw ArgumentError(
          fmt::format("takes {} to {} arguments, got {}", minArity, method.scriptArity, given));
    }
  }
  size_t count = method.params.size();
  if (count > kMaxParams) throw ArgumentError("too many parameters");
  // Scalars live in their own slots; everything else in the frame.
  Scalar scalars[kMaxParams + 1];
  ArgFrame frame;
  void* args[kMaxParams + 1];
  int position = 1;
  for (size_t i = 0; i < count; ++i) {
    const ParamInfo& param = method.params[i];
    const TypeDesc& type = *param.type;
    if (param.mode == ParamMode::Out) {
      if (IsScalar(type.kind)) {
        // Cleared, so a method that doesn't set it gives back zero and not whatever the stack
        // held.
        scalars[i].integer = 0;
        args[i] = &scalars[i];
      } else {
        args[i] = frame.Allocate(type);
      }
      continue;
    }
    if (argument > top) {
      args[i] = nullptr;  // left out: the parameter's default
      continue;
    }
    try {
      if (IsScalar(type.kind)) {
        if (param.notNull && lua_isnil(state, argument)) {
          throw ArgumentError(fmt::format("{} expected, got nil", ScriptTypeName(type)));
        }
        args[i] = &scalars[i];
        ReadScalar(state, argument, type, &scalars[i]);
      } else {
        args[i] = frame.Allocate(type);
        ReadValue(state, argument, type, args[i]);
      }
    } catch (const std::exception& error) {
      // `position` counts script arguments from 1, without self and out parameters, so it matches
      // the call as written in the script.
      throw ArgumentError(fmt::format("argument {} ({}): {}", position, param.name, error.what()));
    }
    ++argument;
    ++position;
  }
  const TypeDesc& resultType = *method.result;
  void* result = nullptr;
  if (resultType.kind != ValueKind::Void) {
    result = IsScalar(resultType.kind) ? &scalars[kMaxParams] : frame.Allocate(resultType);
  }
  InvokeMethod(method, exact, self, args, result);
  // Lua guarantees `LUA_MINSTACK` free slots on entry; the check covers methods whose result and
  // parameters handed back could exceed them.
  if (count + 1 > LUA_MINSTACK && !lua_checkstack(state, static_cast<int>(count) + 1)) {
    throw StateError("script stack overflow");
  }
  int results = 0;
  if (result) {
    PushValue(state, resultType, result);
    ++results;
  }
  for (size_t i = 0; i < count; ++i) {
    const ParamInfo& param = method.params[i];
    // Results come in a fixed order: the return value, then the parameters that are not In, as
    // declared. One that was left out has no storage and gives nothing back.
    if (param.mode == ParamMode::In || !args[i]) continue;
    PushValue(state, *param.type, args[i]);
    ++results;
  }
  return results;
}

void PushObject(lua_State* state, Object* object) {
  // Scripts get nil for a null object rather than a handle to nothing.
  if (IsNull(object)) {
    lua_pushnil(state);
    return;
  }
  lua_rawgetp(state, LUA_REGISTRYINDEX, &kHandleCache);
  // One table per object while a script holds it: the same object compares equal and keeps its
  // cached methods. The handle's reference keeps the object's address from passing to another
  // object meanwhile.
  if (lua_rawgetp(state, -1, object) != LUA_TNIL) {
    lua_remove(state, -2);
    return;
  }
  lua_pop(state, 1);
  const ClassInfo* cls = ClassOf(object);
  if (!cls) cls = &kObjectClass;
  lua_createtable(state, 1, 0);
  void* memory = lua_newuserdatauv(state, sizeof(Handle), 0);
  // Built before the box gets its metatable, so `HandleGc` can't run on raw memory.
  new (memory) Handle{{kUserMagic, MetaFor(cls, UserKind::Object)}, Ref<Object>(object)};
  static constexpr luaL_Reg kBoxEntries[] = {{"__gc", &HandleGc}, {nullptr, nullptr}};
  SetKeptMetatable(state, &kHandleBoxMeta, kBoxEntries);
  // The table is what scripts see and where methods are cached; the box at index 1, where
  // `HandleAt` looks, holds the reference.
  lua_rawseti(state, -2, 1);
  PushMetatable(state, *cls, UserKind::Object);
  lua_setmetatable(state, -2);
  lua_pushvalue(state, -1);
  lua_rawsetp(state, -3, object);
  lua_remove(state, -2);
}

Handle* HandleAt(lua_State* state, int index) {
  if (lua_type(state, index) != LUA_TTABLE) return nullptr;
  lua_rawgeti(state, index, 1);
  // Scripts can make any table, so slot 1 is checked in steps: something other than userdata gives
  // null, a light userdata has raw length 0, and only memory large enough has its magic and kind
  // read.
  auto* handle = static_cast<Handle*>(lua_touserdata(state, -1));
  // The table keeps the handle, so the pointer outlives the pop.
  if (handle && (lua_rawlen(state, -1) < sizeof(Handle) || handle->header.magic != kUserMagic ||
                 handle->header.meta->kind != UserKind::Object)) {
    handle = nullptr;
  }
  lua_pop(state, 1);
  return handle;
}

const UserMeta* MetaOfValue(lua_State* state, int index) {
  // Object handles are tables and values are userdata, so both forms have to be tried.
  if (Handle* handle = HandleAt(state, index)) return handle->header.meta;
  return MetaOf(state, index);
}

Object* ToObject(lua_State* state, int index, bool* isHandle) {
  Handle* handle = HandleAt(state, index);
  // Tells the two null results apart: not a handle, and a handle to a destroyed object.
  if (isHandle) *isHandle = handle != nullptr;
  return handle ? handle->ref.Get() : nullptr;
}

void* PushValueCopy(lua_State* state, const ClassInfo& cls, const void* from) {
  const TypeDesc& type = *cls.valueType;
  // The value sits at the fixed offset `kValueOffset` in the box, so a stricter alignment than
  // that offset can't be met.
  if (type.align > kValueOffset) throw StateError("value type aligned beyond the box");
  void* box = lua_newuserdatauv(state, kValueOffset + type.size, 0);
  *static_cast<UserHeader*>(box) = {kUserMagic, MetaFor(&cls, UserKind::Value)};
  void* data = ValueData(box);
  // The copy below goes into a value that exists already, so one is made first; a type without
  // `construct` starts as zero bytes. With `from` null this default is the result.
  if (type.ops && type.ops->construct) {
    type.ops->construct(data);
  } else {
    std::memset(data, 0, type.size);
  }
  // The metatable goes on before the copy, so that a failed copy is still destroyed.
  PushMetatable(state, cls, UserKind::Value);
  lua_setmetatable(state, -2);
  if (from) CopyValue(type, data, from);
  return data;
}

void InstallBindings(lua_State* state) {
  // The handle cache holds its handles weakly.
  lua_newtable(state);
  // Mode "v" lets an entry go once nothing else holds the handle; strong values would keep the
  // pushed objects alive as long as the state.
  lua_newtable(state);
  lua_pushliteral(state, "v");
  lua_setfield(state, -2, "__mode");
  lua_setmetatable(state, -2);
  lua_rawsetp(state, LUA_REGISTRYINDEX, &kHandleCache);

  lua_newtable(state);
  lua_rawsetp(state, LUA_REGISTRYINDEX, &kMetatables);

  lua_newtable(state);
  const luaL_Reg classEntries[] = {
      {"__index", &ClassIndex}, {"__newindex", &ClassNewIndex},
      {"__call", &ClassCall},   {"__tostring", &ClassToString},
      {nullptr, nullptr},
  };
  luaL_setfuncs(state, classEntries, 0);
  lua_rawsetp(state, LUA_REGISTRYINDEX, &kClassTableMeta);

  // Must be stored before the first `NewNamespace`, which reads it from the registry.
  lua_newtable(state);
  lua_pushcfunction(state, &NamespaceIndex);
  lua_setfield(state, -2, "__index");
  lua_rawsetp(state, LUA_REGISTRYINDEX, &kNamespaceMeta);

  NewNamespace(state, "");
  int native = lua_gettop(state);
  // The order of classes does not matter: a nested class makes its outer table if needed, and
  // `AddClassTable` later takes that table over.
  for (const ClassInfo* cls : AllClasses())
    AddClassTable(state, *cls);
  lua_pushcfunction(state, &IsNullFunction);
  lua_setfield(state, native, "isnull");
  // `lua_setglobal` takes the top value, so this call has to leave `Native` there.
  InstallPatchFunctions(state, native);
  lua_setglobal(state, "Native");
}

namespace {

// The last name that an object's lookup did not find. Calling a missing method looks it up
// first, so when the call fails this is the class and name that it means.
struct MissingMember {
  const ClassInfo* cls = nullptr;
  std::string name;
};
// One per thread and overwritten by each miss, so it may be about another lookup than the failing
// call; `ExplainMissingMethod` compares the name for that reason.
thread_local MissingMember lastMissing;

}  // namespace

void NoteMissingMember(const ClassInfo& cls, std::string_view name) {
  lastMissing.cls = &cls;
  // Copied, because the view points into a Lua string that may be collected.
  lastMissing.name.assign(name);
}

// If the last miss was `Jump` on class `Unit`, "a.lua:3: attempt to call a nil value (method
// 'Jump')" becomes "a.lua:3: Unit has no method 'Jump'". Lua says method for a call with ':' and
// field for one with '.'.
std::string ExplainMissingMethod(std::string_view message) {
  for (std::string_view form : {std::string_view("attempt to call a nil value (method '"),
                                std::string_view("attempt to call a nil value (field '")}) {
    size_t at = message.find(form);
    if (at == std::string_view::npos) continue;
    size_t nameStart = at + form.size();
    size_t nameEnd = message.find("')", nameStart);
    if (nameEnd == std::string_view::npos) continue;
    std::string_view name = message.substr(nameStart, nameEnd - nameStart);
    // A nil from an ordinary table can carry another name; the message is then returned as it
    // came.
    if (!lastMissing.cls || name != lastMissing.name) continue;
    return fmt::format("{}{} has no method '{}'{}", message.substr(0, at),
                       lastMissing.cls->fullName, name, message.substr(nameEnd + 2));
  }
  return std::string(message);
}

}  // namespace velk::lua_detail
