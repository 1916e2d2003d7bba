// The single entry to the platform SDK layer. It holds the game configuration, picks the SDK kind
// from it, creates the hidden listener object that receives the platform's answers, forwards the
// scripts' requests to the kind and calls the platform's classes for the device services. Created
// on first access and kept for the whole process. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/routine.h"
#include "engine/device/platform_bridge.h"
#include "engine/gfx/texture.h"
#include "engine/lua/lua_value.h"
#include "engine/reflect/macros.h"
#include "sdk/game_config.h"
#include "sdk/sdk_base.h"

namespace velk {
class Component;
class SceneObject;
}  // namespace velk

class VELK_REFLECT SDKManager : public ManagerBase<SDKManager> {
 public:
  VELK_NATIVE static constexpr const char* velkSDKClass = "com.velk.velksdk.VelkSDK";
  VELK_NATIVE static constexpr const char* kBgAudioKeeperClass = "com.velk.velksdk.BgAudioKeeper";
  VELK_NATIVE static constexpr const char* kNotchClass = "com.velk.notch.NotchUtils";
  /// The platform's player class, whose static field "currentActivity" is the running activity.
  VELK_NATIVE static constexpr const char* kPlayerClass = "com.velk.player.VelkPlayer";
  VELK_NATIVE static constexpr int32_t kFunnelFieldCount = 21;

  /// Loads the game configuration, stepped by `host`'s object; `onComplete` runs once a record is
  /// in place.
  void InitGameConfig(velk::Component* host, velk::Delegate<void()> onComplete);
  /// Null until a load has finished, and while a later one runs.
  VELK_NATIVE GameConfig* Config() const { return _gameConfig.get(); }
  /// A copy of the loaded record for the scripts, nil while there is none.
  VELK_PROPERTY std::optional<GameConfig> GetGameConfig() const;
  VELK_NATIVE void SaveGameConfig();
  std::string GetCdnUrl() const;
  void ChangeCDN();
  /// Re-reads the packaged copy and takes only its content URLs.
  VELK_NATIVE void LoadGameConfigInApp();
  /// A content server that every loaded configuration uses in place of its own URLs (the
  /// program's "--server" option, for development); empty keeps the configured ones.
  VELK_NATIVE static void SetContentServerOverride(std::string url);

  void Init();
  VELK_NATIVE void LoadSDK(ESDKType type);
  VELK_PROPERTY VELK_NAME("sdkType") ESDKType GetSdkType() const { return _sdkType; }
  VELK_PROPERTY SDKBase* GetClsSDK() const { return _clsSDK.Get(); }
  VELK_PROPERTY void SetClsSDK(SDKBase* sdk) { _clsSDK = velk::Ref<SDKBase>(sdk); }
  VELK_PROPERTY VELK_NAME("isSdkLogin") bool GetIsSdkLogin() const {
    return _sdkType != ESDKType::NOSDK;
  }
  VELK_PROPERTY bool GetShowLangKey() const { return _showLangKey; }
  VELK_PROPERTY void SetShowLangKey(bool value) { _showLangKey = value; }

  void Login();
  void SetUserInfo(int64_t uid, int32_t serverGroup);
  void OpenAccount();
  bool IsBindAnyOne(int32_t bindType);
  void InitGameCenter();
  VELK_PROPERTY VELK_NAME("playerUid") int64_t GetPlayerUid() const;

  VELK_PROPERTY bool GetIsIAPInit() const;
  void QuerySkus(const std::vector<std::string>& productIds);
  void Pay(const std::string& productId, const std::string& ext);
  /// The store's product answer: an "error-" text is a failed query.
  VELK_NATIVE void OnQueriedSkus(const std::string& products);

  void ShowFaq();
  void ShowCustomService(const std::string& msg);
  void ShowProtocolView();
  /// With `useDefault` the URL opens in the system browser, otherwise through the SDK kind.
  void VisitWeb(const std::string& url, bool useDefault);
  void SetSDKLanguage(const std::string& code);
  void GetStoreCountryCode();

