// Drives the bound fixture classes with calls that the input picks: a receiver, a member and
// arguments from a palette of awkward values (wrong types, nil, destroyed objects, huge counts).
// Every call runs under pcall; nothing may crash, and the state must stay usable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/lua/lua_runtime.h"
#include "engine/reflect/class_info.h"

namespace {

constexpr const char* kSetup =
    "Unit, Point = Native.Probe.Unit, Native.Probe.Point\n"
    "u = Unit('u'); dead = Native.Probe.Soldier(); p = Point(1, 2, 3)\n"
    "values = {nil, 0, -1, 1.5, math.maxinteger, math.mininteger, '', 'text', {}, {1, 2},\n"
    "          {x = 1, name = 'n', ids = {1}}, {n = 1 << 40}, function(...) return ... end,\n"
    "          function() error('callback') end, true, u, dead, p, Unit, u.path}\n"
    "receivers = {u, dead, p, Unit, Point, Native.Probe.Soldier}\n";

struct Member {
  std::string name;
  bool isMethod;
};

std::vector<Member> Members() {
  std::vector<Member> members;
  for (const velk::ClassInfo* cls : velk::AllClasses()) {
    if (std::string_view(cls->fullName).rfind("Probe.", 0) != 0) continue;
    for (const velk::MethodInfo& method : cls->methods)
      members.push_back({method.name, true});
    for (const velk::PropertyInfo& property : cls->properties) {
      members.push_back({property.name, false});
    }
    for (const velk::FieldInfo& field : cls->fields)
      members.push_back({field.name, false});
  }
  return members;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<Member> members = Members();
  if (members.empty()) return 0;
  auto runtime = velk::LuaRuntime::Create();
  runtime->Execute(kSetup, "setup");
  runtime->Find("dead").AsObject()->Destroy();
  std::string script;
  // Each call takes four bytes: what to do, the receiver, the member, and up to four arguments.
  for (size_t at = 0; at + 4 <= size && at < 4 * 64; at += 4) {
    uint8_t action = data[at];
    int receiver = data[at + 1] % 6 + 1;
    const Member& member = members[data[at + 2] % members.size()];
    uint8_t pick = data[at + 3];
    int count = action % 5;
    std::string args;
    for (int i = 0; i < count; ++i) {
      args += ", values[" + std::to_string((pick + i * 7) % 20 + 1) + "]";
    }
    std::string target = "receivers[" + std::to_string(receiver) + "]";
    std::string key = "'" + member.name + "'";
    if (member.isMethod || action & 0x80) {
      script += "pcall(function() local r = " + target + " local f = r[" + key + "] f(r" + args +
                ") end)\n";
    } else if (action & 0x40) {
      script += "pcall(function() " + target + "[" + key + "] = values[" +
                std::to_string(pick % 20 + 1) + "] end)\n";
    } else {
      script += "pcall(function() return " + target + "[" + key + "] end)\n";
    }
  }
  try {
    runtime->Execute(script, "fuzz");
    // The state still works.
    runtime->Execute("assert(Native.Probe.Unit('x'):Add(2, 3) == 5)", "check");
  } catch (const velk::ScriptError&) {
    __builtin_trap();
  }
  runtime->Close();
  runtime.Reset();
  velk::ObjectHeap::FlushFrameEnd();
  return 0;
}
