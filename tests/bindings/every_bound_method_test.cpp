// Every class that the game gives its scripts, as the scripts reach it: each is found under
// `Native`, and each bound method, constructor, property and field refuses a call that cannot be
// right (a destroyed or foreign object as self, an argument of a type that nothing converts, too
// many arguments, a number its parameter cannot hold) with a script error, without crashing and
// without running its body. Instance methods get the wrong arguments on a live object of the class
// (an interface's on an object that implements it), where the scripts can make or reach one. And
// each one that takes a float or a double runs with NaN and the infinities and comes back.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/lua/lua_runtime.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

namespace {

using velk::ClassInfo;
using velk::ClassKind;
using velk::MethodInfo;
using velk::ValueKind;

// A coroutine converts to no parameter type but "any value": the one argument that is wrong for
// every typed parameter.
constexpr const char* kSetup = R"lua(
wrong = coroutine.create(function() end)
refused, ran = 0, 0
function Try(f, ...)
  local ok, message = pcall(f, ...)
  if ok then ran = ran + 1 else refused = refused + 1 end
  return ok, message
end
function Find(path)
  local t = Native
  for part in path:gmatch('[^.]+') do
    if type(t) ~= 'table' and type(t) ~= 'userdata' then return nil end
    t = t[part]
  end
  return t
end
)lua";

bool TakesAnything(const ClassInfo& cls, const MethodInfo& method, size_t index) {
  // An overload of the same name that takes this many arguments and any value at that place
  // would accept it.
  for (const MethodInfo& other : cls.FindMethods(method.name)) {
    if (other.minArity > method.scriptArity || other.scriptArity < method.scriptArity) continue;
    size_t position = 0;
    for (const velk::ParamInfo& param : other.params) {
      if (param.mode == velk::ParamMode::Out) continue;
      if (position++ == index && param.type->kind == ValueKind::Any) return true;
    }
  }
  return false;
}

int MostArguments(const ClassInfo& cls, const MethodInfo& method) {
  int most = 0;
  for (const MethodInfo& other : cls.FindMethods(method.name))
    most = std::max<int>(most, other.scriptArity);
  return most;
}

// A live instance of an object class, kept in the global `live`, and what ends it.
struct Instance {
  velk::Ref<velk::Object> object;
  /// The scene object that carries a component; destroying it ends the component.
  velk::SceneObject* owner = nullptr;
  /// A singleton, which stays.
  bool shared = false;

  explicit operator bool() const { return object != nullptr; }
  /// Ends the instance, which stays in the global `dead`; a singleton is only let go.
  void Destroy(velk::LuaRuntime& runtime) {
    runtime.SetGlobal("live", velk::LuaValue());
    if (shared) return;
    runtime.SetGlobal("dead", velk::LuaValue(object));
    if (owner) {
      owner->Destroy();
    } else {
      object->Destroy();
    }
    velk::ObjectHeap::FlushFrameEnd();
  }
};

// An instance of an object class that scripts make with no arguments; none when the class has no
// such constructor or its object could not be made.
Instance MakeObject(velk::LuaRuntime& runtime, const ClassInfo& cls) {
  bool bare = false;
  for (const MethodInfo& ctor : cls.constructors)
    bare = bare || ctor.minArity == 0;
  if (!bare) return {};
  velk::LuaValueList made = runtime.Execute(
      fmt::format("local ok, made = pcall(Find('{}')) return ok and made or nil", cls.fullName),
      "make");
  if (made.empty() || made.front().GetKind() != velk::LuaValue::Kind::Object) return {};
  return {made.front().AsObject()};
}

// The singleton of a class that scripts reach through its static `Instance`; none for others.
Instance Singleton(velk::LuaRuntime& runtime, const ClassInfo& cls) {
  bool shared = false;
  for (const velk::PropertyInfo& property : cls.properties)
    shared = shared || (property.isStatic && property.get && property.type->classInfo == &cls &&
                        std::string_view(property.name) == "Instance");
  if (!shared) return {};
  velk::LuaValueList found = runtime.Execute(
      fmt::format("local ok, made = pcall(function() return Find('{}').Instance end)\n"
                  "return ok and made or nil",
                  cls.fullName),
      "singleton");
  if (found.empty() || found.front().GetKind() != velk::LuaValue::Kind::Object) return {};
  return {found.front().AsObject(), nullptr, true};
}

