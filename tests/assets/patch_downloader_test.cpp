/*
 * Tests the patch downloader, and the downloadable-content manager that works on top of it,
 * against a local file server. Ordinary patches arrive as one package per group and version, which
 * is unpacked and checked element by element; downloadable content arrives file by file. Both end
 * in the sandbox cache, from which Cached reads them back. Downloads advance only while they are
 * pumped, so each wait loop moves the manual clock, polls the HTTP client, ticks a frame and then
 * updates the downloader or its manager.
 */
#include "assets/patch/patch_downloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "assets/patch/dlc_downloader_manager.h"
#include "assets/patch/patch_helper.h"
#include "assets/patch/patch_manager.h"
#include "assets_fixture.h"
#include "core/crypto/crypt.h"
#include "core/pack/file_packer.h"
#include "core/threading/loom.h"
#include "engine/io/http.h"
#include "engine/scene/frame_loop.h"
#include "loopback_server.h"
#include "script/lua_manager.h"

namespace assets_test {
namespace {

using Velk::Res::Patch::PatchDownloader;
using Velk::Res::Patch::PatchElement;
using Velk::Res::Patch::PatchHelper;
using velk::testing::LoopbackServer;

/// Serves files from memory and records the targets asked for; an absent file is a 404.
class FileServer {
 public:
  // The handler can run while the test adds files or reads the log, so _files and _asked are
  // touched only under the mutex.
  FileServer() {
    _server = LoopbackServer::Http([this](LoopbackServer::HttpExchange& exchange) {
      std::string body;
      {
        std::lock_guard lock(_mutex);
        // HEAD requests are left out, so Asked() lists the real downloads in the order they came.
        if (exchange.method == "GET") _asked.push_back(exchange.target);
        auto found = _files.find(exchange.target);
        if (found == _files.end()) {
          exchange.write(LoopbackServer::Response(404, "Not Found", "missing"));
          return;
        }
        // Copied under the lock, so that a found file is sent after the lock is released.
        body = found->second;
      }
      // The length is that of the full body for HEAD too, which lets a client learn the size
      // without fetching the file.
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\nConnection: close\r\n\r\n";
      exchange.write(exchange.method == "HEAD" ? head : head + body);
    });
  }
  void Add(const std::string& target, std::string bytes) {
    std::lock_guard lock(_mutex);
    _files[target] = std::move(bytes);
  }
  std::vector<std::string> Asked() {
    std::lock_guard lock(_mutex);
    // Returns a copy, because the handler may add to the list once the lock is released.
    return _asked;
  }
  std::string Root() const { return "http://127.0.0.1:" + std::to_string(_server->Port()); }

 private:
  std::unique_ptr<LoopbackServer> _server;
  std::mutex _mutex;
  std::map<std::string, std::string> _files;
  std::vector<std::string> _asked;
};

/// What the callbacks heard.
struct Heard : velk::Object {
  void Progress(float fraction, int64_t downloaded, int64_t total, bool unzipping, int32_t done,
                int32_t count) {
    // Only the newest report is kept; the tests look at the final numbers.
    last = {fraction, downloaded, total, unzipping, done, count};
    ++progressCalls;
  }
  void Failed(const std::string& key) { failures.push_back(key); }
  struct Call {
    float fraction = 0;
    int64_t downloaded = 0;
    int64_t total = 0;
    bool unzipping = false;
    int32_t done = 0;
    int32_t count = 0;
  } last;
  int progressCalls = 0;
  std::vector<std::string> failures;
};

class PatchDownloaderTest : public AssetsFixture {
 protected:
  void TearDown() override {
    // Disposed before the base tear-down resets the asset system and deletes the folder.
    if (auto* manager = Velk::Res::Patch::PatchManager::TryInstance()) manager->Dispose();
    AssetsFixture::TearDown();
  }

