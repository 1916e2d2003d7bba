#include "net/ping_helper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

/// Answers echo requests from a table of round trips (no entry: no reply) and records the requests.
class FakeEcho {
 public:
  explicit FakeEcho(std::map<std::string, int64_t> roundTrips)
      : _roundTrips(std::move(roundTrips)) {
    PingHelper::SetEchoSender([this](const std::string& host, milliseconds timeout) {
      _asked.push_back(host);
      _timeouts.push_back(timeout);
      velk::PingResult result;
      if (auto it = _roundTrips.find(host); it != _roundTrips.end()) {
        result.replied = true;
        result.roundTrip = milliseconds(it->second);
      } else {
        result.error = "no echo reply";
      }
      return result;
    });
  }
  ~FakeEcho() { PingHelper::SetEchoSender({}); }

  const std::vector<std::string>& Asked() const { return _asked; }
  const std::vector<milliseconds>& Timeouts() const { return _timeouts; }

 private:
  std::map<std::string, int64_t> _roundTrips;
  std::vector<std::string> _asked;
  std::vector<milliseconds> _timeouts;
};

TEST(PingHelperTest, TheFasterHostIsTheShortestNonZeroRoundTripEarlierOnATie) {
  const std::map<std::string, int64_t> roundTrips = {
      {"far", 80}, {"near", 12}, {"also-near", 12}, {"loopback", 0}, {"mid", 40}};
  struct Case {
    std::vector<std::string> urls;
    std::string faster;
  };
  const Case cases[] = {
      {{}, ""},
      {{"far", "near", "mid"}, "near"},
      {{"near", "also-near"}, "near"},
      {{"also-near", "near"}, "also-near"},
      // A reply under a millisecond reads as 0 and counts as no answer.
      {{"loopback", "far"}, "far"},
      {{"loopback"}, ""},
      {{"silent", "mid", "gone"}, "mid"},
      {{"silent", "gone"}, ""},
  };
  for (const Case& c : cases) {
    FakeEcho echo(roundTrips);
    EXPECT_EQ(PingHelper::GetFasterUrl(c.urls), c.faster) << ::testing::PrintToString(c.urls);
    // Every entry is measured once, in order, with the one-second time-out.
    EXPECT_EQ(echo.Asked(), c.urls);
    for (milliseconds timeout : echo.Timeouts())
      EXPECT_EQ(timeout, milliseconds(1000));
  }
}

TEST(PingHelperTest, ARoundTripIsItsMillisecondsOrZeroWithoutAReply) {
  {
    FakeEcho echo({{"10.0.0.1", 27}});
    EXPECT_EQ(PingHelper::GetRoundtripTime("10.0.0.1"), 27);
    EXPECT_EQ(PingHelper::GetRoundtripTime("10.0.0.2"), 0);
  }
  // The system's echo requests again: a name that cannot resolve fails without any privilege.
  EXPECT_EQ(PingHelper::GetRoundtripTime("no-such-host.invalid"), 0);
  EXPECT_EQ(PingHelper::GetFasterUrl({"no-such-host.invalid"}), "");
}

}  // namespace
