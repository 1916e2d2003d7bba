// Feeds arbitrary bytes to the LZMA-alone decoder: damaged input must be refused with an error,
// and announced sizes must never drive an allocation.
#include <cstdint>

#include "core/compression/compression.h"
#include "engine/base/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Compression::Uncompress(std::span(data, size), Compression::Algorithm::LZMA);
  } catch (const velk::Error&) {
  }
  return 0;
}
