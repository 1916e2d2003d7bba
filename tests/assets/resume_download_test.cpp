/*
 * Drives the package downloader and the plain web request against an in-memory HTTP server on the
 * loopback host. Each download test packs small files into a season package, serves its bytes, and
 * runs a fresh downloader over the same cache folder, so only what lies on disk passes from one
 * run to the next. The server numbers its requests, which lets a test choose the exact one to
 * break and later count what was asked. A group named s0_12 is fetched from /s0/12/Default_HD.zip
 * and cached under the same relative path, so both names must agree.
 */
#include "assets/download/resume_file_downloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "assets/download/web_request.h"
#include "assets/patch/patch_helper.h"
#include "assets/system/asset_path_helper.h"
#include "assets_fixture.h"
#include "core/crypto/crypt.h"
#include "core/pack/file_packer.h"
#include "core/threading/loom.h"
#include "engine/io/http.h"
#include "engine/scene/frame_loop.h"
#include "loopback_server.h"

namespace assets_test {
namespace {

using Velk::Download::ResumeFileDownloader;
using Velk::Download::WebGetRequest;
using Velk::Download::WebRequestBase;
using Velk::Res::Patch::PatchElement;
using velk::testing::LoopbackServer;

// Reads in binary mode so that package bytes arrive unchanged. A file that cannot be opened gives
// an empty string, so a comparison with expected content fails instead of throwing.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Serves season packages from memory. HEAD answers the length; GET answers 200, or 206 from the
/// asked offset. One request (counted from 1) can be made to fail: a HEAD with 500, a GET cut off
/// halfway through its body.
class PackageServer {
 public:
  // The server is created in the constructor body, after the other members are initialised,
  // because its callback captures this and uses them.
  PackageServer() {
    _server =
        LoopbackServer::Http([this](LoopbackServer::HttpExchange& exchange) { Serve(exchange); });
  }
  // The map has no lock, so files are added before the first request is sent.
  void Add(const std::string& target, std::string bytes) { _files[target] = std::move(bytes); }
  std::string Root() const { return "http://127.0.0.1:" + std::to_string(_server->Port()); }
  // The number is absolute over the server's life, not relative to the call. Counting starts at 1,
  // so 0 matches no request and switches the failure off.
  void FailRequest(int n) { _failAt = n; }
  /// Partial answers start at byte 0 whatever was asked (a broken cache in front of the server).
  void MisplaceRanges(bool on) { _misplace = on; }
  int Requests() const { return _requests; }
  // Returns a copy made under the lock, in the order the Range headers came in. A GET without such
  // a header leaves no entry.
  std::vector<std::string> Ranges() {
    std::lock_guard lock(_mutex);
    return _ranges;
  }

 private:
  void Serve(LoopbackServer::HttpExchange& exchange) {
    // Counted before the lookup, so a HEAD, a GET and even a 404 each use up one number.
    const int number = ++_requests;
    auto found = _files.find(exchange.target);
    if (found == _files.end()) {
      exchange.write(LoopbackServer::Response(404, "Not Found", "no such file"));
      return;
    }
    const std::string& bytes = found->second;
    const bool fail = number == _failAt;
    if (exchange.method == "HEAD") {
      if (fail) {
        exchange.write(LoopbackServer::Response(500, "Server Error", ""));
        return;
      }
      // Announces the full package length without sending a body, which is how the downloader can
      // learn the size before it asks for bytes.
      exchange.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes.size()) +
                     "\r\nConnection: close\r\n\r\n");
      return;
    }
    size_t from = 0;
    std::string status = "200 OK";
    std::string extra;
    if (auto range = exchange.headers.find("range"); range != exchange.headers.end()) {
      {
        std::lock_guard lock(_mutex);
        _ranges.push_back(range->second);
      }
      // Skips the six characters of "bytes=", and stoul stops at the dash: "bytes=4100-" gives
      // 4100. With misplacing on, the header is still recorded above but the answer starts at 0.
      from = _misplace ? 0 : std::stoul(range->second.substr(6));
      status = "206 Partial Content";
      // The last position in Content-Range is inclusive, hence size minus one: a 100-byte package
      // asked from 40 answers "bytes 40-99/100".
      extra = "Content-Range: bytes " + std::to_string(from) + "-" +
              std::to_string(bytes.size() - 1) + "/" + std::to_string(bytes.size()) + "\r\n";
    }
    const std::string body = bytes.substr(from);
    const std::string head = "HTTP/1.1 " + status +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
                             "Connection: close\r\n\r\n";
    // The header still promises the whole body when only half is written, so the client sees a
    // transfer that ended early rather than a short but complete one.
    exchange.write(head + (fail ? body.substr(0, body.size() / 2) : body));
  }

  std::unique_ptr<LoopbackServer> _server;
  std::map<std::string, std::string> _files;
  std::atomic<int> _requests{0};
  // Compared with the running request number; 0 means no failure is armed.
  std::atomic<int> _failAt{0};
  std::atomic<bool> _misplace{false};
  std::mutex _mutex;
  std::vector<std::string> _ranges;
};

