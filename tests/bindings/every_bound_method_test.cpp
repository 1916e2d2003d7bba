// Every class that the game gives its scripts, as the scripts reach it: each is found under
// `Native`, and each bound method, constructor, property and field refuses a call that cannot be
// right (a destroyed or foreign object as self, an argument of a type that nothing converts, too
// many arguments) with a script error, without crashing and without running its body.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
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
  // An overload of the same name and count that takes any value at that place would accept it.
  for (const MethodInfo& other : cls.FindMethods(method.name)) {
    if (other.scriptArity != method.scriptArity) continue;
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

// A destroyed instance of an object class that scripts make with no arguments, kept in the global
// `dead`; false when the class has no such constructor or its object could not be made.
bool MakeDeadObject(velk::LuaRuntime& runtime, const ClassInfo& cls) {
  bool bare = false;
  for (const MethodInfo& ctor : cls.constructors)
    bare = bare || ctor.minArity == 0;
  if (!bare) return false;
  velk::LuaValueList made = runtime.Execute(
      fmt::format("local ok, made = pcall(Find('{}')) return ok and made or nil", cls.fullName),
      "make");
  if (made.empty() || made.front().GetKind() != velk::LuaValue::Kind::Object) return false;
  velk::Ref<velk::Object> object = made.front().AsObject();
  if (!object) return false;
  runtime.SetGlobal("dead", velk::LuaValue(object));
  object->Destroy();
  velk::ObjectHeap::FlushFrameEnd();
  return true;
}

// A destroyed instance of a component class (or of another object class, as above), kept in the
// global `dead`; false for other classes.
bool MakeDeadComponent(velk::LuaRuntime& runtime, const ClassInfo& cls) {
  static const ClassInfo* component = velk::FindClass(typeid(velk::Component));
  if (cls.kind != ClassKind::Object) return false;
  if (!component || !cls.IsA(*component)) return MakeDeadObject(runtime, cls);
  velk::SceneObject* owner = velk::SceneObject::Create("bound method probe");
  velk::Component* added = nullptr;
  try {
    added = owner->AddComponent(cls.fullName);
  } catch (const velk::Error&) {
  }
  if (!added) {
    owner->Destroy();
    return false;
  }
  runtime.SetGlobal("dead", velk::LuaValue(velk::Ref<velk::Object>(added)));
  owner->Destroy();
  velk::ObjectHeap::FlushFrameEnd();
  return true;
}

TEST(EveryBoundMethod, IsReachableAndRefusesCallsThatCannotBeRight) {
  velk::Ref<velk::LuaRuntime> runtime = velk::LuaRuntime::Create();
  runtime->Execute(kSetup, "setup");
  int classes = 0;
  for (const ClassInfo* cls : velk::AllClasses()) {
    const std::string name = cls->fullName;
    SCOPED_TRACE(name);
    ++classes;
    ASSERT_FALSE(runtime->Execute(fmt::format("return Find('{}')", name), "find").front().IsNil())
        << name << " is not reachable from the scripts";
    const bool dead = MakeDeadComponent(*runtime, *cls);
    for (const MethodInfo& ctor : cls->constructors) {
      for (size_t i = 0; i < ctor.scriptArity; ++i) {
        if (TakesAnything(*cls, ctor, i)) continue;
        runtime->Execute(fmt::format("local a = {{}} for j = 1, {} do a[j] = 0 end a[{}] = wrong\n"
                                     "assert(not Try(Find('{}'), table.unpack(a, 1, {})))",
                                     ctor.scriptArity, i + 1, name, ctor.scriptArity),
                         "constructor");
      }
    }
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
    std::vector<std::pair<std::string, bool>> members;
    for (const velk::PropertyInfo& property : cls->properties)
      if (property.set && property.type->kind != ValueKind::Any)
        members.emplace_back(property.name, property.isStatic);
    for (const velk::FieldInfo& field : cls->fields)
      if ((field.flags & velk::kFieldScript) && field.type->kind != ValueKind::Any)
        members.emplace_back(field.name, field.IsStatic());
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
  EXPECT_GT(classes, 500);
  EXPECT_EQ(runtime->Find("ran").AsInteger(), 0);
  EXPECT_GT(runtime->Find("refused").AsInteger(), 10000);
  runtime->Close();
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
}

}  // namespace
