// Feeds arbitrary bytes to the zip readers as an archive held in memory, with and without the
// manifest password: they must throw or fail cleanly, and never write outside their folder.
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "core/compression/compression.h"

namespace {

const std::string& WorkFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "velk-fuzz-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (const char* password : {"", "dev-pass"}) {
    try {
      Compression::UnzipBytes(bytes, password, nullptr);
    } catch (const std::exception&) {
    }
    const std::string target = WorkFolder() + "/out/inner";
    const std::atomic<bool> stop{false};
    try {
      Compression::UnzipFile(bytes, target, stop, password, nullptr);
    } catch (const std::exception&) {
    }
    std::error_code error;
    std::filesystem::remove_all(WorkFolder() + "/out", error);
  }
  return 0;
}
