// Loads pictures by URL into textures for the user interface: one texture per URL shared by
// reference count, a disk cache of downloaded pictures (as JPEG), at most 6 downloads at a time,
// up to 3 retries, and a texture freed 3 s after its last user let go. A lazily made singleton;
// its downloads run as tasks of the task host on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/date_time.h"
#include "engine/base/delegate.h"
#include "engine/base/ordered_map.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"

namespace velk {
class TextureAsset;
}  // namespace velk

class VELK_REFLECT UImageDownloader : public ManagerBase<UImageDownloader> {
 public:
  using ImageCallback = velk::Delegate<void(velk::TextureAsset*, const std::string&)>;

  struct DownloadInfo {
    velk::DateTime startTime;
    std::vector<ImageCallback> callBacks;
    uint8_t failTime = 0;
    void Clear();
  };
  struct ResRef {
    int32_t refNum = 0;
    bool textureSet = false;
    velk::Ref<velk::TextureAsset> texture;
  };

  ~UImageDownloader() override;

  /// One more user of the URL's picture; `callBack` gets it once it is there (at once when it is).
  void DownloadImage(const std::string& url, ImageCallback callBack);
  /// One user less; the release check runs 3 s later.
  void ReleaseTexture(const std::string& url);
  /// Every downloaded picture loses all its users; the next release check frees them.
  void ForceReleaseAll();
  void LogRefNum() {}

  /// The cache file of a URL: its last segment behind a digest of the whole URL, so that two URLs
  /// ending alike never share a file; "" for a URL without a usable "/".
  static std::string CacheFilePath(const std::string& url);
  /// Users of the URL's picture; 0 without an entry.
  int32_t RefNum(const std::string& url) const;
  /// Downloads queued and running.
  VELK_NATIVE size_t PendingCount() const {
    return _infosWait.Count() + _dicInfoInProgress.Count();
  }

 private:
  friend class ManagerBase<UImageDownloader>;
  UImageDownloader();

  velk::Routine CheckDownload();
  velk::Routine RealDownload(std::string url);
  void DownloadEnd(const std::string& url, bool isFail, velk::Ref<velk::TextureAsset> texture);
  void ReleaseCheck();
  DownloadInfo TakeInfo();

  static constexpr int32_t _inProgress = 6;
  static constexpr uint8_t _timeout = 60;
  static constexpr uint8_t _failTimeMax = 3;
  velk::OrderedMap<std::string, DownloadInfo> _infosWait;
  velk::OrderedMap<std::string, DownloadInfo> _dicInfoInProgress;
  std::vector<DownloadInfo> _infosCache;
  velk::OrderedMap<std::string, ResRef> _dicResRef;
};
