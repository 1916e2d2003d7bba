// Values of described types to and from the script stack: the one reader and writer per kind that
// every bound method, property, field and patch goes through.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/error.h"
#include "engine/lua/lua_convert.h"
#include "engine/lua/lua_delegate.h"
#include "engine/lua/lua_internal.h"
#include "engine/lua/lua_runtime.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/type_desc.h"

namespace velk::lua_detail {
namespace {

// Registry keys of the metatables of live views of lists and of maps.
char kViewMetatable;
char kMapViewMetatable;
// List and map views share this meta, so `ToListView` accepts both kinds. Code that must tell them
// apart looks at `type->kind`, as `CheckMapView` and `DescribeValue` do.
constexpr UserMeta kViewMeta{UserKind::View, nullptr};

// A live window on a container: element reads and writes go straight to `container`, with no copy
// held by Lua. A list view, or a map view made by `PushMapView`, points at a container tied to
// `owner`, so `owner` has to be checked before `container` is touched. An owned view has a null
// `owner` by design.
struct View {
  UserHeader header;
  Ref<Object> owner;
  const TypeDesc* type;
  void* container;
  /// The view holds its own copy (a map given to scripts as a value), right behind itself.
  bool owned = false;

  // A null `owner` means two things: the owner was destroyed, or the view is its own owner.
  // `owned` separates them, which is why the map functions ask `Gone()` rather than testing
  // `owner`.
  bool Gone() const { return !owned && !owner; }
};

// A list longer than this is refused rather than made.
constexpr lua_Integer kMaxListCount = lua_Integer(1) << 24;

// The kinds that can push nil as a list element. `PushValue` uses this to decide whether a list
// table must carry its count in `n`, because the length of a table with nil holes is not well
// defined in Lua.
bool MayBeNil(ValueKind kind) {
  return IsObjectKind(kind) || kind == ValueKind::Optional || kind == ValueKind::Variant ||
         kind == ValueKind::Delegate || kind == ValueKind::Any;
}

// Does not return, so callers go on after it as if the check had passed.
[[noreturn]] void Expected(lua_State* state, int index, std::string_view expected) {
  throw ArgumentError(fmt::format("{} expected, got {}", expected, DescribeValue(state, index)));
}

// Numbers read as the library's own checks read them: a numeric string converts too.
int64_t ExactInteger(lua_State* state, int index, const TypeDesc& type) {
  // The flag is needed because 0 is also a real value. With it, 3, 3.0 and the string "3" all give
  // 3. The number 2.5 fails and is named by its value below, while "abc" or a table falls through
  // to the general message.
  int isInteger = 0;
  lua_Integer value = lua_tointegerx(state, index, &isInteger);
  if (isInteger) return value;
  if (lua_type(state, index) == LUA_TNUMBER) {
    throw ArgumentError(fmt::format("{} expected, got the number {}", ScriptTypeName(type),
                                    static_cast<double>(lua_tonumber(state, index))));
  }
  Expected(state, index, ScriptTypeName(type));
}

// Also takes numeric strings: "1.5" reads as 1.5. The out flag tells a failed conversion, which
// returns 0, from a real zero.
double Number(lua_State* state, int index) {
  int isNumber = 0;
  lua_Number value = lua_tonumberx(state, index, &isNumber);
  if (!isNumber) Expected(state, index, "number");
  return static_cast<double>(value);
}

// A number is refused here rather than converted. Lua's own conversion to a string changes the
// stack slot in place, and for a key in `ReadMap`'s walk that would confuse `lua_next`.
std::string_view CheckString(lua_State* state, int index, const TypeDesc& type) {
  if (lua_type(state, index) != LUA_TSTRING) Expected(state, index, ScriptTypeName(type));
  return ToView(state, index);
}

// Rethrows an element's failure with where it sits in front.
template <class F>
void AtElement(std::string_view where, F&& read) {
  // Nested readers each add their own part, so the message spells out a path from the outside in.
  // A boolean for a float field `r` in the second struct of a list reads "[2]: field 'r': number
  // expected, got boolean". Whatever standard exception came in, an `ArgumentError` goes out.
  try {
    read();
  } catch (const std::exception& error) {
    throw ArgumentError(fmt::format("{}: {}", where, error.what()));
  }
}

// Null for anything that is not a view. The result may be a list or a map view, and its owner may
// already be gone: callers check both for themselves.
View* ToListView(lua_State* state, int index) {
  const UserMeta* meta = MetaOf(state, index);
  if (!meta || meta->kind != UserKind::View) return nullptr;
  return static_cast<View*>(lua_touserdata(state, index));
}

void ReadList(lua_State* state, int index, const TypeDesc& type, void* at) {
  // Descriptors are compared by address, so a view matches just its own list type. A view of
  // another type is userdata, not a table, and is refused by the check further down.
  if (View* view = ToListView(state, index); view && view->type == &type) {
    if (!view->owner) throw ArgumentError("the list's owner was destroyed");
    CopyValue(type, at, view->container);
    return;
  }
  // Objects reach scripts as tables too. Without the `HandleAt` test an object would pass as a
  // list table.
  if (!lua_istable(state, index) || HandleAt(state, index)) Expected(state, index, "a list table");
  // The pushes below move what a negative index points to, so the index is made absolute first.
  int table = lua_absindex(state, index);
  size_t count = lua_rawlen(state, table);
  // An argument array tells its count in `n`, so that nils inside it count too.
  lua_pushliteral(state, "n");
  // An integer `n` overrides the raw length: `{nil, 5, n = 2}` makes two elements, the first read
  // from nil. An `n` of another type is ignored and the raw length stands.
  if (lua_rawget(state, table) == LUA_TNUMBER && lua_isinteger(state, -1)) {
    lua_Integer n = lua_tointeger(state, -1);
    if (n < 0 || n > kMaxListCount) {
      throw ArgumentError(fmt::format("list count n = {} is out of range", n));
    }
    count = static_cast<size_t>(n);
  }
  lua_pop(state, 1);
  // Clearing before resizing makes every element new. A struct element whose table leaves a field
  // out then gets the type's default, not what the old element at that place held.
  type.ops->clear(at);
  type.ops->resize(at, count);
  for (size_t i = 0; i < count; ++i) {
    // Lua counts from 1 and the container from 0: `i` = 0 reads `table[1]` into element 0.
    // Messages use the script's number.
    lua_rawgeti(state, table, static_cast<lua_Integer>(i) + 1);
    AtElement(fmt::format("[{}]", i + 1),
              [&] { ReadValue(state, -1, *type.element, type.ops->element(at, i)); });
    lua_pop(state, 1);
  }
}

// One entry of a table (key at -2, value at -1) into a map.
void ReadMapEntry(lua_State* state, const TypeDesc& type, void* at) {
  // The key is built in a frame because the map needs a finished key to look up. A key that cannot
  // be read therefore adds no entry. The value is then read straight into the map's own slot.
  ArgFrame frame;
  void* key = frame.Allocate(*type.key);
  AtElement("key", [&] { ReadValue(state, -2, *type.key, key); });
  void* value = type.ops->findOrInsert(at, key);
  AtElement(fmt::format("[{}]", DescribeValue(state, -2)),
            [&] { ReadValue(state, -1, *type.element, value); });
}

// A table has no order of its own: a map that keeps one takes its keys as `PushSortedKeys` sorts
// them, so that the same table always makes the same map.
void ReadOrderedMap(lua_State* state, int table, const TypeDesc& type, void* at) {
  // Leaves a list of the sorted keys on the stack, popped at the end.
  PushSortedKeys(state, table);
  int keys = lua_gettop(state);
  const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(state, keys));
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_rawgeti(state, keys, i);
    // `lua_rawget` replaces the key on top with its value, so the key is doubled first. That
    // leaves the key at -2 and the value at -1, as `ReadMapEntry` expects, and the two are popped
    // together.
    lua_pushvalue(state, -1);
    lua_rawget(state, table);
    ReadMapEntry(state, type, at);
    lua_pop(state, 2);
  }
  lua_pop(state, 1);
}

