// Feeds arbitrary bytes to the server-frame decoder in receives of the sizes the input picks, the
// way the channel does (growing the storage when a frame does not fit). The packets must be the
// same however the stream is cut, nothing may be read outside a frame, and a broken length must
// stop the stream rather than grow the storage without bound.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/net_package_parser.h"

namespace {

struct Outcome {
  std::vector<NetReceivePackage> packets;
  bool intact = true;
};

/// Cuts `stream` into receives of `piece` bytes (at least 1) and decodes them as the channel does.
Outcome Decode(const uint8_t* stream, size_t size, size_t piece) {
  NetProtoDecodePackageParser decoder;
  Outcome out;
  size_t at = 0;
  while (at < size && out.intact) {
    if (decoder.GetBufferWriteableBytes() == 0) decoder.Resize();
    size_t room = static_cast<size_t>(decoder.GetBufferWriteableBytes());
    size_t take = std::min({piece, room, size - at});
    std::memcpy(decoder.GetBuffer().data() + decoder.GetBufferWriterIndex(), stream + at, take);
    decoder.SetDataSize(static_cast<int32_t>(take));
    at += take;
    out.intact = decoder.Decode(out.packets);
  }
  return out;
}

bool Same(const Outcome& a, const Outcome& b) {
  if (a.intact != b.intact || a.packets.size() != b.packets.size()) return false;
  for (size_t i = 0; i < a.packets.size(); ++i) {
    if (a.packets[i].Num != b.packets[i].Num) return false;
    if (a.packets[i].BytesData != b.packets[i].BytesData) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t piece = 1 + data[0] % 64;
  Outcome whole = Decode(data + 1, size - 1, size);
  Outcome cut = Decode(data + 1, size - 1, piece);
  if (!Same(whole, cut)) std::abort();
  return 0;
}
