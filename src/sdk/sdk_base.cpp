/*
 * Carries the game's SDK requests to the chosen platform SDK. QVTSDK turns nearly every request
 * into a static call on the bridge class through SDKManager, and NOSDK and the base class answer
 * on the spot, partly with events to the scripts. Login is the one flow with steps: it reads the
 * bridge's state and, while the bridge still starts, leaves a routine polling that calls Login
 * again. SetUserInfo has to run before role reports and uploads, which send the player id it
 * stores.
 */
#include "sdk/sdk_base.h"

#include <string>

#include "engine/base/log.h"
#include "engine/device/device.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "sdk/crash_report_ins.h"
#include "sdk/sdk_manager.h"

namespace {

constexpr const char* kBridge = QVTSDK::_qvtSDKBridgeClass;
constexpr const char* kDefaultLogicPkgName = "com.quorbit.tessik.gp";

// The numbers are the bridge's own, as getSDKInitState returns them, so they must not be
// renumbered.
enum class InitState : int32_t { Starting = 1, Initialising = 2, Ready = 3, Failed = 4 };

std::string BridgeString(const char* method) {
  return SDKManager::CallJavaFuncWithReturn<std::string>(kBridge, method);
}

void BridgeCall(const char* method, const std::vector<velk::BridgeValue>& args = {}) {
  SDKManager::CallJavaFunc(kBridge, method, args);
}

}  // namespace

void SDKBase::VisitWeb(const std::string& url) { velk::CurrentDevice().OpenUrl(url); }

void SDKBase::SetUserInfo(int64_t uid, int32_t serverGroup) {
  CrashReportIns::instance().SetCrashReportUserId(std::to_string(uid));
  // Stays 0 until this call; QVTSDK sends it with ReportRoleInfo and UploadFile.
  _playerUid = uid;
  _serverGroup = serverGroup;
}

void SDKBase::InitGameCenter() {
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnGameCenterInit);
}

void SDKBase::QuerySkus(const std::vector<std::string>& productIds) {
  // The ids are not used: the event goes out at once without products, so scripts waiting for an
  // answer are not left hanging.
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnQueriedProduct);
}

std::string NOSDK::GetAppToken() { return VELK_NOSDK_APP_TOKEN; }

void NOSDK::Login() { LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnLoginSucceed); }

std::string QVTSDK::GetAppId() { return BridgeString("getAppId"); }
std::string QVTSDK::GetAppUid() { return BridgeString("getAppUid"); }
std::string QVTSDK::GetAppToken() { return BridgeString("getAppToken"); }
std::string QVTSDK::GetOsVer() { return BridgeString("getOSVer"); }

std::string QVTSDK::GetLogicPkgName() {
  std::string name = BridgeString("getLogicPkgName");
  // An empty name counts as no answer. The desktop bridge returns one, so desktop builds get the
  // default package name.
  return name.empty() ? kDefaultLogicPkgName : name;
}

void QVTSDK::ShowCustomService(const std::string& msg) { BridgeCall("showCustomService", {msg}); }

void QVTSDK::ShowProtocolView() { BridgeCall("showProtocolView"); }

// A failed call yields 0, which matches no InitState: it ends the polling in IECheckInit and makes
// Login do nothing.
int32_t QVTSDK::ReadInitState() const {
  return SDKManager::CallJavaFuncWithReturn<int32_t>(kBridge, "getSDKInitState");
}

void QVTSDK::Login() {
  switch (static_cast<InitState>(ReadInitState())) {
    case InitState::Starting:
    case InitState::Initialising:
      // Login returns at once here; the routine takes over and the scripts hear nothing until the
      // state changes.
      SDKManager::Instance()->Tasks().Start(IECheckInit(), this);
      return;
    case InitState::Failed: {
      // The fail code is fetched only in this state and handed to the scripts as the event's
      // single parameter.
      std::string code = BridgeString("getSDKInitFailCode");
      LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnSDKInitFail,
                                                  std::vector<std::string>{code});
      return;
    }
    case InitState::Ready:
      // The login result arrives later through the listener, so customer service is set up without
      // waiting for it. The debug flag is sent before the set-up call.
      BridgeCall("login");
      BridgeCall("setCustomerServiceDebug", {IsServiceDebug()});
      BridgeCall("setUpCustomerService");
      return;
  }
  // An unknown state leaves login silent; the scripts may ask again.
}