void ReadMap(lua_State* state, int index, const TypeDesc& type, void* at) {
  if (View* view = ToListView(state, index); view && view->type == &type) {
    if (view->Gone()) throw ArgumentError("the map's owner was destroyed");
    // A script may assign a map's own view back to it, as in `o.map = o.map`. Source and target
    // are then the same container and there is nothing to copy.
    if (view->container != at) CopyValue(type, at, view->container);
    return;
  }
  if (!lua_istable(state, index) || HandleAt(state, index)) Expected(state, index, "a map table");
  int table = lua_absindex(state, index);
  // Assigning a table replaces the whole map: keys that the table does not have are gone
  // afterwards.
  type.ops->clear(at);
  if (type.ops->insertionOrder) {
    ReadOrderedMap(state, table, type, at);
    return;
  }
  // The walk needs the previous key on top of the stack for each `lua_next`, so a round pops the
  // value and leaves the key. `lua_next` pops the last key itself when it returns 0.
  lua_pushnil(state);
  while (lua_next(state, table)) {
    ReadMapEntry(state, type, at);
    lua_pop(state, 1);
  }
}

[[noreturn]] void NoScriptForm(const TypeDesc& type) {
  throw ArgumentError(fmt::format("{} has no script form", type.name));
}

// Shared by pointers, refs and weak refs; `setObject` hides how each one stores the object. Nil
// clears it.
void ReadObject(lua_State* state, int index, const TypeDesc& type, void* at) {
  if (!type.ops) NoScriptForm(type);
  if (lua_isnil(state, index)) {
    type.ops->setObject(at, nullptr);
    return;
  }
  // `ToObject` returns null both for a value that is no object and for one whose object was
  // destroyed. `isHandle` tells them apart, so that each gets its own message.
  bool isHandle = false;
  Object* object = ToObject(state, index, &isHandle);
  const ClassInfo& cls = *type.classInfo;
  if (!isHandle) Expected(state, index, cls.fullName);
  if (!object)
    throw ArgumentError(fmt::format("the {} was destroyed", DescribeValue(state, index)));
  // A class without an `isInstance` function is not checked further. With one, an object of a
  // derived class passes wherever its base is asked for.
  if (cls.isInstance && !cls.isInstance(object)) Expected(state, index, cls.fullName);
  type.ops->setObject(at, object);
}

// The fields that a table may set, in declaration order from the root class down.
std::vector<const FieldInfo*> WritableFields(const ClassInfo& cls) {
  std::vector<const FieldInfo*> fields;
  // The bound is inclusive: with `depth` 2 the loop visits `ancestors[0]` to `ancestors[2]`. A
  // null `ancestors` yields no fields.
  for (const ClassInfo* const* chain = cls.ancestors; chain && chain <= cls.ancestors + cls.depth;
       ++chain) {
    for (const FieldInfo& field : (*chain)->fields) {
      if (field.IsStatic() || !(field.flags & kFieldScript) || (field.flags & kFieldReadOnly)) {
        continue;
      }
      // Points into the class's own field table, so the list is valid as long as the class
      // description is.
      fields.push_back(&field);
    }
  }
  return fields;
}

// Pushes `table[name]`, passing by any metatable.
int RawField(lua_State* state, int table, const char* name) {
  lua_pushstring(state, name);
  return lua_rawget(state, table);
}

// The first match wins. `WritableFields` lists the root class first, so where a derived class
// repeats a name the root's field is the one found.
const FieldInfo* FieldNamed(std::span<const FieldInfo* const> fields, std::string_view name) {
  for (const FieldInfo* field : fields) {
    if (name == field->name) return field;
  }
  return nullptr;
}

// The longest constructor whose parameters are all fields by name and type (a colour's r, g, b
// and a). A table goes through it, so that what the table leaves out takes the constructor's
// defaults: `{1, 0, 0}` and `{r = 1}` are opaque, as `Native.Color(1, 0, 0)` is.
const MethodInfo* FieldConstructor(const ClassInfo& cls, std::span<const FieldInfo* const> fields) {
  const MethodInfo* best = nullptr;
  for (const MethodInfo& constructor : cls.constructors) {
    // `all_of` is true for an empty range, so a constructor without parameters would otherwise
    // count as a match.
    if (constructor.params.empty()) continue;
    const bool byFields =
        std::all_of(constructor.params.begin(), constructor.params.end(), [&](const ParamInfo& p) {
          const FieldInfo* field = FieldNamed(fields, p.name);
          return p.mode == ParamMode::In && field && field->type == p.type;
        });
    // The strict comparison keeps the first of two constructors of equal length.
    if (byFields && (!best || constructor.params.size() > best->params.size())) best = &constructor;
  }
  return best;
}

