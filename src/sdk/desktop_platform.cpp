/*
 * Answers the SDK layer's platform calls inside the process, so that login, purchases, permissions
 * and crash reports run without a phone. Register stores the settings and installs handlers on the
 * PlatformBridge; a handler made by On notes its call in the journal, then computes its answer.
 * Results that a phone delivers later go through Post to the listener object, not through the
 * return value. Journal, settings and order counter live in one static State, and handlers read
 * the settings at call time, so a change shows at the next call.
 */
#include "sdk/desktop_platform.h"

#include <sys/statvfs.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include "core/json/json_helper.h"
#include "engine/base/log.h"
#include "engine/device/device.h"
#include "engine/device/platform_bridge.h"
#include "engine/io/stores.h"
#include "sdk/crash_report_ins.h"
#include "sdk/push_manager.h"
#include "sdk/sdk_event_listener.h"
#include "sdk/sdk_manager.h"

namespace {

using velk::BridgeArgs;
using velk::BridgeValue;
using velk::PlatformBridge;

// Handlers hold references to `settings`, so this object must keep its address: Register assigns
// into it and does not replace it.
struct State {
  DesktopPlatformSettings settings;
  std::deque<std::string> journal;
  int32_t nextOrder = 1;
  bool registered = false;
};

// The function-local static is built on first use and lives until the program ends, which keeps
// the references captured by the handlers valid.
State& Shared() {
  static State state;
  return state;
}

// Visitor that turns each kind of bridge value into journal text. For a bool the plain overload
// wins over the template, so it reads "true" and not "1".
struct Describer {
  std::string operator()(std::monostate) const { return "null"; }
  std::string operator()(bool v) const { return v ? "true" : "false"; }
  std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
  // A list of a and b becomes ["a", "b"]. Quotes inside an element are not escaped, so the text is
  // for reading, not for parsing.
  std::string operator()(const std::vector<std::string>& v) const {
    std::string text = "[";
    for (size_t i = 0; i < v.size(); ++i)
      text += (i ? ", \"" : "\"") + v[i] + "\"";
    return text + "]";
  }
  std::string operator()(const std::shared_ptr<velk::BridgeObject>& v) const {
    return v ? v->ClassName() : "null";
  }
  // Takes the numeric kinds. std::to_string prints a double with six decimals, so a revenue of
  // 4.99 is noted as 4.990000.
  template <class N>
  std::string operator()(N number) const {
    return std::to_string(number);
  }
};

std::string Describe(const BridgeValue& value) { return std::visit(Describer{}, value); }

// Turns a short argument list into a BridgeError that names the zero-based index, where plain
// indexing would read past the end.
const BridgeValue& Arg(BridgeArgs args, size_t index) {
  if (index >= args.size()) throw velk::BridgeError("missing argument " + std::to_string(index));
  return args[index];
}

// Masks the argument at the zero-based `hiddenArgument`; the default -1 matches no index. The same
// line goes to the log and to the journal, so one mask covers both.
void Note(std::string_view className, std::string_view method, BridgeArgs args,
          int hiddenArgument = -1) {
  // Keeps the part after the last dot: "com.velk.qvtsdk.QVTSDKBridge" becomes "QVTSDKBridge".
  // Without a dot, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  const size_t dot = className.rfind('.');
  std::string line = std::string(className.substr(dot + 1)) + "." + std::string(method) + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) line += ", ";
    line += static_cast<int>(i) == hiddenArgument ? "***" : Describe(args[i]);
  }
  line += ")";
  // Logging comes before the push, because the push moves the text out of `line`.
  velk::LogDebug("desktop platform: {}", line);
  std::deque<std::string>& journal = Shared().journal;
  journal.push_back(std::move(line));
  // Each call adds one entry, so removing one is enough to hold the limit: call 257 drops call 1.
  if (journal.size() > DesktopPlatform::kJournalCalls) journal.pop_front();
}

void Post(const char* method, std::string text) {
  PlatformBridge::Instance().PostMessage(SDKEventListener::kObjectName, method, std::move(text));
}

