// velk-mapgen OUT_DIR [--seed N] [--season N]: writes the sample's world map, its data and its art,
// as bundle folders below OUT_DIR (the content source's bundles folder), one per asset.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "engine/base/error.h"
#include "sample_map_generator.h"
#include "sample_side_modes.h"
#include "sample_world_art.h"

namespace {

// Succeeds only when the whole text is one decimal int32. from_chars stops at the first character
// it can't use, so "12x" yields 12 but leaves the end pointer short and is refused, as are an
// empty text, a leading space or plus sign and a value out of range.
bool ParseInt(std::string_view text, int32_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: velk-mapgen OUT_DIR [--seed N] [--season N]\n");
    return 2;
  }
  SampleMapOptions options;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    int32_t value = 0;
    if (!ParseInt(argv[i + 1], value)) {
      std::fprintf(stderr, "velk-mapgen: %s wants a number\n", argv[i]);
      return 2;
    }
    if (flag == "--seed") {
      // A negative seed wraps to its unsigned value, so -1 becomes 4294967295; a seed above
      // 2147483647 is refused by the int32 parse.
      options.seed = static_cast<uint32_t>(value);
    } else if (flag == "--season") {
      options.season = value;
    } else {
      std::fprintf(stderr, "velk-mapgen: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  try {
    const SampleMapGenerator map(options);
    const auto data = map.Write(argv[1]);
    // The art is made from the same map object and takes its season prefix, so season 3 puts
    // "s03_" on both sets of names.
    const auto art = SampleWorldArt(map).Write(argv[1], map.SeasonPrefix(), options.smallWorldId);
    const auto sideModes = SampleSideModes::Write(argv[1]);
    std::printf("velk-mapgen: %zu data assets and %zu models and pictures in %s\n",
                data.size() + sideModes.size(), art.size(), argv[1]);
  } catch (const velk::Error& error) {
    std::fprintf(stderr, "velk-mapgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
