// velk-mediagen SAMPLE_DIR: writes the sample's generated sounds, opening video and start screen
// pictures into its source folder, where the content build finds them.
#include <cstdio>
#include <string>

#include "sample_media.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velk-mediagen SAMPLE_DIR\n");
    return 2;
  }
  std::string error;
  if (!sample_media::WriteAll(argv[1], error)) {
    std::fprintf(stderr, "velk-mediagen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