  void ReportRoleInfo(int32_t type, const std::string& roleName, int32_t lv, int32_t vipLv,
                      int64_t createRoleTime);
  /// Null entries of `param` become "" (in the caller's list too), then the event is forwarded.
  void LogCustomEvent(const std::string& key, const std::string& token,
                      VELK_REF std::vector<std::string>& param);
  /// `revenue` is in hundredths of the currency unit.
  void LogWithRevenue(const std::string& name, const std::string& token,
                      const std::string& currency, double revenue,
                      VELK_REF std::vector<std::string>& param);
  void SendClientLog(const std::string& eventName, const std::vector<std::string>& keys,
                     const std::vector<std::string>& values);
  /// Fills the funnel record for `actionType` and sends it as the client log "client_funnel".
  void ReportFunnelLog(const std::string& actionType);
  /// Stores `val` at `index` (0 to 20) of the funnel record.
  void SetFunnelValue(int32_t index, const std::string& val);
  /// The publisher's id of the game (a build setting), as decimal digits.
  VELK_NATIVE static std::string FunnelGameId();
  /// The current UTC time as "yyyy-MM-dd HH:mm:ss".
  VELK_NATIVE static std::string GetEventTime();
  /// A new random GUID in its 36-character form.
  VELK_NATIVE static std::string GetEventId();
  VELK_NATIVE const std::array<std::string, kFunnelFieldCount>& FunnelKeys() const;
  VELK_NATIVE const std::array<std::string, kFunnelFieldCount>& FunnelValues() const {
    return _funnelValues;
  }

  VELK_PROPERTY VELK_NAME("appId") std::string GetAppId() const;
  VELK_PROPERTY VELK_NAME("appUid") std::string GetAppUid() const;
  VELK_PROPERTY VELK_NAME("appToken") std::string GetAppToken() const;
  VELK_PROPERTY VELK_NAME("appChannel") std::string GetAppChannel() const;
  VELK_PROPERTY VELK_NAME("country") std::string GetCountry() const;
  VELK_PROPERTY VELK_NAME("androidId") std::string GetAndroidId() const;
  VELK_PROPERTY VELK_NAME("googleAid") std::string GetGoogleAid() const;
  VELK_PROPERTY VELK_NAME("devModel") std::string GetDevModel() const;
  VELK_PROPERTY VELK_NAME("osInfo") std::string GetOsInfo() const;
  VELK_PROPERTY VELK_NAME("clientIP") std::string GetClientIP() const;
  VELK_PROPERTY VELK_NAME("languageCode") std::string GetLanguageCode() const;
  VELK_PROPERTY VELK_NAME("idfa") std::string GetIdfa() const;
  VELK_PROPERTY VELK_NAME("logicPkgName") std::string GetLogicPkgName() const;
  std::string GetAndroidVersion() const;

  void UploadFile(const std::string& path);

  VELK_PROPERTY VELK_NAME("pushToken") std::string GetPushToken() const { return _fcmToken; }
  VELK_NATIVE void SetFcmToken(const std::string& token) { _fcmToken = token; }
  void QueryFcmToken();
  int32_t GetPushPermissionState();
  void RequestNotificationPermission();
  void JumpAndroidPushSet();
  void PushNotification(const std::string& title, const std::string& content, int32_t time,
                        bool repeat);
  void ClearAllPushMsg();

  /// Vibrates for `time` milliseconds at `amp` (0 to 1) when vibration is allowed.
  void VibrateOnce(int64_t time, float amp);
  VELK_PROPERTY VELK_NAME("canVibrate") bool GetCanVibrate() const { return _canVibrate; }
  /// Also stores the preference "CanVibrate".
  VELK_PROPERTY VELK_NAME("canVibrate") void SetCanVibrate(bool value);
  /// The notch height in pixels, 0 without one. Platform failures reach the caller.
  int32_t GetDeviceSafeArea();
  VELK_NATIVE double GetRemainStorage();
  int32_t GetAndroidApiLv();
  void EnableNetKeepAlive(bool enable);
  VELK_NATIVE void OnAppPause(bool paused);
  void GoReview();
  void QuitGame();
  void RestartApp() {}
  VELK_PROPERTY bool GetIsSimulator() const;
  /// 1 on Android, 0 on iPhone, -1 elsewhere.
  VELK_PROPERTY VELK_NAME("runPlatform") int32_t GetRunPlatform() const;
  VELK_PROPERTY VELK_NAME("runPlatformStr") std::string GetRunPlatformStr() const;
  VELK_PROPERTY VELK_NAME("isDebugVersion") bool GetIsDebugVersion() const { return false; }

