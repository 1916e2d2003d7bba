// Local notifications: reminders that the device shows at a set time, cleared whenever the game
// comes back to the foreground. `PushManager` hands them to the platform's pusher, which talks to
// the local-notification service. Created on first access and kept for the whole process.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/framework/manager_base.h"
#include "engine/base/date_time.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT PushBase : public velk::Object {
 public:
  virtual void Start() = 0;
  virtual void ClearAllPushMsg() = 0;
  virtual void PushMsg(const std::string& title, const std::string& content, int32_t time,
                       bool repeat) = 0;
};

/// The pusher of phones, built on the platform's local-notification service.
class VELK_REFLECT PushAndroid : public PushBase {
 public:
  /// The local-notification service as the platform bridge reaches it.
  VELK_NATIVE static constexpr const char* kNotificationClass =
      "com.velk.notify.LocalNotifications";
  VELK_NATIVE static constexpr const char* kChannelId = "1001";

  void Start() override;
  void ClearAllPushMsg() override;
  void PushMsg(const std::string& title, const std::string& content, int32_t time,
               bool repeat) override;

  /// When a notification asked for at `now` fires: `time` seconds later, or with `repeat` at the
  /// next `time` o'clock (0 to 23; none outside). Local times.
  VELK_NATIVE static std::optional<velk::DateTime> FireTime(velk::DateTime now, int32_t time,
                                                            bool repeat);
};

class VELK_REFLECT PushManager : public ManagerBase<PushManager> {
 public:
  void Start();
  void ClearAllPushMsg();
  /// Back in the foreground (`pause` false) every notification is cancelled.
  void OnApplicationPause(bool pause);
  void PushMsg(const std::string& title, const std::string& content, int32_t time, bool repeat);

 private:
  friend class ManagerBase<PushManager>;
  PushManager();
  velk::Ref<PushBase> _pusher;
};
