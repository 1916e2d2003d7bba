/*
 * Fetches season packages one by one, continuing files already partly on disk, then checks and
 * unpacks them in the background. DownLoad starts Run, which asks for each package's size with a
 * HEAD request, skips a complete file, and otherwise sends a GET that appends to it. EndStep hands
 * the collected packages to Unpack on a pool thread. The two sides meet in `_shared`, whose flags
 * callers poll for completion and errors.
 */
#include "assets/download/resume_file_downloader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "assets/patch/patch_manager.h"
#include "assets/system/asset_system.h"
#include "core/defines/res_define.h"
#include "core/io/u_file.h"
#include "core/logging/logger.h"
#include "core/pack/file_packer.h"
#include "core/text/enum_names.h"
#include "core/threading/loom.h"
#include "core/utility/task_manager.h"
#include "engine/base/format.h"
#include "engine/io/http.h"

namespace Velk::Download {

namespace {

// Limits the size query only; the package GET sets no timeout of its own.
constexpr auto kHeadTimeout = std::chrono::seconds(10);

std::string QualityName() { return Velk::Text::EnumName(Res::AssetSystem::ResQuality()); }

// Reads the leading digits: "12ab" gives 12, while empty text, text without a number, or a value
// too large gives 0.
int64_t ParseInt(std::string_view text) {
  int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

/// season × 1,000,000 + version, from a key "s{season}_{version}".
int64_t UnpackOrder(const std::string& key) {
  // "s2_15" gives 2000015, which sorts after "s1_20" at 1000020. Versions must stay below
  // 1,000,000 for seasons not to overlap. A key without "_" counts as version 0.
  const size_t cut = key.find('_');
  std::string_view season = std::string_view(key).substr(0, cut);
  while (!season.empty() && season.front() == 's')
    season.remove_prefix(1);
  const std::string_view version =
      cut == std::string::npos ? std::string_view() : std::string_view(key).substr(cut + 1);
  return ParseInt(season) * 1000000 + ParseInt(version);
}

// A missing file counts as 0 bytes, which makes the download start from the beginning.
int64_t FileLength(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<int64_t>(size);
}

void RemoveFile(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

}  // namespace

ResumeFileDownloader::ResumeFileDownloader(std::string url, std::string savePath)
    : WebRequestBase(std::move(url)),
      _savePath(std::move(savePath)),
      _shared(std::make_shared<Shared>()) {
  NeedUnzip = true;
}

// The pool task may outlive this object, so it is only told to end through the shared flag. Run
// uses members of this object and has to be stopped here; the base destructor aborts the package
// request.
ResumeFileDownloader::~ResumeFileDownloader() {
  _shared->dispose = true;
  if (_head) _head->Abort();
  if (_task) _task->Stop();
}

std::string ResumeFileDownloader::PackageFile(const std::string& seasonKey,
                                              const std::string& version) const {
  return _savePath + "/" + seasonKey + "/" + version + "/" + QualityName() + ".zip";
}

const ResumeFileDownloader::ElementGroups& ResumeFileDownloader::GetFailedElements() const {
  return _shared->_failedElements;
}

void ResumeFileDownloader::DownLoad() {
  _isUnzipping = false;
  _stop = false;
  _dispose = false;
  // Run removes each group as it takes it up, so it works on a copy and `_groups` stays whole.
  _downloadingElements = _groups;
  if (_task) _task->Stop();
  _task = TaskManager::CreateTask(Run());
}

// Ends the download but doesn't set the shared flag, so an unpack already under way continues;
// Dispose ends that too.
void ResumeFileDownloader::Stop() {
  _stop = true;
  WebRequestBase::Dispose();
}

void ResumeFileDownloader::Dispose() {
  _dispose = true;
  _shared->dispose = true;
  WebRequestBase::Dispose();
}

// Used both for a finished download and for a file found complete. `_fileIndex` is the list that
// is later verified and unpacked.
void ResumeFileDownloader::Succeed(const Package& package) {
  _succeedElements.Set(package.key, package.elements);
  CurDownloadedNum = static_cast<int32_t>(_succeedElements.Count());
  _fileIndex.push_back(package);
}

// Called by Run before the pool task exists, so the map needs no lock; once unpacking starts, only
// that task writes to it.
void ResumeFileDownloader::Fail(const Package& package) {
  _shared->_failedElements.Set(package.key, package.elements);
  _shared->_hasError = true;
}

// Each pass either polls the package request in flight or prepares the next package, so at most
// one package downloads at a time.
velk::Routine ResumeFileDownloader::Run() {
  while ((!_downloadingElements.Empty() || _request) && !_stop && !_dispose) {
    if (_request) {
      _progress = _request->Progress();
      // The request counts only its own bytes. With 300 already on disk and 200 received, the
      // total shown is 500.
      _curDownloadedBytes = static_cast<int64_t>(_request->ReceivedBytes()) + _cacheFileLen;
      if (!_request->IsDone()) {
        co_yield TaskManager::EndFrame;
        continue;
      }
      if (_request->Succeeded()) {
        Succeed(_current);
        WebRequestBase::Dispose();
        continue;
      }
      // One failure ends the loop and leaves later packages unfetched. The file isn't removed
      // here, so a later attempt can continue from what is on disk.
      Fail(_current);
      Logger::LogError("[Season]DownloadPatch Failed: " + _request->Spec().url + " " +
                       _request->ErrorText());
      WebRequestBase::Dispose();
      break;
    }
    auto first = _downloadingElements.begin();
    // The key and elements are copied out before Remove, which ends the life of the entry `first`
    // refers to.
    _current = Package{first->key, {}, first->value};
    _downloadingElements.Remove(_current.key);
    const size_t cut = _current.key.find('_');
    const std::string seasonKey = _current.key.substr(0, cut);
    const std::string version = cut == std::string::npos ? "" : _current.key.substr(cut + 1);
    _current.file = PackageFile(seasonKey, version);
    _cacheFileLen = FileLength(_current.file);
    UFile::CreateFileDirectory(_current.file);
    const std::string url = Res::Patch::PatchManager::GetWebDownloadURL(_url, seasonKey, version,
                                                                        QualityName() + ".zip");

    std::string refusal;
    // Uses Start rather than Send because the loop treats a set `_request` as a package download;
    // the size query is kept apart in `_head`.
    _head = Start({.method = velk::HttpMethod::Head, .url = url, .timeout = kHeadTimeout}, refusal);
    while (_head && !_head->IsDone())
      co_yield TaskManager::EndFrame;
    const std::string headError = _head ? _head->ErrorText() : refusal;
    if (!headError.empty()) {
      Logger::LogError("[Season]获取不到资源文件 " + url + " Error:" + headError);
      Fail(_current);
      // This exit bypasses EndStep, so it must mark the work as done itself. Nothing is unpacked,
      // even if earlier packages arrived.
      _shared->_isDone = true;
      _head.reset();
      co_return;
    }
    const std::optional<std::string> length = _head->ResponseHeader("Content-Length");
    int64_t total = -1;
    if (length) {
      auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), total);
      // The whole header must be one non-negative number; anything else, such as "12x", counts as
      // unknown length, -1.
      if (error != std::errc() || end != length->data() + length->size() || total < 0) total = -1;
    }
    _head.reset();
    _totalByte = total;
    // Without a known length a partial file can't be judged, so it is dropped and the package is
    // fetched whole.
    if (total < 0) {
      _cacheFileLen = 0;
      RemoveFile(_current.file);
    }
    // A file of exactly the remote length is taken as complete without a GET; its content is
    // checked later in Unpack.
    if (_cacheFileLen == _totalByte) {
      Succeed(_current);
      continue;
    }
    // A local file longer than the remote one can't be its beginning, so the download starts over.
    if (_totalByte < _cacheFileLen) {
      _cacheFileLen = 0;
      RemoveFile(_current.file);
    }
    // Catches a stop that came during the wait for the size query, before a new request is sent.
    if (_stop || _dispose) break;
    velk::HttpRequestSpec get{.method = velk::HttpMethod::Get,
                              .url = url,
                              .bodyFile = _current.file,
                              .appendToFile = true};
    // Byte offsets start at 0, so with 300 bytes on disk "bytes=300-" asks for the first missing
    // byte onward, and append mode adds it at the end.
    if (_cacheFileLen > 0) get.headers = {{"Range", velk::Format("bytes={0}-", _cacheFileLen)}};
    Send(std::move(get));
    if (!_request) {
      Logger::LogError("[Season]DownloadPatch Failed: " + url + " " + _refused);
      Fail(_current);
      break;
    }
  }
  EndStep();
}

void ResumeFileDownloader::EndStep() {
  if (!NeedUnzip || _stop || _dispose) {
    _shared->_isDone = true;
    return;
  }
  // The packages unpack into the folder that holds the download cache ("versiondata").
  const std::string target = std::filesystem::path(_savePath).parent_path().string();
  // Set before the task is queued, so a poller sees the unpacking state even while the task waits
  // for a thread.
  _shared->unzipping = true;
  _isUnzipping = true;
  // Captures copies and no `this`, because the downloader may be destroyed while the task runs.
  Loom::RunAsync(
      [shared = _shared, packages = _fileIndex, target] { Unpack(shared, packages, target); });
}

void ResumeFileDownloader::Unpack(const std::shared_ptr<Shared>& shared,
                                  std::vector<Package> packages, const std::string& target) {
  shared->unzipping = true;
  // Packages go in ascending season and version, so where two write the same file, the later one
  // comes last.
  std::stable_sort(packages.begin(), packages.end(), [](const Package& a, const Package& b) {
    return UnpackOrder(a.key) < UnpackOrder(b.key);
  });
  auto failPackage = [&](const Package& package) {
    shared->_hasError = true;
    if (!shared->dispose) shared->_failedElements.Set(package.key, package.elements);
    // A damaged file of full length would pass the size check in Run next time, so it is deleted
    // to force a fresh download.
    RemoveFile(package.file);
  };
  // All packages are checked before the first is unpacked, so a damaged one stops the update
  // before anything is written to the target.
  for (const Package& package : packages) {
    if (shared->dispose) break;
    if (!FilePacker::CheckFileIntegrality(package.file)) {
      failPackage(package);
      break;
    }
  }
  // The flag also carries download failures from Run, so a single missing package keeps the whole
  // set from being unpacked.
  if (!shared->_hasError) {
    auto progress = [&](float value) { shared->_unzipProgress = value; };
    for (const Package& package : packages) {
      if (shared->dispose) break;
      if (FilePacker::UnPackFiles(package.file, target, progress, false)) continue;
      // Each package gets a second try before it counts as failed.
      if (FilePacker::UnPackFiles(package.file, target, progress, false)) {
        shared->_hasError = false;
        continue;
      }
      failPackage(package);
      break;
    }
  }
  shared->unzipping = false;
  // Stored last: a poller that sees it set also sees the final failure list and the cleared
  // `unzipping` flag.
  shared->_isDone = true;
}

}  // namespace Velk::Download
