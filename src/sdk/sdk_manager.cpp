/*
 * Holds the game configuration, the chosen SDK object and the link to the platform, and offers
 * them through one shared manager. InitGameConfig comes first and loads the configuration in a
 * routine. Init then needs that configuration to choose the SDK object, to which account, payment
 * and logging calls are forwarded, and it creates the listener that steps the routines from then
 * on. Platform methods called by name through CallBridge have their bridge errors logged, not
 * thrown. Web requests run as routines too and answer with a script event.
 */
#include "sdk/sdk_manager.h"

#include <algorithm>
#include <utility>

#include "assets/bundles/asset_bundle_manager.h"
#include "assets/facade/res_manager.h"
#include "assets/patch/patch_helper.h"
#include "assets/patch/patch_manager.h"
#include "assets/system/asset_path_helper.h"
#include "core/io/u_file.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/base/clock.h"
#include "engine/base/convert.h"
#include "engine/base/guid.h"
#include "engine/base/log.h"
#include "engine/device/device.h"
#include "engine/gfx/device.h"
#include "engine/io/http.h"
#include "engine/io/stores.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "sdk/crash_report_ins.h"
#include "sdk/desktop_platform.h"
#include "sdk/push_manager.h"
#include "sdk/sdk_event_listener.h"

namespace {

constexpr const char* kConfigFileName = "gameconfig.txt";
constexpr const char* kCacheAppVerKey = "CacheAppVer";
constexpr int32_t kPushSettingsChannel = 1001;
constexpr std::chrono::seconds kWebRequestTimeout{10};

// The position is the contract: RefreshHeadData fills its values in this same order, and callers
// of SetFunnelValue address fields by index, for example 9 for "device_ext" and 15 for "open_id".
// A new or moved field has to change here and there together.
const std::array<std::string, SDKManager::kFunnelFieldCount> kFunnelKeys = {
    "log_type",   "version",     "event_time",   "event_id",   "game_id", "pkg",
    "idfa",       "android_id",  "google_aid",   "device_ext", "ip",      "os",
    "os_version", "app_version", "device_model", "open_id",    "role_id", "server_id",
    "build_no",   "action_type", "trigger_time"};

std::string SandboxConfigPath() {
  return Velk::Res::AssetPathHelper::MakePersistentLoadPath(kConfigFileName);
}

/// The packaged copy as a URL: that folder may be reachable only through requests.
std::string PackagedConfigUrl() {
  using Velk::Res::AssetPathHelper;
  return "file://" + AssetPathHelper::ConvertToStreamingWWWPath(
                         AssetPathHelper::MakeStreamingLoadPath(kConfigFileName));
}

/// Waits for a request, advancing the main thread's transfers each frame.
velk::WaitUntil RequestDone(const std::shared_ptr<velk::HttpRequest>& request) {
  // The predicate holds its own shared pointer, so the request stays alive over the frames of
  // waiting. Without the Poll call the wait would depend on something else advancing the transfer.
  return velk::WaitUntil{[request] {
    velk::HttpClient::Instance().Poll();
    return request->IsDone();
  }};
}

using BridgeList = std::vector<velk::BridgeValue>;

/// Phones answer through their own classes; everywhere else the development answers stand in.
void EnsurePlatformAnswers() {
#ifndef __ANDROID__
  DesktopPlatform::EnsureRegistered();
#endif
}

}  // namespace

// The callbacks look the manager up on each call instead of capturing `this`, so they hold no
// pointer that could outlive it. Without a manager or a configuration, the versions read as 0 and
// an empty list.
SDKManager::SDKManager() {
  // The patcher reads and saves the content versions of the configuration this manager holds.
  Velk::Res::Patch::PatchManager::SetVersionStore({
      .resourceVersion =
          [] {
            const SDKManager* sdk = SDKManager::TryInstance();
            return sdk && sdk->Config() ? sdk->Config()->ResourceVersion : 0;
          },
      .seasonVersions =
          [] {
            const SDKManager* sdk = SDKManager::TryInstance();
            return sdk && sdk->Config() ? sdk->Config()->SeasonVersion : std::vector<int32_t>();
          },
      .save =
          [](int32_t resourceVersion, std::vector<int32_t> seasonVersions) {
            SDKManager* sdk = SDKManager::TryInstance();
            // With no configuration there is nothing to write the versions into, so the save is
            // dropped.
            if (!sdk || !sdk->Config()) return;
            sdk->Config()->ResourceVersion = resourceVersion;
            sdk->Config()->SeasonVersion = std::move(seasonVersions);
            // Written to disk at once, so that the next start reads the versions just set.
            sdk->SaveGameConfig();
          },
      .tagAppVersion =
          [](int32_t resourceVersion) {
            CrashReportIns::instance().SetCrashReportAppVersion(resourceVersion);
          },
  });
}

