/*
 * Forwards crash-reporter calls and the device id query to Java classes through `SDKManager`'s
 * static bridge calls, with no state kept here. Start-up steps take another path: they need a live
 * `SDKManager` instance, whose funnel log receives them.
 */
#include "sdk/crash_report_ins.h"

#include "engine/base/log.h"
#include "sdk/sdk_manager.h"

namespace {
constexpr const char* kEmptyUser = "emptyuser";

#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
// Follows `NDEBUG`, so a build with asserts compiled in starts the reporter in debug mode.
constexpr bool kDebugBuild = true;
#endif
}  // namespace

CrashReportIns& CrashReportIns::instance() {
  static CrashReportIns shared;
  return shared;
}

void CrashReportIns::InitCrashReport() {
  SDKManager::CallJavaFunc(kServiceClass, "setDebugMode", {kDebugBuild});
  SDKManager::CallJavaFunc(kServiceClass, "init", {GetAPPId(), GetAppKey()});
  SDKManager::CallJavaFunc(kServiceClass, "setReportThreshold", {kLevelAssert});
  SDKManager::CallJavaFunc(kServiceClass, "enableExceptionHandler");
  SDKManager::CallJavaFunc(kServiceClass, "log", {std::string("crash reporter started")});
}

void CrashReportIns::SetCrashReportUserId(const std::string& userId) {
  std::string id = userId;
  // Players without an id all share one placeholder, so their reports fall under the same user.
  if (id.empty()) {
    velk::LogWarning("获取的玩家id为空");
    id = kEmptyUser;
  }
  SDKManager::CallJavaFunc(kServiceClass, "setUserId", {id});
}

void CrashReportIns::SetCrashReportAppVersion(int32_t resVer) {
  SDKManager::CallJavaFunc(kServiceClass, "setSceneTag", {resVer});
}

void CrashReportIns::ReportException(const std::string& tag, const std::string& exp) {
  SDKManager::CallJavaFunc(kServiceClass, "reportException", {tag, exp, std::string()});
}

std::string CrashReportIns::GetAPPId() const { return VELK_CRASH_REPORT_APP_ID; }

std::string CrashReportIns::GetAppKey() const { return VELK_CRASH_REPORT_APP_KEY; }

std::string AnalyticsManager::GetDeviceId() {
  return SDKManager::CallJavaFuncWithReturn<std::string>(kDeviceIdClass, "getDeviceId");
}

void AnalyticsManager::ReportStartStep(const std::string& key) {
  TrackEvent(key);
  SDKManager* sdk = SDKManager::TryInstance();
  // Needs both the manager and its `GetClsSDK()` result; a step that comes earlier is logged at
  // debug level and not queued for later.
  if (!sdk || !sdk->GetClsSDK()) {
    velk::LogDebug("start step {} before the SDK layer started: no funnel record", key);
    return;
  }
  sdk->ReportFunnelLog(key);
}