Instance MakeInstance(velk::LuaRuntime& runtime, const ClassInfo& cls);

// For an interface, a live instance of the first object class that implements it and that has one.
Instance MakeImplementer(velk::LuaRuntime& runtime, const ClassInfo& interface) {
  for (const ClassInfo* other : velk::AllClasses()) {
    if (other->kind != ClassKind::Object || !other->Implements(interface)) continue;
    if (Instance instance = MakeInstance(runtime, *other)) return instance;
  }
  return {};
}

// A live instance of a component class on a scene object of its own, of another object class as
// above, or else the class's singleton, kept in the global `live`; for an interface, one of an
// implementer; none for other classes.
Instance MakeInstance(velk::LuaRuntime& runtime, const ClassInfo& cls) {
  static const ClassInfo* component = velk::FindClass(typeid(velk::Component));
  if (cls.kind == ClassKind::Interface) return MakeImplementer(runtime, cls);
  if (cls.kind != ClassKind::Object) return {};
  Instance instance;
  if (!component || !cls.IsA(*component)) {
    instance = MakeObject(runtime, cls);
  } else {
    velk::SceneObject* owner = velk::SceneObject::Create("bound method probe");
    velk::Component* added = nullptr;
    try {
      added = owner->AddComponent(cls.fullName);
    } catch (const velk::Error&) {
    }
    if (!added) {
      owner->Destroy();
      return {};
    }
    instance = {velk::Ref<velk::Object>(added), owner};
  }
  if (!instance) instance = Singleton(runtime, cls);
  if (instance) runtime.SetGlobal("live", velk::LuaValue(instance.object));
  return instance;
}