// Hands out a copy: changing it doesn't affect the configuration held here.
std::optional<GameConfig> SDKManager::GetGameConfig() const {
  if (!_gameConfig) return std::nullopt;
  return *_gameConfig;
}

// The version check runs before the load, so that a changed app version clears the sandbox before
// LoadGameConfigInSandBox reads from it. Without a host object no stepper is added, and the
// routine then advances only if something else updates the tasks.
void SDKManager::InitGameConfig(velk::Component* host, velk::Delegate<void()> onComplete) {
  // Zip entry names are always read as UTF-8 here, so there is no code page to set.
  CheckAppVersion(false);
  velk::SceneObject* object = host ? host->GetSceneObject() : nullptr;
  // The lookup keeps a repeated call from adding a second stepper to the same object, which would
  // step the routines twice a frame.
  if (object && !object->GetComponent<SDKTaskStepper>()) object->AddComponent<SDKTaskStepper>();
  _tasks.Start(LoadGameConfig(std::move(onComplete)), host);
}

// Tries the sandbox copy, then the packaged one, then the built-in default, so `_gameConfig` is
// set whenever `onComplete` runs. Only the packaged copy needs a request; with a usable sandbox
// copy the routine never yields. The delegate is taken by value because it must survive the wait.
velk::Routine SDKManager::LoadGameConfig(velk::Delegate<void()> onComplete) {
  _gameConfig = LoadGameConfigInSandBox();
  if (!_gameConfig) {
    const std::string url = PackagedConfigUrl();
    // The usual way on a first start: a developer's line, since the packaged folder's path is
    // the player's own.
    velk::LogDebug("LoadGameConfig confUrl:{}", url);
    auto request =
        velk::HttpClient::Instance().Start({.method = velk::HttpMethod::Get, .url = url});
    co_yield RequestDone(request);
    // A failed request and a text that doesn't parse both leave `_gameConfig` empty and fall
    // through to the default below.
    if (request->Succeeded()) {
      if (auto config = GameConfig::Parse(request->BodyText()))
        _gameConfig = std::make_unique<GameConfig>(std::move(*config));
    }
  }
  if (!_gameConfig) {
    velk::LogError("GameConfig is null, load default global");
    _gameConfig = std::make_unique<GameConfig>(GameConfig::BuiltInDefault());
  }
  // The override replaces the whole list, so ChangeCDN has a single address to turn through and
  // stays at index 0.
  if (!_contentServerOverride.empty()) _gameConfig->CDNUrl = {_contentServerOverride};
  if (onComplete) onComplete();
}

// A missing file and one that doesn't parse give the same null, which sends LoadGameConfig on to
// the packaged copy.
std::unique_ptr<GameConfig> SDKManager::LoadGameConfigInSandBox() const {
  const std::string sandboxPath = SandboxConfigPath();
  if (!UFile::Exist(sandboxPath)) return nullptr;
  auto config = GameConfig::Parse(UFile::ReadFileStr(sandboxPath));
  if (!config) return nullptr;
  return std::make_unique<GameConfig>(std::move(*config));
}

void SDKManager::SaveGameConfig() {
  if (!_gameConfig) return;
  UFile::CreateFile(SandboxConfigPath(), _gameConfig->ToJson());
}

std::string SDKManager::GetCdnUrl() const {
  if (!_gameConfig || _gameConfig->CDNUrl.empty())
    throw velk::StateError("the game configuration has no content URL");
  // The index may be left over from a longer list, since LoadGameConfigInApp can replace the
  // addresses: index 2 with one address left reads entry 0. The subtraction can't wrap, because an
  // empty list has thrown above.
  return _gameConfig->CDNUrl[std::min<size_t>(_urlIndex, _gameConfig->CDNUrl.size() - 1)];
}

