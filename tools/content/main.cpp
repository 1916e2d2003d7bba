// velk-content SOURCE OUT VERSION [--protoc PROGRAM] [--app-version MAJOR.MINOR]: builds one
// version of the content (see content_build.h).
#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "content_build.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: velk-content SOURCE_DIR OUT_DIR VERSION [--protoc PROGRAM] "
               "[--app-version MAJOR.MINOR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) return Usage();
  ContentBuildOptions options;
  options.sourceDir = argv[1];
  options.outDir = argv[2];
  const std::string_view versionText = argv[3];
  const auto [end, error] =
      std::from_chars(versionText.data(), versionText.data() + versionText.size(), options.version);
  if (error != std::errc{} || end != versionText.data() + versionText.size()) return Usage();
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--protoc") {
      options.protoc = argv[i + 1];
    } else if (flag == "--app-version") {
      options.appVersion = argv[i + 1];
    } else {
      return Usage();
    }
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
