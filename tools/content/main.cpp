// velk-content SOURCE OUT VERSION: builds one version of the content (see content_build.h).
#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "content_build.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: velk-content SOURCE_DIR OUT_DIR VERSION [--protoc PROGRAM]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) return Usage();
  ContentBuildOptions options;
  options.sourceDir = argv[1];
  options.outDir = argv[2];
  const std::string_view versionText = argv[3];
  const auto [end, error] =
      std::from_chars(versionText.data(), versionText.data() + versionText.size(), options.version);
  if (error != std::errc{} || end != versionText.data() + versionText.size()) return Usage();
  if (argc == 6) {
    if (std::string_view(argv[4]) != "--protoc") return Usage();
    options.protoc = argv[5];
  }
  options.progress = [](std::string_view line) {
    std::printf("velk-content: %.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
  };
  try {
    const auto elements = ContentBuild(options).Run();
    std::printf("velk-content: version %d: %zu element(s) in %s\n", options.version,
                elements.size(), options.outDir.c_str());
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "velk-content: error: %s\n", failure.what());
    return 1;
  }
}