/// Registers a handler that notes the call and answers with `answer` (nothing when empty).
void On(const std::string& className, const std::string& method,
        std::function<BridgeValue(BridgeArgs)> answer = {}) {
  // The handler outlives this call, so it owns copies of both names and the answer function.
  PlatformBridge::Instance().RegisterStatic(
      className, method, [className, method, answer = std::move(answer)](BridgeArgs args) {
        // Noting comes before answering, so a call that throws on a missing argument still appears
        // in the journal.
        Note(className, method, args);
        return answer ? answer(args) : BridgeValue{};
      });
}

BridgeValue Text(std::string value) { return BridgeValue{std::move(value)}; }

// The pointer leads into the settings' product table and is valid only until that table changes.
// With duplicate ids the first entry wins; an unknown id gives null.
const DesktopProduct* FindProduct(const std::string& id) {
  for (const DesktopProduct& product : Shared().settings.products) {
    if (product.id == id) return &product;
  }
  return nullptr;
}

// Ids without a table entry are skipped, and an id asked for twice is listed twice. Without a
// match the array is empty, which queryPayProduct turns into an error.
std::string ProductList(const std::vector<std::string>& ids) {
  Velk::Utility::JsonOut out;
  out.StartArray();
  for (const std::string& id : ids) {
    const DesktopProduct* product = FindProduct(id);
    if (!product) continue;
    out.StartObject();
    out.Key("productId");
    out.String(product->id);
    out.Key("price");
    out.String(product->price);
    out.Key("currency");
    out.String(product->currency);
    out.EndObject();
  }
  out.EndArray();
  return out.Text();
}

// Order 1 gives the orderId "dev-order-1"; `ext` is handed back unchanged, so the caller can match
// the receipt to its request.
std::string Receipt(const std::string& productId, const std::string& ext, int32_t order) {
  Velk::Utility::JsonOut out;
  out.StartObject();
  out.Key("productId");
  out.String(productId);
  out.Key("orderId");
  out.String("dev-order-" + std::to_string(order));
  out.Key("ext");
  out.String(ext);
  out.EndObject();
  return out.Text();
}

double FreeDiskMegabytes() {
  struct statvfs info {};
  // Before the stores are configured there is no persistent folder to ask about, so the working
  // directory's file system is measured.
  const std::string folder =
      velk::Stores::IsConfigured() ? velk::Stores::PersistentFolder() : std::string(".");
  // A failed query reads as no free space.
  if (statvfs(folder.c_str(), &info) != 0) return 0.0;
  // The cast comes first, so the product is computed in floating point and cannot overflow an
  // integer. For example, 2621440 free blocks of 4096 bytes give 10240 megabytes.
  return static_cast<double>(info.f_bavail) * info.f_frsize / (1024.0 * 1024.0);
}

