// velk-content SOURCE OUT VERSION [--protoc PROGRAM] [--app-version MAJOR.MINOR] [--server-only]
//              [--config-seed-file FILE]:
// builds one version of the content (see content_build.h). --server-only publishes it on the
// content server and leaves the packaged folder at the version it holds. --config-seed-file names
// a file holding the 64 hex digits of the seed that signs the client configuration; without it
// the build's development seed signs.
#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

#include "content_build.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: velk-content SOURCE_DIR OUT_DIR VERSION [--protoc PROGRAM] "
               "[--app-version MAJOR.MINOR] [--server-only] [--config-seed-file FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  ContentBuildOptions options;
  options.sourceDir = argv[1];
  options.outDir = argv[2];
  const std::string_view versionText = argv[3];
  const auto [end, error] =
      std::from_chars(versionText.data(), versionText.data() + versionText.size(), options.version);
  if (error != std::errc{} || end != versionText.data() + versionText.size()) return Usage();
  for (int i = 4; i < argc; ++i) {
    const std::string_view flag = argv[i];
    const bool hasValue = i + 1 < argc;
    if (flag == "--server-only") {
      options.serverOnly = true;
    } else if (flag == "--protoc" && hasValue) {
      options.protoc = argv[++i];
    } else if (flag == "--app-version" && hasValue) {
      options.appVersion = argv[++i];
    } else if (flag == "--config-seed-file" && hasValue) {
      std::ifstream in(argv[++i]);
      if (!(in >> options.configSigningSeedHex)) {
        std::fprintf(stderr, "velk-content: error: %s holds no seed\n", argv[i]);
        return 1;
      }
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
