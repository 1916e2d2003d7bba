// Feeds arbitrary bytes to the pack-file readers as a pack on disk; they must fail cleanly, never
// write outside their target folder and never allocate more than the input can justify.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/pack/file_packer.h"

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
  const std::string& work = WorkFolder();
  const std::string pack = work + "/input.pack";
  const std::string target = work + "/out/inner";
  if (std::FILE* file = std::fopen(pack.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  FilePacker::ParseHeader(std::span(data, size));
  FilePacker::CheckFileIntegrality(pack);
  FilePacker::UnPackFiles(pack, target, nullptr, true);
  FilePacker::UnpackSingleFile(pack, target, "a", false);
  std::error_code error;
  // Whatever was written must lie inside the target folder.
  for (const auto& entry : std::filesystem::directory_iterator(work + "/out", error)) {
    if (entry.path().filename() != "inner") abort();
  }
  std::filesystem::remove_all(work + "/out", error);
  return 0;
}
