/*
 * Schedules and cancels the device's local notifications. PushManager forwards each request to its
 * pusher, and PushAndroid turns it into a call on the notification service. Start registers the
 * channel that later schedule calls name, then clears what an earlier run left pending.
 */
#include "sdk/push_manager.h"

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "sdk/sdk_manager.h"

namespace {
constexpr int32_t kImportanceDefault = 3;
constexpr int32_t kLockScreenPrivate = 0;
constexpr int64_t kOneDayMs = 24LL * 3600 * 1000;
}  // namespace

void PushAndroid::Start() {
  SDKManager::CallJavaFunc(kNotificationClass, "registerChannel",
                           {kChannelId, std::string("Notification"),
                            std::string("game notification"), kImportanceDefault,
                            /*showBadge=*/true, /*vibrate=*/true, /*lights=*/false,
                            /*bypassDnd=*/false, kLockScreenPrivate});
}

void PushAndroid::ClearAllPushMsg() { SDKManager::CallJavaFunc(kNotificationClass, "cancelAll"); }

// `time` has two meanings: a delay in seconds for a single notification, an hour of the day for a
// repeating one.
std::optional<velk::DateTime> PushAndroid::FireTime(velk::DateTime now, int32_t time, bool repeat) {
  if (!repeat) return now.AddSeconds(time);
  if (time < 0 || time > 23) return std::nullopt;
  const velk::DateTime today = now.Date().AddSeconds(time * 3600.0);
  // With `time` 20, a request at 18:30 fires today at 20:00, while one at 20:00 or 20:15 fires
  // tomorrow, since the hour is no longer below 20.
  return now.Hour() < time ? today : today.AddDays(1);
}

void PushAndroid::PushMsg(const std::string& title, const std::string& content, int32_t time,
                          bool repeat) {
  const std::optional<velk::DateTime> fire = FireTime(velk::Time::Now(), time, repeat);
  if (!fire) {
    velk::LogError("PushMsg: a daily notification needs an hour from 0 to 23, not {}", time);
    return;
  }
  // The service takes local wall-clock times as milliseconds since 1970 of that clock.
  SDKManager::CallJavaFunc(kNotificationClass, "schedule",
                           {kChannelId, title, content, std::string("ic_notification"),
                            std::string("ic_notification_big"), fire->ToUnixMilliseconds(),
                            repeat ? kOneDayMs : int64_t{0}});
}

PushManager::PushManager() : _pusher(velk::MakeRef<PushAndroid>()) {}

void PushManager::Start() {
  if (!_pusher) return;
  _pusher->Start();
  ClearAllPushMsg();
}

void PushManager::ClearAllPushMsg() {
  if (_pusher) _pusher->ClearAllPushMsg();
}

void PushManager::OnApplicationPause(bool pause) {
  // Only the return to the foreground clears; on pausing, scheduled reminders must stay so that
  // they can fire.
  if (!pause) ClearAllPushMsg();
}

void PushManager::PushMsg(const std::string& title, const std::string& content, int32_t time,
                          bool repeat) {
  if (_pusher) _pusher->PushMsg(title, content, time, repeat);
}