// Table values of a value struct: positional (`{1, 0, 0, 1}`, in the constructor's or the fields'
// order) or by field name (`{r = 1}`), not both. A missing value keeps the constructor's default,
// or else the type's.
void ReadStructTable(lua_State* state, int table, const TypeDesc& type, void* at) {
  const ClassInfo& cls = *type.classInfo;
  const std::vector<const FieldInfo*> fields = WritableFields(cls);
  const auto count = static_cast<size_t>(lua_rawlen(state, table));
  // Present means non-nil under a raw read, so a metatable on the table cannot make a field
  // appear. Names that match no field are not looked at.
  const bool named = std::any_of(fields.begin(), fields.end(), [&](const FieldInfo* field) {
    const bool present = RawField(state, table, field->name) != LUA_TNIL;
    lua_pop(state, 1);
    return present;
  });
  if (count > 0 && named) {
    throw ArgumentError(
        fmt::format("a {} table has values in order or by name, not both", cls.fullName));
  }
  const MethodInfo* constructor = FieldConstructor(cls, fields);
  // With a constructor the order is that of its parameters, otherwise that of the fields. For a
  // constructor of r, g, b and a the capacity is 4: `{1, 0, 0}` passes with a count of 3, and five
  // values are refused.
  const size_t capacity = constructor ? constructor->params.size() : fields.size();
  if (count > capacity) {
    throw ArgumentError(fmt::format("a {} takes at most {} values in order, got {}", cls.fullName,
                                    capacity, count));
  }
  // Pushes the value for position `i` (a name, or the i-th value of a list); nil when absent.
  auto push = [&](size_t i, const char* name) {
    // `count` picks the form for the whole table: any value in order means by position, none means
    // by name. The check above has already refused a mix. Each call pushes exactly one value,
    // which the caller pops.
    if (count > 0) {
      lua_rawgeti(state, table, static_cast<lua_Integer>(i) + 1);
    } else {
      RawField(state, table, name);
    }
  };
  // Without a fitting constructor the fields are written in place. An absent value leaves what
  // `at` already held, so the caller decides what the default is.
  if (!constructor) {
    for (size_t i = 0; i < fields.size(); ++i) {
      const FieldInfo& field = *fields[i];
      push(i, field.name);
      if (!lua_isnil(state, -1)) {
        AtElement(fmt::format("field '{}'", field.name),
                  [&] { ReadValue(state, -1, *field.type, field.At(at)); });
      }
      lua_pop(state, 1);
    }
    return;
  }
  ArgFrame frame;
  // A default-made value of the struct that stands in for parameters with no default of their own.
  // It lives in the frame because `args` may point into it until the constructor has run.
  void* defaults = frame.Allocate(type);
  // Starts as all null. A pointer left null marks a missing argument whose parameter has a
  // default. For `{1, 0, 0}` with r, g, b and a defaulted `a`, `args[3]` stays null.
  std::vector<void*> args(constructor->params.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const ParamInfo& param = constructor->params[i];
    // Cannot be null: `FieldConstructor` accepts a constructor only when each parameter has a
    // field of the same name.
    const FieldInfo& field = *FieldNamed(fields, param.name);
    push(i, param.name);
    if (!lua_isnil(state, -1)) {
      args[i] = frame.Allocate(*param.type);
      AtElement(fmt::format("field '{}'", field.name),
                [&] { ReadValue(state, -1, *param.type, args[i]); });
    } else if (!param.hasDefault) {
      args[i] = field.At(defaults);
    }
    lua_pop(state, 1);
  }
  // The constructor makes its value in raw storage, which is ended here once copied.
  const size_t align = std::max<size_t>(type.align, 1);
  // The extra `align` bytes leave room to round the address up. With an alignment of 16, an
  // address ending in 0x8 moves on by 8 bytes and the value still fits. The rounding relies on
  // `align` being a power of two.
  auto raw = std::make_unique<unsigned char[]>(std::max<size_t>(type.size, 1) + align);
  auto address = reinterpret_cast<uintptr_t>(raw.get());
  void* made = reinterpret_cast<void*>((address + align - 1) & ~(uintptr_t(align) - 1));
  constructor->invoke(nullptr, args.data(), made);
  // Declared after the constructor call, so that a constructor that throws leaves nothing to
  // destroy. From here on the made value is ended even if the copy or a later field read throws.
  struct End {
    const TypeDesc& type;
    void* made;
    ~End() {
      if (type.ops && type.ops->destroy) type.ops->destroy(made);
    }
  } end{type, made};
  CopyValue(type, at, made);
  // Values in order all belong to constructor parameters, and a table that has them holds no named
  // fields, so nothing is left to set.
  if (count > 0) return;
  // Fields that the constructor does not take are set by name afterwards.
  for (const FieldInfo* field : fields) {
    const bool taken =
        std::any_of(constructor->params.begin(), constructor->params.end(),
                    [&](const ParamInfo& p) { return field->name == std::string_view(p.name); });
    if (taken) continue;
    RawField(state, table, field->name);
    if (!lua_isnil(state, -1)) {
      AtElement(fmt::format("field '{}'", field->name),
                [&] { ReadValue(state, -1, *field->type, field->At(at)); });
    }
    lua_pop(state, 1);
  }
}

// Takes either a struct value that a script already holds or a table that describes one.
void ReadStruct(lua_State* state, int index, const TypeDesc& type, void* at) {
  if (!type.classInfo) NoScriptForm(type);
  const ClassInfo& cls = *type.classInfo;
  // The class must be exactly the same, since the bytes are copied as this type. `MatchScore`
  // applies the same rule, so choosing and reading agree.
  if (const UserMeta* meta = MetaOf(state, index);
      meta && meta->kind == UserKind::Value && meta->cls == &cls) {
    CopyValue(type, at, ValueData(lua_touserdata(state, index)));
    return;
  }
  if (!lua_istable(state, index) || HandleAt(state, index)) Expected(state, index, cls.fullName);
  ReadStructTable(state, lua_absindex(state, index), type, at);
}

void ReadOptional(lua_State* state, int index, const TypeDesc& type, void* at) {
  if (lua_isnoneornil(state, index)) {
    type.ops->resize(at, 0);
    return;
  }
  // Into a temporary first, so that a failed conversion leaves the optional as it was.
  ArgFrame frame;
  void* value = frame.Allocate(*type.element);
  ReadValue(state, index, *type.element, value);
  // Makes sure there is a value to assign to, whether the optional was empty or not.
  type.ops->resize(at, 1);
  CopyValue(*type.element, type.ops->element(at, 0), value);
}

// The alternative that fits best (the first on a tie); nil takes a `std::monostate`.
void ReadVariant(lua_State* state, int index, const TypeDesc& type, void* at) {
  int best = -1;
  int bestScore = 0;
  // Scoring comes before any change, so a value that fits no alternative leaves the variant alone.
  // A score must beat 0 to count. With float and integer alternatives, 5 scores 2 and 3 and picks
  // the integer; 5.5 scores 3 and 0 and picks the float.
  for (uint32_t i = 0; i < type.alternativeCount; ++i) {
    const TypeDesc& alternative = *type.alternatives[i];
    int score = alternative.kind == ValueKind::Void ? (lua_isnoneornil(state, index) ? 3 : 0)
                                                    : MatchScore(state, index, alternative);
    if (score > bestScore) {
      best = static_cast<int>(i);
      bestScore = score;
    }
  }
  if (best < 0) Expected(state, index, ScriptTypeName(type));
  // Switches the variant first and returns the storage of the new alternative, which the read then
  // fills.
  void* value = type.ops->setAlternative(at, static_cast<size_t>(best));
  ReadValue(state, index, *type.alternatives[best], value);
}

// A script function as the body of a described delegate.
class ScriptCallable final : public DynamicCallable {
 public:
  ScriptCallable(LuaFunction function, const TypeDesc& type)
      : _function(std::move(function)), _type(type) {}

  // In a delegate's descriptor `alternatives` are the parameter types and `element` is the result
  // type, null when there is none. Arguments are pushed in order, then one result is asked for if
  // the type has one.
  void Call(void* const* args, void* result) const override {
    int count = static_cast<int>(_type.alternativeCount);
    CallScope scope(_function, count);
    lua_State* state = scope.State();
    for (int i = 0; i < count; ++i)
      PushValue(state, *_type.alternatives[i], args[i]);
    int first = scope.Invoke(count, _type.element ? 1 : 0);
    // A script that returns nothing, or nil, leaves `result` as the caller prepared it instead of
    // failing.
    if (!_type.element || !result || lua_isnil(state, first)) return;
    try {
      ReadValue(state, first, *_type.element, result);
      // A returned view points into the script's string, which must outlive the call.
      if (_type.element->kind == ValueKind::StringView) AnchorString(state, this, first);
    } catch (const std::exception& error) {
      // The fault lies with the script's return value, not with an argument of the native caller,
      // hence the change of error type.
      throw ScriptError(fmt::format("a callback returned a bad result: {}", error.what()));
    }
  }
  bool Alive() const override { return _function.IsValid(); }
  // Two wrappers are equal when they hold the same script function. `EventRemoveImpl` passes a
  // newly made wrapper, so comparing addresses could not find the one that was added.
  bool Equals(const DynamicCallable& other) const override {
    auto* script = dynamic_cast<const ScriptCallable*>(&other);
    return script && script->_function == _function;
  }
  const LuaFunction& Function() const { return _function; }

 private:
  LuaFunction _function;
  // Held by reference: the descriptor must outlive each delegate or event that keeps this
  // callable.
  const TypeDesc& _type;
};

}  // namespace
}  // namespace velk::lua_detail

