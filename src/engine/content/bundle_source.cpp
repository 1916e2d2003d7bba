/*
 * Gives bundle readers one bounds-checked Read over either bytes in memory or part of a file.
 * Offsets count from the start of the bundle; the file source adds its own base. Neither source
 * changes after construction, and pread takes its position as an argument, so threads sharing a
 * source do not move each other's place.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/content/bundle_internal.h"

namespace velk::detail {
namespace {

class MemorySource final : public BundleSource {
 public:
  explicit MemorySource(std::vector<std::byte>&& bytes) : _bytes(std::move(bytes)) {}
  uint64_t Size() const override { return _bytes.size(); }
  bool Read(uint64_t offset, std::span<std::byte> out) const override {
    // Written as a subtraction because `offset + out.size()` could wrap. With 100 bytes, offset 90
    // and length 20, the test is 20 > 10 and the read is refused.
    if (offset > _bytes.size() || out.size() > _bytes.size() - offset) return false;
    if (!out.empty()) std::memcpy(out.data(), _bytes.data() + offset, out.size());
    return true;
  }

 private:
  std::vector<std::byte> _bytes;
};

class FileSource final : public BundleSource {
 public:
  FileSource(int fd, uint64_t base, uint64_t size) : _fd(fd), _base(base), _size(size) {}
  ~FileSource() override { ::close(_fd); }
  uint64_t Size() const override { return _size; }
  bool Read(uint64_t offset, std::span<std::byte> out) const override {
    if (offset > _size || out.size() > _size - offset) return false;
    size_t done = 0;
    while (done < out.size()) {
      // pread may deliver fewer bytes than asked, so the loop carries on from `done`.
      ssize_t n = ::pread(_fd, out.data() + done, out.size() - done, off_t(_base + offset + done));
      if (n < 0 && errno == EINTR) continue;
      // Zero means the end of the file, as when it has shrunk since its size was taken.
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }

 private:
  int _fd;
  uint64_t _base;
  uint64_t _size;
};

}  // namespace

std::shared_ptr<const BundleSource> OpenFileSource(const std::string& path, uint64_t offset,
                                                   std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = fmt::format("cannot open {}: {}", path, std::strerror(errno));
    return nullptr;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = fmt::format("{} is not a regular file", path);
    ::close(fd);
    return nullptr;
  }
  uint64_t size = uint64_t(info.st_size);
  // An offset equal to the size passes and gives a source of zero bytes.
  if (offset > size) {
    error = fmt::format("{} has {} bytes, fewer than its bundle offset {}", path, size, offset);
    ::close(fd);
    return nullptr;
  }
  // From here the FileSource owns the descriptor and closes it.
  return std::make_shared<FileSource>(fd, offset, size - offset);
}

std::shared_ptr<const BundleSource> MakeMemorySource(std::vector<std::byte>&& bytes) {
  return std::make_shared<MemorySource>(std::move(bytes));
}

}  // namespace velk::detail