class ResumeDownloadTest : public AssetsFixture {
 protected:
  /// Packs `files` (address -> content) into a season package and lists their elements.
  std::pair<std::string, std::vector<PatchElement>> MakePackage(
      const std::string& name, const std::map<std::string, std::string>& files) {
    const std::string folder = _root + "/build/" + name;
    std::vector<PatchElement> elements;
    for (const auto& [addr, content] : files) {
      std::filesystem::create_directories(std::filesystem::path(folder + "/" + addr).parent_path());
      // The temporary stream closes at the end of this statement, so the content is on disk before
      // the folder is packed.
      std::ofstream(folder + "/" + addr, std::ios::binary) << content;
      PatchElement element;
      element.path = addr;
      element.addr = addr;
      // Digest and size are taken from the original content, so they describe the unpacked file
      // and not the package around it.
      element.md5 = Crypt::StringMD5(content);
      element.size = static_cast<int64_t>(content.size());
      elements.push_back(element);
    }
    const std::string pack = _root + "/build/" + name + ".pack";
    FilePacker::PackFiles(folder, pack, false);
    return {ReadAll(pack), elements};
  }

  std::string CacheFolder() const {
    return Velk::Res::Patch::PatchHelper::MakeSandboxCacheFilePath("downloadCache");
  }

  /// Runs one downloader to its end, polling the web client and advancing frames.
  velk::Ref<ResumeFileDownloader> Run(const std::string& root,
                                      const ResumeFileDownloader::ElementGroups& groups) {
    auto downloader = velk::MakeRef<ResumeFileDownloader>(root, CacheFolder());
    downloader->SetElementGroups(groups);
    downloader->DownLoad();
    // Completion needs the web client, the frame loop and, where one exists, the loom to be driven
    // from here. The deadline keeps a stuck download from hanging the run; the check after the
    // loop then reports it.
    for (const auto deadline = std::chrono::steady_clock::now() + kWorkerPatience;
         !downloader->IsDone() && std::chrono::steady_clock::now() < deadline;) {
      velk::HttpClient::Instance().Poll();
      velk::FrameLoop::Tick();
      if (auto* loom = Loom::TryCurrent()) loom->Update(0.0f);
      std::this_thread::yield();
    }
    EXPECT_TRUE(downloader->IsDone());
    return downloader;
  }

  std::string Installed(const std::string& addr) const {
    return ReadAll(Velk::Res::Patch::PatchHelper::MakeSandboxCacheFilePath(addr));
  }
};

TEST_F(ResumeDownloadTest, ACutTransferResumesFromTheByteItReached) {
  PackageServer server;
  auto [bytes, elements] = MakePackage(
      "s0_12", {{"ui/1001.qz", std::string(5000, 'a')}, {"ui/1002.qz", std::string(3000, 'b')}});
  server.Add("/s0/12/Default_HD.zip", bytes);
  ResumeFileDownloader::ElementGroups groups;
  groups.Set("s0_12", elements);

  // Request 1 is the HEAD, so request 2 is the first GET.
  server.FailRequest(2);  // the first GET is cut halfway through
  auto cut = Run(server.Root(), groups);
  EXPECT_TRUE(cut->HasError());
  EXPECT_TRUE(cut->GetFailedElements().Contains("s0_12"));
  const std::string partial = CacheFolder() + "/s0/12/Default_HD.zip";
  const int64_t kept = static_cast<int64_t>(std::filesystem::file_size(partial));
  // That GET carried no range, so half of the body is half of the package.
  EXPECT_EQ(kept, static_cast<int64_t>(bytes.size() / 2));

  // A partial answer that does not start where the file ends is refused, and the file kept.
  server.FailRequest(0);
  server.MisplaceRanges(true);
  EXPECT_TRUE(Run(server.Root(), groups)->HasError());
  EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(partial)), kept);
  server.MisplaceRanges(false);

  auto resumed = Run(server.Root(), groups);
  EXPECT_FALSE(resumed->HasError());
  const std::string asked = "bytes=" + std::to_string(kept) + "-";
  // There are two entries for three GETs: the first had no Range header. The refused run left the
  // file length alone, so the next run asks from the same offset.
  EXPECT_EQ(server.Ranges(), (std::vector<std::string>{asked, asked}));
  EXPECT_EQ(Installed("ui/1001.qz"), std::string(5000, 'a'));
  EXPECT_EQ(Installed("ui/1002.qz"), std::string(3000, 'b'));
  // Success is counted per group: two files were installed from one package.
  EXPECT_EQ(resumed->GetSucceedElements().Count(), 1u);

  // The package is complete in the cache now: a later update does not fetch it again.
  const int before = server.Requests();
  auto cached = Run(server.Root(), groups);
  EXPECT_FALSE(cached->HasError());
  EXPECT_EQ(server.Requests(), before + 1);  // the HEAD only
}

