/*
 * Queues picture requests by URL, runs them as frame-driven tasks and hands the decoded texture to
 * every callback waiting on that URL. A URL's record moves from _infosWait to _dicInfoInProgress
 * when CheckDownload starts RealDownload, and DownloadEnd takes it out again, to retry it or
 * finish it. User counts live apart from the records, in _dicResRef, so a count can fall to zero
 * while its download still runs. The tasks hold only a weak reference and test it after a wait,
 * before they touch members.
 */
#include "assets/images/u_image_downloader.h"

#include <filesystem>

#include "assets/download/web_request.h"
#include "assets/system/asset_path_helper.h"
#include "core/crypto/crypt.h"
#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "core/time/timer_system.h"
#include "core/utility/task_manager.h"
#include "engine/base/clock.h"
#include "engine/content/texture_asset.h"
#include "engine/io/file_io.h"

namespace {

constexpr float kReleaseDelay = 3.0f;

// The span only borrows the vector's bytes, so the vector must outlive its use.
std::span<const std::byte> AsBytes(const std::vector<uint8_t>& bytes) {
  return std::as_bytes(std::span<const uint8_t>(bytes));
}

}  // namespace

void UImageDownloader::DownloadInfo::Clear() {
  startTime = velk::Time::UtcNow();
  failTime = 0;
  callBacks.clear();
}

UImageDownloader::UImageDownloader() = default;
UImageDownloader::~UImageDownloader() = default;

// For "a/b/c.png" the last slash is at index 3 and the name is the digest of the whole URL plus
// "_c.png". "c.png" and "/c.png" give "", which RealDownload treats as a failed download.
std::string UImageDownloader::CacheFilePath(const std::string& url) {
  const size_t slash = url.rfind('/');
  if (slash == std::string::npos || slash < 1) return {};
  const std::string name = Crypt::StringMD5(url) + "_" + url.substr(slash + 1);
  return velk::ResolveInside(GameDefine::GetCacheImgPath(), name).value_or(std::string());
}

int32_t UImageDownloader::RefNum(const std::string& url) const {
  const ResRef* ref = _dicResRef.Find(url);
  return ref ? ref->refNum : 0;
}

// Clear runs on a recycled record too, because its start time dates from when it was put back and
// the timeout in CheckDownload counts from that stamp.
UImageDownloader::DownloadInfo UImageDownloader::TakeInfo() {
  DownloadInfo info;
  if (!_infosCache.empty()) {
    info = std::move(_infosCache.back());
    _infosCache.pop_back();
  }
  info.Clear();
  return info;
}

void UImageDownloader::DownloadImage(const std::string& url, ImageCallback callBack) {
  if (url.empty() || !callBack) return;
  if (ResRef* ref = _dicResRef.Find(url)) {
    ++ref->refNum;
    if (ref->textureSet) {
      // The local reference holds the texture through the callback, which may itself change the
      // table that ref points into.
      velk::Ref<velk::TextureAsset> texture = ref->texture;
      callBack(texture.Get(), url);
      return;
    }
  } else {
    _dicResRef.Set(url, ResRef{.refNum = 1});
  }
  // A URL already running or queued gets one more callback instead of a second download.
  if (DownloadInfo* running = _dicInfoInProgress.Find(url)) {
    running->callBacks.push_back(std::move(callBack));
  } else if (DownloadInfo* queued = _infosWait.Find(url)) {
    queued->callBacks.push_back(std::move(callBack));
  } else {
    DownloadInfo info = TakeInfo();
    info.callBacks.push_back(std::move(callBack));
    _infosWait.Set(url, std::move(info));
  }
  // With all slots taken no task is needed: a CheckDownload loop lives as long as anything is
  // queued or running, and it picks up the new entry once a slot frees.
  if (static_cast<int32_t>(_dicInfoInProgress.Count()) < _inProgress) {
    TaskManager::CreateTask(CheckDownload());
  }
}

// The delayed check looks at every URL, not just this one. If A is released at 0 s and B at 2 s,
// A's check at 3 s frees both. A DownloadImage before the check raises the count again and keeps
// the texture.
void UImageDownloader::ReleaseTexture(const std::string& url) {
  if (ResRef* ref = _dicResRef.Find(url)) --ref->refNum;
  velk::Weak<UImageDownloader> self(this);
  TimerSystem::Instance().DelaySeconds(kReleaseDelay, TimerCallback::Closure(this, [self] {
                                         if (self) self->ReleaseCheck();
                                       }));
}

void UImageDownloader::ForceReleaseAll() {
  for (auto& entry : _dicResRef) {
    // Entries still downloading keep their count, so their callbacks still get a counted picture.
    if (entry.value.textureSet) entry.value.refNum = 0;
  }
}

void UImageDownloader::ReleaseCheck() {
  // Keys are gathered first because removing entries would disturb the loop over the same map.
  std::vector<std::string> freed;
  for (auto& entry : _dicResRef) {
    if (entry.value.refNum > 0) continue;
    if (entry.value.texture) entry.value.texture->Destroy();
    freed.push_back(entry.key);
  }
  for (const std::string& url : freed)
    _dicResRef.Remove(url);
}

