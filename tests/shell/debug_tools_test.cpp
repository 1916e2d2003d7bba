/*
 * Drives the chat notices and the shader-variant capture against a loopback HTTP server, so
 * requests are compared as they arrive on the wire. Asynchronous work advances only while a test
 * pumps it, by polling the HTTP client and then updating the routines or ticking the frame loop.
 * Server settings, stores and preferences are process-wide and are set before the code under test
 * runs. Log captures check that tokens and passwords stay out of the messages.
 */
#include "shell/debug/debug_tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../core/temp_folder.h"
#include "../engine/io/loopback_server.h"
#include "core/crypto/crypt.h"
#include "core/io/u_file.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/routine.h"
#include "engine/device/preferences.h"
#include "engine/io/http.h"
#include "engine/io/stores.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "shell/debug/listener_android_native_log.h"

namespace {

TEST(DebugToolsTest, EscapesOnlyTheFiveCharactersOfTheNoticeBody) {
  EXPECT_EQ(DebugTools::EscapeJsonString(""), "");
  // The hex escape ends at g, which is no hex digit, so the input holds the single character 1
  // followed by g. That character and the slash must come through unchanged.
  EXPECT_EQ(DebugTools::EscapeJsonString("a\tb\nc\rd\"e\\f\x01g/h"),
            "a\\tb\\nc\\rd\\\"e\\\\f\x01g/h");
  EXPECT_EQ(DebugTools::NoticeBody("build \"7\" done"),
            R"({"msg_type": "text","content": {"text": "build \"7\" done"}})");
}

TEST(DebugToolsTest, NoticesPostToTheRoomsWebhookAndEmptyOnesSendNothing) {
  // The server's handler and the test body both use the list of requests, so both take this lock.
  std::mutex mutex;
  std::vector<std::string> seen;
  auto server =
      velk::testing::LoopbackServer::Http([&](velk::testing::LoopbackServer::HttpExchange& x) {
        std::lock_guard lock(mutex);
        seen.push_back(x.method + " " + x.target + " " + x.headers["content-type"] + " " + x.body);
        x.write(velk::testing::LoopbackServer::Response(200, "OK", "{\"code\":0}"));
      });
  DebugTools& tools = DebugTools::Instance();
  tools.Configure(
      {"http://127.0.0.1:" + std::to_string(server->Port()), "notice-token", "art-token"});
  EXPECT_EQ(
      tools.GetNoticeUrl(DebugTools::WechatRoom::ArtRoom),
      "http://127.0.0.1:" + std::to_string(server->Port()) + "/open-apis/bot/v2/hook/art-token");

  velk::RoutineRunner runner;
  runner.Start(tools.SendMsgToWechat("", DebugTools::WechatRoom::NoticeRoom));
  runner.Start(tools.SendMsgToWechat("hi", DebugTools::WechatRoom::NoticeRoom));
  // At least five seconds pass before the loop gives up. Poll comes before Update so that a
  // routine waiting on a transfer can see its result in the same round.
  for (int i = 0; i < 5000 && runner.Count() > 0; ++i) {
    velk::Time::BeginFrame();
    velk::HttpClient::Instance().Poll();
    runner.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(runner.Count(), 0u) << "the notice never finished; the server saw " << seen.size();
  tools.SendMsgToWechatSync("", DebugTools::WechatRoom::ArtRoom);
  // Capturing starts only now, so the token check at the end covers the blocking send of "art" and
  // not the earlier notices.
  velk::LogCapture log;
  tools.SendMsgToWechatSync("art", DebugTools::WechatRoom::ArtRoom);
  std::lock_guard lock(mutex);
  // Four sends were made, two of them with empty text, so exactly two requests may arrive. The
  // lock is held from here because the list is read directly.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(
      seen[0],
      R"(POST /open-apis/bot/v2/hook/notice-token application/json {"msg_type": "text","content": {"text": "hi"}})");
  // The blocking send adds a charset to its content type; the routine above sends plain
  // application/json.
  EXPECT_NE(seen[1].find("/hook/art-token application/json;charset=utf-8"), std::string::npos);
  EXPECT_FALSE(log.Contains("art-token"));
}

TEST(DebugToolsTest, AFailedNoticeLogsNeitherTheWebhookNorItsHost) {
  // A port that nothing listens on: the transfer's message would name the host.
  int port = 0;
  {
    auto server =
        velk::testing::LoopbackServer::Http([](velk::testing::LoopbackServer::HttpExchange&) {});
    // The number outlives the server, which goes away at the closing brace and leaves the port
    // closed.
    port = server->Port();
  }
  DebugTools& tools = DebugTools::Instance();
  tools.Configure({"http://127.0.0.1:" + std::to_string(port), "notice-token", "art-token"});
  velk::LogCapture log;
  tools.SendMsgToWechatSync("hi", DebugTools::WechatRoom::NoticeRoom);
  EXPECT_TRUE(log.Contains("the notice to the chat service failed", velk::LogLevel::Error));
  EXPECT_FALSE(log.Contains("127.0.0.1"));
  EXPECT_FALSE(log.Contains("notice-token"));
}

