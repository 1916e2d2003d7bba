/*
 * Follows SDK calls from SDKManager out to the desktop platform and back. Outgoing calls are
 * checked in the platform's journal, a list of call texts; answers come back as listener messages,
 * become numbered events and are read from the script's event list. Publisher answers wait in a
 * queue until the next frame, while the kind without an SDK answers within the call, so the two
 * need different frame handling. Other tests cover malformed messages, failing bridge calls, web
 * requests, gallery pictures and the names scripts use.
 */
#include "sdk/sdk_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/gfx/rgba_image.h"
#include "sdk/sdk_event_listener.h"
#include "sdk_fixture.h"

namespace {

using sdk_test::SdkTest;

class SdkFlowTest : public SdkTest {
 protected:
  // The order matters: the configuration file must exist before Loaded() reads it, and Init needs
  // the loaded configuration to choose the SDK kind. Scripts start last, so the event list holds
  // what happens after Init.
  SDKManager& Started(const std::string& config) {
    WritePackaged(config);
    SDKManager& sdk = Loaded();
    sdk.Init();
    StartScripts();
    return sdk;
  }

  // Compares whole lines, so the arguments have to match in text and order too.
  bool Journaled(const std::string& line) const {
    const auto& journal = DesktopPlatform::Journal();
    return std::find(journal.begin(), journal.end(), line) != journal.end();
  }
};

// sdkType selects the implementation: 1 gives QVTSDK and 0 the kind that works without a
// publisher. The AppType matters as well, since TestGlobal turns on the customer service debug
// call.
constexpr const char* kPublisher = R"({"CDNUrl":["http://c"],"sdkType":1,"AppType":"TestGlobal"})";
constexpr const char* kNoSdk = R"({"CDNUrl":["http://c"],"sdkType":0,"AppType":"Global"})";

TEST_F(SdkFlowTest, LoginProductsAndPurchaseReachTheScripts) {
  SDKManager& sdk = Started(kPublisher);
  EXPECT_TRUE(sdk.GetIsSdkLogin());
  ASSERT_TRUE(dynamic_cast<QVTSDK*>(sdk.GetClsSDK()));

  sdk.Login();
  EXPECT_TRUE(Journaled("QVTSDKBridge.setCustomerServiceDebug(true)")) << "TestGlobal debugs";
  // One known and one unknown product: the answer lists the known one alone. When no product is
  // known, as in the second query below, event 9153 is sent in place of a list.
  sdk.QuerySkus({"com.velk.gems.small", "com.velk.nothing"});
  sdk.Pay("com.velk.gems.small", "order-ext");
  // Paying for an unknown product yields 9155 with the reason, where the known one yields 9154
  // with its order and the text passed along.
  sdk.Pay("com.velk.nothing", "");
  sdk.QuerySkus({"com.velk.nothing"});
  EXPECT_TRUE(Events().empty()) << "answers arrive through the listener's queue";
  // One frame empties the queue, and the events come out in the order of the calls.
  Frames(1);
  EXPECT_EQ(
      Events(),
      (std::vector<std::string>{
          "9150", R"(9152 [[{"productId":"com.velk.gems.small","price":"0.99","currency":"USD"}]])",
          R"(9154 [{"productId":"com.velk.gems.small","orderId":"dev-order-1","ext":"order-ext"}])",
          "9155 [unknown_product]", "9153"}));
}

TEST_F(SdkFlowTest, TheSdklessKindAnswersAtOnceAndSendsNothingToThePlatform) {
  SDKManager& sdk = Started(kNoSdk);
  EXPECT_FALSE(sdk.GetIsSdkLogin());
  EXPECT_EQ(sdk.GetAppId(), "nosdk");
  EXPECT_EQ(sdk.GetAppToken().size(), 14u);
  sdk.Login();
  sdk.QuerySkus({"com.velk.gems.small"});
  sdk.InitGameCenter();
  // No frame has run since the calls, so these events were sent from within them.
  EXPECT_EQ(Events(), (std::vector<std::string>{"9150", "9152", "9176"}));
  // An unchanged journal length shows that the report stopped before the platform.
  const size_t before = DesktopPlatform::Journal().size();
  sdk.ReportFunnelLog("#1start_sdk_init");
  EXPECT_EQ(DesktopPlatform::Journal().size(), before);
}

TEST_F(SdkFlowTest, LoginWaitsWhileThePublisherBridgeStartsAndReportsAFailedStart) {
  // A login is held back while the state is 2, goes out at 3, and ends in event 9171 at 4. The
  // state is set before the SDK starts, so the login finds it unfinished.
  DesktopPlatform::Settings().initState = 2;
  SDKManager& sdk = Started(kPublisher);
  sdk.Login();
  Frames(60, 0.05);  // three seconds
  EXPECT_FALSE(Journaled("QVTSDKBridge.login()"));
  DesktopPlatform::Settings().initState = 3;
  // 25 frames of 0.05 are 1.25 seconds, time enough for the waiting login to notice the new state.
  // The count of 1 below shows that the wait did not pile up further calls.
  Frames(25, 0.05);
  EXPECT_TRUE(Journaled("QVTSDKBridge.login()"));
  EXPECT_EQ(std::count(DesktopPlatform::Journal().begin(), DesktopPlatform::Journal().end(),
                       "QVTSDKBridge.login()"),
            1);
  // The publisher's answer is still in the listener's queue and needs a frame to become an event.
  Frames(1);
  EXPECT_EQ(Events(), std::vector<std::string>{"9150"});

  DesktopPlatform::Settings().initState = 4;
  sdk.Login();
  // The failure is reported within the Login call, so no frame is needed here.
  EXPECT_EQ(Events().back(), "9171 [dev-init-failed]");
}

// A desktop session runs for hours; its journal must not grow with every call.
TEST_F(SdkFlowTest, TheJournalKeepsTheLatestCalls) {
  SDKManager& sdk = Started(kPublisher);
  // Five calls more than the journal holds. Durations run from 1, so the first five fall out and
  // the oldest kept is 6: with room for 100, calls 6 to 105 would remain.
  const int calls = int(DesktopPlatform::kJournalCalls) + 5;
  for (int duration = 1; duration <= calls; ++duration)
    sdk.VibrateOnce(duration, 0.5f);
  const auto& journal = DesktopPlatform::Journal();
  ASSERT_EQ(journal.size(), DesktopPlatform::kJournalCalls);
  EXPECT_EQ(journal.front(), "VelkSDK.vibrateOnce(6, 127)");
  EXPECT_EQ(journal.back(), "VelkSDK.vibrateOnce(" + std::to_string(calls) + ", 127)");
}

TEST_F(SdkFlowTest, ListenerMessagesBecomeEventsAndMalformedOnesAreLogged) {
  Started(kPublisher);
  auto* listener = SDKManager::Instance()->ListenerObject();
  ASSERT_TRUE(listener);
  // The upload result splits at the first hyphen, so "0-a-b" is a success named "a-b", while
  // another code such as 7 is a failure that carries the code. The path form needs three parts
  // between bars; on failure the code takes the place of the second part. Progress needs a number
  // and one name, so "0.5-a-b" and "half-name" send nothing. For a login "1" alone is a success:
  // "true" and the empty text both give 9151.
  const std::pair<const char*, const char*> messages[] = {{"OnLoginFinish", "1"},
                                                          {"OnLoginFinish", "true"},
                                                          {"OnLoginFinish", ""},
                                                          {"OnUploadFileRes", "0-a-b"},
                                                          {"OnUploadFileRes", "7-word"},
                                                          {"OnUploadFileRes", "nohyphen"},
                                                          {"OnUploadFileResWithPath", "0|a|b"},
                                                          {"OnUploadFileResWithPath", "3|a|b"},
                                                          {"OnUploadFileResWithPath", "0|a"},
                                                          {"OnUploadFileProgress", "0.5-name"},
                                                          {"OnUploadFileProgress", "0.5-a-b"},
                                                          {"OnUploadFileProgress", "half-name"},
                                                          {"OnCustomerServiceNotify", "12"},
                                                          {"OnCustomerServiceNotify", "x"},
                                                          {"OnQueriedPayProduct", "[]"},
                                                          {"OnQueriedPayProduct", "error-7"},
                                                          {"OnFetchFcmToken", "tok"},
                                                          {"OnGetStoreCountryCode", "US"}};
  // SendMessage returns true for malformed text as well, because it says that a method took the
  // message and not that the text made sense.
  for (const auto& [method, text] : messages)
    EXPECT_TRUE(listener->SendMessage(method, text)) << method;
  // 13 events come from 18 messages. The five without an event are the upload result without a
  // hyphen, the path result with two parts, both bad progress texts and the notify text that is no
  // number.
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"9150", "9151", "9151", "9169 [true,a-b]", "9169 [false,7]",
                                      "9174 [true,a,b]", "9174 [false,3,b]", "9170 [0.5,name]",
                                      "9166 12", "9152 [[]]", "9153", "9160 [tok]", "9173 [US]"}));
  // The token is kept by the manager as well as sent to the scripts.
  EXPECT_EQ(SDKManager::Instance()->GetPushToken(), "tok");
  // Counts matching lines instead of looking for one, so that a message logged twice would be
  // noticed.
  const auto mentions = [this](const std::string& text) {
    return std::count_if(logged.begin(), logged.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  };
  EXPECT_EQ(mentions("OnUploadFileRes: "), 1);
  EXPECT_EQ(mentions("OnUploadFileResWithPath: "), 1);
  EXPECT_EQ(mentions("OnCustomerServiceNotify: "), 1);
  EXPECT_EQ(mentions("OnQueriedProductFailed error-7"), 1);
}