// Turns through the addresses in a circle: with three, the index goes 0, 1, 2, 0. Without a
// configuration the count is 0 and the index returns to 0.
void SDKManager::ChangeCDN() {
  const size_t count = _gameConfig ? _gameConfig->CDNUrl.size() : 0;
  ++_urlIndex;
  if (static_cast<size_t>(_urlIndex) >= count) _urlIndex = 0;
}

// Takes only the content addresses from the packaged configuration; the versions and other
// settings in memory stay as they are.
void SDKManager::LoadGameConfigInApp() {
  auto request = velk::HttpClient::Instance().Start(
      {.method = velk::HttpMethod::Get, .url = PackagedConfigUrl()});
  // The manager and the request are parameters, not captures, because a coroutine keeps its
  // parameters in its own frame. Captures would live in the lambda object, which is gone when this
  // method returns, while the routine is still waiting.
  auto step = [](SDKManager* self, std::shared_ptr<velk::HttpRequest> request) -> velk::Routine {
    co_yield RequestDone(request);
    if (!request->Succeeded()) co_return;
    auto config = GameConfig::Parse(request->BodyText());
    // Checked after the wait, not before, as the configuration and the override may change while
    // the request runs.
    if (config && self->_gameConfig && _contentServerOverride.empty())
      self->_gameConfig->CDNUrl = std::move(config->CDNUrl);
  };
  _tasks.Start(step(this, std::move(request)), this);
}

// Only stores the address. The list in use changes at the next LoadGameConfig, so the override has
// to be set before that load; once set, it also stops LoadGameConfigInApp from replacing the
// addresses.
void SDKManager::SetContentServerOverride(std::string url) {
  _contentServerOverride = std::move(url);
}

void SDKManager::CheckAppVersion(bool logClear) {
  const std::string appVersion = velk::CurrentDevice().ApplicationVersion();
  // On a first start the key is missing and reads as an empty text, which differs from the app
  // version, so the sandbox is cleared then too.
  if (UPlayerPrefs::GetString(kCacheAppVerKey, "") == appVersion) return;
  if (logClear) velk::LogInfo("[Season] Clear SandBox");
  Velk::Res::Patch::PatchHelper::ClearSandbox();
  // Stored only after the clearing: if the app dies in between, the next start finds the old
  // version and clears again.
  UPlayerPrefs::SetString(kCacheAppVerKey, appVersion);
}

// Runs once; later calls return at once. It throws when the configuration has not been loaded,
// because the SDK type comes from there.
void SDKManager::Init() {
  if (_isInited) return;
  CheckAppVersion(true);
  if (!_gameConfig) throw velk::StateError("SDKManager.Init needs a loaded game configuration");
  LoadSDK(_gameConfig->sdkType);
  // Set after LoadSDK has returned, so an exception up to this point leaves Init open to another
  // try.
  _isInited = true;

  // Platform messages find their receiver by object name, so an earlier listener must not remain
  // beside the new one.
  if (velk::SceneObject* old = _goListener.Get()) old->Destroy();
  velk::SceneObject* listener = velk::SceneObject::Create(SDKEventListener::kObjectName);
  listener->AddComponent<SDKEventListener>();
  // From here on ListenerObject() is no longer null, and SDKTaskStepper leaves the stepping to the
  // listener.
  _goListener = listener;

  // A missing entry counts as 1, so vibration is on until SetCanVibrate(false) stores a 0.
  _canVibrate = UPlayerPrefs::GetInt("CanVibrate", 1) == 1;
  // Both a missing entry and a stored 0 become 1; any other choice is kept.
  if (UPlayerPrefs::GetInt("WebServerUrlIndex", 0) == 0)
    UPlayerPrefs::SetInt("WebServerUrlIndex", 1);
  UPlayerPrefs::SetInt("IsExamineServer", 0);
  // Secure connections keep the HTTP client's normal certificate checks; nothing to relax here.

  EnsurePlatformAnswers();
  velk::PlatformBridge& bridge = velk::PlatformBridge::Instance();
  bridge.SetMessageReceiver(
      [](const std::string& object, const std::string& method, const std::string& text) {
        // The receiver is looked up for each message, so no pointer to a destroyed object is kept.
        // A message for an unknown object is logged and dropped.
        velk::SceneObject* receiver = velk::SceneObject::Find(object);
        if (!receiver) {
          velk::LogWarning("platform message {} for a missing object {}", method, object);
          return;
        }
        receiver->SendMessage(method, text);
      });
  _currentActivity = velk::BridgeAs<std::shared_ptr<velk::BridgeObject>>(
      bridge.GetStaticField(kPlayerClass, "currentActivity"));
  // Asked once and remembered: EnableNetKeepAlive and OnAppPause do nothing on platforms that lack
  // the class.
  _hasKeeper = bridge.HasClass(kBgAudioKeeperClass);
}

