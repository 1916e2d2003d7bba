// A script state for camera tests: "main" answers the typed getters from the table `values`, which
// tests fill, and writes every event it receives into `log` as "id(arg,arg) ".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/lua/lua_runtime.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"

namespace camera_test {

inline constexpr const char* kMainScript = R"(
values = {}
log = ""
local function text(v)
  if type(v) == "table" and v.n then
    local parts = {}
    for i = 1, v.n do parts[i] = text(v[i]) end
    return table.concat(parts, ",")
  end
  if type(v) == "table" then return "list" .. #v end
  if type(v) == "number" and math.type(v) == "float" then return string.format("%g", v) end
  return tostring(v)
end
local M = {}
function M.HandleEvent(id, ...)
  local args = table.pack(...)
  local parts = {}
  for i = 1, args.n do parts[i] = text(args[i]) end
  log = log .. id .. "(" .. table.concat(parts, ",") .. ") "
end
function M.GetLuaValue(name, args) return values[name] end
return M
)";

class TestScripts {
 public:
  TestScripts() {
    LuaManager::SetScriptSource({
        .isReady = [] { return true; },
        .isBundleMode = [] { return false; },
        .loadLua = [](const std::string& bundle,
                      const std::string&) -> std::optional<LuaManager::Bytes> {
          if (bundle == "framework/Release.lua") return LuaManager::Bytes();
          if (bundle != "main.lua") return std::nullopt;
          const std::string text = kMainScript;
          return LuaManager::Bytes(text.begin(), text.end());
        },
        .loadBuiltinText = [](const std::string&) -> std::optional<LuaManager::Bytes> {
          return std::nullopt;
        },
    });
    LuaManager::Instance()->Start();
    LuaEventManager::Instance();
  }
  ~TestScripts() {
    if (LuaEventManager* events = LuaEventManager::TryInstance()) events->End();
    if (LuaManager* lua = LuaManager::TryInstance()) lua->End();
    LuaManager::SetScriptSource({});
    velk::ObjectHeap::FlushFrameEnd();
  }

  /// Runs script text in the state ("values['X'] = {x = 1, y = 2}").
  void Run(const std::string& code) { Env().Execute(code, "test"); }
  /// Hands an object to the scripts as the global `name`.
  void Give(const std::string& name, velk::Object* object) {
    Env().SetGlobal(name, velk::LuaValue(velk::Ref<velk::Object>(object)));
  }
  /// The events received since the last call.
  std::string TakeLog() {
    auto log = Env().Get<std::string>("log");
    Run("log = ''");
    return log;
  }
  /// The events received since the last call, one "id(args)" each; the arguments' own texts may
  /// hold spaces and parentheses.
  std::vector<std::string> TakeEvents() {
    const std::string log = TakeLog();
    std::vector<std::string> events;
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i < log.size(); ++i) {
      if (log[i] == '(') ++depth;
      if (log[i] != ')' || --depth != 0) continue;
      events.push_back(log.substr(start, i + 1 - start));
      start = i + 2;
    }
    return events;
  }

 private:
  velk::LuaRuntime& Env() { return *LuaManager::Instance()->Env(); }
};

}  // namespace camera_test
