// Feeds arbitrary names (as servers, manifests and archives may send them) to the containment
// check: whatever it accepts must lie strictly inside the folder, with no step that climbs out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/io/file_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::string_view kFolder = "/store/folder";
  std::string_view name(reinterpret_cast<const char*>(data), size);
  auto resolved = velk::ResolveInside(kFolder, name);
  if (!resolved) return 0;
  const std::string& path = *resolved;
  if (path.size() <= kFolder.size() + 1 || path.compare(0, kFolder.size(), kFolder) != 0 ||
      path[kFolder.size()] != '/') {
    std::abort();
  }
  std::string_view rest = std::string_view(path).substr(kFolder.size() + 1);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view step = rest.substr(start, end - start);
    if (step.empty() || step == "." || step == ".." || step.find('\0') != std::string_view::npos) {
      std::abort();
    }
    start = end + 1;
  }
  return 0;
}