  velk::Ref<PatchDownloader> Make(const std::string& root, PatchDownloader::PatchList list,
                                  bool dlc) {
    auto downloader = velk::MakeRef<PatchDownloader>(root, list, dlc);
    downloader->OnPatchFileDownloadSucceedCallback =
        PatchDownloader::OnPatchFileDownloadSucceed(_heard.Get(), &Heard::Progress);
    downloader->OnPatchFileDownloadFailedCallback =
        PatchDownloader::OnPatchFileDownloadFailed(_heard.Get(), &Heard::Failed);
    return downloader;
  }

  /// Polls until done, half a second of real time per step.
  void Run(PatchDownloader& downloader) {
    for (const auto deadline = std::chrono::steady_clock::now() + kWorkerPatience;
         !downloader.IsDone() && std::chrono::steady_clock::now() < deadline;) {
      // Time stands still unless it is moved here, so waits measured on this clock would never end
      // without the step.
      _clock.Advance(0.5);
      velk::HttpClient::Instance().Poll();
      velk::FrameLoop::Tick();
      if (auto* loom = Loom::TryCurrent()) loom->Update(0.0f);
      // Comes last in the round, so it sees what the polls above have just delivered.
      downloader.Update();
      std::this_thread::yield();
    }
    EXPECT_TRUE(downloader.IsDone());
  }

  // Digest and size are taken from the content, so the served file passes its checks. Its address
  // holds the version: a file of version 5 lies under "/DLC/5/DLC/".
  PatchElement DlcElement(const std::string& path, int32_t ver, const std::string& content) {
    PatchElement element(path, Crypt::StringMD5(content), static_cast<int64_t>(content.size()), ver,
                         {}, "qz", 0, true, {});
    _server.Add("/DLC/" + std::to_string(ver) + "/DLC/" + element.addr, content);
    return element;
  }

