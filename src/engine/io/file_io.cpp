/*
 * Reads whole files, replaces files through a temporary neighbour, and joins untrusted names onto
 * a folder by their text alone. A write goes to the temporary file, is flushed and closed, and
 * only then renamed over the target, so a failure before the rename leaves the old file as it was.
 * The steps of a write share one fault counter, through which a chosen step can be made to fail. A
 * missing file reads as `nullopt`; other failures throw `IoError`.
 */
#include "engine/io/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "engine/base/error.h"

namespace velk {
namespace {

constexpr size_t kWriteChunk = 64 * 1024;

std::atomic<int> gFailAt{0};
std::atomic<int> gCount{0};

/// Counts one primitive operation; true when the fault injector wants it to fail.
bool InjectedFault() {
  // The count starts at 1 and the match is exact, so one operation fails and later ones go
  // through. A limit of 0 or less never matches.
  int count = gCount.fetch_add(1, std::memory_order_relaxed) + 1;
  int failAt = gFailAt.load(std::memory_order_relaxed);
  return failAt > 0 && count == failAt;
}

// Takes the error number by value, so that formatting the message cannot change `errno` before it
// is read.
[[noreturn]] void ThrowErrno(std::string_view what, const std::string& path, int error) {
  throw IoError(fmt::format("{} {}: {}", what, path, std::generic_category().message(error)));
}

/// Closes a descriptor and removes the temporary file unless the write got as far as the rename.
class TempFile {
 public:
  TempFile(int fd, std::string path) : _fd(fd), _path(std::move(path)) {}
  ~TempFile() {
    if (_fd >= 0) ::close(_fd);
    if (!_path.empty()) ::unlink(_path.c_str());
  }
  int Fd() const { return _fd; }
  const std::string& Path() const { return _path; }
  int Close() {
    int result = ::close(_fd);
    // Cleared even when closing failed: the number may already belong to another file, and the
    // destructor must not close it again.
    _fd = -1;
    return result;
  }
  void Keep() { _path.clear(); }

 private:
  int _fd;
  std::string _path;
};

// Flushes the folder's entry, so that the new name is more likely to survive a power loss.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself already happened
  ::close(fd);
}

}  // namespace

void FileFaults::FailNth(int n) {
  gCount.store(0, std::memory_order_relaxed);
  gFailAt.store(n, std::memory_order_relaxed);
}

void FileFaults::Reset() { FailNth(0); }

int FileFaults::Count() { return gCount.load(std::memory_order_relaxed); }

bool FileFaults::Hit() { return InjectedFault(); }

// An empty file gives empty bytes, not `nullopt`.
std::optional<Bytes> ReadFileBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    ThrowErrno("cannot open", path, errno);
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) ThrowErrno("cannot read", path, errno);
  if (S_ISDIR(info.st_mode)) throw IoError("cannot read " + path + ": it is a folder");
  Bytes data;
  // The size is only a hint for the allocation; the loop reads to the end of the file, so one that
  // grows meanwhile is still read on.
  data.reserve(static_cast<size_t>(info.st_size));
  uint8_t chunk[kWriteChunk];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot read", path, errno);
    }
    if (got == 0) break;
    data.insert(data.end(), chunk, chunk + got);
  }
  return data;
}

std::optional<std::string> ReadFileText(const std::string& path) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

void CreateFolders(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw IoError(fmt::format("cannot create folder {}: {}", folder, error.message()));
}

void WriteFileReplacing(const std::string& path, std::span<const uint8_t> data) {
  std::filesystem::path target(path);
  if (!target.has_filename()) throw IoError("cannot write " + path + ": no file name");
  std::string folder = target.parent_path().string();
  CreateFolders(folder);

  // The temporary file sits beside the target so that the rename never crosses file systems.
  std::string pattern = path + ".tmp-XXXXXX";
  if (InjectedFault()) ThrowErrno("cannot create a temporary file for", path, EIO);
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) ThrowErrno("cannot create a temporary file for", path, errno);
  // `mkstemp` has written the real name into `pattern`. From here on, each throw removes the file
  // through the destructor.
  TempFile temp(fd, pattern);
  ::fchmod(fd, 0644);

  size_t written = 0;
  while (written < data.size()) {
    // With full writes, 150000 bytes go out as 65536, 65536 and 18928. The counted steps are then
    // 1 create, 2 to 4 write, 5 flush, 6 close and 7 replace, so `FailNth(5)` fails the flush.
    size_t want = std::min(kWriteChunk, data.size() - written);
    if (InjectedFault()) ThrowErrno("cannot write", path, ENOSPC);
    ssize_t put = ::write(fd, data.data() + written, want);
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot write", path, errno);
    }
    written += static_cast<size_t>(put);
  }
  if (InjectedFault()) ThrowErrno("cannot flush", path, EIO);
  // Must come before the rename, or a crash could leave the target's name on incomplete data.
  if (::fsync(fd) != 0) ThrowErrno("cannot flush", path, errno);
  if (InjectedFault()) ThrowErrno("cannot close", path, EIO);
  if (temp.Close() != 0) ThrowErrno("cannot close", path, errno);
  if (InjectedFault()) ThrowErrno("cannot replace", path, EIO);
  if (::rename(temp.Path().c_str(), path.c_str()) != 0) ThrowErrno("cannot replace", path, errno);
  // The temporary name no longer exists after the rename, so the destructor has nothing to remove.
  temp.Keep();
  SyncFolder(folder);
}

void WriteFileReplacing(const std::string& path, std::string_view text) {
  WriteFileReplacing(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Both slashes separate steps on every platform. In folder "saves/", "a/../b//c.txt" gives
// "saves/b/c.txt", while "a/../../b" is refused when the second ".." finds no step left. The disk
// is not consulted, so links are not followed.
std::optional<std::string> ResolveInside(std::string_view folder, std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (name.front() == '/' || name.front() == '\\') return std::nullopt;
  std::vector<std::string_view> steps;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view step = name.substr(start, end - start);
    if (step == "..") {
      if (steps.empty()) return std::nullopt;
      steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  if (steps.empty()) return std::nullopt;
  std::string result(folder);
  // Stops at one character so that the root "/" keeps its slash.
  while (result.size() > 1 && (result.back() == '/' || result.back() == '\\'))
    result.pop_back();
  for (std::string_view step : steps) {
    if (!result.empty() && result.back() != '/') result += '/';
    result += step;
  }
  return result;
}

}  // namespace velk
