/*
 * Checks how the game configuration is parsed and written, and which copy SDKManager picks at load
 * time. A sandbox copy wins while the stored application version matches the running one;
 * otherwise the packaged copy is read, and a built-in default stands in when neither can be used.
 * The loading tests write the files first, then run frames through the fixture's Loaded(), since
 * the configuration arrives over frames and not at once.
 */
#include "sdk/game_config.h"

#include <gtest/gtest.h>

#include "core/prefs/u_player_prefs.h"
#include "engine/device/device.h"
#include "sdk_fixture.h"

namespace {

using sdk_test::SdkTest;

// Three content URLs let the cycling test see a wrap, and version 7 tells this copy from the
// packaged one with version 1.
constexpr const char* kSandboxCopy =
    R"({"CDNUrl":["http://a/x","http://b/x","http://c/x"],"ResourceVersion":7,)"
    R"("SeasonVersion":[3,4],"AppType":"TestGlobal","sdkType":0,"LanVer":2,"VerCode":9})";

TEST(GameConfigRecord, ReadsKnownKeysIgnoresOthersAndWritesAllSevenInOrder) {
  // Unknown keys are skipped and missing ones keep their zero values, yet ToJson writes every
  // known key in a fixed order, whatever the input held.
  auto config = GameConfig::Parse(R"({"ResourceVersion":5,"unknown":1,"AppType":"Tsev"})");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->ResourceVersion, 5);
  EXPECT_EQ(config->AppType, "Tsev");
  EXPECT_TRUE(config->CDNUrl.empty());
  EXPECT_EQ(config->sdkType, ESDKType::NOSDK) << "a missing key keeps the zero value";
  EXPECT_EQ(config->ToJson(),
            R"({"CDNUrl":[],"ResourceVersion":5,"SeasonVersion":[],"AppType":"Tsev",)"
            R"("sdkType":0,"LanVer":0,"VerCode":0})");

  // Empty text, text that is not JSON, a JSON array and a value of the wrong type are all refused
  // as a whole, with no half-filled record.
  for (const char* bad : {"", "not json", "[1,2]", R"({"ResourceVersion":"seven"})"})
    EXPECT_FALSE(GameConfig::Parse(bad)) << bad;

  GameConfig fallback = GameConfig::BuiltInDefault();
  EXPECT_EQ(fallback.sdkType, ESDKType::QVTSDK);
  EXPECT_EQ(fallback.AppType, "Global");
  ASSERT_EQ(fallback.CDNUrl.size(), 1u);
  EXPECT_TRUE(fallback.CDNUrl[0].ends_with("/Hollo/AssetsBundle/Global"));
  EXPECT_TRUE(fallback.SeasonVersion.empty());
}

TEST_F(SdkTest, TheSandboxCopyWinsAndTheContentIndexCycles) {
  // The stored version must equal the running one before loading, or the sandbox copy would be
  // dropped.
  UPlayerPrefs::SetString("CacheAppVer", velk::CurrentDevice().ApplicationVersion());
  WriteSandbox(kSandboxCopy);
  WritePackaged(R"({"CDNUrl":["http://packaged"],"ResourceVersion":1})");
  SDKManager& sdk = Loaded();
  ASSERT_TRUE(sdk.Config());
  EXPECT_EQ(sdk.Config()->ResourceVersion, 7);
  EXPECT_EQ(sdk.Config()->SeasonVersion, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(completions, 1);

  std::vector<std::string> seen;
  // Each step reads the current URL and then advances. The fourth read is back at the first
  // because the index wraps after three.
  for (int i = 0; i < 4; ++i) {
    seen.push_back(sdk.GetCdnUrl());
    sdk.ChangeCDN();
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"http://a/x", "http://b/x", "http://c/x", "http://a/x"}));
}

TEST_F(SdkTest, ANewApplicationVersionDropsTheSandboxAndReadsThePackagedCopy) {
  UPlayerPrefs::SetString("CacheAppVer", "0.0.1-old");
  WriteSandbox(kSandboxCopy);
  WritePackaged(R"({"CDNUrl":["http://packaged"],"ResourceVersion":1,"sdkType":1})");
  SDKManager& sdk = Loaded();
  ASSERT_TRUE(sdk.Config());
  EXPECT_EQ(sdk.Config()->ResourceVersion, 1);
  EXPECT_EQ(sdk.GetCdnUrl(), "http://packaged");
  EXPECT_EQ(UPlayerPrefs::GetString("CacheAppVer"), velk::CurrentDevice().ApplicationVersion());

  // The changes exist in memory until SaveGameConfig writes them. The stored version now matches,
  // so the second load reads 12 from the sandbox and not 1 from the package.
  sdk.Config()->ResourceVersion = 12;
  sdk.Config()->SeasonVersion = {12, 2};
  sdk.SaveGameConfig();
  sdk.Dispose();
  // Flushes the disposed manager's objects before a new instance is made.
  velk::ObjectHeap::FlushFrameEnd();
  SDKManager& again = Loaded();
  EXPECT_EQ(again.Config()->ResourceVersion, 12) << "the saved copy is read back";
  EXPECT_EQ(again.Config()->SeasonVersion, (std::vector<int32_t>{12, 2}));
}

TEST_F(SdkTest, NoReadableCopyInstallsTheDefaultAndStillCompletesOnce) {
  WriteSandbox("{ broken");
  SDKManager& sdk = Loaded();
  ASSERT_TRUE(sdk.Config());
  EXPECT_EQ(sdk.Config()->sdkType, ESDKType::QVTSDK);
  EXPECT_EQ(sdk.Config()->AppType, "Global");
  EXPECT_EQ(completions, 1);
  // Extra frames give a late or repeated completion the chance to show up in the count.
  Frames(3);
  EXPECT_EQ(completions, 1);
  bool reported = false;
  for (const std::string& line : logged)
    reported |= line.find("GameConfig is null, load default global") != std::string::npos;
  EXPECT_TRUE(reported);

  // There is still no packaged copy here, so the re-read fails and the default's single URL
  // remains.
  sdk.LoadGameConfigInApp();
  Frames(3);
  EXPECT_EQ(sdk.Config()->CDNUrl.size(), 1u) << "a failed re-read changes nothing";
  // Version 99 marks this copy: it must not reach the configuration, which keeps the default's 0
  // while taking both URLs.
  WritePackaged(R"({"CDNUrl":["http://p1","http://p2"],"ResourceVersion":99})");
  sdk.LoadGameConfigInApp();
  Frames(3);
  EXPECT_EQ(sdk.Config()->CDNUrl, (std::vector<std::string>{"http://p1", "http://p2"}));
  EXPECT_EQ(sdk.Config()->ResourceVersion, 0) << "only the content URLs are taken";
}

}  // namespace