TEST_F(SdkFlowTest, BridgeCallsCarryTheirArgumentsAndFailuresAreSwallowed) {
  SDKManager& sdk = Started(kPublisher);
  // The amplitude is scaled to 255 and cut to a whole number: 0.5 gives 127.5 and then 127.
  sdk.VibrateOnce(200, 0.5f);
  EXPECT_TRUE(Journaled("VelkSDK.vibrateOnce(200, 127)"));
  // An amplitude that is no number reaches the platform as none, never as an undefined value.
  sdk.VibrateOnce(30, std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(Journaled("VelkSDK.vibrateOnce(30, 0)"));
  sdk.SetCanVibrate(false);
  // The switch is stored as a number, with 0 for off, so it outlasts the manager.
  EXPECT_EQ(UPlayerPrefs::GetInt("CanVibrate", 1), 0);
  const size_t before = DesktopPlatform::Journal().size();
  sdk.VibrateOnce(200, 0.5f);
  EXPECT_EQ(DesktopPlatform::Journal().size(), before);

  std::vector<std::string> param = {"a", "b"};
  // The amount is in hundredths: 199 goes out as 1.990000.
  sdk.LogWithRevenue("buy", "tok", "USD", 199, param);
  EXPECT_TRUE(
      Journaled(R"(QVTSDKBridge.reportWithRevenue("buy", "tok", "USD", 1.990000, ["a", "b"]))"));
  // The ids given here are remembered, and the role report below adds them: 42 as text and 3 after
  // the name. The user id also goes to the crash reporter.
  sdk.SetUserInfo(42, 3);
  sdk.ReportRoleInfo(1, "hero", 5, 2, 1700000000);
  EXPECT_TRUE(Journaled(R"(QVTSDKBridge.reportRoleInfo(1, "42", "hero", 3, 5, 2, 1700000000))"));
  EXPECT_TRUE(Journaled(R"(CrashReport.setUserId("42"))"));

  // Slot 16 is set by hand and survives the report, which fills in slots such as 0 and 19 itself.
  // A slot nobody wrote, like 9, stays an empty string.
  sdk.SetFunnelValue(16, "role-9");
  sdk.ReportFunnelLog("#1start_sdk_init");
  const auto& values = sdk.FunnelValues();
  EXPECT_EQ(values[0], "client_funnel");
  EXPECT_EQ(values[9], "");
  EXPECT_EQ(values[16], "role-9");
  EXPECT_EQ(values[19], "#1start_sdk_init");
  EXPECT_EQ(values[3].size(), 36u);
  EXPECT_EQ(values[5], "com.quorbit.tessik.gp") << "an empty package name falls back";
  EXPECT_EQ(
      DesktopPlatform::Journal().back().rfind("QVTSDKBridge.sendClientLog(\"client_funnel\"", 0),
      0u);
  // A slot past the end throws and does not enlarge the list.
  EXPECT_THROW(sdk.SetFunnelValue(21, "x"), velk::IndexError);

  // Without the class, calls to it fail, and the two below must each log one line and carry on,
  // the query with 0 as its answer.
  velk::PlatformBridge::Instance().UnregisterClass(SDKManager::velkSDKClass);
  // Vibration was switched off above. Left off, VibrateOnce would return before reaching the
  // bridge and one of the two expected log lines would be absent.
  sdk.SetCanVibrate(true);
  sdk.VibrateOnce(10, 1.0f);
  EXPECT_EQ(sdk.GetPushPermissionState(), 0);
  EXPECT_EQ(
      std::count_if(logged.begin(), logged.end(),
                    [](const std::string& line) { return line.starts_with("callSdk error:"); }),
      2);
}

TEST_F(SdkFlowTest, InitRunsOnceAndWebRequestsAnswerTheScripts) {
  SDKManager& sdk = Started(kPublisher);
  velk::SceneObject* listener = sdk.ListenerObject();
  // Started() has already run Init once, so this second call must leave the listener object as it
  // is.
  sdk.Init();
  EXPECT_EQ(sdk.ListenerObject(), listener);
  EXPECT_EQ(UPlayerPrefs::GetInt("WebServerUrlIndex"), 1);
  sdk.AddRemoteDebug();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().rfind("AddRemoteDebug: ", 0), 0u) << "without the shell's class";

  // A file URL takes the request through its usual path without a network.
  Write("packaged/answer.txt", "hello");
  sdk.SendWebRequest(12, "file://" + velk::Stores::PackagedFolder() + "/answer.txt", "", true,
                     std::string("data"));
  sdk.SendWebRequest(13, "file://" + velk::Stores::PackagedFolder() + "/missing.txt", "", true,
                     int64_t{5});
  Frames(5);
  // An answer carries the request number, a success flag, the body and the caller's own value,
  // returned unchanged. The error text of the failed request is not pinned down, so that event is
  // compared by its beginning.
  const auto events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "9156 [12,true,hello,data]");
  EXPECT_TRUE(events[1].starts_with("9156 [13,false,")) << events[1];
}

}  // namespace

