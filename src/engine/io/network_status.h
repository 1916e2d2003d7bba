// What the device can tell about its network: whether it is reachable, and how long one echo
// request to a host takes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace velk {

/// The numbers are those the scripts see.
enum class Reachability : int32_t {
  NotReachable = 0,
  /// Carrier data network (never reported on desktop).
  CarrierData = 1,
  LocalNetwork = 2,
};

/// On desktop: `LocalNetwork` when some interface other than loopback is up, else `NotReachable`.
/// With `SetLoopbackCounts(true)` an up loopback interface counts as well (tests and offline
/// drives against a local server). An override set by `OverrideReachability` wins over both.
Reachability CurrentReachability();
void SetLoopbackCounts(bool counts);
/// Makes `CurrentReachability` answer `value` (no value: measure again). For tests of callers.
void OverrideReachability(std::optional<Reachability> value);

struct PingResult {
  bool replied = false;
  /// The round trip of the reply, when there was one.
  std::chrono::milliseconds roundTrip{0};
  /// Why there was no reply: the name does not resolve, echo sockets are not permitted for this
  /// process, no answer in time ...
  std::string error;
};

/// Sends one ICMP echo request to `host` (a name or an address) and waits for its reply up to
/// `timeout`, blocking the calling thread. Uses an unprivileged echo socket where the system
/// permits one, else a raw socket; where neither is permitted it fails at once with a clear error.
PingResult Ping(const std::string& host, std::chrono::milliseconds timeout);

}  // namespace velk