namespace velk {

// Gives back an empty `LuaFunction` for a null body or for one that is not a script function, so
// callers test the result rather than the argument.
LuaFunction ScriptFunctionOf(const DynamicCallable* body) {
  auto* script = dynamic_cast<const lua_detail::ScriptCallable*>(body);
  return script ? script->Function() : LuaFunction();
}

}  // namespace velk

namespace velk::lua_detail {
namespace {

// Nil or a missing argument unbinds the delegate. A function is wrapped with the delegate's
// descriptor, which later tells `ScriptCallable` how to convert arguments and result.
void ReadDelegate(lua_State* state, int index, const TypeDesc& type, void* at) {
  if (lua_isnoneornil(state, index)) {
    type.ops->bindCallable(at, nullptr);
    return;
  }
  if (!lua_isfunction(state, index)) Expected(state, index, "function");
  type.ops->bindCallable(at, std::make_shared<const ScriptCallable>(
                                 LuaFunction(LuaRef::FromStack(state, index)), type));
}

// An event field as the scripts see it: its owner, kept while a script holds the view.
char kEventMetatable;
constexpr UserMeta kEventMeta{UserKind::Event, nullptr};

struct EventView {
  UserHeader header;
  Ref<Object> owner;
  const TypeDesc* type;
  void* event;
};

// Null for anything that is not an event view. It does not look at the owner, since `EventGcImpl`
// has to end views whose owner is gone.
EventView* ToEventView(lua_State* state, int index) {
  const UserMeta* meta = MetaOf(state, index);
  if (!meta || meta->kind != UserKind::Event) return nullptr;
  return static_cast<EventView*>(lua_touserdata(state, index));
}

// The event is tied to its owner, so the owner is checked before anyone uses `view.event`.
// `luaL_argerror` does not return.
EventView& CheckEventView(lua_State* state) {
  EventView* view = ToEventView(state, 1);
  if (!view) luaL_argerror(state, 1, "event expected");
  if (!view->owner) throw NullReferenceError("the event's owner was destroyed");
  return *view;
}

// Expects the listener as argument 2, after the event itself. This matches the colon call
// `event:Add(f)`.
std::shared_ptr<const ScriptCallable> Listener(lua_State* state, const EventView& view) {
  if (!lua_isfunction(state, 2)) Expected(state, 2, "function");
  return std::make_shared<const ScriptCallable>(LuaFunction(LuaRef::FromStack(state, 2)),
                                                *view.type);
}

int EventAddImpl(lua_State* state) {
  EventView& view = CheckEventView(state);
  view.type->ops->addCallable(view.event, Listener(state, view));
  return 0;
}

int EventRemoveImpl(lua_State* state) {
  EventView& view = CheckEventView(state);
  // Returns to the script whether a listener was found and removed.
  lua_pushboolean(state, view.type->ops->removeCallable(view.event, *Listener(state, view)));
  return 1;
}

// Just `Add` and `Remove` exist; other names read as nil. The functions carry no upvalue and find
// their event as the first argument, so they have to be called with a colon.
int EventIndexImpl(lua_State* state) {
  const std::string_view name = ToView(state, 2);
  if (name == "Add") {
    lua_pushcfunction(state, &Guarded<&EventAddImpl>);
  } else if (name == "Remove") {
    lua_pushcfunction(state, &Guarded<&EventRemoveImpl>);
  } else {
    lua_pushnil(state);
  }
  return 1;
}

int EventGcImpl(lua_State* state) {
  // Ends the C++ object, releasing its owner reference. Lua frees the memory itself.
  if (EventView* view = ToEventView(state, 1)) view->~EventView();
  return 0;
}

// A copy of a native delegate that a script function calls.
struct DelegateCopy {
  // Owns its storage, so the script's function keeps working after the delegate it came from is
  // changed or destroyed. `copy` assigns over a live value, hence `construct` before it.
  DelegateCopy(const TypeDesc& t, const void* from) : type(t) {
    at = ::operator new(type.size, std::align_val_t(type.align));
    type.ops->construct(at);
    type.ops->copy(at, from);
  }
  ~DelegateCopy() {
    type.ops->destroy(at);
    ::operator delete(at, std::align_val_t(type.align));
  }
  // A second copy of the raw pointer would destroy and free the same storage twice.
  DelegateCopy(const DelegateCopy&) = delete;
  DelegateCopy& operator=(const DelegateCopy&) = delete;