TEST(NativeLogTest, NewVariantsAreKeptOnceAndKnownOrMalformedLinesAreIgnored) {
  // The key joins shader, pass, stage and keywords with asterisks. The blank after "keywords:"
  // stays in the last field, hence "* FOG", and a line with no keywords gives a key ending in "*
  // ".
  EXPECT_EQ(
      ListenerAndroidNativeLog::VariantKey("Lit, pass: Forward, stage: vertex, keywords: FOG"),
      "Lit*Forward*vertex* FOG");
  EXPECT_EQ(ListenerAndroidNativeLog::VariantKey("Lit, pass: Forward"), "");

  core_test::TempFolder folder;
  velk::Stores::Configure({folder.Path(), folder.Path() + "/data", folder.Path() + "/data/.temp"});
  velk::SceneObject* object = velk::SceneObject::Create("capture");
  auto* capture = object->AddComponent<ListenerAndroidNativeLog>();
  // Known variants are matched by their whole key, so the entry needs that trailing blank as well.
  capture->packageSvcLists =
      std::make_unique<std::set<std::string>>(std::set<std::string>{"Known*Forward*vertex* "});
  const std::string line = "I/Unity: Compiled shader: Lit, pass: Forward, stage: pixel, keywords: ";
  capture->NativeLogMessageReceived(line);
  capture->NativeLogMessageReceived(line);
  // Here the marker stands at the very start of the line, with no log prefix before it. Such a
  // line is not kept: the Shadow variant is missing from the expected set.
  capture->NativeLogMessageReceived("Compiled shader: Lit, pass: Shadow, stage: pixel, keywords: ");
  capture->NativeLogMessageReceived(
      "x Compiled shader: Known, pass: Forward, stage: vertex, keywords: ");
  capture->NativeLogMessageReceived("x Compiled shader: too, few");
  EXPECT_EQ(capture->nativeLogs, (std::set<std::string>{"Lit*Forward*pixel* "}));
  // No frame has been ticked in this test, so the flag does not depend on one to go up.
  EXPECT_TRUE(capture->bCommiting);
  object->Destroy();
}

/// The value of a percent-encoded query value.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the percent sign: "%26" is read as hex 26, which is 38
    // or '&', and the index skips both digits. A percent sign too close to the end is copied as it
    // stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i] == '+' ? ' ' : text[i]);
    }
  }
  return out;
}

TEST(NativeLogTest, TheUploadEncodesItsQueryAndKeepsTheCredentialsOutOfTheLog) {
  std::mutex mutex;
  std::string target;
  std::string authorization;
  auto server =
      velk::testing::LoopbackServer::Http([&](velk::testing::LoopbackServer::HttpExchange& x) {
        std::lock_guard lock(mutex);
        target = x.target;
        authorization = x.headers["authorization"];
        x.write(velk::testing::LoopbackServer::Response(201, "Created", ""));
      });
  core_test::TempFolder folder;
  velk::Stores::Configure({folder.Path(), folder.Path() + "/data", folder.Path() + "/data/.temp"});
  velk::Preferences prefs(folder.Path() + "/prefs.json");
  UPlayerPrefs::UseStore(&prefs);
  UPlayerPrefs::SetString("willLoginAccount", "ann lee&co=1");
  // BuildServer returns a reference to shared settings, so this copy is what puts them back after
  // the test.
  ListenerAndroidNativeLog::Settings saved = ListenerAndroidNativeLog::BuildServer();
  ListenerAndroidNativeLog::BuildServer() = {"http://127.0.0.1:" + std::to_string(server->Port()),
                                             "merge", "builder", "p@ss:word", "t&k=1 ?"};
  // A backup left by an earlier run is sent at once.
  const std::string variants = "Lit*Forward*pixel* A|Lit*Shadow*vertex* B&C";
  // The backup has to be on disk before the component is added, or there would be nothing to send
  // at the start.
  UFile::CreateFile(ListenerAndroidNativeLog::save_temp_Compiled_file(), variants);

  velk::LogCapture log;
  velk::SceneObject* object = velk::SceneObject::Create("capture");
  auto* capture = object->AddComponent<ListenerAndroidNativeLog>();
  // If the flag were down from the start the loop would end at once, and the checks on the
  // received request would then fail.
  for (int i = 0; i < 5000 && capture->bCommiting; ++i) {
    velk::HttpClient::Instance().Poll();
    velk::FrameLoop::Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(capture->bCommiting);
  EXPECT_TRUE(capture->nativeLogs.empty()) << "sent, so nothing is kept for the next upload";
  object->Destroy();
  // Both restores come before the first ASSERT, which would leave the function early. The
  // preferences object is a local, so the store pointer must be dropped before it is destroyed.
  ListenerAndroidNativeLog::BuildServer() = saved;
  UPlayerPrefs::UseStore(nullptr);

  std::lock_guard lock(mutex);
  const std::string path = "/job/merge/buildWithParameters?";
  // rfind with position 0 tests for a prefix without searching the rest of the string.
  ASSERT_EQ(target.rfind(path, 0), 0u) << target;
  std::vector<std::string> values;
  std::string_view query = std::string_view(target).substr(path.size());
  for (const char* key : {"token=", "mergesvcstr=", "username="}) {
    ASSERT_EQ(query.rfind(key, 0), 0u) << target;
    query.remove_prefix(std::string_view(key).size());
    // Values end at a double ampersand. The '&' inside "ann lee&co=1" has to arrive encoded, and
    // decoding happens after the cut, so it cannot be taken for a separator. The last value has
    // none: npos makes substr take the remainder, and the query becomes empty.
    const size_t end = query.find("&&");
    values.push_back(Unescaped(query.substr(0, end)));
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 2);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"t&k=1 ?", variants, "ann lee&co=1"}));
  // The password contains a colon too. Basic authentication splits at the first one, so only the
  // user name must be free of colons.
  EXPECT_EQ(authorization, "Basic " + Crypt::Base64Encode("builder:p@ss:word"));
  for (const char* secret : {"t&k=1", "p@ss:word", "buildWithParameters"})
    EXPECT_FALSE(log.Contains(secret)) << secret;
}

}  // namespace
