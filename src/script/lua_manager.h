// The owner of the game's script state and the one door into the scripts for the compiled half:
// it makes the state, installs the loader through which every `require` finds its chunk, runs the
// entry chunk "main" and binds the functions of the entry table it returns, calls the per-frame
// entry with the unscaled frame time and runs the state's housekeeping about once a second.
// A module registered by the start-up state Login; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "core/time/timer.h"
#include "engine/base/delegate.h"
#include "engine/base/error.h"
#include "engine/lua/lua_runtime.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector_int.h"
#include "script/lua_value_to.h"

class LuaManager : public ModuleManager<LuaManager> {
 public:
  using Bytes = std::vector<uint8_t>;
  using ObjectArray = velk::LuaValueList;

  using StartDelegate = velk::Delegate<void()>;
  using EndDelegate = velk::Delegate<void(bool hotUpdate)>;
  using UpdateDelegate = velk::Delegate<void(float unscaledDeltaTime)>;
  using LanguageDelegate = velk::Delegate<std::string(const std::string& key)>;
  using GameLanguageDelegate = velk::Delegate<std::string()>;
  using HandleMsgDelegate = velk::Delegate<void(uint16_t num, std::span<const uint8_t> body)>;
  using HandleEventByteDelegate = velk::Delegate<void(int32_t id, std::span<const uint8_t> bytes)>;
  using HandleEventDelegate = velk::Delegate<void(int32_t id)>;
  using HandleEventDelegate1 = velk::Delegate<void(int32_t id, int64_t)>;
  using HandleEventDelegate2 = velk::Delegate<void(int32_t id, int64_t, int64_t)>;
  using HandleEventDelegate3 = velk::Delegate<void(int32_t id, int64_t, int64_t, int64_t)>;
  using HandleEventDelegate4 = velk::Delegate<void(int32_t id, int64_t, int64_t, int64_t, int64_t)>;
  using HandleEventDelegate5 = velk::Delegate<void(int32_t id, float)>;
  using HandleEventDelegate6 = velk::Delegate<void(int32_t id, float, float)>;
  using HandleEventDelegate7 = velk::Delegate<void(int32_t id, float, float, float)>;
  using HandleEventDelegate8 = velk::Delegate<void(int32_t id, float, float, float, float)>;
  using HandleEventDelegateStr =
      velk::Delegate<void(int32_t id, const std::vector<std::string>& strings)>;
  using HandleSpecialEventDelegate = velk::Delegate<void(int32_t id, const ObjectArray& objects)>;
  template <class R>
  using GetLuaParam = velk::Delegate<R(const std::string& name, const ObjectArray& args)>;
  using GetLuaIntParam = GetLuaParam<int32_t>;
  using GetLuaBoolParam = GetLuaParam<bool>;
  using GetLuaFloatParam = GetLuaParam<float>;
  using GetLuaStringParam = GetLuaParam<std::string>;
  using GetLuaVector2Param = GetLuaParam<velk::Vector2>;
  using GetLuaVector3Param = GetLuaParam<velk::Vector3>;
  using GetLuaVector2IntParam = GetLuaParam<velk::Vector2Int>;
  using GetLuaRectParam = GetLuaParam<velk::Rect>;

  /// Where chunks come from. The asset system installs it; tests fill it from memory.
  struct ScriptSource {
    /// The asset system is initialised.
    std::function<bool()> isReady;
    /// Chunks live in bundles (true) or as loose resources (false).
    std::function<bool()> isBundleMode;
    /// The bytes of the asset `assetName` in the bundle `bundlePath`; nothing when missing. The
    /// source releases what it loaded.
    std::function<std::optional<Bytes>(const std::string& bundlePath, const std::string& assetName)>
        loadLua;
    /// The bytes of a text asset in the built-in resources folder.
    std::function<std::optional<Bytes>(const std::string& name)> loadBuiltinText;
  };
  static void SetScriptSource(ScriptSource source);
  /// Tells whether the developer overlay is on; the application shell installs it.
  static inline std::function<bool()> isDebugOverlayOn;

  void Start() override;
  void End() override;
  void Tick(float deltaTime) override;
  void DebugGUI() override;

  /// A fresh state and the "Start" entry, without the module start.
  void ApplyNewLuaEnv();
  /// Ends the scripts and the state, then the module: `Instance` makes a fresh manager afterwards.
  void DestoryLua(bool hotUpdate);
  bool LuaEnvExist() const { return _luaEnv && _luaEnv->IsOpen(); }
  velk::LuaRuntime* Env() const { return _luaEnv.Get(); }