velk::Routine QVTSDK::IECheckInit() {
  for (;;) {
    // The state is read before the first wait, so a bridge that has become ready costs no delay.
    // With readings 1, 2, 3 the routine waits twice, one second each, and then leaves the loop.
    const auto state = static_cast<InitState>(ReadInitState());
    if (state != InitState::Starting && state != InitState::Initialising) break;
    co_yield velk::WaitForSeconds{1.0f};
  }
  // Login reads the state afresh, so success, failure and unknown values are handled in one place.
  Login();
}

void QVTSDK::OpenAccount() { BridgeCall("switchOrLinkAccount"); }

void QVTSDK::ReportRoleInfo(int32_t type, const std::string& roleName, int32_t lv, int32_t vipLv,
                            int64_t createRoleTime) {
  // The bridge takes arguments by position, so this order is part of the contract. The player id
  // goes as text, the server group as a number.
  BridgeCall("reportRoleInfo",
             {type, std::to_string(_playerUid), roleName, _serverGroup, lv, vipLv, createRoleTime});
}

std::string QVTSDK::GetChannel() { return BridgeString("getChannel"); }
std::string QVTSDK::GetAndroidId() { return BridgeString("getAndroidID"); }
std::string QVTSDK::GetGoogleAid() { return BridgeString("getGoogleID"); }
std::string QVTSDK::GetDevModel() { return BridgeString("getDevModel"); }
std::string QVTSDK::GetClientIP() { return BridgeString("getIp"); }
std::string QVTSDK::GetCountry() { return BridgeString("getCountry"); }
std::string QVTSDK::GetLanguageCode() { return BridgeString("getLanguage"); }

void QVTSDK::QuerySkus(const std::vector<std::string>& productIds) {
  BridgeCall("queryPayProduct", {productIds});
}

void QVTSDK::Pay(const std::string& productId, const std::string& ext) {
  BridgeCall("pay", {productId, ext});
}

void QVTSDK::LogCustomEvent(const std::string& key, const std::string& token,
                            const std::vector<std::string>& param) {
  BridgeCall("report", {key, token, param});
}

void QVTSDK::LogWithRevenue(const std::string& name, const std::string& token,
                            const std::string& currency, double revenue,
                            const std::vector<std::string>& param) {
  BridgeCall("reportWithRevenue", {name, token, currency, revenue, param});
}

void QVTSDK::SendClientLog(const std::string& eventName, const std::vector<std::string>& keys,
                           const std::vector<std::string>& values) {
  BridgeCall("sendClientLog", {eventName, keys, values});
}

void QVTSDK::SetSDKLanguage(const std::string& code) { BridgeCall("setSDKLanguage", {code}); }

void QVTSDK::VisitWeb(const std::string& url) { BridgeCall("visitWeb", {url}); }

void QVTSDK::UploadFile(const std::string& path) { BridgeCall("uploadFile", {path, _playerUid}); }

bool QVTSDK::IsBindAnyOne(int32_t bindType) {
  return SDKManager::CallJavaFuncWithReturn<bool>(kBridge, "isBindAnyOne");
}

bool QVTSDK::IsServiceDebug() const {
  const GameConfig* config = SDKManager::Instance()->Config();
  // Without a loaded configuration the edition is empty, which matches neither name, so debug mode
  // is on. "TestGlobal" gives true as well, because whole names are compared.
  const std::string appType = config ? config->AppType : "";
  return appType != "Global" && appType != "Tsev";
}