namespace {

TEST_F(SdkFlowTest, GalleryPicksReachTheScriptsAndCancelsSendNothing) {
  SDKManager& sdk = Started(kPublisher);
  // No picture is set in the platform settings yet, which counts as a cancelled pick.
  sdk.GetImgPathFromGallery("avatar", "Pick", "image/*");
  EXPECT_TRUE(Events().empty()) << "a cancelled pick";
  // The file exists but cannot be decoded. Asking for its path works all the same, since the
  // contents are not read; asking for the image sends no event.
  Write("data/picked.png", "not a picture");
  DesktopPlatform::Settings().galleryPick = velk::Stores::PersistentFolder() + "/picked.png";
  sdk.GetImgPathFromGallery("avatar", "Pick", "image/*");
  sdk.GetImgFromGallery(64, "Pick", "image/*");
  sdk.RequestGalleryPermission(0, 1);
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "9175 [" + DesktopPlatform::Settings().galleryPick + "]", "9168 1"}))
      << "a file that is no picture sends no texture";
  // The picked path is also stored under a key made from a fixed prefix and the name passed in,
  // here "avatar".
  EXPECT_EQ(UPlayerPrefs::GetString("OnGetGalleryImgPathavatar"),
            DesktopPlatform::Settings().galleryPick);
  // A missing file gives an empty reference and no exception.
  EXPECT_FALSE(sdk.LoadImageAtPath(velk::Stores::PersistentFolder() + "/missing.png", 64));

  // The limit applies to the longer side and keeps the proportions: 200 by 100 with a limit of 50
  // is scaled by a quarter to 50 by 25. The pixel list needs four bytes per pixel.
  velk::RgbaImage image{
      .width = 200, .height = 100, .pixels = std::vector<uint8_t>(200 * 100 * 4, 255)};
  velk::SavePng(DesktopPlatform::Settings().galleryPick, image);
  velk::Ref<velk::Texture2D> shrunk =
      sdk.LoadImageAtPath(DesktopPlatform::Settings().galleryPick, 50);
  ASSERT_TRUE(shrunk);
  EXPECT_EQ(shrunk->Width(), 50);
  EXPECT_EQ(shrunk->Height(), 25);
  // The same path now holds a real picture, so this time the texture event follows. How a texture
  // prints is not fixed, so the beginning of the line is compared.
  sdk.GetImgFromGallery(64, "Pick", "image/*");
  EXPECT_EQ(Events().back().rfind("9167 [", 0), 0u) << Events().back();
}