  /// What a script may hand to a web request to get it back with the answer.
  using WebUserData = std::variant<std::monostate, bool, int64_t, double, std::string>;
  /// Lets the user pick an image; a loaded one reaches the scripts as event 9167.
  void GetImgFromGallery(int32_t maxSize, const std::string& title, const std::string& mime);
  /// Lets the user pick an image; its path is kept under "OnGetGalleryImgPath" + `getType` and
  /// reaches the scripts as event 9175.
  void GetImgPathFromGallery(const std::string& getType, const std::string& title,
                             const std::string& mime);
  /// The image at `path` as a readable texture no larger than `maxSize` a side, or null.
  velk::Ref<velk::Texture2D> LoadImageAtPath(const std::string& path, int32_t maxSize);
  /// 0 denied, 1 granted, 2 should ask; `permissionType` 0 read, 1 write; `mediaType` bits 1 image,
  /// 2 video, 4 audio.
  int32_t GetGalleryPermission(int32_t permissionType, int32_t mediaType);
  /// The answer reaches the scripts as event 9168.
  void RequestGalleryPermission(int32_t permissionType, int32_t mediaType);
  void OpenGalleryPermissionSetting();
  /// Adds the developer's remote listener to the listener object unless it carries one.
  void AddRemoteDebug();

  /// The photo-gallery service as the platform bridge reaches it.
  VELK_NATIVE static constexpr const char* kGalleryClass = "com.velk.gallery.Gallery";

  /// Starts a request whose answer reaches the scripts as event 9156 with `userData`.
  void SendWebRequest(int32_t requestCode, const std::string& url, const std::string& content,
                      bool isGet, const WebUserData& userData);
  /// The request as a routine; `cb` (may be empty) gets the text and the success flag.
  VELK_NATIVE velk::Routine SendRequest(int32_t requestCode, std::string url, std::string content,
                                        bool isGet, velk::LuaValue userData,
                                        std::function<void(const std::string&, bool)> cb);

  /// Calls the static method `funcName` of the platform class on a fresh instance; failures are
  /// logged as "callSdk error:" and swallowed.
  VELK_NATIVE static void CallJavaFunc(const std::string& className, const std::string& funcName,
                                       const std::vector<velk::BridgeValue>& args = {});
  VELK_NATIVE static void CallJavaFunc(const std::string& funcName,
                                       const std::vector<velk::BridgeValue>& args = {}) {
    CallJavaFunc(velkSDKClass, funcName, args);
  }
  /// The same with a result; failures give T's zero value.
  template <class T>
  VELK_NATIVE static T CallJavaFuncWithReturn(const std::string& className,
                                              const std::string& funcName,
                                              const std::vector<velk::BridgeValue>& args = {}) {
    velk::BridgeValue result;
    if (!CallBridge(className, funcName, args, result)) return T{};
    try {
      return velk::BridgeAs<T>(result);
    } catch (const velk::BridgeError& error) {
      LogCallFailure(error.what());
      return T{};
    }
  }
  template <class T>
  VELK_NATIVE static T CallJavaFuncWithReturn(const std::string& funcName,
                                              const std::vector<velk::BridgeValue>& args = {}) {
    return CallJavaFuncWithReturn<T>(velkSDKClass, funcName, args);
  }

  /// Routines of the SDK layer (configuration load, login checks, web requests); stepped by the
  /// components that host them.
  VELK_NATIVE velk::RoutineRunner& Tasks() { return _tasks; }
  /// The listener object, null before `Init`.
  VELK_NATIVE velk::SceneObject* ListenerObject() const;

 private:
  friend class ManagerBase<SDKManager>;
  SDKManager();

  static bool CallBridge(const std::string& className, const std::string& funcName,
                         const std::vector<velk::BridgeValue>& args, velk::BridgeValue& result);
  static void LogCallFailure(const std::string& message);
  /// Deletes the sandbox when the application version changed since it was last kept.
  void CheckAppVersion(bool logClear);
  velk::Routine LoadGameConfig(velk::Delegate<void()> onComplete);
  /// The sandbox copy, when there is one and it parses.
  std::unique_ptr<GameConfig> LoadGameConfigInSandBox() const;
  void RefreshHeadData(const std::string& actionType);

  bool _isInited = false;
  velk::Weak<velk::SceneObject> _goListener;
  bool _canVibrate = true;
  ESDKType _sdkType = ESDKType::NOSDK;
  velk::Ref<SDKBase> _clsSDK;
  bool _showLangKey = false;
  int32_t _urlIndex = 0;
  std::unique_ptr<GameConfig> _gameConfig;
  static inline std::string _contentServerOverride;
  std::string _fcmToken;
  std::array<std::string, kFunnelFieldCount> _funnelValues;
  std::shared_ptr<velk::BridgeObject> _currentActivity;
  bool _hasKeeper = false;
  velk::RoutineRunner _tasks;
};