// Every type other than QVTSDK gets the NOSDK object, so `_clsSDK` is set in either case. The
// forwarding methods below use it without a check and therefore need Init to have run.
void SDKManager::LoadSDK(ESDKType type) {
  _sdkType = type;
  if (type == ESDKType::QVTSDK) {
    _clsSDK = velk::MakeRef<QVTSDK>();
  } else {
    _clsSDK = velk::MakeRef<NOSDK>();
  }
  _clsSDK->Init();
}

velk::SceneObject* SDKManager::ListenerObject() const { return _goListener.Get(); }

void SDKManager::Login() { _clsSDK->Login(); }

void SDKManager::SetUserInfo(int64_t uid, int32_t serverGroup) {
  _clsSDK->SetUserInfo(uid, serverGroup);
}

void SDKManager::OpenAccount() { _clsSDK->OpenAccount(); }

bool SDKManager::IsBindAnyOne(int32_t bindType) { return _clsSDK->IsBindAnyOne(bindType); }

void SDKManager::InitGameCenter() { _clsSDK->InitGameCenter(); }

int64_t SDKManager::GetPlayerUid() const { return _clsSDK->GetUserUid(); }

bool SDKManager::GetIsIAPInit() const { return _clsSDK->GetIsIAPInited(); }

void SDKManager::QuerySkus(const std::vector<std::string>& productIds) {
  _clsSDK->QuerySkus(productIds);
}

void SDKManager::Pay(const std::string& productId, const std::string& ext) {
  _clsSDK->Pay(productId, ext);
}

void SDKManager::OnQueriedSkus(const std::string& products) {
  // One text carries both outcomes: "error-" at its start marks a failure. The failure event has
  // no payload, so the reason appears only in the log.
  if (products.starts_with("error-")) {
    velk::LogError("OnQueriedProductFailed {}", products);
    LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnQueriedProductFailed);
    return;
  }
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::OnQueriedProduct,
                                              std::vector<std::string>{products});
}

void SDKManager::ShowFaq() { _clsSDK->ShowFAQ(); }

void SDKManager::ShowCustomService(const std::string& msg) { _clsSDK->ShowCustomService(msg); }

void SDKManager::ShowProtocolView() { _clsSDK->ShowProtocolView(); }

void SDKManager::VisitWeb(const std::string& url, bool useDefault) {
  if (useDefault) {
    velk::CurrentDevice().OpenUrl(url);
    return;
  }
  _clsSDK->VisitWeb(url);
}

void SDKManager::SetSDKLanguage(const std::string& code) { _clsSDK->SetSDKLanguage(code); }

void SDKManager::GetStoreCountryCode() { _clsSDK->GetStoreCountryCode(); }

void SDKManager::ReportRoleInfo(int32_t type, const std::string& roleName, int32_t lv,
                                int32_t vipLv, int64_t createRoleTime) {
  _clsSDK->ReportRoleInfo(type, roleName, lv, vipLv, createRoleTime);
}

void SDKManager::LogCustomEvent(const std::string& key, const std::string& token,
                                std::vector<std::string>& param) {
  // Lists from the scripts carry no nulls once converted, so the entries are passed on as they are.
  _clsSDK->LogCustomEvent(key, token, param);
}