TEST(EveryBoundMethod, IsReachableAndRefusesCallsThatCannotBeRight) {
  velk::Ref<velk::LuaRuntime> runtime = velk::LuaRuntime::Create();
  runtime->Execute(kSetup, "setup");
  int classes = 0;
  size_t liveCalls = 0;
  int liveClasses = 0;
  for (const ClassInfo* cls : velk::AllClasses()) {
    const std::string name = cls->fullName;
    SCOPED_TRACE(name);
    ++classes;
    ASSERT_FALSE(runtime->Execute(fmt::format("return Find('{}')", name), "find").front().IsNil())
        << name << " is not reachable from the scripts";
    Instance instance = MakeInstance(*runtime, *cls);
    for (const MethodInfo& ctor : cls->constructors) {
      for (size_t i = 0; i < ctor.scriptArity; ++i) {
        if (TakesAnything(*cls, ctor, i)) continue;
        runtime->Execute(fmt::format("local a = {{}} for j = 1, {} do a[j] = 0 end a[{}] = wrong\n"
                                     "assert(not Try(Find('{}'), table.unpack(a, 1, {})))",
                                     ctor.scriptArity, i + 1, name, ctor.scriptArity),
                         "constructor");
      }
    }
    std::vector<std::pair<std::string, bool>> members;
    for (const velk::PropertyInfo& property : cls->properties)
      if (property.set && property.type->kind != ValueKind::Any)
        members.emplace_back(property.name, property.isStatic);
    for (const velk::FieldInfo& field : cls->fields)
      if ((field.flags & velk::kFieldScript) && field.type->kind != ValueKind::Any)
        members.emplace_back(field.name, field.IsStatic());
    if (instance) {
      // A live self: a wrong argument at any place, or one argument too many, is refused too.
      ++liveClasses;
      std::vector<std::string> chunks;
      for (const MethodInfo& method : cls->methods) {
        if (method.IsStatic() || (method.name[0] == '_' && method.name[1] == '_')) continue;
        auto refused = [&](int count, int wrongAt) {
          chunks.push_back(
              fmt::format("do local a = {{}} for j = 1, {} do a[j] = 0 end {}\n"
                          "local ok = Try(Find('{}')['{}'], live, table.unpack(a, 1, {}))\n"
                          "assert(not ok, '{} ran on a live object')\n"
                          "end",
                          count, wrongAt > 0 ? fmt::format("a[{}] = wrong", wrongAt) : "", name,
                          method.name, count, method.name));
        };
        refused(MostArguments(*cls, method) + 1, 0);
        for (int i = 0; i < method.scriptArity; ++i)
          if (!TakesAnything(*cls, method, static_cast<size_t>(i)))
            refused(method.scriptArity, i + 1);
      }
      for (const auto& [member, isStatic] : members) {
        if (isStatic) continue;
        chunks.push_back(fmt::format(
            "assert(not Try(function() live['{0}'] = wrong end), '{0} took it on a live object')",
            member));
      }
      for (const std::string& chunk : chunks)
        runtime->Execute(chunk, "live");
      liveCalls += chunks.size();
      instance.Destroy(*runtime);
    }
    const bool dead = instance && !instance.shared;
    for (const MethodInfo& method : cls->methods) {
      if (method.name[0] == '_' && method.name[1] == '_') continue;
      const std::string call = fmt::format("Find('{}')['{}']", name, method.name);
      const int arity = method.scriptArity;
      const int tooMany = MostArguments(*cls, method) + 1;
      std::vector<std::string> selves;
      if (!method.IsStatic()) {
        selves = {"wrong", "nil", "7"};
        if (dead) selves.emplace_back("dead");
      }
      std::vector<std::string> chunks;
      auto refused = [&](const std::string& self, int count, int wrongAt) {
        const std::string first = self.empty() ? "" : self + ", ";
        chunks.push_back(
            fmt::format("do local a = {{}} for j = 1, {} do a[j] = 0 end {}\n"
                        "local ok, message = Try({}, {}table.unpack(a, 1, {}))\n"
                        "assert(not ok, '{} ran')\n"
                        "end",
                        count, wrongAt > 0 ? fmt::format("a[{}] = wrong", wrongAt) : "", call,
                        first, count, method.name));
      };
      if (method.IsStatic()) {
        refused("", tooMany, 0);
        for (int i = 0; i < arity; ++i)
          if (!TakesAnything(*cls, method, static_cast<size_t>(i))) refused("", arity, i + 1);
      } else {
        // A self that is not a live object of the class is refused before any argument counts.
        for (const std::string& self : selves)
          refused(self, arity, 0);
        refused("dead", tooMany, 0);
      }
      for (const std::string& chunk : chunks)
        runtime->Execute(chunk, call);
    }
    for (const auto& [member, isStatic] : members) {
      const std::string owner = isStatic ? fmt::format("Find('{}')", name) : "dead";
      if (!isStatic && !dead) continue;
      runtime->Execute(
          fmt::format("assert(not Try(function() {0}['{1}'] = wrong end), '{1} took it')\n"
                      "{2}",
                      owner, member,
                      isStatic ? "" : fmt::format("Try(function() return dead['{}'] end)", member)),
          member);
    }
  }
  fmt::print("{} classes, {} with a live object, {} calls on live objects, {} refused\n", classes,
             liveClasses, liveCalls, runtime->Find("refused").AsInteger());
  EXPECT_GT(classes, 500);
  // Most classes have an object that scripts can make or reach.
  EXPECT_GT(liveClasses, 400);
  EXPECT_GT(liveCalls, 5000u);
  EXPECT_EQ(runtime->Find("ran").AsInteger(), 0);
  EXPECT_GT(runtime->Find("refused").AsInteger(), 10000);
  runtime->Close();
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
}

// Numbers that a parameter of `kind` cannot hold, as script expressions: every integer refuses a
// fraction, NaN, the infinities and 1e300, and each width the first values past its ends; a float
// refuses a finite number beyond its range. A double holds them all.
std::vector<std::string> HostileNumbers(ValueKind kind) {
  std::vector<std::string> anyInteger = {"0/0", "math.huge", "-math.huge", "1e300", "0.5"};
  auto with = [&](std::vector<std::string> past) {
    past.insert(past.begin(), anyInteger.begin(), anyInteger.end());
    return past;
  };
  switch (kind) {
    case ValueKind::Int8:
      return with({"128", "-129"});
    case ValueKind::UInt8:
      return with({"256", "-1"});
    case ValueKind::Int16:
      return with({"32768", "-32769"});
    case ValueKind::UInt16:
      return with({"65536", "-1"});
    case ValueKind::Int32:
      return with({"2147483648", "-2147483649"});
    case ValueKind::UInt32:
      return with({"4294967296", "-1"});
    case ValueKind::Int64:
      return with({"2^63", "-2^64"});
    case ValueKind::UInt64:
      return with({"2^64", "-2^64"});
    case ValueKind::Enum:
      return anyInteger;
    case ValueKind::Float:
      return {"1e300", "-1e300", "3.5e38"};
    default:
      return {};
  }
}

