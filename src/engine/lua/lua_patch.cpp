// Script patches in the injected method slots: `Native.patch(Class, "Method", fn)` makes every
// overload of the method run `fn` instead of its body, for native callers too; nil takes the patch
// away. `Native.base(Class, "Method")` gives the class's own version of a method, which a patch of
// an override calls to reach the version it replaces; a protected version is lent to the patch of
// an override of it by the override's own guard, for its own object and while it runs. Patches end
// with the runtime that made them.
#include <algorithm>
#include <vector>

#include "engine/base/error.h"
#include "engine/lua/lua_convert.h"
#include "engine/lua/lua_internal.h"
#include "engine/lua/lua_runtime.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/patch.h"
#include "engine/reflect/type_desc.h"

namespace velk::lua_detail {
namespace {

// What `PatchSlot::patch` points at.
struct Patch {
  // The runtime that made the patch, compared by address while it closes.
  const LuaRuntime* owner;
  LuaFunction function;
};

std::vector<PatchSlot*>& FilledSlots() {
  static auto* slots = new std::vector<PatchSlot*>();
  return *slots;
}

// A patch taken out of its slot while `Native.base` runs the body it replaced; the records nest
// with the calls. Taking the patch away or closing its runtime meanwhile ends it here too.
struct SetAside {
  PatchSlot* slot;
  Patch* held;
  SetAside* outer;
};
SetAside* gSetAside = nullptr;

// The patch that the slot holds, in it or set aside.
Patch* PatchOf(const PatchSlot& slot) {
  if (slot.patch) return static_cast<Patch*>(slot.patch);
  for (SetAside* aside = gSetAside; aside; aside = aside->outer) {
    if (aside->slot == &slot) return aside->held;
  }
  return nullptr;
}

void Empty(PatchSlot& slot) {
  delete static_cast<Patch*>(slot.patch);
  slot.patch = nullptr;
  for (SetAside* aside = gSetAside; aside; aside = aside->outer) {
    if (aside->slot != &slot) continue;
    delete aside->held;
    aside->held = nullptr;
  }
  auto& filled = FilledSlots();
  filled.erase(std::remove(filled.begin(), filled.end(), &slot), filled.end());
}

std::string MethodName(const MethodInfo& method) {
  return fmt::format("{}.{}", method.owner->fullName, method.name);
}

class ScriptPatchRunner final : public PatchRunner {
 public:
  void Run(const PatchSlot& slot, void* self, void* const* args, void* result) override {
    const MethodInfo& method = *slot.method;
    // The call may take the patch away or close the runtime; nothing below reads `patch` after
    // the scope has pushed its function.
    const auto& patch = *static_cast<const Patch*>(slot.patch);
    int count = static_cast<int>(method.params.size()) + 1;
    CallScope scope(patch.function, count);
    lua_State* state = scope.State();
    int pushed = 0;
    if (!method.IsStatic()) {
      if (method.owner->kind == ClassKind::Value) {
        PushValueCopy(state, *method.owner, self);
      } else {
        PushObject(state, method.owner->toObject(self));
      }
      ++pushed;
    }
    for (size_t i = 0; i < method.params.size(); ++i) {
      const ParamInfo& param = method.params[i];
      if (param.mode == ParamMode::Out) continue;
      if (args[i]) {
        PushValue(state, *param.type, args[i]);
      } else {
        lua_pushnil(state);
      }
      ++pushed;
    }
    int first = scope.Invoke(pushed, LUA_MULTRET);
    int last = first + scope.ResultCount() - 1;
    int index = first;
    auto take = [&](const TypeDesc& type, void* at, std::string_view what) {
      if (index <= last && !lua_isnil(state, index) && at) {
        try {
          ReadValue(state, index, type, at);
          // A returned view points into the script's string, which must outlive the call.
          if (type.kind == ValueKind::StringView) AnchorString(state, &slot, index);
        } catch (const std::exception& error) {
          throw ScriptError(fmt::format("the patch of {} returned a bad {}: {}", MethodName(method),
                                        what, error.what()));
        }
      }
      ++index;
    };
    if (method.result->kind != ValueKind::Void) take(*method.result, result, "result");
    for (size_t i = 0; i < method.params.size(); ++i) {
      const ParamInfo& param = method.params[i];
      if (param.mode == ParamMode::In) continue;
      take(*param.type, args[i], fmt::format("value for '{}'", param.name));
    }
  }

