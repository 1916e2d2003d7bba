/*
 * Checks that the login state refuses client scripts without a valid signature, whether they come
 * from the cache file or from a download. Each script would change the Lua global ran, so a value
 * still at 0 proves that nothing was executed.
 */
#include "shell/fsm/states/fsm_login.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../core/temp_folder.h"
#include "../script/script_fixture.h"
#include "core/crypto/crypt.h"
#include "engine/io/file_io.h"
#include "engine/io/stores.h"

namespace Velk::Fsm {
namespace {

struct FsmLoginTest : ::testing::Test {
  void SetUp() override {
    velk::Stores::Configure(
        {folder.Path() + "/content", folder.Path() + "/data", folder.Path() + "/data/.temp"});
    // The manager loads these scripts when it starts, so they are added before Start. The counter
    // is set last because it needs a running Lua state.
    scripts.Add("main.lua", "return {}");
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    LuaManager::Instance()->LoadString("ran = 0");
  }
  std::string CachePath() const { return velk::Stores::PersistentFolder() + FsmLogin::kCachePath; }
  int64_t Ran() { return LuaManager::Instance()->LoadString("return ran")->front().AsInteger(); }

  core_test::TempFolder folder;
  ScriptsInMemory scripts;
  velk::Ref<FsmLogin> login = velk::MakeRef<FsmLogin>();
};

TEST_F(FsmLoginTest, AnUnsignedOrUnreadableCacheIsRemovedAndNeverRuns) {
  // The first text fails at decoding; the second decodes to a runnable script but carries no
  // signature.
  for (const std::string& cached : {std::string("not base64 %%"), Crypt::Base64Encode("ran = 1")}) {
    velk::WriteFileReplacing(CachePath(), cached);
    login->LoadClientParam();
    EXPECT_FALSE(std::filesystem::exists(CachePath())) << cached;
    EXPECT_EQ(Ran(), 0) << cached;
  }
}

TEST_F(FsmLoginTest, AnUnsignedDownloadIsNeitherStoredNorRun) {
  login->OnClientParamAnswer(true, "ran = 2");
  EXPECT_FALSE(std::filesystem::exists(CachePath()));
  EXPECT_EQ(Ran(), 0);
}

}  // namespace
}  // namespace Velk::Fsm