// A value that a parameter of `kind` takes, for the places before the hostile one; empty when
// the kind has no such simple value.
std::string PlainValue(ValueKind kind) {
  switch (kind) {
    case ValueKind::Bool:
      return "false";
    case ValueKind::String:
    case ValueKind::StringView:
    case ValueKind::Bytes:
      return "''";
    default:
      return HostileNumbers(kind).empty() && kind != ValueKind::Double ? "" : "0";
  }
}

// Chunks that pass every hostile number at each numeric place of `method` (called as `call`,
// after `self` when not empty) and demand that the call be refused for that argument. The places
// before take plain values and the places after a value that nothing converts, so that a number
// taken by mistake shows as a refusal of a later argument, or runs the body at the last place.
void AddHostileCalls(const ClassInfo& cls, const MethodInfo& method, const std::string& call,
                     const std::string& self, std::vector<std::string>& chunks) {
  // Another overload that takes as many arguments might take the number as a double.
  const bool constructor = method.flags & velk::kMethodConstructor;
  int sameCount = 0;
  for (const MethodInfo& other : constructor ? cls.constructors : cls.FindMethods(method.name)) {
    const int count = method.scriptArity;
    sameCount += other.minArity <= count && count <= other.scriptArity ? 1 : 0;
  }
  if (sameCount > 1) return;
  std::vector<ValueKind> kinds;
  for (const velk::ParamInfo& param : method.params)
    if (param.mode != velk::ParamMode::Out) kinds.push_back(param.type->kind);
  for (size_t i = 0; i < kinds.size(); ++i) {
    const std::vector<std::string> hostile = HostileNumbers(kinds[i]);
    if (hostile.empty()) continue;
    std::string before;
    bool plain = true;
    for (size_t j = 0; j < i; ++j) {
      const std::string value = PlainValue(kinds[j]);
      plain = plain && !value.empty();
      before += value + ", ";
    }
    if (!plain) continue;
    std::string after;
    for (size_t j = i + 1; j < kinds.size(); ++j)
      after += ", wrong";
    std::string values;
    for (const std::string& value : hostile)
      values += (values.empty() ? "" : ", ") + value;
    chunks.push_back(fmt::format(
        "for _, v in ipairs({{{values}}}) do\n"
        "  local ok, message = Try({call}, {self}{before}v{after})\n"
        "  assert(not ok, '{name} ran with ' .. v .. ' as argument {place}')\n"
        "  assert(message:find('argument {place} (', 1, true) or message:find('no overload', 1, "
        "true), '{name} refused ' .. v .. ' as argument {place} for another reason: ' .. "
        "message)\n"
        "end",
        fmt::arg("values", values), fmt::arg("call", call),
        fmt::arg("self", self.empty() ? "" : self + ", "), fmt::arg("before", before),
        fmt::arg("after", after), fmt::arg("name", method.name), fmt::arg("place", i + 1)));
  }
}

TEST(EveryBoundMethod, RefusesNumbersThatItsParametersCannotHold) {
  velk::Ref<velk::LuaRuntime> runtime = velk::LuaRuntime::Create();
  runtime->Execute(kSetup, "setup");
  size_t calls = 0;
  for (const ClassInfo* cls : velk::AllClasses()) {
    const std::string name = cls->fullName;
    SCOPED_TRACE(name);
    const std::string table = fmt::format("Find('{}')", name);
    std::vector<std::string> chunks;
    for (const MethodInfo& ctor : cls->constructors)
      AddHostileCalls(*cls, ctor, table, "", chunks);
    for (const MethodInfo& method : cls->methods) {
      if (method.IsStatic() && method.name[0] != '_')
        AddHostileCalls(*cls, method, fmt::format("{}['{}']", table, method.name), "", chunks);
    }
    auto setters = [&](const std::string& owner, bool statics) {
      for (const velk::PropertyInfo& property : cls->properties) {
        if (!property.set || property.isStatic != statics) continue;
        for (const std::string& value : HostileNumbers(property.type->kind))
          chunks.push_back(
              fmt::format("assert(not Try(function() {0}['{1}'] = {2} end), '{1} took {2}')", owner,
                          property.name, value));
      }
      for (const velk::FieldInfo& field : cls->fields) {
        if (!(field.flags & velk::kFieldScript) || (field.flags & velk::kFieldReadOnly) ||
            field.IsStatic() != statics) {
          continue;
        }
        for (const std::string& value : HostileNumbers(field.type->kind))
          chunks.push_back(
              fmt::format("assert(not Try(function() {0}['{1}'] = {2} end), '{1} took {2}')", owner,
                          field.name, value));
      }
    };
    setters(table, true);
    if (Instance instance = MakeInstance(*runtime, *cls)) {
      for (const MethodInfo& method : cls->methods) {
        if (method.IsStatic() || (method.name[0] == '_' && method.name[1] == '_')) continue;
        AddHostileCalls(*cls, method, fmt::format("{}['{}']", table, method.name), "live", chunks);
      }
      setters("live", false);
      for (const std::string& chunk : chunks)
        runtime->Execute(chunk, "hostile");
      instance.Destroy(*runtime);
    } else {
      for (const std::string& chunk : chunks)
        runtime->Execute(chunk, "hostile");
    }
    calls += chunks.size();
  }
  fmt::print("{} calls with numbers that their parameters cannot hold\n", calls);
  EXPECT_GT(calls, 2000u);
  EXPECT_EQ(runtime->Find("ran").AsInteger(), 0);
  runtime->Close();
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
}