void SDKManager::LogWithRevenue(const std::string& name, const std::string& token,
                                const std::string& currency, double revenue,
                                std::vector<std::string>& param) {
  // Revenue comes in as hundredths of the currency unit: 499 is passed on as 4.99.
  _clsSDK->LogWithRevenue(name, token, currency, revenue / 100.0, param);
}

void SDKManager::SendClientLog(const std::string& eventName, const std::vector<std::string>& keys,
                               const std::vector<std::string>& values) {
  _clsSDK->SendClientLog(eventName, keys, values);
}

const std::array<std::string, SDKManager::kFunnelFieldCount>& SDKManager::FunnelKeys() const {
  return kFunnelKeys;
}

void SDKManager::SetFunnelValue(int32_t index, const std::string& val) {
  // Throws instead of writing outside the array; valid indexes run from 0 to kFunnelFieldCount -
  // 1.
  if (index < 0 || index >= kFunnelFieldCount)
    throw velk::IndexError("funnel field index out of range: " + std::to_string(index));
  _funnelValues[index] = val;
}

std::string SDKManager::FunnelGameId() { return VELK_FUNNEL_GAME_ID; }

std::string SDKManager::GetEventTime() {
  return velk::Time::UtcNow().ToString("yyyy-MM-dd HH:mm:ss");
}

std::string SDKManager::GetEventId() { return velk::Guid::NewGuid().ToString("D"); }

// Rebuilds every field for one report. Slots 9 and 15 to 18 are read from the current values and
// written back unchanged, so what callers stored there with SetFunnelValue survives; a value
// stored in any other slot is overwritten here.
void SDKManager::RefreshHeadData(const std::string& actionType) {
  const std::string appVersion = ResManager::Instance()->GetApplicationVersion();
  // The order must match kFunnelKeys entry by entry. The time is taken twice, for "event_time" and
  // "trigger_time", so the two can differ when a second passes in between.
  const std::array<std::string, kFunnelFieldCount> values = {
      "client_funnel",     "1",
      GetEventTime(),      GetEventId(),
      FunnelGameId(),      GetLogicPkgName(),
      GetIdfa(),           GetAndroidId(),
      GetGoogleAid(),      _funnelValues[9],
      GetClientIP(),       GetRunPlatformStr(),
      GetAndroidVersion(), appVersion,
      GetDevModel(),       _funnelValues[15],
      _funnelValues[16],   _funnelValues[17],
      _funnelValues[18],   actionType,
      GetEventTime()};
  for (int32_t i = 0; i < kFunnelFieldCount; ++i)
    SetFunnelValue(i, values[i]);
}

// The refresh comes first, as each report needs its own event id and time. Keys and values leave
// as two lists paired by position.
void SDKManager::ReportFunnelLog(const std::string& actionType) {
  RefreshHeadData(actionType);
  SendClientLog("client_funnel", std::vector<std::string>(kFunnelKeys.begin(), kFunnelKeys.end()),
                std::vector<std::string>(_funnelValues.begin(), _funnelValues.end()));
}

std::string SDKManager::GetAppId() const { return _clsSDK->GetAppId(); }
std::string SDKManager::GetAppUid() const { return _clsSDK->GetAppUid(); }
std::string SDKManager::GetAppToken() const { return _clsSDK->GetAppToken(); }
std::string SDKManager::GetAppChannel() const { return _clsSDK->GetChannel(); }
std::string SDKManager::GetCountry() const { return _clsSDK->GetCountry(); }
std::string SDKManager::GetAndroidId() const { return _clsSDK->GetAndroidId(); }
std::string SDKManager::GetGoogleAid() const { return _clsSDK->GetGoogleAid(); }
std::string SDKManager::GetDevModel() const { return _clsSDK->GetDevModel(); }
std::string SDKManager::GetOsInfo() const { return velk::CurrentDevice().OperatingSystem(); }
std::string SDKManager::GetClientIP() const { return _clsSDK->GetClientIP(); }
std::string SDKManager::GetLanguageCode() const { return _clsSDK->GetLanguageCode(); }
std::string SDKManager::GetIdfa() const { return _clsSDK->GetIDFA(); }
std::string SDKManager::GetLogicPkgName() const { return _clsSDK->GetLogicPkgName(); }
std::string SDKManager::GetAndroidVersion() const { return _clsSDK->GetOsVer(); }

