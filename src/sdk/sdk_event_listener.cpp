/*
 * Turns the platform's one-text messages into script events and drives the SDK layer's per-frame
 * work. A handler forwards its text unchanged, ignores it, or parses it into flags, numbers and
 * parts before sending an event. Two take another way: an account switch calls a script function
 * directly, and product answers go to SDKManager, which picks the event. Messages are dispatched
 * before the routines are stepped, so a routine sees what a message changed in the same frame.
 */
#include "sdk/sdk_event_listener.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "core/text/u_string.h"
#include "engine/base/log.h"
#include "engine/device/platform_bridge.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "sdk/sdk_manager.h"

namespace {

LuaEventManager& Events() { return *LuaEventManager::Instance(); }

void SendText(int32_t eventType, const std::string& text) {
  Events().SendEventToLua(eventType, std::vector<std::string>{text});
}

// Keeps empty parts and never returns an empty list: "a||b" split at '|' gives "a", "" and "b",
// and an empty text gives one empty part. Callers therefore check the number of parts.
std::vector<std::string> SplitAll(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

void SDKEventListener::Start() { GetSceneObject()->KeepAcrossSceneLoads(); }

void SDKEventListener::Update() {
  velk::PlatformBridge::Instance().DispatchMessages();
  SDKManager::Instance()->Tasks().Update();
}

// Without this hand-over, a live stepper and the listener would both step the same routines, twice
// a frame.
void SDKTaskStepper::Update() {
  // The listener steps the tasks once it exists; until then the configuration's host does.
  if (SDKManager::Instance()->ListenerObject()) return;
  SDKManager::Instance()->Tasks().Update();
}

// Only the exact text "1" is a success; any other text, an empty one included, reports a failed
// login.
void SDKEventListener::OnLoginFinish(const std::string& isSucceed) {
  Events().SendEventToLua(isSucceed == "1" ? LuaEventKey::OnLoginSucceed
                                           : LuaEventKey::OnLoginFail);
}

void SDKEventListener::OnSwitchAccount(const std::string&) {
  LuaManager::Instance()->CallLuaFunc("Game.LeaveGame", velk::LuaValueList{true});
}

void SDKEventListener::OnClickBtnBack(const std::string&) {
  Events().SendEventToLua(LuaEventKey::OnClickBtnReturn);
}

// The manager gets the token before the scripts hear of it.
void SDKEventListener::OnFetchFcmToken(const std::string& token) {
  SDKManager::Instance()->SetFcmToken(token);
  SendText(LuaEventKey::OnRecDevToken, token);
}

void SDKEventListener::OnQueriedPayProduct(const std::string& products) {
  SDKManager::Instance()->OnQueriedSkus(products);
}

void SDKEventListener::OnPaySucceed(const std::string& strParams) {
  SendText(LuaEventKey::OnSDKPaySuccess, strParams);
}

void SDKEventListener::OnPayFail(const std::string& errorCode) {
  SendText(LuaEventKey::OnSDKPayFail, errorCode);
}

void SDKEventListener::OnCustomerServiceNotify(const std::string& type) {
  int32_t value = 0;
  const char* end = type.data() + type.size();
  // The whole text must be a number that fits 32 bits: "12" is sent as 12, while "12a", "+5" and
  // an empty text are logged and dropped.
  auto [last, error] = std::from_chars(type.data(), end, value);
  if (error != std::errc() || last != end) {
    velk::LogError("OnCustomerServiceNotify: not an integer: {}", type);
    return;
  }
  Events().SendEventToLua(LuaEventKey::OnCustomerServiceNotify, static_cast<int64_t>(value));
}

void SDKEventListener::OnUploadFileRes(const std::string& res) {
  // Cuts at the first dash only, so the rest may hold dashes itself: "0-a-b" sends true and "a-b".
  // For "5-x" the scripts get false and the code "5"; the "x" is dropped.
  const size_t cut = res.find('-');
  if (cut == std::string::npos) {
    velk::LogError("OnUploadFileRes: no result code in {}", res);
    return;
  }
  const std::string code = res.substr(0, cut);
  if (code == "0") {
    Events().SendEventToLua(LuaEventKey::OnFileUploadedBySDK,
                            velk::LuaValueList{true, res.substr(cut + 1)});
  } else {
    Events().SendEventToLua(LuaEventKey::OnFileUploadedBySDK, velk::LuaValueList{false, code});
  }
}

void SDKEventListener::OnUploadFileResWithPath(const std::string& res) {
  const std::vector<std::string> parts = SplitAll(res, '|');
  if (parts.size() < 3) {
    velk::LogError("OnUploadFileResWithPath: fewer than three parts in {}", res);
    return;
  }
  // "0|u|p" sends true, "u", "p"; "7|u|p" sends false, "7", "p". Parts after the third are
  // ignored.
  const bool succeeded = parts[0] == "0";
  Events().SendEventToLua(LuaEventKey::OnFileUploadedBySDKWithPath,
                          velk::LuaValueList{succeeded, succeeded ? parts[1] : parts[0], parts[2]});
}

void SDKEventListener::OnUploadFileProgress(const std::string& param) {
  const std::vector<std::string> parts = SplitAll(param, '-');
  // Needs exactly one dash: "0.5-x" sends 0.5 and "x". Anything else is dropped without a log
  // line.
  if (parts.size() != 2) return;
  float progress = 0.0f;
  const char* end = parts[0].data() + parts[0].size();
  auto [last, error] = std::from_chars(parts[0].data(), end, progress);
  if (parts[0].empty() || error != std::errc() || last != end) return;
  Events().SendEventToLua(LuaEventKey::OnFileUploadProgress,
                          velk::LuaValueList{progress, parts[1]});
}

void SDKEventListener::OnShowPupLoginFail(const std::string&) {
  Events().SendEventToLua(LuaEventKey::OnSDKShowPupLoginFail);
}

void SDKEventListener::OnGetStoreCountryCode(const std::string& param) {
  SendText(LuaEventKey::OnSDKGetStoreCountryCode, param);
}

void SDKEventListener::OnInitGameCenter(const std::string&) {
  Events().SendEventToLua(LuaEventKey::OnGameCenterInit);
}
