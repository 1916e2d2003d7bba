/*
 * Every call by name ends in `CallInto`, which takes the running script state, looks the function
 * up afresh and turns a thrown error into a log line and an empty answer. `Call`, `FirstResult`,
 * then `Number` and `Test` each narrow what the step below gives, and the typed calls at the end
 * sit on those. `AskBool` and `AskFloat` take another way: they check that the function exists and
 * leave the call itself to a typed getter of `LuaManager`. The state kept here between calls is
 * the set of names already reported missing; it has no lock.
 */
#include "shooting/events/shoot_script_functions.h"

#include <fmt/format.h>

#include <exception>
#include <functional>
#include <set>
#include <string>

#include "core/logging/logger.h"
#include "engine/base/convert.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "script/lua_manager.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"

namespace Velk::ShootingGame {
namespace {

/// The script state that runs, or null.
LuaManager* RunningScripts() {
  // The manager can be there without a script state, so both are tested; callers use `Env()`
  // unchecked after this.
  LuaManager* lua = LuaManager::TryInstance();
  return lua && lua->LuaEnvExist() ? lua : nullptr;
}

/// The names already reported missing, for the script state that lacked them: a restarted
/// state is reported afresh.
struct MissingReports {
  velk::Weak<velk::LuaRuntime> state;
  std::set<std::string, std::less<>> names;
};

void ReportMissing(velk::LuaRuntime* state, std::string_view name) {
  static MissingReports reports;
  // Emptied before the insertion below: a name gathered under the previous state would otherwise
  // silence the first report under the new one.
  if (reports.state.Get() != state) {
    reports.state = velk::Weak<velk::LuaRuntime>(state);
    reports.names.clear();
  }
  // `emplace` tests and records in one step; its `second` is false when the name was already in
  // the set.
  if (!reports.names.emplace(name).second) return;
  Logger::LogError(fmt::format("the scripts have no function \"{}\"", name));
}

/// The function under `name`, or nil; a name through a missing table is missing too.
velk::LuaValue Resolve(velk::LuaRuntime& state, std::string_view name) {
  // A throw from the lookup becomes a nil value, so a path such as
  // "ShootData.DceShootClientReportLog" with no `ShootData` table fails the same kind test in
  // `FindFunction` as a plain unknown name.
  try {
    return state.Find(name);
  } catch (const std::exception&) {
    return {};
  }
}

/// The function, or nothing with the lack reported.
std::optional<velk::LuaFunction> FindFunction(LuaManager& lua, std::string_view name) {
  // `lua` must come from `RunningScripts`, as the state is dereferenced without a test.
  velk::LuaRuntime* state = lua.Env();
  velk::LuaValue found = Resolve(*state, name);
  // A name bound to a table or a number counts as missing too, since only a function can be
  // called.
  if (found.GetKind() != velk::LuaValue::Kind::Function) {
    ReportMissing(state, name);
    return std::nullopt;
  }
  return found.AsFunction();
}

/// The value as T; nothing, with the reason logged, when it has another form.
template <class T>
std::optional<T> Read(const std::string& name, const velk::LuaValue& value) {
  // The conversion reports a wrong form by throwing; it is caught here so that one odd script
  // answer does not unwind into the game's frame.
  try {
    return LuaManager::Instance()->ToNative<T>(value);
  } catch (const std::exception& error) {
    Logger::LogError(fmt::format("{}: unexpected answer: {}", name, error.what()));
    return std::nullopt;
  }
}

void CallWithoutAnswer(const char* name) { ShootScriptFunctions::Call(name, {}); }

// `typed` picks the getter, and `T{}` is the answer for each failure: false for bool, 0 for float.
// The function is looked up first so that a missing one goes through the once-per-name report
// instead of reaching the getter.
template <class T>
T Ask(const char* name,
      T (LuaManager::*typed)(const std::string&, const LuaManager::ObjectArray&)) {
  LuaManager* lua = RunningScripts();
  if (!lua || !FindFunction(*lua, name)) return T{};
  try {
    return (lua->*typed)(name, {});
  } catch (const std::exception& error) {
    Logger::LogError(fmt::format("{}: {}", name, error.what()));
    return T{};
  }
}

}  // namespace

// An empty list and nothing differ here: the first means that the function ran and returned no
// values, the second that it did not run or failed.
std::optional<velk::LuaValueList> ShootScriptFunctions::Call(std::string_view name,
                                                             const velk::LuaValueList& args) {
  velk::LuaValueList results;
  if (!CallInto(name, args, results)) return std::nullopt;
  return results;
}

bool ShootScriptFunctions::CallInto(std::string_view name, std::span<const velk::LuaValue> args,
                                    velk::LuaValueList& results) {
  // Emptied before the early returns, so a reused list never shows the answers of an earlier call.
  // For the same reason `args` must not view the storage of `results`.
  results.clear();
  LuaManager* lua = RunningScripts();
  if (!lua) return false;
  std::optional<velk::LuaFunction> function = FindFunction(*lua, name);
  if (!function) return false;
  try {
    function->CallListInto(args, results);
    return true;
  } catch (const std::exception& error) {
    // A call that throws may already have written some results; they are dropped so that false
    // always comes with an empty list.
    results.clear();
    Logger::LogError(fmt::format("{}: {}", name, error.what()));
    return false;
  }
}

std::optional<velk::LuaValue> ShootScriptFunctions::FirstResult(std::string_view name,
                                                                const velk::LuaValueList& args) {
  std::optional<velk::LuaValueList> results = Call(name, args);
  // The order matters: `front()` may be read only once the list is known to exist and to hold
  // something.
  if (!results || results->empty() || results->front().IsNil()) return std::nullopt;
  return std::move(results->front());
}

std::optional<double> ShootScriptFunctions::Number(std::string_view name,
                                                   const velk::LuaValueList& args) {
  std::optional<velk::LuaValue> answer = FirstResult(name, args);
  if (!answer) return std::nullopt;
  const velk::LuaValue::Kind kind = answer->GetKind();
  // The kind is tested before the conversion, so a string such as "3" is refused and logged rather
  // than read as 3.
  if (kind != velk::LuaValue::Kind::Integer && kind != velk::LuaValue::Kind::Number) {
    Logger::LogError(fmt::format("{} gave a {}, not a number", name, answer->KindName()));
    return std::nullopt;
  }
  return answer->ToNumber();
}

// Stricter than a Lua condition, where everything but nil and false holds: an answer of 1 is
// logged and gives false here.
bool ShootScriptFunctions::Test(std::string_view name, const velk::LuaValueList& args) {
  std::optional<velk::LuaValue> answer = FirstResult(name, args);
  if (!answer) return false;
  if (answer->GetKind() != velk::LuaValue::Kind::Boolean) {
    Logger::LogError(fmt::format("{} gave a {}, not a boolean", name, answer->KindName()));
    return false;
  }
  return answer->AsBool();
}

// Also false while no scripts run, and then nothing is logged, because the lookup that reports is
// not reached.
bool ShootScriptFunctions::Exists(std::string_view name) {
  LuaManager* lua = RunningScripts();
  return lua && FindFunction(*lua, name).has_value();
}

bool ShootScriptFunctions::AskBool(const char* name) {
  return Ask<bool>(name, &LuaManager::CallLuaBoolFunc);
}

float ShootScriptFunctions::AskFloat(const char* name) {
  return Ask<float>(name, &LuaManager::CallLuaFloatFunc);
}

void ShootScriptFunctions::ShowBuffConfusion() { CallWithoutAnswer(kShowBuffConfusion); }

void ShootScriptFunctions::CloseBuffConfusion() { CallWithoutAnswer(kCloseBuffConfusion); }

velk::SceneObject* ShootScriptFunctions::CShapeGetHpTrs(int32_t chaId) {
  std::optional<velk::LuaValue> answer = FirstResult(kCShapeGetHpTrs, {velk::LuaValue(chaId)});
  if (!answer) return nullptr;
  return Read<velk::SceneObject*>(kCShapeGetHpTrs, *answer).value_or(nullptr);
}

// The answer may be fractional, so it is rounded before it is narrowed: 2.5 gives 2 and 3.5 gives
// 4.
std::optional<int32_t> ShootScriptFunctions::GetShootMazeBuffCount(int32_t kind) {
  std::optional<double> count = Number(kGetShootMazeBuffCount, {velk::LuaValue(kind)});
  if (!count) return std::nullopt;
  // A script number read as an integer goes to the nearest, halves to even.
  return velk::SaturateToInt<int32_t>(velk::RoundHalfEven(*count));
}

// The answer goes through the script manager's conversion and not through `Test`, so that
// conversion decides which forms count as a bool.
bool ShootScriptFunctions::GetStageIsPass() {
  std::optional<velk::LuaValue> answer = FirstResult(kGetStageIsPass, {});
  if (!answer) return false;
  return Read<bool>(kGetStageIsPass, *answer).value_or(false);
}

std::optional<ShootItem> ShootScriptFunctions::GetShootItemCSharpInfo(int32_t itemId) {
  std::optional<velk::LuaValue> answer =
      FirstResult(kGetShootItemCSharpInfo, {velk::LuaValue(itemId)});
  if (!answer) return std::nullopt;
  return Read<ShootItem>(kGetShootItemCSharpInfo, *answer);
}

}  // namespace Velk::ShootingGame
