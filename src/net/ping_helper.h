// Picks the fastest of several hosts by one echo round trip to each. Synchronous: it blocks the
// calling thread up to a second for each host that does not answer, so callers keep the list short.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/network_status.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT PingHelper {
 public:
  static constexpr int32_t kTimeoutMs = 1000;
  /// Sends one echo request to a host and waits for its reply up to the time-out.
  using EchoSender =
      std::function<velk::PingResult(const std::string& host, std::chrono::milliseconds timeout)>;

  /// The entry with the shortest measured round trip (the earlier one on a tie), or "" when none
  /// answered.
  static std::string GetFasterUrl(const std::vector<std::string>& urls);
  /// The round trip in milliseconds of one echo request to the host name or address `url`; 0
  /// without a reply.
  VELK_NATIVE static int64_t GetRoundtripTime(const std::string& url);
  /// Replaces the system's echo requests (which may need a privilege the process lacks), for
  /// tests; an empty sender restores them.
  VELK_NATIVE static void SetEchoSender(EchoSender sender);
};