  void Release(PatchSlot& slot) override { Empty(slot); }
};

ScriptPatchRunner& Runner() {
  static auto* runner = new ScriptPatchRunner();
  return *runner;
}

// The class and method name that `Native.patch` and `Native.base` take first, refused with the
// function's own name and what each argument must be.
const ClassInfo& ClassArgument(lua_State* state, std::string_view function) {
  try {
    return ClassOfTable(state, 1);
  } catch (const ArgumentError&) {
    throw ArgumentError(fmt::format("{}: argument 1 must be a class table, got {}", function,
                                    DescribeValue(state, 1)));
  }
}

std::string_view MethodNameArgument(lua_State* state, std::string_view function) {
  if (lua_type(state, 2) != LUA_TSTRING) {
    throw ArgumentError(fmt::format("{}: argument 2 must be a method's name, got {}", function,
                                    DescribeValue(state, 2)));
  }
  size_t length = 0;
  const char* name = lua_tolstring(state, 2, &length);
  return {name, length};
}

// Native.patch(Class, "Method", fn or nil)
int PatchFunction(lua_State* state) {
  const ClassInfo& cls = ClassArgument(state, "Native.patch");
  std::string_view name = MethodNameArgument(state, "Native.patch");
  if (!lua_isnoneornil(state, 3) && lua_type(state, 3) != LUA_TFUNCTION) {
    throw ArgumentError(fmt::format(
        "Native.patch: argument 3 must be a function, or nil to take the patch away, got {}",
        DescribeValue(state, 3)));
  }
  // Public methods and the non-public ones that are patchable only, of this class itself.
  std::vector<const MethodInfo*> overloads;
  for (const MethodInfo& method : cls.FindMethods(name))
    overloads.push_back(&method);
  for (const MethodInfo& method : cls.patchOnly) {
    if (method.name == name) overloads.push_back(&method);
  }
  if (overloads.empty()) {
    throw ArgumentError(fmt::format("Native.patch: {} has no method '{}'", cls.fullName, name));
  }
  bool any = std::any_of(overloads.begin(), overloads.end(),
                         [](const MethodInfo* method) { return method->slot != nullptr; });
  if (!any) {
    throw ArgumentError(
        fmt::format("Native.patch: {}.{} has no patch slot (inline, constructor or routine)",
                    cls.fullName, name));
  }
  LuaRuntime* runtime = LuaRuntime::From(state);
  if (!runtime) throw StateError("the script state is closed");
  if (GetPatchRunner() != &Runner()) SetPatchRunner(&Runner());
  LuaFunction function(LuaRef::FromStack(state, 3));
  for (const MethodInfo* method : overloads) {
    PatchSlot* slot = method->slot;
    if (!slot) continue;
    Empty(*slot);
    if (!function.IsValid()) continue;
    slot->method = method;
    slot->patch = new Patch{runtime, function};
    FilledSlots().push_back(slot);
  }
  return 0;
}

// A non-public method of `cls` or a class it derives from, which only patches may reach.
const MethodInfo* FindHiddenInChain(const ClassInfo& cls, std::string_view name) {
  for (const ClassInfo* info = &cls; info; info = info->base) {
    for (const MethodInfo& method : info->patchOnly) {
      if (!method.invoke && method.name == name) return &method;
    }
  }
  return nullptr;
}

// The hidden method's parameters with the selected thunk as its body, one per method, kept for
// the life of the process like the class tables themselves.
std::span<const MethodInfo> ThunkCall(const MethodInfo& hidden) {
  static auto* calls = new std::vector<std::pair<const MethodInfo*, MethodInfo*>>();
  for (const auto& [method, call] : *calls) {
    if (method == &hidden) return {call, 1};
  }
  auto* call = new MethodInfo(hidden);
  call->invoke = &InvokeSelectedBase;
  call->slot = nullptr;
  calls->emplace_back(&hidden, call);
  return {call, 1};
}

// base(self, ...) for a non-public version: calls the thunk that the running patch of an override
// of it was lent for this object.
int CallHiddenBase(lua_State* state) {
  const auto* hidden = static_cast<const MethodInfo*>(lua_touserdata(state, lua_upvalueindex(1)));
  const BaseThunk* thunk = FindBaseThunk(hidden->owner->cppName, hidden->name);
  Object* self = ToObject(state, 1);
  const ClassInfo* patched = thunk ? thunk->slot->method->owner : nullptr;
  if (!thunk || !self || patched->toObject(const_cast<void*>(thunk->self)) != self) {
    throw StateError(fmt::format(
        "Native.base: {}.{} is not public, so only a patch of an override of it may call it, on "
        "its own object",
        hidden->owner->fullName, hidden->name));
  }
  const int count = lua_gettop(state);
  lua_pushvalue(state, lua_upvalueindex(2));
  lua_insert(state, 1);
  struct Selection {
    explicit Selection(const BaseThunk* thunk) { SelectBaseThunk(thunk); }
    ~Selection() { SelectBaseThunk(nullptr); }
  } selection(thunk);
  lua_call(state, count, LUA_MULTRET);
  return lua_gettop(state);
}

// Native.base(Class, "Method"): the class's own version, called as base(self, ...).
int BaseFunction(lua_State* state) {
  const ClassInfo& cls = ClassArgument(state, "Native.base");
  std::string_view name = MethodNameArgument(state, "Native.base");
  std::span<const MethodInfo> overloads = cls.FindMethodsInChain(name);
  if (!overloads.empty()) {
    PushMethodGroup(state, overloads, 1, true);
    return 1;
  }
  const MethodInfo* hidden = FindHiddenInChain(cls, name);
  if (!hidden) {
    throw ArgumentError(fmt::format("Native.base: {} has no method '{}'", cls.fullName, name));
  }
  lua_pushlightuserdata(state, const_cast<MethodInfo*>(hidden));
  PushMethodGroup(state, ThunkCall(*hidden), 1, false);
  lua_pushcclosure(state, &Guarded<&CallHiddenBase>, 2);
  return 1;
}

}  // namespace

void InstallPatchFunctions(lua_State* state, int native) {
  lua_pushcfunction(state, &Guarded<&PatchFunction>);
  lua_setfield(state, native, "patch");
  lua_pushcfunction(state, &Guarded<&BaseFunction>);
  lua_setfield(state, native, "base");
}

void ClearPatches(LuaRuntime* runtime) {
  std::vector<PatchSlot*> slots = FilledSlots();
  for (PatchSlot* slot : slots) {
    const Patch* patch = PatchOf(*slot);
    if (patch && patch->owner == runtime) Empty(*slot);
  }
}

void InvokeMethod(const MethodInfo& method, bool exact, void* self, void* const* args,
                  void* result) {
  const Invoker invoke = exact && method.invokeExact ? method.invokeExact : method.invoke;
  PatchSlot* slot = exact ? method.slot : nullptr;
  if (!slot || !slot->patch) {
    invoke(self, args, result);
    return;
  }
  // A recursive call of the same method from its own body runs unpatched too, until this returns.
  SetAside aside{slot, static_cast<Patch*>(slot->patch), gSetAside};
  slot->patch = nullptr;
  gSetAside = &aside;
  struct Restore {
    SetAside& aside;
    ~Restore() {
      gSetAside = aside.outer;
      if (!aside.held) return;
      if (aside.slot->patch) {
        delete aside.held;
      } else {
        aside.slot->patch = aside.held;
      }
    }
  } restore{aside};
  invoke(self, args, result);
}

}  // namespace velk::lua_detail