TEST_F(SdkFlowTest, ScriptsReachTheLayerByItsOwnNames) {
  Started(kNoSdk);
  LuaManager& lua = *LuaManager::Instance();
  // The script reads the properties first and writes two of them afterwards, so canVibrate appears
  // as true in the text although it is off once the call returns. Brackets around idfa and
  // pushToken make empty strings visible. Values after the bar are checked by type alone.
  const std::string read = lua.CallLuaFunc<std::string>(R"((function()
    local sdk = Native.SDKManager.Instance
    local parts = {sdk.sdkType, tostring(sdk.isSdkLogin), sdk.appId, sdk.appChannel, sdk.country,
      sdk.clientIP, sdk.languageCode, "[" .. sdk.idfa .. "]", "[" .. sdk.pushToken .. "]",
      tostring(sdk.canVibrate), sdk.runPlatform, sdk.runPlatformStr, tostring(sdk.isDebugVersion),
      tostring(sdk.IsIAPInit), tostring(sdk.ShowLangKey), sdk.playerUid,
      Native.AnalyticsManager.EVENT_KEY_START_SDK_INIT}
    sdk.canVibrate = false
    sdk.ShowLangKey = true
    for i = 1, #parts do parts[i] = tostring(parts[i]) end
    return table.concat(parts, ",") .. "|" .. type(sdk.osInfo) .. "," .. type(sdk.appToken) ..
        "," .. type(sdk.appUid) .. "," .. type(sdk.androidId) .. "," .. type(sdk.googleAid) ..
        "," .. type(sdk.devModel) .. "," .. type(sdk.logicPkgName)
  end))",
                                                        {});
  EXPECT_EQ(read,
            "0,false,nosdk,xxx-inner_test-xxx,CN,0.0.0.0,zh_CN,[],[],true,-1,pc,false,true,false,0,"
            "#1start_sdk_init|string,string,string,string,string,string,string");
  // Assigning the property in Lua runs the same setter as C++ does, so the stored preference
  // changes too.
  EXPECT_EQ(UPlayerPrefs::GetInt("CanVibrate", 1), 0) << "written from the scripts";
  EXPECT_TRUE(SDKManager::Instance()->GetShowLangKey());
}

}  // namespace
