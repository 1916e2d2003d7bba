// The one channel through which the compiled half pushes things into the scripts: numbered events
// with a few fixed argument shapes ("HandleEvent") and the game server's packets ("HandleMsg").
// Every call is synchronous and goes straight to the entry that `LuaManager` bound; while none is
// bound the call does nothing and nothing is kept for later. Script errors reach the sender.
// A module with no state of its own; main thread only.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/lua/lua_value.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

struct NetReceivePackage;

class LuaEventManager : public ModuleManager<LuaEventManager> {
 public:
  void SendNetBytes(const NetReceivePackage& package);

  void SendEventToLua(int32_t eventType);
  void SendEventToLua(int32_t eventType, const std::vector<std::string>& param);
  void SendEventToLua(int32_t eventType, std::span<const uint8_t> bytes);
  void SendEventToLua(int32_t eventType, const velk::LuaValueList& param);
  /// A vector as an element of an argument list for the scripts; nil while no script state runs.
  static velk::LuaValue ScriptValue(velk::Vector2 value);
  static velk::LuaValue ScriptValue(velk::Vector3 value);
  /// One to four signed 64-bit integers.
  template <std::integral... P>
    requires(sizeof...(P) >= 1 && sizeof...(P) <= 4)
  void SendEventToLua(int32_t eventType, P... params) {
    SendIntegers(eventType, {static_cast<int64_t>(params)...});
  }
  /// One to four floats.
  template <std::floating_point... P>
    requires(sizeof...(P) >= 1 && sizeof...(P) <= 4)
  void SendEventToLua(int32_t eventType, P... params) {
    SendFloats(eventType, {static_cast<float>(params)...});
  }

 private:
  friend class ManagerBase<LuaEventManager>;
  LuaEventManager() = default;
  void SendIntegers(int32_t eventType, std::initializer_list<int64_t> values);
  void SendFloats(int32_t eventType, std::initializer_list<float> values);
};
