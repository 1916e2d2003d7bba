// Downloads the season packages of one update one after the other, resuming a package file that
// an earlier attempt left incomplete, then verifies and unpacks them all on a pool task. Made and
// polled by the patch downloader; the download runs as a task of the task host.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/download/web_request.h"
#include "assets/patch/patch_manifest.h"
#include "engine/base/ordered_map.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"

class Task;

namespace Velk::Download {

class VELK_REFLECT ResumeFileDownloader : public WebRequestBase {
 public:
  /// Group key ("{season key}_{version}") to the elements of that package, in group order.
  using ElementGroups = velk::OrderedMap<std::string, std::vector<Res::Patch::PatchElement>>;

  ResumeFileDownloader(std::string url, std::string savePath);
  ~ResumeFileDownloader() override;

  /// The packages to fetch (the request's user data).
  VELK_NATIVE void SetElementGroups(ElementGroups groups) { _groups = std::move(groups); }
  void DownLoad() override;
  void Stop();
  void Dispose() override;
  bool IsDone() const override { return _shared->_isDone; }
  bool HasError() const override { return _shared->_hasError; }
  bool IsUnzipping() const override { return _shared->unzipping; }

  /// Packages downloaded (or found complete). Read once done.
  VELK_NATIVE const ElementGroups& GetSucceedElements() const { return _succeedElements; }
  /// Packages that failed, with their elements. Read once done.
  VELK_NATIVE const ElementGroups& GetFailedElements() const;

  VELK_PROPERTY int64_t TotalByte() const { return _totalByte; }
  VELK_PROPERTY int64_t CurDownloadedBytes() const { return _curDownloadedBytes; }
  VELK_PROPERTY float Progress() const { return _progress; }
  VELK_PROPERTY float UnzipProgress() const { return _shared->_unzipProgress; }
  VELK_PROPERTY const std::string& SavePath() const { return _savePath; }

  /// The local file of a package.
  std::string PackageFile(const std::string& seasonKey, const std::string& version) const;

 private:
  /// What the unpack task and the main thread share; the task holds it past the downloader.
  struct Shared {
    std::atomic<bool> _isDone{false};
    std::atomic<bool> _hasError{false};
    std::atomic<bool> dispose{false};
    std::atomic<bool> unzipping{false};
    std::atomic<float> _unzipProgress{0.0f};
    /// Written by the task; read by the main thread only after `_isDone`.
    ElementGroups _failedElements;
  };
  struct Package {
    std::string key;
    std::string file;
    std::vector<Res::Patch::PatchElement> elements;
  };

  velk::Routine Run();
  void Succeed(const Package& package);
  void Fail(const Package& package);
  void EndStep();
  /// Verifies, then unpacks every downloaded package into `target`, on a pool thread.
  static void Unpack(const std::shared_ptr<Shared>& shared, std::vector<Package> packages,
                     const std::string& target);

  std::string _savePath;
  ElementGroups _groups;
  ElementGroups _downloadingElements;
  ElementGroups _succeedElements;
  std::vector<Package> _fileIndex;
  std::shared_ptr<Shared> _shared;
  bool _stop = false;
  bool _dispose = false;
  int64_t _cacheFileLen = 0;
  int64_t _totalByte = -1;
  int64_t _curDownloadedBytes = 0;
  float _progress = 0.0f;
  velk::Ref<Task> _task;
  std::shared_ptr<velk::HttpRequest> _head;
  Package _current;
};

}  // namespace Velk::Download
