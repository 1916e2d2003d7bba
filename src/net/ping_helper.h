// Picks the fastest of several hosts by one echo round trip to each. Synchronous: it blocks the
// calling thread up to a second for each host that does not answer, so callers keep the list short.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/macros.h"

class VELK_REFLECT PingHelper {
 public:
  static constexpr int32_t kTimeoutMs = 1000;

  /// The entry with the shortest measured round trip (the earlier one on a tie), or "" when none
  /// answered.
  static std::string GetFasterUrl(const std::vector<std::string>& urls);
  /// The round trip in milliseconds of one echo request to the host name or address `url`; 0
  /// without a reply.
  VELK_NATIVE static int64_t GetRoundtripTime(const std::string& url);
};