TEST_F(ResumeDownloadTest, EveryFailedRequestIsFollowedByAWhollyIntactUpdate) {
  PackageServer server;
  auto [first, firstElements] = MakePackage("s0_7", {{"a/1.qz", std::string(4000, 'x')}});
  auto [second, secondElements] = MakePackage("s1_3", {{"b/2.qz", std::string(6000, 'y')}});
  server.Add("/s0/7/Default_HD.zip", first);
  server.Add("/s1/3/Default_HD.zip", second);
  ResumeFileDownloader::ElementGroups groups;
  groups.Set("s1_3", secondElements);
  groups.Set("s0_7", firstElements);
  // A clean update makes four requests (a HEAD and a GET per package): fail each in turn.
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("failed request " + std::to_string(n));
    // Empties the sandbox so that each round begins without a cached package or installed file,
    // and all four requests are needed again.
    std::filesystem::remove_all(Velk::Res::AssetPathHelper::SandboxFolder());
    const int start = server.Requests();
    // The counter runs on across rounds, so the target is offset by what was already served: after
    // 7 requests, n = 2 breaks the ninth.
    server.FailRequest(start + n);
    auto broken = Run(server.Root(), groups);
    EXPECT_TRUE(broken->HasError());
    server.FailRequest(0);
    // Starts from whatever the broken run left behind, which may be one finished package, half of
    // one, or nothing.
    auto next = Run(server.Root(), groups);
    EXPECT_FALSE(next->HasError());
    EXPECT_EQ(Installed("a/1.qz"), std::string(4000, 'x'));
    EXPECT_EQ(Installed("b/2.qz"), std::string(6000, 'y'));
  }
}

TEST_F(ResumeDownloadTest, ADamagedPackageIsDeletedAndNothingIsUnpacked) {
  PackageServer server;
  auto [bytes, elements] = MakePackage("s0_1", {{"c/3.qz", std::string(2000, 'z')}});
  // Flips bits near the end but keeps the length, so the size announced by the HEAD still matches
  // and only a check of the content can notice.
  bytes[bytes.size() - 10] ^= 0x55;
  server.Add("/s0/1/Default_HD.zip", bytes);
  ResumeFileDownloader::ElementGroups groups;
  groups.Set("s0_1", elements);
  auto downloader = Run(server.Root(), groups);
  EXPECT_TRUE(downloader->HasError());
  EXPECT_TRUE(downloader->GetFailedElements().Contains("s0_1"));
  // A complete package in the cache is not fetched again, so a damaged one left there would stand
  // in the way of every later update.
  EXPECT_FALSE(std::filesystem::exists(CacheFolder() + "/s0/1/Default_HD.zip"));
  EXPECT_FALSE(
      std::filesystem::exists(Velk::Res::Patch::PatchHelper::MakeSandboxCacheFilePath("c/3.qz")));
}

TEST_F(ResumeDownloadTest, PlainHttpOnlyToTheLoopbackHostUnlessAllowed) {
  EXPECT_TRUE(WebRequestBase::IsUrlAllowed("https://cdn.example.org/a"));
  EXPECT_TRUE(WebRequestBase::IsUrlAllowed("http://127.0.0.1:8080/a"));
  EXPECT_TRUE(WebRequestBase::IsUrlAllowed("http://localhost/a"));
  EXPECT_FALSE(WebRequestBase::IsUrlAllowed("http://cdn.example.org/a"));
  // The host merely begins with the loopback address; the whole host name has to match, not a
  // prefix.
  EXPECT_FALSE(WebRequestBase::IsUrlAllowed("http://127.0.0.1.example.org/a"));
  EXPECT_FALSE(WebRequestBase::IsUrlAllowed("ftp://127.0.0.1/a"));
  WebRequestBase::SetAllowPlainHttp(true);
  EXPECT_TRUE(WebRequestBase::IsUrlAllowed("http://cdn.example.org/a"));
  // The switch is static and would carry over into whatever runs next, so it is put back here.
  WebRequestBase::SetAllowPlainHttp(false);

  auto refused = velk::MakeRef<WebGetRequest>("http://cdn.example.org/a");
  EXPECT_FALSE(refused->IsDone());
  refused->DownLoad();
  // Done straight after the call, with no poll in between: a refused address fails at once instead
  // of waiting for the web client.
  EXPECT_TRUE(refused->IsDone());
  EXPECT_TRUE(refused->HasError());
  EXPECT_TRUE(refused->GetData().empty());

  PackageServer server;
  server.Add("/hello", "world");
  auto get = velk::MakeRef<WebGetRequest>(server.Root() + "/hello");
  get->DownLoad();
  get->DownLoad();  // one request only
  // No text is handed out before the request has finished.
  EXPECT_TRUE(get->GetText().empty());
  for (const auto deadline = std::chrono::steady_clock::now() + kWorkerPatience;
       !get->IsDone() && std::chrono::steady_clock::now() < deadline;) {
    velk::HttpClient::Instance().Poll();
    std::this_thread::yield();
  }
  EXPECT_FALSE(get->HasError());
  EXPECT_EQ(get->GetText(), "world");
  EXPECT_EQ(server.Requests(), 1);
  get->Dispose();
  // A second disposal has to be harmless, and progress reads zero afterwards although the transfer
  // had completed.
  get->Dispose();
  EXPECT_EQ(get->DownloadProgress(), 0.0f);
}

}  // namespace
}  // namespace assets_test
