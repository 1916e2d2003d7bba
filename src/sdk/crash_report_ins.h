// Thin wrappers that keep the crash-reporting and analytics services behind plain names.
// `CrashReportIns` starts the crash reporter and tells it the player and the content version;
// `AnalyticsManager` names the start-up funnel steps. The services are reached through the platform
// bridge. The crash-report app key is a secret of the service account and is never logged.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reflect/macros.h"

class CrashReportIns {
 public:
  static constexpr const char* kServiceClass = "com.velk.crash.CrashReport";
  /// The service's levels; entries at the threshold and above are reported on their own.
  static constexpr int32_t kLevelAssert = 4;

  static CrashReportIns& instance();

  void InitCrashReport();
  /// An empty id is sent as "emptyuser", with a warning.
  void SetCrashReportUserId(const std::string& userId);
  /// The content version, as the reports' scene tag.
  void SetCrashReportAppVersion(int32_t resVer);
  void ReportException(const std::string& tag, const std::string& exp);
  std::string GetAPPId() const;
  std::string GetAppKey() const;
};

class VELK_REFLECT AnalyticsManager {
 public:
  static constexpr const char* kDeviceIdClass = "com.velk.analytics.Analytics";

  static void Init(const std::string& channel) {}
  static void SetUserId(const std::string& userId) {}
  static void TrackEvent(const std::string& eventName) {}
  static void SetUserIdBySWSDK() {}
  static void SetUserInfo(const std::string& serverName, const std::string& userName,
                          int32_t level) {}
  /// The analytics service's id of this device.
  static std::string GetDeviceId();

  inline static std::string EVENT_KEY_START_SDK_INIT = "#1start_sdk_init";
  inline static std::string EVENT_KEY_START_SDK_SUCESS = "#1start_sdk_sucess";
  inline static std::string EVENT_KEY_START_DEVICE_PASS = "#1start_device_pass";
  inline static std::string EVENT_KEY_START_DEVICE_NOT_PASS = "#1start_device_not_pass";
  inline static std::string EVENT_KEY_START_CG_START = "#1start_cg_start";
  inline static std::string EVENT_KEY_START_CG_END = "#1start_cg_end";
  inline static std::string EVENT_KEY_START_LOAD_SHADER1_START = "#1start_load_shader1_start";
  inline static std::string EVENT_KEY_START_LOAD_SHADER1_END = "#1start_load_shader1_end";
  inline static std::string EVENT_KEY_START_SHOW_LOGIN = "#1start_show_login";
  inline static std::string EVENT_KEY_START_SERVER_CONNECT = "#1start_server_connect";
  inline static std::string EVENT_KEY_START_RES_DIFFERENT_VERSION = "#1start_res_different_version";
  inline static std::string EVENT_KEY_START_RES_SAME_VERSION = "#1start_res_same_version";
  inline static std::string EVENT_KEY_START_DOWNLOAD_FILEPATCH_SUCESS =
      "#1start_download_filepatch_sucess";
  inline static std::string EVENT_KEY_START_DOWNLOAD_RES_START = "#1start_download_res_start";
  inline static std::string EVENT_KEY_START_DOWNLOAD_RES_END = "#1start_download_res_end";
  inline static std::string EVENT_KEY_START_LOGIN_SUCESS = "#1start_login_sucess";
  inline static std::string EVENT_KEY_START_LOAD_SHADER2 = "#1start_load_shader2";
  inline static std::string EVENT_KEY_START_LOAD_SHOOT_RES = "#1start_load_shoot_res";
  inline static std::string EVENT_KEY_START_LOAD_SHOOT_RES_END = "#1start_load_shoot_res_end";

  /// `TrackEvent`, then the funnel record through `SDKManager::ReportFunnelLog`.
  VELK_NATIVE static void ReportStartStep(const std::string& key);

 private:
  inline static bool _setUserId = false;
};