void SDKManager::UploadFile(const std::string& path) { _clsSDK->UploadFile(path); }

void SDKManager::QueryFcmToken() { CallJavaFunc("queryFcmToken"); }

int32_t SDKManager::GetPushPermissionState() {
  return CallJavaFuncWithReturn<int32_t>("getPushPermissionState");
}

void SDKManager::RequestNotificationPermission() { CallJavaFunc("queryPushPermission"); }

void SDKManager::JumpAndroidPushSet() {
  CallJavaFunc("jumpPushSetting", BridgeList{kPushSettingsChannel});
}

void SDKManager::PushNotification(const std::string& title, const std::string& content,
                                  int32_t time, bool repeat) {
  PushManager::Instance()->PushMsg(title, content, time, repeat);
}

void SDKManager::ClearAllPushMsg() { PushManager::Instance()->ClearAllPushMsg(); }

void SDKManager::VibrateOnce(int64_t time, float amp) {
  if (!_canVibrate) return;
  // Scales the strength from the range 0 to 1 up to 0 to 255 and cuts the fraction: 0.5 gives
  // 127.5 and is sent as 127.
  CallJavaFunc("vibrateOnce", BridgeList{time, int32_t(velk::TruncToInt(amp * 255.0f))});
}

void SDKManager::SetCanVibrate(bool value) {
  _canVibrate = value;
  // Saved along with the change, so that Init finds the player's choice at the next start.
  UPlayerPrefs::SetInt("CanVibrate", value ? 1 : 0);
}

// Returns the notch height, or 0 when the device has none. It talks to the bridge directly and not
// through CallBridge, so a BridgeError reaches the caller.
int32_t SDKManager::GetDeviceSafeArea() {
  EnsurePlatformAnswers();
  velk::PlatformBridge& bridge = velk::PlatformBridge::Instance();
  auto notch = bridge.NewObject(kNotchClass);
  // The class is initialised before it is asked anything; both questions below come after this
  // call.
  bridge.CallStatic(kNotchClass, "init");
  if (!bridge.CallStatic<bool>(kNotchClass, "hasNotch")) return 0;
  return bridge.CallStatic<int32_t>(kNotchClass, "getNotchHeight");
}

double SDKManager::GetRemainStorage() { return CallJavaFuncWithReturn<double>("GetFreeDisk"); }

int32_t SDKManager::GetAndroidApiLv() {
  return CallJavaFuncWithReturn<int32_t>("getOsVersion", BridgeList{});
}

void SDKManager::EnableNetKeepAlive(bool enable) {
  if (!_hasKeeper) return;
  CallJavaFunc(kBgAudioKeeperClass, "setEnabled", {enable});
}

void SDKManager::OnAppPause(bool paused) {
  // Both values are set in Init; without the activity or the keeper class there is nobody to tell
  // about the change.
  if (!_currentActivity || !_hasKeeper) return;
  CallJavaFunc(kBgAudioKeeperClass, paused ? "onEnterBackground" : "onEnterForeground",
               {_currentActivity});
}

void SDKManager::GoReview() { CallJavaFunc("goReview"); }

void SDKManager::QuitGame() { velk::CurrentDevice().RequestQuit(); }

void SDKManager::AddRemoteDebug() {
  // The remote listener belongs to the game's shell; it is found by its class name so that this
  // layer does not depend on it.
  constexpr const char* kRemoteDebugClass = "RemoteDebug";
  velk::SceneObject* listener = _goListener.Get();
  if (!listener) {
    velk::LogWarning("AddRemoteDebug before SDKManager.Init: no listener object");
    return;
  }
  try {
    // The lookup comes first, so a repeated call doesn't add a second component. An ArgumentError
    // raised over the class name ends as a log line, and the game goes on.
    if (!listener->GetComponent(kRemoteDebugClass)) listener->AddComponent(kRemoteDebugClass);
  } catch (const velk::ArgumentError& error) {
    velk::LogError("AddRemoteDebug: {}", error.what());
  }
}

