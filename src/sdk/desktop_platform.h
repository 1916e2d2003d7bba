// Answers for the platform classes that the SDK layer calls, for desktop builds, tests and drives:
// they behave as a development platform does. Login succeeds with the configured test account,
// products and purchases come from a small table, push tokens are fixed test values, and answers
// that a phone sends later are posted to the listener object through the bridge's queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct DesktopProduct {
  std::string id;
  std::string price;
  std::string currency;
};

struct DesktopPlatformSettings {
  /// The account that login succeeds with; empty makes every login fail.
  std::string testAccount = "dev-player";
  /// The publisher bridge's initialisation state (3: ready).
  int32_t initState = 3;
  std::string initFailCode = "dev-init-failed";
  std::string pushToken = "dev-push-token-0001";
  /// 1: notifications are allowed.
  int32_t pushPermission = 1;
  /// The file that a gallery pick returns; empty: the user cancels.
  std::string galleryPick;
  /// The gallery permission (0 denied, 1 granted, 2 should ask).
  int32_t galleryPermission = 1;
  std::vector<DesktopProduct> products = {{"com.velk.gems.small", "0.99", "USD"},
                                          {"com.velk.gems.large", "9.99", "USD"}};
};

class DesktopPlatform {
 public:
  /// Registers the handlers, replacing earlier ones, and clears the journal.
  static void Register(DesktopPlatformSettings settings = {});
  /// Registers the default answers the first time it is called, unless `Register` ran before: the
  /// SDK layer calls it ahead of its platform calls on desktop builds.
  static void EnsureRegistered();
  /// Removes every handler that `Register` installed.
  static void Unregister();
  /// The calls answered since `Register`, the last `kJournalCalls` of them, as
  /// "Class.method(arg, ...)", for development logs and tests. Secrets (the crash-report key) are
  /// shown as "***". A long session reports a funnel step or a log line on every screen, so the
  /// journal keeps only the latest.
  static const std::deque<std::string>& Journal();
  static constexpr size_t kJournalCalls = 256;
  static DesktopPlatformSettings& Settings();
};
