/*
 * Runs the image downloader against a local HTTP server that counts its requests. The pictures
 * differ in width, so the widths noted by the callbacks tell which picture each caller received.
 * Settle pumps the HTTP client and the frames until no download is pending, and the request count
 * then shows whether a picture came from the network, from memory or from the disk cache.
 */
#include "assets/images/u_image_downloader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "assets_fixture.h"
#include "core/defines/game_define.h"
#include "engine/content/texture_asset.h"
#include "engine/io/http.h"
#include "engine/scene/frame_loop.h"
#include "loopback_server.h"

namespace assets_test {
namespace {

using velk::testing::LoopbackServer;

std::string Png(uint32_t width) {
  velk::Image image;
  image.width = width;
  image.height = 1;
  // Four bytes per pixel in a single row: a width of 3 takes 12 bytes.
  image.rgba.assign(width * 4, 200);
  const std::vector<std::byte> png = velk::EncodePng(image);
  return std::string(reinterpret_cast<const char*>(png.data()), png.size());
}

class ImageDownloaderTest : public AssetsFixture {
 protected:
  void SetUp() override {
    AssetsFixture::SetUp();
    // Must follow the base SetUp, which creates _root. With the cache inside that folder, no
    // picture from an earlier run can be found.
    GameDefine::SetCacheImgPath(_root + "/data/CacheImg/");
    _server = LoopbackServer::Http([this](LoopbackServer::HttpExchange& exchange) {
      ++_requests;
      const std::string body = exchange.target == "/a/pic.png"   ? Png(3)
                               : exchange.target == "/b/pic.png" ? Png(5)
                                                                 : std::string();
      exchange.write(body.empty() ? LoopbackServer::Response(404, "Not Found", "")
                                  : LoopbackServer::Response(200, "OK", body));
    });
  }
  void TearDown() override {
    // Goes before the base tear-down, which deletes the cache folder. TryInstance keeps a test
    // that made no downloader from creating one here.
    if (auto* images = UImageDownloader::TryInstance()) images->Dispose();
    AssetsFixture::TearDown();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_server->Port()) + path;
  }
  // Gives up when the time limit is reached, so a stuck download fails the checks that follow and
  // does not hang the test.
  void Settle() {
    for (const auto deadline = std::chrono::steady_clock::now() + kWorkerPatience;
         UImageDownloader::Instance()->PendingCount() > 0 &&
         std::chrono::steady_clock::now() < deadline;) {
      velk::HttpClient::Instance().Poll();
      velk::FrameLoop::Tick();
      std::this_thread::yield();
    }
  }

  struct Seen : velk::Object {
    void On(velk::TextureAsset* texture, const std::string&) {
      // A null texture is noted as -1, so an empty list means that no callback came at all.
      widths.push_back(texture ? static_cast<int>(texture->GetWidth()) : -1);
    }
    std::vector<int> widths;
  };

  std::unique_ptr<LoopbackServer> _server;
  std::atomic<int> _requests{0};
};

TEST_F(ImageDownloaderTest, OneDownloadPerUrlAndUrlsEndingAlikeKeepTheirOwnPictures) {
  UImageDownloader* images = UImageDownloader::Instance();
  Seen first, second, other;
  images->DownloadImage(Url("/a/pic.png"), {&first, &Seen::On});
  images->DownloadImage(Url("/a/pic.png"), {&second, &Seen::On});
  images->DownloadImage(Url("/b/pic.png"), {&other, &Seen::On});
  Settle();
  EXPECT_EQ(first.widths, std::vector<int>{3});
  EXPECT_EQ(second.widths, std::vector<int>{3});
  EXPECT_EQ(other.widths, std::vector<int>{5});
  // RefNum counts the callers of a URL, not its downloads: two asked, and one request served both.
  EXPECT_EQ(images->RefNum(Url("/a/pic.png")), 2);
  EXPECT_EQ(_requests, 2);
  EXPECT_NE(UImageDownloader::CacheFilePath(Url("/a/pic.png")),
            UImageDownloader::CacheFilePath(Url("/b/pic.png")));
  EXPECT_TRUE(std::filesystem::exists(UImageDownloader::CacheFilePath(Url("/b/pic.png"))));

  Seen late;
  images->DownloadImage(Url("/a/pic.png"), {&late, &Seen::On});
  EXPECT_EQ(late.widths, std::vector<int>{3});  // at once

  // A fresh downloader serves both from its disk cache, each with its own picture.
  images->Dispose();
  Seen cachedA, cachedB;
  UImageDownloader::Instance()->DownloadImage(Url("/b/pic.png"), {&cachedB, &Seen::On});
  UImageDownloader::Instance()->DownloadImage(Url("/a/pic.png"), {&cachedA, &Seen::On});
  Settle();
  EXPECT_EQ(cachedA.widths, std::vector<int>{3});
  EXPECT_EQ(cachedB.widths, std::vector<int>{5});
  // Still the two requests from before, so both pictures came from disk.
  EXPECT_EQ(_requests, 2);
}

TEST_F(ImageDownloaderTest, FailuresAreRetriedThenDroppedAndBadUrlsRefused) {
  UImageDownloader* images = UImageDownloader::Instance();
  Seen missing, refused;
  images->DownloadImage(Url("/nothing.png"), {&missing, &Seen::On});
  // This text never reaches the server, so the requests counted below all belong to
  // "/nothing.png".
  images->DownloadImage("nourl", {&refused, &Seen::On});
  Settle();
  // Neither failure calls back, not even with a null texture.
  EXPECT_TRUE(missing.widths.empty());
  EXPECT_TRUE(refused.widths.empty());
  EXPECT_EQ(_requests, 4);  // the first try and three retries
  EXPECT_EQ(images->RefNum(Url("/nothing.png")), 0);
  // The last part of a URL goes into the cache file name; a kept ".." would lead out of the
  // folder.
  EXPECT_EQ(UImageDownloader::CacheFilePath(Url("/a/..")).find("/.."), std::string::npos);
}

}  // namespace
}  // namespace assets_test