velk::Routine UImageDownloader::CheckDownload() {
  velk::Weak<UImageDownloader> self(this);
  // self is tested first, since the other conditions read members that are gone once the
  // downloader is.
  while (self && (!_infosWait.Empty() || !_dicInfoInProgress.Empty())) {
    if (static_cast<int32_t>(_dicInfoInProgress.Count()) < _inProgress && !_infosWait.Empty()) {
      auto first = _infosWait.begin();
      // The key is copied and the record moved out before Remove destroys the entry that first
      // points to.
      const std::string url = first->key;
      DownloadInfo info = std::move(first->value);
      _infosWait.Remove(url);
      if (DownloadInfo* running = _dicInfoInProgress.Find(url)) {
        Logger::LogError("UImageDownloader CheckDownload _dicInfoInProgress already contains key " +
                         url);
        for (auto& callBack : info.callBacks)
          running->callBacks.push_back(std::move(callBack));
        info.Clear();
        _infosCache.push_back(std::move(info));
      } else {
        _dicInfoInProgress.Set(url, std::move(info));
        TaskManager::CreateTask(RealDownload(url));
      }
    }
    const velk::DateTime now = velk::Time::UtcNow();
    for (auto& entry : _dicInfoInProgress) {
      // With _timeout at 60, an entry is ended once more than 61 s have passed since its stamp.
      if (now.SecondsSince(entry.value.startTime) <= _timeout + 1) continue;
      const std::string url = entry.key;
      DownloadEnd(url, true, nullptr);
      // DownloadEnd has changed the map being walked, so the loop must stop here; further expired
      // entries follow in later frames.
      break;
    }
    co_yield velk::NextFrame{};
  }
}

// The URL is taken by value so that the coroutine keeps its own copy after the caller's string is
// gone.
velk::Routine UImageDownloader::RealDownload(std::string url) {
  velk::Weak<UImageDownloader> self(this);
  const std::string cacheFile = CacheFilePath(url);
  if (cacheFile.empty()) {
    Logger::LogError("UImageDownloader RealDownload do not support url " + url);
    DownloadEnd(url, true, nullptr);
    co_return;
  }
  const bool cached = std::filesystem::exists(cacheFile);
  auto request = velk::MakeRef<Velk::Download::WebGetRequest>(
      cached ? Velk::Res::AssetPathHelper::ConvertToPersistentWWWPath(cacheFile) : url);
  request->DownLoad();
  while (!request->IsDone())
    co_yield velk::NextFrame{};
  // The wait above uses only locals; from here on members are needed.
  if (!self) co_return;
  velk::Ref<velk::TextureAsset> texture;
  try {
    if (!request->HasError()) {
      std::string error;
      std::optional<velk::Image> image = velk::DecodeImage(AsBytes(request->GetData()), error);
      if (!image) throw velk::FormatError(error);
      if (!cached) {
        // A failed cache write is only logged: the picture is already decoded and still becomes a
        // texture.
        try {
          // Encoding has to come before the image is moved into the texture below.
          const std::vector<std::byte> jpeg = velk::EncodeJpeg(*image);
          velk::WriteFileReplacing(
              cacheFile, std::span(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()));
        } catch (const std::exception& error) {
          Logger::LogError(std::string("UImageDownloader RealDownload write file error ") +
                           error.what());
        }
      }
      texture = velk::TextureAsset::Create(url, std::move(*image));
    }
  } catch (const std::exception& error) {
    Logger::LogError(std::string("UImageDownloader RealDownload http error ") + error.what());
    texture = nullptr;
  }
  request->Dispose();
  DownloadEnd(url, !texture, texture);
}

void UImageDownloader::DownloadEnd(const std::string& url, bool isFail,
                                   velk::Ref<velk::TextureAsset> texture) {
  if (url.empty()) {
    Logger::LogError("UImageDownloader DownloadEnd url is null");
    return;
  }
  DownloadInfo* running = _dicInfoInProgress.Find(url);
  // No running entry means the download was already ended, for instance by the timeout.
  if (!running) return;
  // The record leaves the map before any callback runs, because a callback may call DownloadImage
  // and change the map.
  DownloadInfo info = std::move(*running);
  _dicInfoInProgress.Remove(url);
  if (isFail) {
    // failTime goes 0, 1, 2, 3 over the first three failures, each queuing the URL again; the
    // fourth gives up. The callbacks are then dropped uncalled, and the count entry goes too, so a
    // later request starts afresh.
    if (info.failTime < _failTimeMax) {
      ++info.failTime;
      _infosWait.Set(url, std::move(info));
      return;
    }
    info.Clear();
    _infosCache.push_back(std::move(info));
    _dicResRef.Remove(url);
    return;
  }
  for (auto& callBack : info.callBacks) {
    // A throwing callback must not keep the texture from being stored below.
    try {
      callBack(texture.Get(), url);
    } catch (const std::exception& error) {
      Logger::LogError(std::string("UImageDownloader DownloadEnd callBack error ") + error.what());
      break;
    }
  }
  if (ResRef* ref = _dicResRef.Find(url)) {
    ref->texture = texture;
    ref->textureSet = true;
  } else if (texture) {
    // ReleaseCheck removed the entry while the download ran, so nothing would count this texture's
    // users or free it later.
    texture->Destroy();
  }
  info.Clear();
  _infosCache.push_back(std::move(info));
}