// Judges by the graphics device: only one that reports 0 for both its device and its vendor id
// counts as a simulator. Without a graphics device the answer is false.
bool SDKManager::GetIsSimulator() const {
  const velk::GraphicsDevice* device = velk::GraphicsDevice::Current();
  if (!device) return false;
  const velk::GpuCapabilities& caps = device->Capabilities();
  return caps.deviceId == 0 && caps.vendorId == 0;
}

// The codes are 1 for Android, 0 for iOS and -1 for everything else, which GetRunPlatformStr turns
// into "pc".
int32_t SDKManager::GetRunPlatform() const {
  const std::string platform = velk::CurrentDevice().PlatformName();
  if (platform == "Android") return 1;
  if (platform == "iOS") return 0;
  return -1;
}

std::string SDKManager::GetRunPlatformStr() const {
  switch (GetRunPlatform()) {
    case 1:
      return "android";
    case 0:
      return "ios";
    default:
      return "pc";
  }
}

void SDKManager::SendWebRequest(int32_t requestCode, const std::string& url,
                                const std::string& content, bool isGet,
                                const WebUserData& userData) {
  velk::LuaValue data = std::visit(
      [](const auto& value) {
        // The empty alternative becomes a default LuaValue; the others are converted by their own
        // type. The choice has to be made at compile time, because both branches would otherwise
        // have to compile for std::monostate.
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
          return velk::LuaValue();
        } else {
          return velk::LuaValue(value);
        }
      },
      userData);
  _tasks.Start(SendRequest(requestCode, url, content, isGet, std::move(data), {}), this);
}

// Strings, user data and callback are taken by value, because the routine outlives the caller's
// arguments: references would dangle after the first yield.
velk::Routine SDKManager::SendRequest(int32_t requestCode, std::string url, std::string content,
                                      bool isGet, velk::LuaValue userData,
                                      std::function<void(const std::string&, bool)> cb) {
  velk::HttpRequestSpec spec{.method = isGet ? velk::HttpMethod::Get : velk::HttpMethod::Post,
                             .url = url,
                             .timeout = kWebRequestTimeout};
  // A body goes out whenever there is content, whatever the method; without content no content
  // type is set either.
  if (!content.empty()) {
    spec.body.assign(content.begin(), content.end());
    spec.contentType = "application/json;charset=utf-8";
  }
  auto request = velk::HttpClient::Instance().Start(std::move(spec));
  co_yield RequestDone(request);
  const bool succeeded = request->Succeeded();
  // On success the scripts get the body, on failure the error text; a failed request's body goes
  // only to the log.
  const std::string text = succeeded ? request->BodyText() : request->ErrorText();
  if (!succeeded) velk::LogError("http error url:{} error:{} {}", url, text, request->BodyText());
  // Released before scripts and callback run; everything they need has been copied out above.
  request.reset();
  // No event is sent once the frame loop has stopped playing, but the callback below still runs.
  // The request code and user data travel with the answer, so that scripts can match it to their
  // request.
  if (velk::FrameLoop::IsPlaying()) {
    LuaEventManager::Instance()->SendEventToLua(
        LuaEventKey::OnRecWebRequest, velk::LuaValueList{requestCode, succeeded, text, userData});
  }
  if (cb) cb(text, succeeded);
}

// Returns false on a BridgeError, from creating the object or from the call, and leaves `result`
// as it was, since the assignment is never reached. Exceptions of other types pass through to the
// caller.
bool SDKManager::CallBridge(const std::string& className, const std::string& funcName,
                            const std::vector<velk::BridgeValue>& args, velk::BridgeValue& result) {
  EnsurePlatformAnswers();
  velk::PlatformBridge& bridge = velk::PlatformBridge::Instance();
  try {
    auto instance = bridge.NewObject(className);
    result = bridge.CallStatic(className, funcName, args);
    return true;
  } catch (const velk::BridgeError& error) {
    LogCallFailure(error.what());
    return false;
  }
}

void SDKManager::LogCallFailure(const std::string& message) {
  velk::LogError("callSdk error:{}", message);
}

// Drops both the answer and the success flag, so a failed call shows only in the log.
void SDKManager::CallJavaFunc(const std::string& className, const std::string& funcName,
                              const std::vector<velk::BridgeValue>& args) {
  velk::BridgeValue ignored;
  CallBridge(className, funcName, args, ignored);
}
