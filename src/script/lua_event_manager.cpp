/*
 * Forwards events and network packets to the script functions that LuaManager has bound, choosing
 * the delegate by the shape of the arguments. Each send looks the manager up first and does
 * nothing when there is none. The integer and float templates funnel into SendIntegers and
 * SendFloats, which pick the delegate by the number of values.
 */
#include "script/lua_event_manager.h"

#include "engine/lua/lua_convert.h"
#include "engine/lua/lua_runtime.h"
#include "net/net_package.h"
#include "script/lua_manager.h"

namespace {

// A fresh look-up on every call finds a manager made anew after a script restart.
LuaManager* Scripts() { return LuaManager::TryInstance(); }

// A described value crosses as a copy held by the state, so it needs one.
template <class T>
velk::LuaValue ValueInState(const T& value) {
  LuaManager* lua = Scripts();
  velk::LuaRuntime* env = lua ? lua->Env() : nullptr;
  lua_State* state = env ? env->State() : nullptr;
  if (!state) return {};
  // Push puts the value on top of the stack, FromStack takes hold of it there, and Pop restores
  // the earlier height; without the pop, each call would leave an entry behind.
  velk::LuaConvert<T>::Push(state, value);
  velk::LuaValue held = velk::LuaValue::FromStack(state, -1);
  velk::lua_detail::Pop(state, 1);
  return held;
}

}  // namespace

velk::LuaValue LuaEventManager::ScriptValue(velk::Vector2 value) { return ValueInState(value); }

velk::LuaValue LuaEventManager::ScriptValue(velk::Vector3 value) { return ValueInState(value); }

void LuaEventManager::SendNetBytes(const NetReceivePackage& package) {
  if (LuaManager* lua = Scripts()) lua->FunHandleMsg()(package.Num, package.BytesData);
}

void LuaEventManager::SendEventToLua(int32_t eventType) {
  if (LuaManager* lua = Scripts()) lua->FunHandleEvent()(eventType);
}

void LuaEventManager::SendEventToLua(int32_t eventType, const std::vector<std::string>& param) {
  if (LuaManager* lua = Scripts()) lua->FunHandleEventStr()(eventType, param);
}

void LuaEventManager::SendEventToLua(int32_t eventType, std::span<const uint8_t> bytes) {
  if (LuaManager* lua = Scripts()) lua->FunHandleEventByte()(eventType, bytes);
}

void LuaEventManager::SendEventToLua(int32_t eventType, const velk::LuaValueList& param) {
  if (LuaManager* lua = Scripts()) lua->FunHandleSpecialEvent()(eventType, param);
}

// The header's template admits one to four values, so default means four and v[3] exists. Sending
// 7, 8, 9 has size 3 and goes to FunHandleEvent3 with v[0] = 7, v[1] = 8 and v[2] = 9.
void LuaEventManager::SendIntegers(int32_t eventType, std::initializer_list<int64_t> values) {
  LuaManager* lua = Scripts();
  if (!lua) return;
  const int64_t* v = values.begin();
  switch (values.size()) {
    case 1:
      return lua->FunHandleEvent1()(eventType, v[0]);
    case 2:
      return lua->FunHandleEvent2()(eventType, v[0], v[1]);
    case 3:
      return lua->FunHandleEvent3()(eventType, v[0], v[1], v[2]);
    default:
      return lua->FunHandleEvent4()(eventType, v[0], v[1], v[2], v[3]);
  }
}

// The float delegates are numbered by the count of values plus 4, so two floats go to
// FunHandleEvent6.
void LuaEventManager::SendFloats(int32_t eventType, std::initializer_list<float> values) {
  LuaManager* lua = Scripts();
  if (!lua) return;
  const float* v = values.begin();
  switch (values.size()) {
    case 1:
      return lua->FunHandleEvent5()(eventType, v[0]);
    case 2:
      return lua->FunHandleEvent6()(eventType, v[0], v[1]);
    case 3:
      return lua->FunHandleEvent7()(eventType, v[0], v[1], v[2]);
    default:
      return lua->FunHandleEvent8()(eventType, v[0], v[1], v[2], v[3]);
  }
}
