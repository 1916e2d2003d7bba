#include "shell/debug/debug_tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../core/temp_folder.h"
#include "../engine/io/loopback_server.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/routine.h"
#include "engine/io/http.h"
#include "engine/io/stores.h"
#include "engine/scene/scene_object.h"
#include "shell/debug/listener_android_native_log.h"

namespace {

TEST(DebugToolsTest, EscapesOnlyTheFiveCharactersOfTheNoticeBody) {
  EXPECT_EQ(DebugTools::EscapeJsonString(""), "");
  EXPECT_EQ(DebugTools::EscapeJsonString("a\tb\nc\rd\"e\\f\x01g/h"),
            "a\\tb\\nc\\rd\\\"e\\\\f\x01g/h");
  EXPECT_EQ(DebugTools::NoticeBody("build \"7\" done"),
            R"({"msg_type": "text","content": {"text": "build \"7\" done"}})");
}

TEST(DebugToolsTest, NoticesPostToTheRoomsWebhookAndEmptyOnesSendNothing) {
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
  for (int i = 0; i < 5000 && runner.Count() > 0; ++i) {
    velk::Time::BeginFrame();
    velk::HttpClient::Instance().Poll();
    runner.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(runner.Count(), 0u) << "the notice never finished; the server saw " << seen.size();
  tools.SendMsgToWechatSync("", DebugTools::WechatRoom::ArtRoom);
  velk::LogCapture log;
  tools.SendMsgToWechatSync("art", DebugTools::WechatRoom::ArtRoom);
  std::lock_guard lock(mutex);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(
      seen[0],
      R"(POST /open-apis/bot/v2/hook/notice-token application/json {"msg_type": "text","content": {"text": "hi"}})");
  EXPECT_NE(seen[1].find("/hook/art-token application/json;charset=utf-8"), std::string::npos);
  EXPECT_FALSE(log.Contains("art-token"));
}

TEST(NativeLogTest, NewVariantsAreKeptOnceAndKnownOrMalformedLinesAreIgnored) {
  EXPECT_EQ(
      ListenerAndroidNativeLog::VariantKey("Lit, pass: Forward, stage: vertex, keywords: FOG"),
      "Lit*Forward*vertex* FOG");
  EXPECT_EQ(ListenerAndroidNativeLog::VariantKey("Lit, pass: Forward"), "");

  core_test::TempFolder folder;
  velk::Stores::Configure({folder.Path(), folder.Path() + "/data", folder.Path() + "/data/.temp"});
  velk::SceneObject* object = velk::SceneObject::Create("capture");
  auto* capture = object->AddComponent<ListenerAndroidNativeLog>();
  capture->packageSvcLists =
      std::make_unique<std::set<std::string>>(std::set<std::string>{"Known*Forward*vertex* "});
  const std::string line = "I/Unity: Compiled shader: Lit, pass: Forward, stage: pixel, keywords: ";
  capture->NativeLogMessageReceived(line);
  capture->NativeLogMessageReceived(line);
  capture->NativeLogMessageReceived("Compiled shader: Lit, pass: Shadow, stage: pixel, keywords: ");
  capture->NativeLogMessageReceived(
      "x Compiled shader: Known, pass: Forward, stage: vertex, keywords: ");
  capture->NativeLogMessageReceived("x Compiled shader: too, few");
  EXPECT_EQ(capture->nativeLogs, (std::set<std::string>{"Lit*Forward*pixel* "}));
  EXPECT_TRUE(capture->bCommiting);
  object->Destroy();
}

}  // namespace