void RegisterPublisherBridge() {
  const std::string bridge = QVTSDK::_qvtSDKBridgeClass;
  DesktopPlatformSettings& settings = Shared().settings;
  On(bridge, "getSDKInitState",
     [&settings](BridgeArgs) { return BridgeValue{settings.initState}; });
  On(bridge, "getSDKInitFailCode", [&settings](BridgeArgs) { return Text(settings.initFailCode); });
  On(bridge, "login", [&settings](BridgeArgs) {
    // The outcome travels only in the posted message, "1" for success and "0" for failure; the
    // call itself returns nothing.
    Post("OnLoginFinish", settings.testAccount.empty() ? "0" : "1");
    return BridgeValue{};
  });
  On(bridge, "getAppId", [](BridgeArgs) { return Text("dev-app"); });
  On(bridge, "getAppUid", [&settings](BridgeArgs) { return Text(settings.testAccount); });
  On(bridge, "getAppToken", [&settings](BridgeArgs) {
    // The token is derived from the account, "dev-token-dev-player" by default, and is empty in
    // the same case in which login fails.
    return Text(settings.testAccount.empty() ? "" : "dev-token-" + settings.testAccount);
  });
  On(bridge, "getOSVer", [](BridgeArgs) { return Text(velk::CurrentDevice().OperatingSystem()); });
  On(bridge, "getLogicPkgName", [](BridgeArgs) { return Text(""); });
  On(bridge, "getChannel", [](BridgeArgs) { return Text("dev"); });
  On(bridge, "getAndroidID", [](BridgeArgs) { return Text(""); });
  On(bridge, "getGoogleID", [](BridgeArgs) { return Text(""); });
  On(bridge, "getDevModel", [](BridgeArgs) { return Text("desktop"); });
  On(bridge, "getIp", [](BridgeArgs) { return Text("127.0.0.1"); });
  On(bridge, "getCountry", [](BridgeArgs) { return Text("US"); });
  On(bridge, "getLanguage", [](BridgeArgs) { return Text("en_US"); });
  On(bridge, "isBindAnyOne", [](BridgeArgs) { return BridgeValue{false}; });
  On(bridge, "queryPayProduct", [](BridgeArgs args) {
    const auto ids = velk::BridgeAs<std::vector<std::string>>(Arg(args, 0));
    const std::string list = ProductList(ids);
    // This comparison relies on JsonOut writing an empty array as exactly "[]". One known id among
    // several is enough for a normal answer.
    Post("OnQueriedPayProduct", list == "[]" ? "error-no known product" : list);
    return BridgeValue{};
  });
  On(bridge, "pay", [](BridgeArgs args) {
    const auto productId = velk::BridgeAs<std::string>(Arg(args, 0));
    const auto ext = velk::BridgeAs<std::string>(Arg(args, 1));
    if (!FindProduct(productId)) {
      Post("OnPayFail", "unknown_product");
    } else {
      // The counter advances only for a known product, so a refused purchase leaves no gap in the
      // order numbers.
      Post("OnPaySucceed", Receipt(productId, ext, Shared().nextOrder++));
    }
    return BridgeValue{};
  });
  On(bridge, "uploadFile", [](BridgeArgs args) {
    const auto path = velk::BridgeAs<std::string>(Arg(args, 0));
    // Progress is posted ahead of the result, so the listener's messages are queued in the order
    // of a real upload.
    Post("OnUploadFileProgress", "1-" + path);
    Post("OnUploadFileRes", "0-" + path);
    return BridgeValue{};
  });
  // These requests have no answer to simulate: On is given no function, so the call is noted and
  // an empty value returned.
  for (const char* method : {"setCustomerServiceDebug", "setUpCustomerService", "showCustomService",
                             "showProtocolView", "switchOrLinkAccount", "reportRoleInfo", "report",
                             "reportWithRevenue", "sendClientLog", "setSDKLanguage", "visitWeb"}) {
    On(bridge, method);
  }
}

void RegisterStudioClasses() {
  const std::string sdk = SDKManager::velkSDKClass;
  DesktopPlatformSettings& settings = Shared().settings;
  On(sdk, "vibrateOnce", [](BridgeArgs args) {
    velk::CurrentDevice().Vibrate(velk::BridgeAs<int64_t>(Arg(args, 0)),
                                  velk::BridgeAs<int32_t>(Arg(args, 1)));
    return BridgeValue{};
  });
  On(sdk, "GetFreeDisk", [](BridgeArgs) { return BridgeValue{FreeDiskMegabytes()}; });
  // No Android API level on a desktop.
  On(sdk, "getOsVersion", [](BridgeArgs) { return BridgeValue{int32_t{0}}; });
  On(sdk, "queryFcmToken", [&settings](BridgeArgs) {
    Post("OnFetchFcmToken", settings.pushToken);
    return BridgeValue{};
  });
  On(sdk, "getPushPermissionState",
     [&settings](BridgeArgs) { return BridgeValue{settings.pushPermission}; });
  for (const char* method : {"goReview", "queryPushPermission", "jumpPushSetting"})
    On(sdk, method);

  const std::string keeper = SDKManager::kBgAudioKeeperClass;
  for (const char* method : {"setEnabled", "onEnterBackground", "onEnterForeground"})
    On(keeper, method);

  const std::string notch = SDKManager::kNotchClass;
  On(notch, "init");
  On(notch, "hasNotch", [](BridgeArgs) { return BridgeValue{false}; });
  On(notch, "getNotchHeight", [](BridgeArgs) { return BridgeValue{int32_t{0}}; });

  // This is a static field, not a method, so it bypasses On and its reads leave no journal entry.
  // Each read creates a new object.
  PlatformBridge::Instance().RegisterStaticField(
      SDKManager::kPlayerClass, "currentActivity", [](BridgeArgs) {
        return BridgeValue{std::make_shared<velk::BridgeObject>("android.app.Activity")};
      });
}