  std::string Cached(const PatchElement& element) {
    std::ifstream in(PatchHelper::MakeSandboxCacheFilePath(element.addr), std::ios::binary);
    // An absent file reads as an empty string, so comparing with the expected content also proves
    // that the file exists.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  FileServer _server;
  velk::Ref<Heard> _heard = velk::MakeRef<Heard>();
};

TEST_F(PatchDownloaderTest, AnEmptyListSucceedsAtTheFirstPoll) {
  auto downloader = Make(_server.Root(), {{"s0", {}}}, false);
  downloader->BeginDownload();
  downloader->BeginDownload();  // logs that it runs, stays loading
  EXPECT_EQ(downloader->DownloadStates(), EDownloaderStates::Loading);
  downloader->Update();
  EXPECT_EQ(downloader->DownloadStates(), EDownloaderStates::Succeed);
  // With zero bytes in total, the fraction is still reported as 1 and not computed as 0/0.
  EXPECT_EQ(_heard->last.fraction, 1.0f);
  EXPECT_TRUE(_heard->last.unzipping);
  EXPECT_EQ(_heard->last.total, 0);
  downloader->Dispose();
  downloader->Dispose();
  EXPECT_EQ(downloader->DownloadStates(), EDownloaderStates::Forbid);
  // Forbid counts as done, so a loop that waits on IsDone also ends for a disposed downloader.
  EXPECT_TRUE(downloader->IsDone());
  downloader->BeginDownload();  // a disposed downloader never starts again
  EXPECT_EQ(downloader->DownloadStates(), EDownloaderStates::Forbid);
}

TEST_F(PatchDownloaderTest, DownloadableContentComesFileByFileGroupedByVersion) {
  const PatchElement a = DlcElement("dlc/a", 5, "alpha");
  const PatchElement b = DlcElement("dlc/b", 3, "bravo!");
  const PatchElement c = DlcElement("dlc/c", 5, "charlie");
  auto downloader = Make(_server.Root(), {{"DLC", {a, b, c}}}, true);
  // The contents have 5, 6 and 7 bytes, which makes 18.
  EXPECT_EQ(downloader->TotalDownloadBytes(), 18);
  // The whole list counts as one download, although it holds three files of two versions.
  EXPECT_EQ(downloader->TotalDownloadCount(), 1);
  downloader->BeginDownload();
  Run(*downloader);
  EXPECT_EQ(downloader->DownloadStates(), EDownloaderStates::Succeed);
  const std::string prefix = "/DLC/";
  // Files of one version are fetched together: c (version 5) moves ahead of b (version 3), and a
  // stays before c.
  EXPECT_EQ(_server.Asked(),
            (std::vector<std::string>{prefix + "5/DLC/" + a.addr, prefix + "5/DLC/" + c.addr,
                                      prefix + "3/DLC/" + b.addr}));
  EXPECT_EQ(Cached(a), "alpha");
  EXPECT_EQ(Cached(b), "bravo!");
  EXPECT_EQ(_heard->last.downloaded, 18);

  // One missing file ends the list and reports its version; the files fetched before stay.
  PatchElement missing = a;
  // Only path, address and version change; nothing is served at the new address, so the request
  // gets a 404.
  missing.path = "dlc/gone";
  missing.addr = "dlc/gone.qz";
  missing.ver = 9;
  auto failing = Make(_server.Root(), {{"DLC", {missing, b}}}, true);
  failing->BeginDownload();
  Run(*failing);
  EXPECT_EQ(failing->DownloadStates(), EDownloaderStates::Failed);
  // For downloadable content the failure key is the bare version; packages report group and
  // version, such as "s0_13".
  EXPECT_EQ(_heard->failures, (std::vector<std::string>{"9"}));
  failing->BeginDownload();  // a failed downloader repeats its failure
  EXPECT_EQ(_heard->failures, (std::vector<std::string>{"9", "9"}));
  EXPECT_EQ(failing->DownloadStates(), EDownloaderStates::Failed);
}

TEST_F(PatchDownloaderTest, APackageWhoseElementFailsItsDigestFailsAlone) {
  // Writes the files below a build folder, packs that folder and returns the bytes of the package
  // for the server to send.
  auto pack = [&](const std::string& name, const std::map<std::string, std::string>& files) {
    const std::string folder = _root + "/build/" + name;
    for (const auto& [addr, content] : files) {
      // An address can contain folders, such as "ui/", and the file stream would not create them.
      std::filesystem::create_directories(std::filesystem::path(folder + "/" + addr).parent_path());
      std::ofstream(folder + "/" + addr, std::ios::binary) << content;
    }
    FilePacker::PackFiles(folder, folder + ".pack", false);
    std::ifstream in(folder + ".pack", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  PatchElement good("ui/good", Crypt::StringMD5("good"), 4, 12, {}, "qz", 0, false, {});
  // The size of 3 fits the text "bad", but the digest belongs to another text, so only the digest
  // check can reject this element.
  PatchElement bad("ui/bad", Crypt::StringMD5("what the manifest says"), 3, 13, {}, "qz", 0, false,
                   {});
  // A package is asked for by group, version and quality: version 12 of "s0" is
  // "/s0/12/Default_HD.zip".
  _server.Add("/s0/12/Default_HD.zip", pack("s0_12", {{good.addr, "good"}}));
  _server.Add("/s0/13/Default_HD.zip", pack("s0_13", {{bad.addr, "bad"}}));
  auto downloader = Make(_server.Root(), {{"s0", {good, bad}}}, false);
  // The two elements have different versions, and each version is a package of its own.
  EXPECT_EQ(downloader->TotalDownloadCount(), 2);
  downloader->BeginDownload();
  Run(*downloader);
  EXPECT_EQ(downloader->DownloadStates(), EDownloaderStates::Failed);
  // One bad package makes the whole run Failed, but the other one still counts as succeeded and
  // its file stays in the cache.
  EXPECT_EQ(_heard->failures, (std::vector<std::string>{"s0_13"}));
  EXPECT_TRUE(downloader->SucceedList().Contains("s0_12"));
  EXPECT_EQ(Cached(good), "good");
}

TEST_F(PatchDownloaderTest, DownloadableContentByLabelReportsToTheScripts) {
  using Velk::Res::Patch::DLCDownloaderManager;
  std::vector<std::string> events;
  LuaManager* lua = LuaManager::Instance();
  lua->FunHandleEventStr(LuaManager::HandleEventDelegateStr::Closure(
      nullptr, [&](int32_t id, const std::vector<std::string>& labels) {
        events.push_back(std::to_string(id) + " " + labels.at(0));
      }));
  lua->FunHandleSpecialEvent(LuaManager::HandleSpecialEventDelegate::Closure(
      nullptr, [&](int32_t id, const LuaManager::ObjectArray&) {
        // An id equal to the last entry is skipped, so a run of the same event leaves one entry,
        // however many frames repeat it.
        if (events.empty() || events.back() != std::to_string(id)) {
          events.push_back(std::to_string(id));
        }
      }));
  PatchElement skin = DlcElement("dlc/skin", 4, std::string(3000, 's'));
  PatchElement hero = DlcElement("dlc/hero", 4, std::string(5000, 'h'));
  // Hero depends on the skin, which the manifest lists, and on "dlc/missing", which it does not.
  // The unknown name must neither add to the size nor stop the download.
  hero.dlc = {"dlc/skin", "dlc/missing"};
  auto local = velk::MakeRef<Velk::Res::Patch::PatchManifest>();
  local->ElementList = {hero, skin, PatchElement("plain", "", 1, 1, {}, "qz", 0, false, {})};
  // The element list was assigned directly, so the lookup tables have to be built from it before
  // the manager searches them.
  local->BuildTables();
  // Takes the place of the fixture's manifest under "s0", so lookups see these three elements.
  Bundles()->localPatchManifest.Set("s0", local);

  DLCDownloaderManager* dlc = DLCDownloaderManager::Instance();
  EXPECT_FALSE(dlc->DownloadDLC("dlc/hero"));  // no version root yet
  dlc->SetCdnInfo(_server.Root());
  // Hero's 5000 bytes and the skin's 3000 make 8000, given in units of 1048576 bytes: about
  // 0.0076. The label is found whatever its case.
  EXPECT_NEAR(dlc->GetDLCSize("DLC/Hero"), 8000.0f / 1048576.0f, 1e-6f);
  EXPECT_TRUE(dlc->DownLoadDLCS({"plain", "dlc/hero"}));  // "plain" is no downloadable content
  // Hero and its skin run as one download, under the label that was asked for.
  EXPECT_EQ(dlc->RunningCount(), 1u);
  EXPECT_FALSE(dlc->DownloadDLC("dlc/hero"));  // already running
  for (const auto deadline = std::chrono::steady_clock::now() + kWorkerPatience;
       dlc->RunningCount() > 0 && std::chrono::steady_clock::now() < deadline;) {
    _clock.Advance(0.5);
    velk::HttpClient::Instance().Poll();
    velk::FrameLoop::Tick();
    dlc->Tick(0.5f);
    std::this_thread::yield();
  }
  EXPECT_EQ(dlc->RunningCount(), 0u);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "9502");
  // The last event names the requested label, not the skin that was fetched along with it.
  EXPECT_EQ(events.back(), "9501 dlc/hero");
  EXPECT_EQ(Cached(skin), std::string(3000, 's'));
  EXPECT_EQ(dlc->GetDLCSize("dlc/hero"), 0.0f);  // all cached intact
  EXPECT_FALSE(dlc->DownloadDLC("dlc/hero"));    // nothing left to fetch
  // The script handlers refer to the local list `events`, so the manager and the scripts are shut
  // down before it goes out of scope.
  dlc->Dispose();
  lua->End();
}

}  // namespace
}  // namespace assets_test