  const TypeDesc& type;
  void* at;
};

int CallDelegateCopy(lua_State* state, void* body) {
  const auto& copy = *static_cast<const DelegateCopy*>(body);
  const TypeDesc& type = copy.type;
  int count = static_cast<int>(type.alternativeCount);
  // The count must match exactly. Lua would pad a short call with nils, but here a delegate of two
  // parameters refuses one argument, even where the second could be nil.
  if (lua_gettop(state) != count) {
    throw ArgumentError(fmt::format("takes {} arguments, got {}", count, lua_gettop(state)));
  }
  ArgFrame frame;
  // One slot more than needed, so that `data()` is not null for a delegate without parameters.
  std::vector<void*> args(static_cast<size_t>(count) + 1, nullptr);
  for (int i = 0; i < count; ++i) {
    args[static_cast<size_t>(i)] = frame.Allocate(*type.alternatives[i]);
    try {
      ReadValue(state, i + 1, *type.alternatives[i], args[static_cast<size_t>(i)]);
    } catch (const std::exception& error) {
      throw ArgumentError(fmt::format("argument {}: {}", i + 1, error.what()));
    }
  }
  // The result shares the frame with the arguments and is destroyed with them, after `PushValue`
  // has handed it to Lua.
  void* result = type.element ? frame.Allocate(*type.element) : nullptr;
  type.ops->callDelegate(copy.at, args.data(), result);
  if (!result) return 0;
  PushValue(state, *type.element, result);
  return 1;
}

void PushDelegate(lua_State* state, const TypeDesc& type, const void* at) {
  // A script function comes back as the very function it was, so a script can compare it and calls
  // do not pass through native conversions twice.
  if (auto* script = dynamic_cast<const ScriptCallable*>(type.ops->callable(at))) {
    script->Function().Push(state);
    return;
  }
  if (!type.ops->isBound(at)) {
    lua_pushnil(state);
    return;
  }
  // The closure shares ownership of the copy, which lives as long as the function pushed here
  // needs it.
  PushNativeClosure(state, std::make_shared<DelegateCopy>(type, at), &CallDelegateCopy);
}

// What the captureless callback of `forEach` needs, passed through its `void*` context. `table` is
// an absolute stack index, because the callback pushes values before it stores them.
struct MapPush {
  lua_State* state;
  const TypeDesc* type;
  int table;
};

View& CheckView(lua_State* state) {
  View* view = ToListView(state, 1);
  if (!view) luaL_argerror(state, 1, "list view expected");
  if (!view->owner) throw NullReferenceError("the list's owner was destroyed");
  return *view;
}

int ViewIndexImpl(lua_State* state) {
  View& view = CheckView(state);
  int isInteger = 0;
  lua_Integer key = lua_tointegerx(state, 2, &isInteger);
  size_t size = view.type->ops->size(view.container);
  // Anything outside 1 to `size` reads as nil, as in a table, and so does a key that is no
  // integer. For a list of 3, key 3 gives element 2 and key 4 gives nil. The test for `key < 1`
  // must come before the cast to unsigned.
  if (!isInteger || key < 1 || static_cast<size_t>(key) > size) {
    lua_pushnil(state);
    return 1;
  }
  PushValue(state, *view.type->element,
            view.type->ops->element(view.container, static_cast<size_t>(key) - 1));
  return 1;
}

int ViewNewIndexImpl(lua_State* state) {
  View& view = CheckView(state);
  int isInteger = 0;
  lua_Integer key = lua_tointegerx(state, 2, &isInteger);
  size_t size = view.type->ops->size(view.container);
  // One past the end is allowed and appends. For a list of 3, keys 1 to 3 replace, 4 makes a
  // fourth element, and 5 is an error that names the range 1..4.
  if (!isInteger || key < 1 || static_cast<size_t>(key) > size + 1) {
    std::string shown = isInteger ? std::to_string(key) : DescribeValue(state, 2);
    throw IndexError(fmt::format("list index {} is outside 1..{}", shown, size + 1));
  }
  const TypeDesc& element = *view.type->element;
  // Read into a temporary first, so that a failed conversion leaves the list as it was.
  ArgFrame frame;
  void* value = frame.Allocate(element);
  ReadValue(state, 3, element, value);
  // Grows the list only after the value has been read, so a refused value does not leave an extra
  // empty element behind.
  if (static_cast<size_t>(key) == size + 1) view.type->ops->resize(view.container, size + 1);
  CopyValue(element, view.type->ops->element(view.container, static_cast<size_t>(key) - 1), value);
  return 0;
}

int ViewLengthImpl(lua_State* state) {
  View& view = CheckView(state);
  lua_pushinteger(state, static_cast<lua_Integer>(view.type->ops->size(view.container)));
  return 1;
}

int ViewNextImpl(lua_State* state) {
  View& view = CheckView(state);
  // The key is the last index handed out, or nil at the start. For a list of 2 the keys go nil, 1,
  // 2: nil yields index 1, 1 yields index 2, and 2 ends the loop.
  lua_Integer key = lua_isnil(state, 2) ? 0 : luaL_checkinteger(state, 2);
  // The size is asked afresh on each step, so a list that shrinks during the loop ends it early
  // and one that grows is walked further.
  size_t size = view.type->ops->size(view.container);
  if (key < 0 || static_cast<size_t>(key) >= size) return 0;
  lua_pushinteger(state, key + 1);
  PushValue(state, *view.type->element,
            view.type->ops->element(view.container, static_cast<size_t>(key)));
  return 2;
}

int ViewPairsImpl(lua_State* state) {
  // Called for its check alone, so a lost owner is reported at `pairs` and not at the first step.
  CheckView(state);
  lua_pushcfunction(state, &Guarded<&ViewNextImpl>);
  lua_pushvalue(state, 1);
  lua_pushnil(state);
  return 3;
}

// Serves list and map views alike. An owned container sits in the same userdata and has no other
// owner, so it is destroyed here, before the view that names it.
int ViewGcImpl(lua_State* state) {
  if (View* view = ToListView(state, 1)) {
    if (view->owned) view->type->ops->destroy(view->container);
    view->~View();
  }
  return 0;
}

int ViewToStringImpl(lua_State* state) {
  View* view = ToListView(state, 1);
  // A lost owner is told in the text rather than thrown, so printing a stale view works. The
  // container is not touched in that case.
  if (!view || !view->owner) {
    lua_pushliteral(state, "list (owner destroyed)");
  } else {
    // `%d` of `lua_pushfstring` takes an `int`, so the size has to be cast.
    lua_pushfstring(state, "list of %d %s",
                    static_cast<int>(view->type->ops->size(view->container)),
                    view->type->element->name);
  }
  return 1;
}

// Map views. A key of a type that the map cannot hold reads as absent, as in a table.
View& CheckMapView(lua_State* state) {
  View* view = ToListView(state, 1);
  // List views pass `ToListView` too, so the kind is checked as well.
  if (!view || view->type->kind != ValueKind::Map) luaL_argerror(state, 1, "map view expected");
  if (view->Gone()) throw NullReferenceError("the map's owner was destroyed");
  return *view;
}

// The value under the key at `index`, or null when there is none or the key cannot be one.
void* FindInView(lua_State* state, const View& view, int index, ArgFrame& frame) {
  // The key lives in the caller's frame. The pointer returned is into the map itself, not into the
  // frame, and holds until the map changes.
  void* key = frame.Allocate(*view.type->key);
  try {
    ReadValue(state, index, *view.type->key, key);
  } catch (const std::exception&) {
    // A failed conversion is an ordinary miss here. `MapViewNewIndexImpl` reads its key directly
    // instead, so that storing under a bad key is an error.
    return nullptr;
  }
  return view.type->ops->find(view.container, key);
}

int MapViewIndexImpl(lua_State* state) {
  View& view = CheckMapView(state);
  ArgFrame frame;
  if (void* value = FindInView(state, view, 2, frame)) {
    PushValue(state, *view.type->element, value);
  } else {
    lua_pushnil(state);
  }
  return 1;
}

int MapViewNewIndexImpl(lua_State* state) {
  View& view = CheckMapView(state);
  const TypeDesc& type = *view.type;
  ArgFrame frame;
  void* key = frame.Allocate(*type.key);
  AtElement("key", [&] { ReadValue(state, 2, *type.key, key); });
  // Nil erases, as in a table, and is tested before the value is read. That holds even for an
  // element type that could itself store nil. Erasing a key that is absent is not reported.
  if (lua_isnil(state, 3)) {
    type.ops->erase(view.container, key);
    return 0;
  }
  // Read into a temporary first, so that a failed conversion leaves the map as it was.
  void* value = frame.Allocate(*type.element);
  AtElement(fmt::format("[{}]", DescribeValue(state, 2)),
            [&] { ReadValue(state, 3, *type.element, value); });
  CopyValue(*type.element, type.ops->findOrInsert(view.container, key), value);
  return 0;
}

int MapViewLengthImpl(lua_State* state) {
  View& view = CheckMapView(state);
  lua_pushinteger(state, static_cast<lua_Integer>(view.type->ops->size(view.container)));
  return 1;
}

// Upvalues: the view, the keys in the map's order when the walk began, and the position. A key
// taken away during the walk is skipped; one added is not met.
int MapViewNextImpl(lua_State* state) {
  // Drops the arguments that the loop passes and puts the view at index 1, where `CheckMapView`
  // looks for it. The owner is therefore checked again on each step.
  lua_settop(state, 0);
  lua_pushvalue(state, lua_upvalueindex(1));
  View& view = CheckMapView(state);
  lua_Integer position = lua_tointeger(state, lua_upvalueindex(3));
  const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(state, lua_upvalueindex(2)));
  while (position < count) {
    ++position;
    lua_rawgeti(state, lua_upvalueindex(2), position);
    // A new frame for each round, so that the keys of a long run of skipped entries do not pile up
    // in one frame.
    ArgFrame frame;
    if (void* value = FindInView(state, view, -1, frame)) {
      // The position is saved before returning, so the next call goes on after this key. The key
      // is already on the stack below the value, and the two are the results.
      lua_pushinteger(state, position);
      lua_replace(state, lua_upvalueindex(3));
      PushValue(state, *view.type->element, value);
      return 2;
    }
    lua_pop(state, 1);
  }
  // Stores the end position, so that calling the iterator once more still ends at once.
  lua_pushinteger(state, position);
  lua_replace(state, lua_upvalueindex(3));
  return 0;
}

// Context for the `forEach` callback that lists the keys. `count` is the last index written, so
// the first key goes to index 1.
struct KeyPush {
  lua_State* state;
  const TypeDesc* type;
  int table;
  lua_Integer count;
};

// Copies the keys first and walks that list, not the map. A script may therefore store or erase
// entries inside the loop without upsetting a native iterator.
int MapViewPairsImpl(lua_State* state) {
  View& view = CheckMapView(state);
  lua_pushvalue(state, 1);
  // The size is just a hint for preallocation; the table grows as needed.
  lua_createtable(state, static_cast<int>(view.type->ops->size(view.container)), 0);
  KeyPush keys{state, view.type, lua_gettop(state), 0};
  view.type->ops->forEach(view.container, &keys, [](void* c, const void* key, const void*) {
    auto& push = *static_cast<KeyPush*>(c);
    PushValue(push.state, *push.type->key, key);
    lua_rawseti(push.state, push.table, ++push.count);
  });
  lua_pushinteger(state, 0);
  // Takes the three values pushed above as upvalues in that order: view, keys, position. The view
  // among them keeps the userdata alive for the whole loop. The iterator ignores the view and the
  // nil returned beside it.
  lua_pushcclosure(state, &Guarded<&MapViewNextImpl>, 3);
  lua_pushvalue(state, 1);
  lua_pushnil(state);
  return 3;
}

int MapViewToStringImpl(lua_State* state) {
  View* view = ToListView(state, 1);
  if (!view || view->Gone()) {
    lua_pushliteral(state, "map (owner destroyed)");
  } else {
    lua_pushfstring(state, "map of %d %s", static_cast<int>(view->type->ops->size(view->container)),
                    view->type->element->name);
  }
  return 1;
}

// The strings that returned views point into.
char kAnchors;

}  // namespace