void RegisterGallery() {
  const std::string gallery = SDKManager::kGalleryClass;
  DesktopPlatformSettings& settings = Shared().settings;
  On(gallery, "pickImage", [&settings](BridgeArgs) { return Text(settings.galleryPick); });
  On(gallery, "checkPermission",
     [&settings](BridgeArgs) { return BridgeValue{settings.galleryPermission}; });
  // Asking changes nothing: the configured state comes back, so a denied permission stays denied
  // until the settings are edited.
  On(gallery, "requestPermission",
     [&settings](BridgeArgs) { return BridgeValue{settings.galleryPermission}; });
  On(gallery, "openSettings");
}

void RegisterServices() {
  const std::string notifications = PushAndroid::kNotificationClass;
  for (const char* method : {"registerChannel", "cancelAll", "schedule"})
    On(notifications, method);

  const std::string crash = CrashReportIns::kServiceClass;
  for (const char* method : {"setDebugMode", "setReportThreshold", "enableExceptionHandler", "log",
                             "setUserId", "setSceneTag", "reportException"}) {
    On(crash, method);
  }
  // The app key is a secret of the service account: the journal hides it.
  PlatformBridge::Instance().RegisterStatic(crash, "init", [crash](BridgeArgs args) {
    // Index 1 is the second argument. On cannot pass an index to hide, which is why this handler
    // is registered on the bridge directly.
    Note(crash, "init", args, 1);
    return BridgeValue{};
  });

  On(AnalyticsManager::kDeviceIdClass, "getDeviceId",
     [](BridgeArgs) { return Text("dev-device"); });
}

// Has to list every class that the four Register functions above use; handlers of a class left out
// would survive Unregister.
const char* const kClasses[] = {QVTSDK::_qvtSDKBridgeClass,      SDKManager::velkSDKClass,
                                SDKManager::kBgAudioKeeperClass, SDKManager::kNotchClass,
                                SDKManager::kPlayerClass,        PushAndroid::kNotificationClass,
                                CrashReportIns::kServiceClass,   AnalyticsManager::kDeviceIdClass,
                                SDKManager::kGalleryClass};

}  // namespace

void DesktopPlatform::Register(DesktopPlatformSettings settings) {
  // Earlier handlers go first, so none is left from a previous registration.
  Unregister();
  Shared().registered = true;
  // The move assigns into the existing object, so references to it stay good.
  Shared().settings = std::move(settings);
  Shared().journal.clear();
  // Numbering restarts with each registration, so a test sees the same order ids on every run.
  Shared().nextOrder = 1;
  RegisterPublisherBridge();
  RegisterStudioClasses();
  RegisterServices();
  RegisterGallery();
}

void DesktopPlatform::EnsureRegistered() {
  if (!Shared().registered) Register();
}

void DesktopPlatform::Unregister() {
  // Clears whole classes, whichever methods they hold. Journal and settings stay, so both can
  // still be read afterwards.
  for (const char* className : kClasses)
    PlatformBridge::Instance().UnregisterClass(className);
}

// This is the live journal, not a snapshot: later calls add to it and may drop its oldest entries.
const std::deque<std::string>& DesktopPlatform::Journal() { return Shared().journal; }

DesktopPlatformSettings& DesktopPlatform::Settings() { return Shared().settings; }
