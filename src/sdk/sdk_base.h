// The SDK kinds: `SDKBase` is the contract between the SDK layer and one platform SDK, with a
// harmless answer for most requests; `NOSDK` serves builds without a platform SDK and `QVTSDK`
// talks to the publisher's bridge class. `SDKManager` creates one kind at start and owns it;
// answers that arrive later come back through the listener object, not through these classes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT SDKBase : public velk::Object {
 public:
  virtual void Init() = 0;
  virtual std::string GetAppId() = 0;
  virtual std::string GetAppUid() = 0;
  virtual std::string GetAppToken() = 0;
  virtual std::string GetOsVer() { return ""; }
  /// Opens `url` in the system browser.
  virtual void VisitWeb(const std::string& url);
  virtual void ShowFAQ() = 0;
  virtual void ShowCustomService(const std::string& msg) = 0;
  virtual void ShowProtocolView() {}
  virtual void SetSDKLanguage(const std::string& code) {}
  virtual void Login() = 0;
  virtual void OpenAccount() {}
  /// Hands the player id to the crash reporter and keeps both values for later reports.
  virtual void SetUserInfo(int64_t uid, int32_t serverGroup);
  virtual void ReportRoleInfo(int32_t type, const std::string& roleName, int32_t lv, int32_t vipLv,
                              int64_t createRoleTime) {}
  virtual std::string GetAndroidId() { return ""; }
  virtual std::string GetGoogleAid() { return ""; }
  virtual std::string GetDevModel() { return ""; }
  virtual std::string GetCountry() { return "CN"; }
  virtual std::string GetChannel() { return "xxx-inner_test-xxx"; }
  virtual std::string GetClientIP() { return "0.0.0.0"; }
  virtual std::string GetLanguageCode() { return "zh_CN"; }
  virtual std::string GetIDFA() { return ""; }
  virtual std::string GetLogicPkgName() { return ""; }
  virtual void GetStoreCountryCode() {}
  virtual bool IsBindAnyOne(int32_t bindType) { return false; }
  /// Tells the scripts at once that the game centre is ready.
  virtual void InitGameCenter();
  virtual bool IsIAPInit() { return _isIAPInited; }
  /// Answers with an empty product event; kinds with a store answer through the listener.
  virtual void QuerySkus(const std::vector<std::string>& productIds);
  virtual void Pay(const std::string& productId, const std::string& ext) {}
  virtual void LogCustomEvent(const std::string& key, const std::string& token,
                              const std::vector<std::string>& param) {}
  virtual void LogWithRevenue(const std::string& name, const std::string& token,
                              const std::string& currency, double revenue,
                              const std::vector<std::string>& param) {}
  virtual void SendClientLog(const std::string& eventName, const std::vector<std::string>& keys,
                             const std::vector<std::string>& values) {}
  virtual void UploadFile(const std::string& path) {}

  int64_t GetUserUid() const { return _playerUid; }
  VELK_PROPERTY int32_t GetServerGroup() const { return _serverGroup; }
  VELK_PROPERTY void SetServerGroup(int32_t value) { _serverGroup = value; }
  VELK_PROPERTY bool GetIsIAPInited() const { return _isIAPInited; }
  VELK_PROPERTY void SetIsIAPInited(bool value) { _isIAPInited = value; }
  bool IsInited() const { return _isInited; }

 protected:
  void MarkInited() {
    _isInited = true;
    _isIAPInited = true;
  }

  int64_t _playerUid = 0;
  int32_t _serverGroup = 0;

 private:
  bool _isInited = false;
  bool _isIAPInited = false;
};

/// The kind for builds without a platform SDK: fixed answers, and a login that succeeds at once.
class VELK_REFLECT NOSDK : public SDKBase {
 public:
  void Init() override { MarkInited(); }
  std::string GetAppId() override { return "nosdk"; }
  std::string GetAppUid() override { return ""; }
  std::string GetAppToken() override;
  void ShowFAQ() override {}
  void ShowCustomService(const std::string& msg) override {}
  void Login() override;
};

/// The publisher's platform SDK, reached through the static methods of its bridge class. Failed
/// calls are logged and answered with zero values.
class VELK_REFLECT QVTSDK : public SDKBase {
 public:
  VELK_NATIVE static constexpr const char* _qvtSDKBridgeClass = "com.velk.qvtsdk.QVTSDKBridge";

  void Init() override { MarkInited(); }
  std::string GetAppId() override;
  std::string GetAppUid() override;
  std::string GetAppToken() override;
  std::string GetOsVer() override;
  std::string GetLogicPkgName() override;
  void ShowFAQ() override {}
  void ShowCustomService(const std::string& msg) override;
  void ShowProtocolView() override;
  /// Logs in when the bridge is ready; while it still starts, asks again once a second.
  void Login() override;
  void OpenAccount() override;
  void ReportRoleInfo(int32_t type, const std::string& roleName, int32_t lv, int32_t vipLv,
                      int64_t createRoleTime) override;
  std::string GetChannel() override;
  std::string GetAndroidId() override;
  std::string GetGoogleAid() override;
  std::string GetIDFA() override { return ""; }
  std::string GetDevModel() override;
  std::string GetClientIP() override;
  std::string GetCountry() override;
  std::string GetLanguageCode() override;
  void QuerySkus(const std::vector<std::string>& productIds) override;
  void Pay(const std::string& productId, const std::string& ext) override;
  void LogCustomEvent(const std::string& key, const std::string& token,
                      const std::vector<std::string>& param) override;
  void LogWithRevenue(const std::string& name, const std::string& token,
                      const std::string& currency, double revenue,
                      const std::vector<std::string>& param) override;
  void SendClientLog(const std::string& eventName, const std::vector<std::string>& keys,
                     const std::vector<std::string>& values) override;
  void SetSDKLanguage(const std::string& code) override;
  void VisitWeb(const std::string& url) override;
  void UploadFile(const std::string& path) override;
  void GetStoreCountryCode() override {}
  bool IsBindAnyOne(int32_t bindType) override;

  /// Customer service runs in debug mode for every edition but "Global" and "Tsev".
  bool IsServiceDebug() const;

 private:
  int32_t ReadInitState() const;
  velk::Routine IECheckInit();
};
