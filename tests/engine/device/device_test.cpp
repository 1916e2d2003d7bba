/*
 * Tests the desktop device and the bridge to platform code. The device tests cover which addresses
 * may be opened, system figures that differ from machine to machine, and the locale taken from the
 * environment. The bridge tests register handlers under class and member names, call them through
 * those names, and check that queued messages wait for a dispatch. The bridge is one shared
 * instance, so each test takes out the classes or the receiver it put in.
 */
#include "engine/device/device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/device/platform_bridge.h"

namespace velk {
namespace {

TEST(Device, OnlyWebPagesAreOpened) {
  struct Case {
    const char* url;
    bool openable;
  };
  const Case cases[] = {
      {"https://example.org/a?b=c", true},
      {"HTTP://example.org", true},
      {"http://", false},
      {"https:///path", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"http://example.org/a b", false},
      {"http://example.org/\n--flag", false},
      {"-http://example.org", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;

  // A headless device reports success and logs the address, so the log shows what was accepted.
  DesktopDevice device(/*headless=*/true);
  LogCapture log;
  EXPECT_TRUE(device.OpenUrl("https://example.org"));
  EXPECT_TRUE(log.Contains("https://example.org", LogLevel::Info));
  EXPECT_FALSE(device.OpenUrl("file:///etc/passwd"));
  EXPECT_TRUE(log.Contains("refused", LogLevel::Warning));
}

TEST(Device, DesktopFiguresAreReadFromTheSystem) {
  DesktopDevice device;
  // The true figures depend on the machine, so only bounds and relations between them are checked.
  EXPECT_GE(device.ProcessorCount(), 1);
  EXPECT_GT(device.SystemMemoryMb(), 0);
  EXPECT_GT(device.ProcessMemoryMb(), 0);
  // Megabytes are rounded down: 52953088 bytes are 50.5 MB and count as 50.
  EXPECT_EQ(device.ProcessMemoryBytes() / (1024 * 1024), device.ProcessMemoryMb());
  // A machine without a battery reports none, with no figures.
  const BatteryReport battery = device.Battery();
  if (!battery.present) EXPECT_EQ(battery.levelPercent, 0);
  EXPECT_LE(device.AvailableMemoryMb(), device.SystemMemoryMb());
  EXPECT_NE(device.OperatingSystem().find("Linux"), std::string::npos);
  // Brightness is held to at most 1, so 2 is stored as 1.
  device.SetBrightness(2.0f);
  EXPECT_EQ(device.Brightness(), 1.0f);
  EXPECT_FALSE(device.QuitRequested());
  // Only records the wish to quit, which the program has to ask for. The test process runs on.
  device.RequestQuit();
  EXPECT_TRUE(device.QuitRequested());
}

TEST(Device, TheSystemLocaleComesFromTheEnvironment) {
  struct Case {
    const char* lang;
    const char* locale;
  };
  const char* saved[3] = {};
  // By POSIX rules the first two take precedence over LANG, so all three are cleared or LANG would
  // have no effect here.
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string keep[3];
  for (int i = 0; i < 3; ++i) {
    if (const char* value = std::getenv(names[i])) {
      // The text is copied because later changes to the environment may invalidate what getenv
      // returned. A null in saved means the variable was not set, which differs from set but
      // empty.
      keep[i] = value;
      saved[i] = keep[i].c_str();
    }
    ::unsetenv(names[i]);
  }
  DesktopDevice device;
  // The encoding after the dot and the modifier after the @ are cut off. "C", "POSIX" and an empty
  // value name no language and give "en".
  for (const Case& c : {Case{"de_DE.UTF-8", "de_DE"}, Case{"pt_BR@euro", "pt_BR"}, Case{"C", "en"},
                        Case{"POSIX", "en"}, Case{"", "en"}}) {
    ::setenv("LANG", c.lang, 1);
    // One device serves all cases, so the environment must be read on each call and not
    // remembered.
    EXPECT_EQ(device.SystemLocale(), c.locale) << c.lang;
  }
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) {
      ::setenv(names[i], saved[i], 1);
    } else {
      ::unsetenv(names[i]);
    }
  }
}

// The name given to the base must match the one used for registration below, as it leads
// CallInstance to the handlers. The cast in "add" relies on that match.
struct Counter : BridgeObject {
  Counter() : BridgeObject("test.Counter") {}
  int64_t value = 0;
};

TEST(PlatformBridge, CallsReachTheirHandlersAndFailuresAreCatchable) {
  PlatformBridge& bridge = PlatformBridge::Instance();
  bridge.RegisterStatic("test.Sdk", "twice", [](BridgeArgs args) -> BridgeValue {
    return BridgeAs<int64_t>(args[0]) * 2;
  });
  bridge.RegisterStatic("test.Sdk", "fail", [](BridgeArgs) -> BridgeValue {
    throw std::runtime_error("the device said no");
  });
  // A static field is a handler too, run when the field is read.
  bridge.RegisterStaticField("test.Sdk", "names", [](BridgeArgs) -> BridgeValue {
    return std::vector<std::string>{"a", "b"};
  });
  bridge.RegisterConstructor("test.Counter",
                             [](BridgeArgs) { return std::make_shared<Counter>(); });
  bridge.RegisterInstance("test.Counter", "add", [](BridgeObject& self, BridgeArgs args) {
    auto& counter = static_cast<Counter&>(self);
    counter.value += BridgeAs<int64_t>(args[0]);
    return BridgeValue(counter.value);
  });

  BridgeValue args[] = {int32_t(21)};  // an int widens to a long
  EXPECT_EQ(bridge.CallStatic<int64_t>("test.Sdk", "twice", args), 42);
  EXPECT_EQ(BridgeAs<std::vector<std::string>>(bridge.GetStaticField("test.Sdk", "names")).size(),
            2u);
  auto counter = bridge.NewObject("test.Counter");
  BridgeValue three[] = {int64_t(3)};
  bridge.CallInstance(*counter, "add", three);
  // The second call gives 3 + 3 = 6, so the count lives in the object between calls.
  EXPECT_EQ(BridgeAs<int64_t>(bridge.CallInstance(*counter, "add", three)), 6);

  EXPECT_THROW(bridge.CallStatic("test.Sdk", "missing"), BridgeError);
  EXPECT_THROW(bridge.CallStatic("test.Nobody", "twice"), BridgeError);
  EXPECT_THROW(bridge.CallInstance(*counter, "missing"), BridgeError);
  // Caught by hand to check the text: the bridge wraps a handler's own exception and puts the
  // class and member in front.
  try {
    bridge.CallStatic("test.Sdk", "fail");
    FAIL();
  } catch (const BridgeError& error) {
    EXPECT_STREQ(error.what(), "test.Sdk.fail failed: the device said no");
  }
  BridgeValue text[] = {std::string("x")};
  EXPECT_THROW(bridge.CallStatic("test.Sdk", "twice", text), BridgeError);  // wrong kind
  EXPECT_THROW(BridgeAs<int32_t>(BridgeValue(int64_t(1))), BridgeError);    // no narrowing
  bridge.UnregisterClass("test.Sdk");
  bridge.UnregisterClass("test.Counter");
  EXPECT_FALSE(bridge.HasClass("test.Sdk"));
}

TEST(PlatformBridge, MessagesArriveInOrderOnTheDispatchingThread) {
  PlatformBridge& bridge = PlatformBridge::Instance();
  std::vector<std::string> seen;
  // The receiver holds references to locals of this test, so it must be removed before the test
  // ends.
  bridge.SetMessageReceiver(
      [&](const std::string& object, const std::string& method, const std::string& text) {
        seen.push_back(object + "." + method + ":" + text);
        // If it joined the running dispatch, a receiver that answers each message with another
        // would never let the dispatch end.
        if (text == "1") bridge.PostMessage("L", "Later", "3");  // waits for the next dispatch
        if (text == "2") throw std::runtime_error("receiver failed");
      });
  std::thread poster([&] {
    bridge.PostMessage("SDKEventListener", "OnLogin", "1");
    bridge.RunOnUiThread([&] { seen.push_back("action"); });
    bridge.PostMessage("SDKEventListener", "OnPay", "2");
  });
  // After the join all three entries are queued in a fixed order, and nothing has run yet.
  poster.join();
  LogCapture log;
  bridge.DispatchMessages();
  // Actions and messages share one order. The last text is present because the receiver records it
  // before it throws, and the exception ends up in the log instead of leaving DispatchMessages.
  EXPECT_EQ(seen, (std::vector<std::string>{"SDKEventListener.OnLogin:1", "action",
                                            "SDKEventListener.OnPay:2"}));
  EXPECT_TRUE(log.Contains("receiver failed", LogLevel::Error));
  EXPECT_EQ(bridge.PendingMessages(), 1u);
  bridge.DispatchMessages();
  EXPECT_EQ(seen.back(), "L.Later:3");
  bridge.SetMessageReceiver(nullptr);
}

}  // namespace
}  // namespace velk