  /// Every result of the chunk; nothing without a state.
  std::optional<velk::LuaValueList> ExecuteScript(std::span<const uint8_t> scriptCode,
                                                  const std::string& chunkName);
  std::optional<velk::LuaValueList> LoadString(const std::string& callStr);
  /// Evaluates `funcName` (any expression, usually a dotted path) and calls the function it
  /// gives. Errors are logged and give nothing, as do a missing state and a non-function.
  std::optional<velk::LuaValueList> CallLuaFunc(const std::string& funcName,
                                                const velk::LuaValueList& params);
  /// The same, with the results written into `results` (emptied first), whose storage a caller
  /// that calls often keeps from call to call; false where `CallLuaFunc` gives nothing.
  bool CallLuaFuncInto(const std::string& funcName, std::span<const velk::LuaValue> params,
                       velk::LuaValueList& results);
  template <class T>
  T CallLuaFunc(const std::string& funcName, const velk::LuaValueList& params);

  int32_t CallLuaIntFunc(const std::string& funcName, const ObjectArray& param);
  bool CallLuaBoolFunc(const std::string& funcName, const ObjectArray& param);
  float CallLuaFloatFunc(const std::string& funcName, const ObjectArray& param);
  std::string CallLuaStringFunc(const std::string& funcName, const ObjectArray& param);
  velk::Vector2 CallLuaVector2Func(const std::string& funcName, const ObjectArray& param);
  velk::Rect CallLuaRectFunc(const std::string& funcName, const ObjectArray& param);
  velk::Vector2Int CallLuaVector2IntFunc(const std::string& funcName, const ObjectArray& param);
  velk::Vector3 CallLuaVector3Func(const std::string& funcName, const ObjectArray& param);

  /// The global `tableName` as T; T's default without a state.
  template <class T>
  T GetLuaGlobalTable(const std::string& tableName);
  /// A new table with element i under key i + 1; empty without a state.
  template <class T>
  velk::LuaTable ConvertArrayToLuaTable(const std::vector<T>& list);
  velk::LuaTable CreateNewLuaTable();
  std::optional<std::string> GetLuaLanguage(const std::string& key);
  std::optional<std::string> GetGameLanguage();
  int64_t GetLuaUsedMemorySize() const;
  void Collect();
  /// The Thai word list, one word a line.
  std::string LoadThaiDict();

  std::optional<Bytes> CustomLoaderMethod(const std::string& fileName);
  static Bytes DecryptLua(const Bytes& encryptBytes);

  void InitLuaEnv();
  void StartLuaScript();
  void SetLuaGlobalMacro();
  void DestroyLuaEnv();
  void InitLuaEditorHot() {}
  void UnloadEditorHot() {}

  /// Converts a script value to T as the typed calls do (tables through the binding layer).
  template <class T>
  T ToNative(const velk::LuaValue& value);

  const LanguageDelegate& FunLanguage() const { return _funLanguage; }
  void FunLanguage(LanguageDelegate value) { _funLanguage = std::move(value); }
  const GameLanguageDelegate& FunGameLanguage() const { return _funGameLanguage; }
  void FunGameLanguage(GameLanguageDelegate value) { _funGameLanguage = std::move(value); }
  const HandleMsgDelegate& FunHandleMsg() const { return _funHandleMsg; }
  void FunHandleMsg(HandleMsgDelegate value) { _funHandleMsg = std::move(value); }
  const HandleEventByteDelegate& FunHandleEventByte() const { return _funHandleEventByte; }
  void FunHandleEventByte(HandleEventByteDelegate v) { _funHandleEventByte = std::move(v); }
  const HandleEventDelegate& FunHandleEvent() const { return _funHandleEvent; }
  void FunHandleEvent(HandleEventDelegate value) { _funHandleEvent = std::move(value); }
  const HandleEventDelegate1& FunHandleEvent1() const { return _funHandleEvent1; }
  void FunHandleEvent1(HandleEventDelegate1 value) { _funHandleEvent1 = std::move(value); }
  const HandleEventDelegate2& FunHandleEvent2() const { return _funHandleEvent2; }
  void FunHandleEvent2(HandleEventDelegate2 value) { _funHandleEvent2 = std::move(value); }
  const HandleEventDelegate3& FunHandleEvent3() const { return _funHandleEvent3; }
  void FunHandleEvent3(HandleEventDelegate3 value) { _funHandleEvent3 = std::move(value); }
  const HandleEventDelegate4& FunHandleEvent4() const { return _funHandleEvent4; }
  void FunHandleEvent4(HandleEventDelegate4 value) { _funHandleEvent4 = std::move(value); }
  const HandleEventDelegate5& FunHandleEvent5() const { return _funHandleEvent5; }
  void FunHandleEvent5(HandleEventDelegate5 value) { _funHandleEvent5 = std::move(value); }
  const HandleEventDelegate6& FunHandleEvent6() const { return _funHandleEvent6; }
  void FunHandleEvent6(HandleEventDelegate6 value) { _funHandleEvent6 = std::move(value); }
  const HandleEventDelegate7& FunHandleEvent7() const { return _funHandleEvent7; }
  void FunHandleEvent7(HandleEventDelegate7 value) { _funHandleEvent7 = std::move(value); }
  const HandleEventDelegate8& FunHandleEvent8() const { return _funHandleEvent8; }
  void FunHandleEvent8(HandleEventDelegate8 value) { _funHandleEvent8 = std::move(value); }
  const HandleEventDelegateStr& FunHandleEventStr() const { return _funHandleEventStr; }
  void FunHandleEventStr(HandleEventDelegateStr value) { _funHandleEventStr = std::move(value); }
  const HandleSpecialEventDelegate& FunHandleSpecialEvent() const { return _funHandleSpecialEvent; }
  void FunHandleSpecialEvent(HandleSpecialEventDelegate v) {
    _funHandleSpecialEvent = std::move(v);
  }

