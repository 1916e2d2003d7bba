/*
 * Measures echo round trips, through an installed sender if there is one and the system's ping
 * otherwise, and keeps the host with the lowest time.
 */
#include "net/ping_helper.h"

#include <limits>
#include <utility>

namespace {

PingHelper::EchoSender& InstalledSender() {
  static PingHelper::EchoSender sender;
  return sender;
}

}  // namespace

void PingHelper::SetEchoSender(EchoSender sender) { InstalledSender() = std::move(sender); }

int64_t PingHelper::GetRoundtripTime(const std::string& url) {
  const std::chrono::milliseconds timeout(kTimeoutMs);
  const EchoSender& sender = InstalledSender();
  velk::PingResult result = sender ? sender(url, timeout) : velk::Ping(url, timeout);
  return result.replied ? result.roundTrip.count() : 0;
}

std::string PingHelper::GetFasterUrl(const std::vector<std::string>& urls) {
  std::string faster;
  int64_t best = std::numeric_limits<int64_t>::max();
  for (const std::string& url : urls) {
    int64_t time = GetRoundtripTime(url);
    // A round trip under a millisecond reads as 0, which counts as no answer.
    if (time != 0 && time < best) {
      best = time;
      faster = url;
    }
  }
  return faster;
}