// Keeps the string at `index` from being collected by storing it in a registry table under `key`.
// There is one slot per key, so a new string replaces the last. A view returned by a callback thus
// lasts until the same callable returns another string.
void AnchorString(lua_State* state, const void* key, int index) {
  // The pushes below would shift a relative index, so it is fixed first.
  index = lua_absindex(state, index);
  if (lua_rawgetp(state, LUA_REGISTRYINDEX, &kAnchors) != LUA_TTABLE) {
    lua_pop(state, 1);
    lua_newtable(state);
    lua_pushvalue(state, -1);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &kAnchors);
  }
  lua_pushvalue(state, index);
  lua_rawsetp(state, -2, key);
  lua_pop(state, 1);
}

// Destroys in the reverse order of allocation, as local variables would be. Just the values whose
// type has a `destroy` are listed in `_entries`.
ArgFrame::~ArgFrame() {
  for (int i = _count; i-- > 0;)
    _entries[i].type->ops->destroy(_entries[i].at);
}

// Makes a default value of the type that lives as long as the frame. Small values share the inline
// buffer and the rest get a heap block each. The address stays valid when `_overflow` grows,
// because the vector moves the owning pointers and not the blocks.
void* ArgFrame::Allocate(const TypeDesc& type) {
  size_t size = std::max<size_t>(type.size, 1);
  size_t align = std::max<size_t>(type.align, 1);
  // Rounds the offset up to the alignment: with 5 bytes used and an alignment of 8, (5 + 7) & ~7
  // gives 8. A value that does not fit leaves `_used` alone, so a smaller one may still go into
  // the buffer later.
  size_t start = (_used + align - 1) & ~(align - 1);
  void* at;
  if (start + size <= kBufferSize) {
    at = _buffer + start;
    _used = start + size;
  } else {
    _overflow.push_back(std::make_unique<unsigned char[]>(size + align));
    auto address = reinterpret_cast<uintptr_t>(_overflow.back().get());
    at = reinterpret_cast<void*>((address + align - 1) & ~(uintptr_t(align) - 1));
  }
  bool destroys = type.ops && type.ops->destroy;
  // Checked before the value is constructed. Thrown later, it would leave a live value that the
  // destructor does not know about.
  if (destroys && _count == kMaxEntries) throw ArgumentError("too many values in one call");
  if (type.ops && type.ops->construct) {
    type.ops->construct(at);
  } else {
    // Types without a constructor function start as zero bytes rather than as whatever the buffer
    // held.
    std::memset(at, 0, size);
  }
  // Recorded after `construct` has succeeded, so a constructor that throws is not followed by a
  // `destroy`.
  if (destroys) _entries[_count++] = {&type, at};
  return at;
}

// `at` must point to a live value of the type, since the readers assign to it.
// `ArgFrame::Allocate` provides one. Containers come back here for their elements, so nested types
// need no code of their own.
void ReadValue(lua_State* state, int index, const TypeDesc& type, void* at) {
  switch (type.kind) {
    case ValueKind::Void:
      return;
    case ValueKind::Bool:
      if (lua_type(state, index) != LUA_TBOOLEAN) Expected(state, index, "boolean");
      *static_cast<bool*>(at) = lua_toboolean(state, index);
      return;
    case ValueKind::UInt64:
      // The upper half of the range crosses as its two's-complement image.
      *static_cast<uint64_t*>(at) = static_cast<uint64_t>(ExactInteger(state, index, type));
      return;
    case ValueKind::Int8:
    case ValueKind::UInt8:
    case ValueKind::Int16:
    case ValueKind::UInt16:
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Int64:
    case ValueKind::Enum:
      WriteInteger(type, at, ExactInteger(state, index, type));
      return;
    case ValueKind::Float:
      *static_cast<float*>(at) = NarrowToFloat(Number(state, index));
      return;
    case ValueKind::Double:
      *static_cast<double*>(at) = Number(state, index);
      return;
    case ValueKind::String:
    case ValueKind::StringView:
    case ValueKind::Bytes:
      type.ops->setString(at, CheckString(state, index, type));
      return;
    case ValueKind::Struct:
      ReadStruct(state, index, type, at);
      return;
    case ValueKind::Pointer:
    case ValueKind::Ref:
    case ValueKind::Weak:
      ReadObject(state, index, type, at);
      return;
    case ValueKind::List:
      ReadList(state, index, type, at);
      return;
    case ValueKind::Map:
      ReadMap(state, index, type, at);
      return;
    case ValueKind::Optional:
      ReadOptional(state, index, type, at);
      return;
    case ValueKind::Variant:
      ReadVariant(state, index, type, at);
      return;
    case ValueKind::Delegate:
      ReadDelegate(state, index, type, at);
      return;
    case ValueKind::Any:
      *static_cast<LuaValue*>(at) = LuaValue::FromStack(state, index);
      return;
    case ValueKind::Event:
      // An event cannot be assigned. Scripts reach it through `PushEventView` and change it by
      // adding and removing listeners.
      break;
  }
  throw ArgumentError(fmt::format("{} cannot come from a script", ScriptTypeName(type)));
}