// Chunks that call `method` with each non-finite number at all of its float and double places at
// once, and plain values elsewhere; the call may refuse or run, but must come back.
void AddNonFiniteCalls(const MethodInfo& method, const std::string& call, const std::string& self,
                       std::vector<std::string>& chunks) {
  std::vector<ValueKind> kinds;
  for (const velk::ParamInfo& param : method.params)
    if (param.mode != velk::ParamMode::Out) kinds.push_back(param.type->kind);
  const bool takesFloat = std::any_of(kinds.begin(), kinds.end(), [](ValueKind kind) {
    return kind == ValueKind::Float || kind == ValueKind::Double;
  });
  if (!takesFloat) return;
  for (const char* number : {"0/0", "math.huge", "-math.huge", "1e30"}) {
    std::string args = self;
    for (ValueKind kind : kinds) {
      const bool real = kind == ValueKind::Float || kind == ValueKind::Double;
      const std::string value = real ? number : PlainValue(kind);
      if (value.empty()) return;
      args += (args.empty() ? "" : ", ") + value;
    }
    chunks.push_back(fmt::format("Try({}, {})", call, args));
  }
}

TEST(EveryBoundMethod, ComesBackFromNonFiniteNumbers) {
  velk::Ref<velk::LuaRuntime> runtime = velk::LuaRuntime::Create();
  runtime->Execute(kSetup, "setup");
  size_t calls = 0;
  for (const ClassInfo* cls : velk::AllClasses()) {
    const std::string name = cls->fullName;
    SCOPED_TRACE(name);
    const std::string table = fmt::format("Find('{}')", name);
    std::vector<std::string> chunks;
    for (const MethodInfo& ctor : cls->constructors)
      AddNonFiniteCalls(ctor, table, "", chunks);
    for (const MethodInfo& method : cls->methods) {
      if (method.IsStatic() && method.name[0] != '_')
        AddNonFiniteCalls(method, fmt::format("{}['{}']", table, method.name), "", chunks);
    }
    Instance instance = MakeInstance(*runtime, *cls);
    if (instance) {
      for (const MethodInfo& method : cls->methods) {
        if (method.IsStatic() || (method.name[0] == '_' && method.name[1] == '_')) continue;
        AddNonFiniteCalls(method, fmt::format("{}['{}']", table, method.name), "live", chunks);
      }
      for (const velk::PropertyInfo& property : cls->properties) {
        const ValueKind kind = property.type->kind;
        if (!property.set || property.isStatic ||
            (kind != ValueKind::Float && kind != ValueKind::Double)) {
          continue;
        }
        for (const char* number : {"0/0", "math.huge", "-math.huge"})
          chunks.push_back(
              fmt::format("Try(function() live['{}'] = {} end)", property.name, number));
      }
    }
    for (const std::string& chunk : chunks)
      runtime->Execute(chunk, "non-finite");
    calls += chunks.size();
    if (instance) instance.Destroy(*runtime);
  }
  fmt::print("{} calls with non-finite numbers\n", calls);
  EXPECT_GT(calls, 1000u);
  runtime->Close();
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
}

}  // namespace
