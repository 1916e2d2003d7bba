// A file written piece by piece into a temporary file beside its target and renamed over the target
// only when complete, for data too large to hold whole. Dropped without `Commit`, the temporary
// file goes and the old target stays as it was.
#pragma once

#include <cstdio>
#include <span>
#include <string>

namespace Velk::IO {

class ReplacingFile {
 public:
  /// Opens the temporary file; creates the target's missing folders. Throws `velk::IoError`.
  explicit ReplacingFile(std::string target);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  void Write(std::span<const uint8_t> bytes);
  /// Flushes the data to the disk and renames it over the target.
  void Commit();

 private:
  void Discard();

  std::string _target;
  std::string _temporary;
  std::FILE* _file = nullptr;
};

}  // namespace Velk::IO