// The counterpart of `ReadValue`: pushes exactly one value for each kind, which callers rely on
// when they store it or return it. An unsupported kind pushes nil.
void PushValue(lua_State* state, const TypeDesc& type, const void* at) {
  switch (type.kind) {
    case ValueKind::Void:
      lua_pushnil(state);
      return;
    case ValueKind::Bool:
      lua_pushboolean(state, *static_cast<const bool*>(at));
      return;
    case ValueKind::UInt64:
      // Lua integers are signed, so values from 2^63 up appear negative: 2^64 - 1 becomes -1.
      // `ReadValue` casts back, so the round trip keeps all 64 bits.
      lua_pushinteger(state, static_cast<lua_Integer>(*static_cast<const uint64_t*>(at)));
      return;
    case ValueKind::Int8:
    case ValueKind::UInt8:
    case ValueKind::Int16:
    case ValueKind::UInt16:
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Int64:
    case ValueKind::Enum:
      lua_pushinteger(state, velk::ReadInteger(type, at));
      return;
    case ValueKind::Float:
      lua_pushnumber(state, *static_cast<const float*>(at));
      return;
    case ValueKind::Double:
      lua_pushnumber(state, *static_cast<const double*>(at));
      return;
    case ValueKind::String:
    case ValueKind::StringView:
    case ValueKind::Bytes: {
      std::string_view text = type.ops->getString(at);
      lua_pushlstring(state, text.data(), text.size());
      return;
    }
    case ValueKind::Struct:
      if (!type.classInfo) NoScriptForm(type);
      PushValueCopy(state, *type.classInfo, at);
      return;
    case ValueKind::Pointer:
    case ValueKind::Ref:
    case ValueKind::Weak:
      if (!type.ops) NoScriptForm(type);
      PushObject(state, type.ops->getObject(at));
      return;
    case ValueKind::List: {
      // The same `ops` functions serve reading and writing and take a plain `void*`; nothing is
      // written through it here.
      void* list = const_cast<void*>(at);
      size_t count = type.ops->size(list);
      // The preallocation stops at 1 << 20 slots, 1048576. A longer list is still pushed whole and
      // the table grows on the way.
      lua_createtable(state, static_cast<int>(std::min<size_t>(count, 1 << 20)), 0);
      for (size_t i = 0; i < count; ++i) {
        PushValue(state, *type.element, type.ops->element(list, i));
        lua_rawseti(state, -2, static_cast<lua_Integer>(i) + 1);
      }
      // Elements that may be nil make an argument array, which carries its count.
      if (MayBeNil(type.element->kind)) {
        // Lets `ReadList` restore the exact length: two null objects give a table with no elements
        // but `n` = 2, which reads back as two.
        lua_pushinteger(state, static_cast<lua_Integer>(count));
        lua_setfield(state, -2, "n");
      }
      return;
    }
    case ValueKind::Map: {
      // A table would lose the order of a map that keeps one: such a map crosses as a view of
      // its own copy.
      if (type.ops->insertionOrder) {
        PushOwnedMapView(state, type, at);
        return;
      }
      lua_newtable(state);
      MapPush context{state, &type, lua_gettop(state)};
      // `forEach` takes a plain function, so the lambda captures nothing and finds its state in
      // the context. `lua_rawset` pops the key and the value, which leaves the stack level for the
      // next entry.
      type.ops->forEach(at, &context, [](void* c, const void* key, const void* value) {
        auto& push = *static_cast<MapPush*>(c);
        PushValue(push.state, *push.type->key, key);
        PushValue(push.state, *push.type->element, value);
        lua_rawset(push.state, push.table);
      });
      return;
    }
    case ValueKind::Optional: {
      void* optional = const_cast<void*>(at);
      if (type.ops->size(optional) == 0) {
        lua_pushnil(state);
      } else {
        PushValue(state, *type.element, type.ops->element(optional, 0));
      }
      return;
    }
    case ValueKind::Variant: {
      void* variant = const_cast<void*>(at);
      size_t index = type.ops->alternative(variant);
      if (index >= type.alternativeCount) {
        lua_pushnil(state);  // valueless after a failed assignment
        return;
      }
      PushValue(state, *type.alternatives[index], type.ops->alternativeValue(variant));
      return;
    }
    case ValueKind::Delegate:
      PushDelegate(state, type, at);
      return;
    case ValueKind::Any:
      static_cast<const LuaValue*>(at)->Push(state);
      return;
    case ValueKind::Event:
      break;
  }
  lua_pushnil(state);
}

// Rates how well a value fits a type without converting it: 0 is no match and 3 an exact one, with
// 2 and 1 for looser fits. It throws nothing for a mismatch, so `ReadVariant` can try one
// alternative after another.
int MatchScore(lua_State* state, int index, const TypeDesc& type) {
  ValueKind kind = type.kind;
  if (kind == ValueKind::Any) return 1;
  if (kind == ValueKind::Optional) {
    // Nil rates 2 for an optional, above the 1 of a plain object or delegate and below the 3 of a
    // `Void` alternative.
    return lua_isnoneornil(state, index) ? 2 : MatchScore(state, index, *type.element);
  }
  if (kind == ValueKind::Variant) {
    // A nested variant is worth as much as its best alternative.
    int best = 0;
    for (uint32_t i = 0; i < type.alternativeCount; ++i) {
      const TypeDesc& alternative = *type.alternatives[i];
      int score = alternative.kind == ValueKind::Void ? (lua_isnoneornil(state, index) ? 3 : 0)
                                                      : MatchScore(state, index, alternative);
      best = std::max(best, score);
    }
    return best;
  }
  switch (lua_type(state, index)) {
    case LUA_TNIL:
      return IsObjectKind(kind) || kind == ValueKind::Delegate ? 1 : 0;
    case LUA_TFUNCTION:
      return kind == ValueKind::Delegate ? 3 : 0;
    case LUA_TBOOLEAN:
      return kind == ValueKind::Bool ? 3 : 0;
    case LUA_TNUMBER:
      // 5 rates 3 for integers and enums and 2 for floats. 5.0 rates 3 for floats and 1 for
      // integers, and 5.5 rates 0 for integers. Strings rate for string kinds alone, even though
      // `ReadValue` would turn "5" into a number.
      if (lua_isinteger(state, index)) {
        if (IsInteger(kind) || kind == ValueKind::Enum) return 3;
        return IsFloat(kind) ? 2 : 0;
      }
      if (IsFloat(kind)) return 3;
      if (IsInteger(kind)) {
        lua_Number number = lua_tonumber(state, index);
        return std::floor(number) == number ? 1 : 0;
      }
      return 0;
    case LUA_TSTRING:
      return kind == ValueKind::String || kind == ValueKind::StringView || kind == ValueKind::Bytes
                 ? 3
                 : 0;
    case LUA_TTABLE:
      // A table that is an object handle must not count as a plain table, so this branch answers
      // for it fully and a list, map or struct type gets 0.
      if (Handle* handle = HandleAt(state, index)) {
        if (!IsObjectKind(kind) || !type.classInfo) return 0;
        Object* object = handle->ref.Get();
        // A destroyed object still picks its overload; the call then reports it.
        if (!object) return handle->header.meta->cls->Fits(*type.classInfo) ? 2 : 0;
        return !type.classInfo->isInstance || type.classInfo->isInstance(object) ? 3 : 0;
      }
      // Plain tables are not looked into: a list, a map and a struct all rate 2, and the first one
      // listed in a variant wins.
      return kind == ValueKind::List || kind == ValueKind::Map || kind == ValueKind::Struct ? 2 : 0;
    case LUA_TUSERDATA: {
      const UserMeta* meta = MetaOf(state, index);
      if (!meta) return 0;
      if (meta->kind == UserKind::Value && kind == ValueKind::Struct) {
        return meta->cls == type.classInfo ? 3 : 0;
      }
      if (meta->kind == UserKind::View && (kind == ValueKind::List || kind == ValueKind::Map)) {
        // The same identity test as in `ReadList` and `ReadMap`, so a view that rates 3 is of the
        // type they take.
        return static_cast<View*>(lua_touserdata(state, index))->type == &type ? 3 : 0;
      }
      return 0;
    }
    default:
      return 0;
  }
}

