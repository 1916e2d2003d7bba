/*
 * Replaces a file in one step: the bytes go to a temporary file beside the target, and `Commit`
 * renames it over the target once they are flushed. Until that rename the target keeps its old
 * content. An object destroyed without a commit deletes its temporary file through `Discard`.
 * Where `FileFaults::Hit` returns true, the step is treated as failed.
 */
#include "core/io/replacing_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/base/error.h"
#include "engine/io/file_io.h"

namespace Velk::IO {

namespace {
// Reads `errno`, so it must still hold the failed call's error here.
[[noreturn]] void Fail(const std::string& what) {
  throw velk::IoError(what + ": " + std::strerror(errno));
}
}  // namespace

ReplacingFile::ReplacingFile(std::string target) : _target(std::move(target)) {
  const std::filesystem::path parent = std::filesystem::path(_target).parent_path();
  if (!parent.empty()) velk::CreateFolders(parent.string());
  // The same folder keeps both names on one file system, which `rename` requires.
  _temporary = _target + ".part-XXXXXX";
  // `mkstemp` overwrites the six X's in place, so `_temporary` then holds the real name.
  const int fd = velk::FileFaults::Hit() ? (errno = EIO, -1) : mkstemp(_temporary.data());
  if (fd < 0) Fail("cannot create a temporary file for " + _target);
  ::fchmod(fd, 0644);
  _file = fdopen(fd, "wb");
  if (!_file) {
    ::close(fd);
    ::unlink(_temporary.c_str());
    Fail("cannot open a temporary file for " + _target);
  }
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Write(std::span<const uint8_t> bytes) {
  if (!_file) throw velk::StateError("write to a finished file " + _target);
  if (bytes.empty()) return;
  if (velk::FileFaults::Hit()) {
    errno = ENOSPC;
    Fail("cannot write " + _target);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), _file) != bytes.size()) {
    Fail("cannot write " + _target);
  }
}

void ReplacingFile::Commit() {
  if (!_file) throw velk::StateError("commit of a finished file " + _target);
  // `fflush` hands the stream's buffer to the system and `fsync` sends it to the disk; both must
  // precede the rename, or a crash could leave the new name on incomplete data.
  const bool flushed =
      !velk::FileFaults::Hit() && std::fflush(_file) == 0 && ::fsync(fileno(_file)) == 0;
  // Closed even when the flush failed, so that the stream is not leaked.
  const bool closed = std::fclose(_file) == 0 && !velk::FileFaults::Hit();
  _file = nullptr;
  if (!flushed || !closed) {
    ::unlink(_temporary.c_str());
    Fail("cannot write " + _target);
  }
  if (velk::FileFaults::Hit() || std::rename(_temporary.c_str(), _target.c_str()) != 0) {
    const int saved = errno;
    ::unlink(_temporary.c_str());
    errno = saved;
    Fail("cannot replace " + _target);
  }
  // An empty name tells `Discard` that there is nothing left to delete.
  _temporary.clear();
  // Best effort: the folder's entry of the new file reaches the disk too.
  const std::filesystem::path folder = std::filesystem::path(_target).parent_path();
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void ReplacingFile::Discard() {
  if (_file) {
    std::fclose(_file);
    _file = nullptr;
  }
  if (!_temporary.empty()) {
    ::unlink(_temporary.c_str());
    _temporary.clear();
  }
}

}  // namespace Velk::IO
