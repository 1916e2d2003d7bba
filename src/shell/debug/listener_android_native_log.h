// Captures the shader variants that the device compiles while it runs, from the platform's native
// log, drops those the installed package already lists, and sends the rest to a build server's
// remote job trigger that merges them into the variant list. Off unless a developer switches it on.
// The build server's address, job, account, password and trigger token are settings with no
// built-in value, never written to the log.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/scene/component.h"

class ListenerAndroidNativeLog : public velk::Component {
 public:
  /// Read once from VELK_BUILD_SERVER ("http://host:port"), VELK_BUILD_JOB, VELK_BUILD_USER,
  /// VELK_BUILD_PASSWORD and VELK_BUILD_TRIGGER_TOKEN.
  struct Settings {
    std::string server;
    std::string job;
    std::string user;
    std::string password;
    std::string triggerToken;
  };
  static constexpr const char* kObjectName = "LogCatchFromNative";
  static constexpr const char* kLogClass = "com.velk.logcat.CatchLogformNative";
  static constexpr const char* kMarker = "Compiled shader: ";

  /// The feature's switch; nothing in the game sets it.
  static inline bool isOpenFun = false;
  static std::string save_temp_Compiled_file();
  static Settings& BuildServer();
  /// The trigger's address without the query.
  static std::string JENKINS_URL();

  /// Makes the capture object when the feature is on and none exists.
  static void CreateListener();
  /// One native log line, delivered by the platform side.
  void NativeLogMessageReceived(const std::string& nativeLog);
  /// The key of a compiled-shader text (the part after the marker), or empty when it has fewer
  /// than four fields.
  static std::string VariantKey(const std::string& text);

  bool bCommiting = false;
  std::set<std::string> nativeLogs;
  /// Null until the package's list has loaded.
  std::unique_ptr<std::set<std::string>> packageSvcLists;

 protected:
  void OnCreate() override;
  void Update() override;
  void OnAppPause(bool paused) override;

 private:
  velk::Routine LoadPackageList();
  velk::Routine Upload(bool withDelay);
  void StartUpload(bool withDelay);

  velk::RoutineRunner _routines;
};