// The name that error messages show, put together from the parts: an optional list of `Int32`
// gives "integer[] or nil", and a map from strings to floats gives "table<string, number>".
std::string ScriptTypeName(const TypeDesc& type) {
  switch (type.kind) {
    case ValueKind::Void:
      return "nil";
    case ValueKind::Bool:
      return "boolean";
    case ValueKind::Int8:
    case ValueKind::UInt8:
    case ValueKind::Int16:
    case ValueKind::UInt16:
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Int64:
    case ValueKind::UInt64:
      return "integer";
    case ValueKind::Float:
    case ValueKind::Double:
      return "number";
    case ValueKind::String:
    case ValueKind::StringView:
    case ValueKind::Bytes:
      return "string";
    case ValueKind::Enum:
      return type.enumInfo ? type.enumInfo->fullName : "enumeration";
    case ValueKind::Struct:
    case ValueKind::Pointer:
    case ValueKind::Ref:
    case ValueKind::Weak:
      return type.classInfo ? type.classInfo->fullName : "object";
    case ValueKind::List:
      return type.element ? ScriptTypeName(*type.element) + "[]" : "list";
    case ValueKind::Map:
      if (type.key && type.element)
        return fmt::format("table<{}, {}>", ScriptTypeName(*type.key),
                           ScriptTypeName(*type.element));
      return "table";
    case ValueKind::Optional:
      return type.element ? ScriptTypeName(*type.element) + " or nil" : "nil";
    case ValueKind::Variant: {
      std::string names;
      for (uint32_t i = 0; i < type.alternativeCount; ++i) {
        if (!names.empty()) names += " or ";
        names += ScriptTypeName(*type.alternatives[i]);
      }
      return names.empty() ? "nil" : names;
    }
    case ValueKind::Delegate:
      return "function";
    case ValueKind::Event:
      return "event";
    case ValueKind::Any:
      return "any value";
  }
  return "value";
}

// Names the kind of a value for messages, not its content. It works on any stack value, including
// a missing argument and an object already destroyed, so it can be used while an error is being
// built.
std::string DescribeValue(lua_State* state, int index) {
  switch (lua_type(state, index)) {
    case LUA_TNONE:
      return "no value";
    case LUA_TNUMBER:
      return lua_isinteger(state, index) ? "integer" : "number";
    case LUA_TTABLE:
      if (Handle* handle = HandleAt(state, index)) {
        std::string name = handle->header.meta->cls->fullName;
        if (!handle->ref) name += " (destroyed)";
        return name;
      }
      return "table";
    case LUA_TUSERDATA:
      if (const UserMeta* meta = MetaOf(state, index)) {
        if (meta->kind == UserKind::View) {
          auto* view = static_cast<View*>(lua_touserdata(state, index));
          return view->type->kind == ValueKind::Map ? "map view" : "list view";
        }
        return meta->cls ? meta->cls->fullName : "userdata";
      }
      return "userdata";
    default:
      return luaL_typename(state, index);
  }
}

// Expects the new userdata on top of the stack and leaves it there. The metatable is made once per
// Lua state and then reused, so `entries` matters just the first time and a key must go with one
// set of entries.
void SetKeptMetatable(lua_State* state, const void* key, const luaL_Reg* entries) {
  if (lua_rawgetp(state, LUA_REGISTRYINDEX, key) == LUA_TNIL) {
    lua_pop(state, 1);
    lua_newtable(state);
    // The functions go in before the metatable is set on the value. Lua marks a value for
    // finalising only if `__gc` is already there at that moment.
    luaL_setfuncs(state, entries, 0);
    lua_pushvalue(state, -1);
    lua_rawsetp(state, LUA_REGISTRYINDEX, key);
  }
  lua_setmetatable(state, -2);
}

// `container` must stay at its address while `owner` is alive, as the view keeps the plain
// pointer.
void PushView(lua_State* state, Object* owner, const TypeDesc& type, void* container) {
  void* memory = lua_newuserdatauv(state, sizeof(View), 0);
  // The view is built before it gets its metatable, so `__gc` cannot run on raw memory.
  new (memory) View{{kUserMagic, &kViewMeta}, Ref<Object>(owner), &type, container};
  static constexpr luaL_Reg kEntries[] = {
      {"__index", &Guarded<&ViewIndexImpl>},
      {"__newindex", &Guarded<&ViewNewIndexImpl>},
      {"__len", &Guarded<&ViewLengthImpl>},
      {"__pairs", &Guarded<&ViewPairsImpl>},
      {"__gc", &ViewGcImpl},
      {"__tostring", &ViewToStringImpl},
      {nullptr, nullptr},
  };
  SetKeptMetatable(state, &kViewMetatable, kEntries);
}

namespace {

void SetMapViewMetatable(lua_State* state) {
  static constexpr luaL_Reg kEntries[] = {
      {"__index", &Guarded<&MapViewIndexImpl>},
      {"__newindex", &Guarded<&MapViewNewIndexImpl>},
      {"__len", &Guarded<&MapViewLengthImpl>},
      {"__pairs", &Guarded<&MapViewPairsImpl>},
      {"__gc", &ViewGcImpl},
      {"__tostring", &MapViewToStringImpl},
      {nullptr, nullptr},
  };
  SetKeptMetatable(state, &kMapViewMetatable, kEntries);
}

}  // namespace

// Differs from `PushView` in the metatable alone: the same `View` in memory, but indexed by the
// map's keys rather than by position.
void PushMapView(lua_State* state, Object* owner, const TypeDesc& type, void* container) {
  void* memory = lua_newuserdatauv(state, sizeof(View), 0);
  new (memory) View{{kUserMagic, &kViewMeta}, Ref<Object>(owner), &type, container};
  SetMapViewMetatable(state);
}

// View and map share one userdata block: the view in front, the map at the next offset that suits
// its alignment. If the view took 40 bytes and the map needed 16, the offset would be (40 + 15) /
// 16 * 16 = 48.
void PushOwnedMapView(lua_State* state, const TypeDesc& type, const void* from) {
  const size_t align = std::max<size_t>(type.align, 1);
  const size_t offset = (sizeof(View) + align - 1) / align * align;
  // Lua aligns userdata for the ordinary types and no further, so a rounded offset could not help
  // a map that needs more.
  if (align > alignof(std::max_align_t)) throw StateError("map aligned beyond its view");
  void* memory = lua_newuserdatauv(state, offset + type.size, 0);
  void* copy = static_cast<char*>(memory) + offset;
  // The map must be a live value before the metatable goes on, because `ViewGcImpl` destroys the
  // container of an owned view.
  type.ops->construct(copy);
  new (memory) View{{kUserMagic, &kViewMeta}, Ref<Object>(), &type, copy, true};
  // The metatable goes on before the copy, so that a failed copy is still destroyed.
  SetMapViewMetatable(state);
  CopyValue(type, copy, from);
}

// Works like `PushView` for a single event: `event` is a plain pointer that the view uses while
// `owner` is alive.
void PushEventView(lua_State* state, Object* owner, const TypeDesc& type, void* event) {
  void* memory = lua_newuserdatauv(state, sizeof(EventView), 0);
  new (memory) EventView{{kUserMagic, &kEventMeta}, Ref<Object>(owner), &type, event};
  static constexpr luaL_Reg kEntries[] = {
      {"__index", &Guarded<&EventIndexImpl>},
      {"__gc", &EventGcImpl},
      {nullptr, nullptr},
  };
  SetKeptMetatable(state, &kEventMetatable, kEntries);
}

}  // namespace velk::lua_detail