  GetLuaIntParam FuncGetLuaInt;
  GetLuaBoolParam FuncGetLuaBool;
  GetLuaFloatParam FuncGetLuaFloat;
  GetLuaStringParam FuncGetLuaString;
  GetLuaVector2Param FuncGetLuaVector2;
  GetLuaVector3Param FuncGetLuaVector3;
  GetLuaVector2IntParam FuncGetLuaVector2Int;
  GetLuaRectParam FuncGetLuaRect;

 private:
  friend class ManagerBase<LuaManager>;
  LuaManager() = default;
  void BindEntries();
  void ClearEntries();
  /// The "End" entry, the cleared entries and the closed state, without ending the module.
  void EndScripts(bool hotUpdate);
  void DropWrappedClasses();

  velk::Ref<velk::LuaRuntime> _luaEnv;
  RepeatTimer _tickTimer{0.0f, 1.0f};
  velk::LuaTable _gameTable;
  StartDelegate _funStart;
  EndDelegate _funEnd;
  UpdateDelegate _funUpdate;
  LanguageDelegate _funLanguage;
  GameLanguageDelegate _funGameLanguage;
  HandleMsgDelegate _funHandleMsg;
  HandleEventByteDelegate _funHandleEventByte;
  HandleEventDelegate _funHandleEvent;
  HandleEventDelegate1 _funHandleEvent1;
  HandleEventDelegate2 _funHandleEvent2;
  HandleEventDelegate3 _funHandleEvent3;
  HandleEventDelegate4 _funHandleEvent4;
  HandleEventDelegate5 _funHandleEvent5;
  HandleEventDelegate6 _funHandleEvent6;
  HandleEventDelegate7 _funHandleEvent7;
  HandleEventDelegate8 _funHandleEvent8;
  HandleEventDelegateStr _funHandleEventStr;
  HandleSpecialEventDelegate _funHandleSpecialEvent;
};

namespace lua_manager_detail {
void LogCallFailed(const std::string& funcName);
}  // namespace lua_manager_detail

template <class T>
T LuaManager::ToNative(const velk::LuaValue& value) {
  return LuaValueTo<T>(_luaEnv.Get(), value);
}

template <class T>
T LuaManager::CallLuaFunc(const std::string& funcName, const velk::LuaValueList& params) {
  auto results = CallLuaFunc(funcName, params);
  if (!results) {
    lua_manager_detail::LogCallFailed(funcName);
    return T{};
  }
  if (results->empty() || results->front().IsNil()) return T{};
  try {
    return ToNative<T>(results->front());
  } catch (const velk::ArgumentError& error) {
    throw velk::CastError(error.what());
  } catch (const velk::OverflowError& error) {
    throw velk::CastError(error.what());
  }
}

template <class T>
T LuaManager::GetLuaGlobalTable(const std::string& tableName) {
  if (!LuaEnvExist()) return T{};
  return ToNative<T>(_luaEnv->Find(tableName));
}

template <class T>
velk::LuaTable LuaManager::ConvertArrayToLuaTable(const std::vector<T>& list) {
  if (!LuaEnvExist()) return {};
  velk::LuaTable table = _luaEnv->NewTable();
  for (size_t i = 0; i < list.size(); ++i) {
    table.Set(static_cast<int64_t>(i) + 1, velk::LuaValue(list[i]));
  }
  return table;
}
