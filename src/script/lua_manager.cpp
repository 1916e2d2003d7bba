/*
 * Owns the script state of the running game: creates it, runs the chunk "main", binds functions of
 * the table it returns to typed delegates, and closes it again. Start leads through InitLuaEnv,
 * StartLuaScript and BindEntries to the script's own Start; Tick drives its Update; EndScripts
 * calls its End, drops the delegates and closes the state. Script text comes from the ScriptSource
 * callbacks, which outlive a single manager. Native code calls into the scripts through the
 * delegates or, by name, through CallLuaFunc.
 */
#include "script/lua_manager.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/crypto/crypt.h"
#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "core/logging/ui_debug.h"
#include "core/sequence/action_sequence_manager.h"
#include "core/text/u_string.h"
#include "core/time/game_time_manager.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/lua/lua_delegate.h"
#include "engine/lua/modules/modules.h"
#include "engine/reflect/class_info.h"

namespace {

// A function-local static is built on first use, so SetScriptSource can be called before a manager
// exists, and a manager made after a restart finds the same callbacks.
LuaManager::ScriptSource& Source() {
  static LuaManager::ScriptSource source;
  return source;
}

constexpr size_t kThaiDictReserve = 450000;

// A reserved word is spelled like a name but cannot be one in Lua: "return Shoot.end" does not
// compile, so such a path must not go to the plain lookup.
bool IsKeyword(std::string_view word) {
  static constexpr std::string_view kKeywords[] = {
      "and",      "break",  "do",   "else", "elseif", "end",  "false", "for",
      "function", "goto",   "if",   "in",   "local",  "nil",  "not",   "or",
      "repeat",   "return", "then", "true", "until",  "while"};
  for (std::string_view keyword : kKeywords)
    if (word == keyword) return true;
  return false;
}

/// A global name or a dotted path of names ("Shoot.Config.Get"), which a lookup reads exactly as
/// the expression would; anything else (calls, indexing, literals, spaces) is no path.
bool IsNamePath(std::string_view text) {
  size_t start = 0;
  for (;;) {
    // After the last dot find gives npos, which min turns into the end of the text. "Shoot.Get"
    // yields Shoot with dot = 5, then Get with dot = 9, the size, and returns true. "Shoot." sets
    // start = 6, also the size, where substr is still valid and gives an empty name, so the text
    // is rejected.
    const size_t dot = std::min(text.find('.', start), text.size());
    const std::string_view name = text.substr(start, dot - start);
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    for (char c : name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    if (IsKeyword(name)) return false;
    if (dot == text.size()) return true;
    start = dot + 1;
  }
}

// The per-frame counts of the action sequences come from the scripts' "QualityConfig" table.
ActionCountConfig ReadActionCounts() {
  ActionCountConfig config;
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return config;
  velk::LuaValue table = lua->Env()->Find("QualityConfig");
  if (table.GetKind() != velk::LuaValue::Kind::Table) return config;
  // Set before the function is looked up, so that the receiver can tell a missing table from a
  // table without GetActionMaxCount.
  config.hasTable = true;
  velk::LuaValue function = table.AsTable().Get("GetActionMaxCount");
  if (function.GetKind() != velk::LuaValue::Kind::Function) return config;
  config.getActionMaxCount = [f = function.AsFunction()](ActionSeqEnum category) {
    return f.Call<int>(static_cast<int64_t>(category));
  };
  return config;
}

}  // namespace

namespace lua_manager_detail {
void LogCallFailed(const std::string& funcName) {
  Logger::LogError("LuaManager.CallLuaFunc<" + funcName + "> failed");
}
}  // namespace lua_manager_detail

void LuaManager::SetScriptSource(ScriptSource source) { Source() = std::move(source); }

void LuaManager::Start() {
  if (_luaEnv) {
    // The old scripts end, but this instance goes on starting: ending the module here would
    // leave a dead manager to build the new state.
    EndScripts(false);
    Logger::LogError("lua旧状态机没有销毁");
  }
  ModuleManager<LuaManager>::Start();
  ActionSequenceManager::SetCountConfigSource(&ReadActionCounts);
  InitLuaEnv();
  // This has to follow InitLuaEnv, which creates the state it reads. The script's Start comes
  // last, so a throw from the class check keeps it from running.
  DropWrappedClasses();
  _funStart();
}

void LuaManager::End() { DestoryLua(false); }

// Unlike Start, this neither ends earlier scripts nor checks blackWrapTypeStrs; ending them is the
// part of EndScripts.
void LuaManager::ApplyNewLuaEnv() {
  InitLuaEnv();
  _funStart();
}

void LuaManager::DropWrappedClasses() {
  if (!LuaEnvExist()) return;
  velk::LuaValue list = _luaEnv->Find("blackWrapTypeStrs");
  if (list.IsNil()) return;
  // Every class reaches the scripts through its one generated table, so there is no second
  // binding to drop; a name that names no class is still the error it always was.
  for (const std::string& name : ToNative<std::vector<std::string>>(list)) {
    if (!velk::FindClass(name)) {
      throw velk::KeyError("blackWrapTypeStrs: no class is named " + name);
    }
  }
}

namespace {

/// The function of that name in a script table, or an empty one.
velk::LuaFunction TableFunction(const velk::LuaTable& table, std::string_view name) {
  const velk::LuaValue value = table.Get(name);
  return value.GetKind() == velk::LuaValue::Kind::Function ? value.AsFunction()
                                                           : velk::LuaFunction();
}

/// The server clock belongs to the scripts: the game time manager takes the functions of their
/// global table "NetSystem" when a world scene starts, and drops them before a restart.
void InstallServerClockHooks() {
  GameTimeManager::SetScriptHooks(
      []() -> std::optional<GameTimeManager::Handlers> {
        // The manager is looked up when the hook runs, not when it is installed, so the same hook
        // serves a manager made later.
        LuaManager* lua = LuaManager::TryInstance();
        if (!lua || !lua->LuaEnvExist()) return std::nullopt;
        const velk::LuaValue system = lua->Env()->Globals().Get("NetSystem");
        if (system.GetKind() != velk::LuaValue::Kind::Table) return std::nullopt;
        const velk::LuaTable table = system.AsTable();
        GameTimeManager::Handlers handlers;
        // A handler whose function is missing stays unset without affecting the other two. The
        // lambdas hold functions of the current state and are of no use once that state is closed.
        if (velk::LuaFunction time = TableFunction(table, "GetServerTime")) {
          handlers.getServerTime = [time] { return time.Call<double>(); };
        }
        if (velk::LuaFunction format = TableFunction(table, "GetFormatUtcServerTime")) {
          handlers.getFormatUtcServerTime = [format](const std::string& pattern) {
            return format.Call<std::string>(pattern);
          };
        }
        if (velk::LuaFunction delay = TableFunction(table, "GetNetWorkDelay")) {
          handlers.getNetWorkDelay = [delay] { return delay.Call<double>(); };
        }
        return handlers;
      },
      [] {
        LuaManager* lua = LuaManager::TryInstance();
        return lua && lua->LuaEnvExist();
      });
}

}  // namespace

void LuaManager::InitLuaEnv() {
  InstallServerClockHooks();
  const ScriptSource& source = Source();
  if (!source.isReady || !source.isReady()) {
    Logger::LogError("assetsystem no init ,dont call luaManager");
  }
  _luaEnv = velk::LuaRuntime::Create();
  // The manager owns the state and the state keeps the loader, so a strong reference in the loader
  // would close a cycle that keeps the manager alive.
  velk::Weak<LuaManager> self(this);
  _luaEnv->AddLoader([self](std::string_view name) -> std::optional<std::string> {
    if (!self) return std::nullopt;
    auto bytes = self->CustomLoaderMethod(std::string(name));
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  });
  _luaEnv->AddBuiltinModule("rapidjson", velk::OpenJsonModule);
  _luaEnv->AddBuiltinModule("pb", velk::OpenPbModule);
  // The loader and the built-in modules are registered first, because main and the modules it
  // requires may need them while they load.
  StartLuaScript();
}

void LuaManager::StartLuaScript() {
  auto main = CustomLoaderMethod("main");
  if (!main) return;
  auto results = ExecuteScript(*main, "Main");
  if (!results || results->size() != 1 ||
      results->front().GetKind() != velk::LuaValue::Kind::Table) {
    throw velk::ScriptError("the entry chunk \"main\" must return one table");
  }
  _gameTable = results->front().AsTable();
  BindEntries();
  LoadString("require('framework/Release')");
  SetLuaGlobalMacro();
  InitLuaEditorHot();
}

void LuaManager::BindEntries() {
  // An entry that is missing or not a function gives an empty function instead of an error, so a
  // game table without, say, GetGameLanguage still loads.
  auto entry = [this](std::string_view name) {
    velk::LuaValue value = _gameTable.Get(name);
    if (value.GetKind() != velk::LuaValue::Kind::Function) return velk::LuaFunction();
    return value.AsFunction();
  };
  using velk::MakeLuaDelegate;
  _funStart = MakeLuaDelegate<void()>(entry("Start"));
  _funEnd = MakeLuaDelegate<void(bool)>(entry("End"));
  _funUpdate = MakeLuaDelegate<void(float)>(entry("Update"));
  _funLanguage = MakeLuaDelegate<std::string(const std::string&)>(entry("GetLanguage"));
  _funGameLanguage = MakeLuaDelegate<std::string()>(entry("GetGameLanguage"));
  _funHandleMsg = MakeLuaDelegate<void(uint16_t, std::span<const uint8_t>)>(entry("HandleMsg"));
  // One script function, HandleEvent, stands behind all the event delegates; they differ in the
  // native argument types they convert. 1 to 4 take that many int64_t values, and 5 to 8 take one
  // to four floats, the numbering that LuaEventManager relies on.
  velk::LuaFunction event = entry("HandleEvent");
  _funHandleEventByte = MakeLuaDelegate<void(int32_t, std::span<const uint8_t>)>(event);
  _funHandleEvent = MakeLuaDelegate<void(int32_t)>(event);
  _funHandleEvent1 = MakeLuaDelegate<void(int32_t, int64_t)>(event);
  _funHandleEvent2 = MakeLuaDelegate<void(int32_t, int64_t, int64_t)>(event);
  _funHandleEvent3 = MakeLuaDelegate<void(int32_t, int64_t, int64_t, int64_t)>(event);
  _funHandleEvent4 = MakeLuaDelegate<void(int32_t, int64_t, int64_t, int64_t, int64_t)>(event);
  _funHandleEvent5 = MakeLuaDelegate<void(int32_t, float)>(event);
  _funHandleEvent6 = MakeLuaDelegate<void(int32_t, float, float)>(event);
  _funHandleEvent7 = MakeLuaDelegate<void(int32_t, float, float, float)>(event);
  _funHandleEvent8 = MakeLuaDelegate<void(int32_t, float, float, float, float)>(event);
  _funHandleEventStr = MakeLuaDelegate<void(int32_t, const std::vector<std::string>&)>(event);
  _funHandleSpecialEvent = MakeLuaDelegate<void(int32_t, const ObjectArray&)>(event);
  // GetLuaValue is shared in the same way: the script receives a name and an argument list, and
  // the return type of the delegate decides how its answer is converted.
  velk::LuaFunction value = entry("GetLuaValue");
  using Args = const ObjectArray&;
  FuncGetLuaInt = MakeLuaDelegate<int32_t(const std::string&, Args)>(value);
  FuncGetLuaBool = MakeLuaDelegate<bool(const std::string&, Args)>(value);
  FuncGetLuaFloat = MakeLuaDelegate<float(const std::string&, Args)>(value);
  FuncGetLuaVector2 = MakeLuaDelegate<velk::Vector2(const std::string&, Args)>(value);
  FuncGetLuaString = MakeLuaDelegate<std::string(const std::string&, Args)>(value);
  FuncGetLuaVector3 = MakeLuaDelegate<velk::Vector3(const std::string&, Args)>(value);
  FuncGetLuaVector2Int = MakeLuaDelegate<velk::Vector2Int(const std::string&, Args)>(value);
  FuncGetLuaRect = MakeLuaDelegate<velk::Rect(const std::string&, Args)>(value);
}

// The delegates refer to functions inside the state, so they are emptied before it closes. The
// list has to match BindEntries: a delegate bound there but left out here would go on referring to
// a closed state.
void LuaManager::ClearEntries() {
  _funStart = {};
  _funEnd = {};
  _funUpdate = {};
  _funLanguage = {};
  _funGameLanguage = {};
  _funHandleMsg = {};
  _funHandleEventByte = {};
  _funHandleEvent = {};
  _funHandleEvent1 = {};
  _funHandleEvent2 = {};
  _funHandleEvent3 = {};
  _funHandleEvent4 = {};
  _funHandleEvent5 = {};
  _funHandleEvent6 = {};
  _funHandleEvent7 = {};
  _funHandleEvent8 = {};
  _funHandleEventStr = {};
  _funHandleSpecialEvent = {};
  FuncGetLuaInt = {};
  FuncGetLuaBool = {};
  FuncGetLuaFloat = {};
  FuncGetLuaString = {};
  FuncGetLuaVector2 = {};
  FuncGetLuaVector3 = {};
  FuncGetLuaVector2Int = {};
  FuncGetLuaRect = {};
}

void LuaManager::SetLuaGlobalMacro() {
  if (LuaEnvExist()) LoadString("HotFixEnable = true");
}

void LuaManager::Tick(float deltaTime) {
  // The scripts get unscaled time, so their Update keeps its pace when the game's time scale is
  // slowed or stopped; deltaTime goes to the base class alone.
  float unscaled = velk::Time::UnscaledDeltaTime();
  _funUpdate(unscaled);
  // The state is checked after the script call, so the test sees it as Update left it.
  if (LuaEnvExist() && _tickTimer.Update(unscaled)) _luaEnv->Tick();
  ModuleManager<LuaManager>::Tick(deltaTime);
}

void LuaManager::DebugGUI() {
  if (!isDebugOverlayOn || !isDebugOverlayOn() || !LuaEnvExist()) return;
  // The size is in kilobytes, so dividing by 1024 gives megabytes: 2560 becomes 2.5 and is shown
  // as 2.50MB.
  const double megabytes = static_cast<double>(GetLuaUsedMemorySize()) / 1024.0;
  UIDebug::GUILogLabel("Lua memory : " + UString::Format("{0:N2}", megabytes) + "MB");
}

void LuaManager::DestoryLua(bool hotUpdate) {
  EndScripts(hotUpdate);
  // The singleton lets go of this instance: the next Login registers a fresh manager.
  ModuleManager<LuaManager>::End();
}

// The order matters: the script's End needs a live state, and the delegates must go before that
// state is closed. hotUpdate is handed to the script and changes nothing here.
void LuaManager::EndScripts(bool hotUpdate) {
  _funEnd(hotUpdate);
  ClearEntries();
  DestroyLuaEnv();
}

void LuaManager::DestroyLuaEnv() {
  // The table lives in the state, so its reference goes first. The explicit Close ends the state
  // even if someone else still holds the runtime; Reset only drops this reference.
  _gameTable.Reset();
  if (_luaEnv) _luaEnv->Close();
  _luaEnv.Reset();
  UnloadEditorHot();
}

// Without a state the answer is nullopt, while a chunk that ran and returned nothing gives an
// empty list. There is no try here, so an exception from running the chunk reaches the caller,
// unlike in CallLuaFuncInto.
std::optional<velk::LuaValueList> LuaManager::ExecuteScript(std::span<const uint8_t> scriptCode,
                                                            const std::string& chunkName) {
  if (!LuaEnvExist()) return std::nullopt;
  std::string_view code(reinterpret_cast<const char*>(scriptCode.data()), scriptCode.size());
  return _luaEnv->Execute(code, chunkName);
}

std::optional<velk::LuaValueList> LuaManager::LoadString(const std::string& callStr) {
  if (!LuaEnvExist()) return std::nullopt;
  return _luaEnv->Execute(callStr, "chunk");
}

std::optional<velk::LuaValueList> LuaManager::CallLuaFunc(const std::string& funcName,
                                                          const velk::LuaValueList& params) {
  velk::LuaValueList results;
  if (!CallLuaFuncInto(funcName, params, results)) return std::nullopt;
  return results;
}

// results is emptied at the start and again after an exception, so a call that throws leaves no
// partial values. params is a view and must not look into results, which is cleared before params
// is read.
bool LuaManager::CallLuaFuncInto(const std::string& funcName,
                                 std::span<const velk::LuaValue> params,
                                 velk::LuaValueList& results) {
  results.clear();
  if (!LuaEnvExist()) return false;
  try {
    // A name or a dotted path is looked up as the chunk "return <path>" would evaluate it, without
    // compiling one for every call; any other expression is compiled.
    if (IsNamePath(funcName)) return _luaEnv->CallListInto(funcName, params, results);
    // "GetShop(3).Get" has parentheses, so it is no path and is compiled as "return
    // GetShop(3).Get"; the first value this gives must be a function, which is then called with
    // params.
    velk::LuaValueList found = _luaEnv->Execute("return " + funcName, "chunk");
    if (found.empty() || found.front().GetKind() != velk::LuaValue::Kind::Function) {
      return false;
    }
    results = found.front().AsFunction().CallList(params);
    return true;
  } catch (const std::exception& e) {
    results.clear();
    Logger::LogError(e.what());
    return false;
  }
}

// This and the typed calls below all go through the script's GetLuaValue: funcName travels as its
// first argument, so finding the function is left to the script and not to the lookup in
// CallLuaFuncInto.
int32_t LuaManager::CallLuaIntFunc(const std::string& funcName, const ObjectArray& param) {
  return FuncGetLuaInt(funcName, param);
}
bool LuaManager::CallLuaBoolFunc(const std::string& funcName, const ObjectArray& param) {
  return FuncGetLuaBool(funcName, param);
}
float LuaManager::CallLuaFloatFunc(const std::string& funcName, const ObjectArray& param) {
  return FuncGetLuaFloat(funcName, param);
}
std::string LuaManager::CallLuaStringFunc(const std::string& funcName, const ObjectArray& param) {
  return FuncGetLuaString(funcName, param);
}
velk::Vector2 LuaManager::CallLuaVector2Func(const std::string& funcName,
                                             const ObjectArray& param) {
  return FuncGetLuaVector2(funcName, param);
}
velk::Rect LuaManager::CallLuaRectFunc(const std::string& funcName, const ObjectArray& param) {
  return FuncGetLuaRect(funcName, param);
}
velk::Vector2Int LuaManager::CallLuaVector2IntFunc(const std::string& funcName,
                                                   const ObjectArray& param) {
  return FuncGetLuaVector2Int(funcName, param);
}
velk::Vector3 LuaManager::CallLuaVector3Func(const std::string& funcName,
                                             const ObjectArray& param) {
  return FuncGetLuaVector3(funcName, param);
}

velk::LuaTable LuaManager::CreateNewLuaTable() {
  if (!LuaEnvExist()) return {};
  return _luaEnv->NewTable();
}

// nullopt means that no GetLanguage is bound, which a caller can tell apart from an empty text
// returned by the script.
std::optional<std::string> LuaManager::GetLuaLanguage(const std::string& key) {
  if (!_funLanguage) return std::nullopt;
  return _funLanguage(key);
}

std::optional<std::string> LuaManager::GetGameLanguage() {
  if (!_funGameLanguage) return std::nullopt;
  return _funGameLanguage();
}

int64_t LuaManager::GetLuaUsedMemorySize() const {
  return LuaEnvExist() ? _luaEnv->MemoryKilobytes() : 0;
}

void LuaManager::Collect() {
  if (LuaEnvExist()) _luaEnv->Collect();
}

std::string LuaManager::LoadThaiDict() {
  std::string words;
  words.reserve(kThaiDictReserve);
  if (!LuaEnvExist()) return words;
  // The global thai_words stays set after the call, so the script state goes on holding the list.
  LoadString("thai_words = require('Utility/ThaiWords')");
  velk::LuaValue table = _luaEnv->Find("thai_words");
  if (table.GetKind() != velk::LuaValue::Kind::Table) return words;
  velk::LuaTable list = table.AsTable();
  int64_t length = list.Length();
  // Script lists count from 1, so the loop includes length itself. An entry that is not a string
  // still adds its line break, which keeps line i in step with index i: {"a", 5, "b"} gives "a",
  // an empty line and "b".
  for (int64_t i = 1; i <= length; ++i) {
    velk::LuaValue word = list.Get(i);
    if (word.GetKind() == velk::LuaValue::Kind::String) words += word.AsString();
    words += '\n';
  }
  return words;
}

std::optional<LuaManager::Bytes> LuaManager::CustomLoaderMethod(const std::string& fileName) {
  const ScriptSource& source = Source();
  // rfind from position 0 tests for a prefix. Names that start with language_ come from the
  // built-in text callback and are returned as they are, in both modes and without decryption.
  if (fileName.rfind("language_", 0) == 0) {
    if (!source.loadBuiltinText) return std::nullopt;
    return source.loadBuiltinText(fileName);
  }
  if (!source.loadLua) return std::nullopt;
  bool bundleMode = source.isBundleMode && source.isBundleMode();
  if (bundleMode) {
    // The path is lowered while the second argument keeps its case: "Utility/ThaiWords" asks for
    // "luabyte/utility/thaiwords" with the name "Utility/ThaiWords". Outside bundle mode both
    // arguments are "Utility/ThaiWords.lua" and the bytes are not decrypted.
    auto bytes = source.loadLua("luabyte/" + UString::ToLowerFast(fileName), fileName);
    if (!bytes) return std::nullopt;
    return DecryptLua(*bytes);
  }
  return source.loadLua(fileName + ".lua", fileName + ".lua");
}

LuaManager::Bytes LuaManager::DecryptLua(const Bytes& encryptBytes) {
  // An empty script holds no cipher block, so it is returned as it is without calling the cipher.
  if (encryptBytes.empty()) return encryptBytes;
  return Crypt::AESDecrypt(encryptBytes, GameDefine::luaKey());
}
