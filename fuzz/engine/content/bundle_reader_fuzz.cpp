// Opens arbitrary bytes as a bundle and loads every entry: nothing may crash or allocate beyond
// what the input can back. Most inputs get their CRCs mended first (the table's, and with the
// lowest bit of the last byte set also the entries'), so that the fuzzer reaches the table and the
// decoders behind the checks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/log.h"
#include "engine/content/bundle.h"
#include "engine/content/bundle_format.h"
#include "engine/scene/scene_manager.h"

namespace {

uint64_t ReadLe(const std::vector<std::byte>& bytes, size_t at, int width) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i)
    value |= uint64_t(uint8_t(bytes[at + i])) << (8 * i);
  return value;
}

void WriteCrc(std::vector<std::byte>& bytes, size_t at, uint32_t crc) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = std::byte(crc >> (8 * i));
}

void MendTableCrc(std::vector<std::byte>& bytes, uint32_t tableSize) {
  std::span<const std::byte> all(bytes);
  uint32_t crc = velk::BundleCrc32(all.first(velk::kBundleHeaderCrcSpan));
  crc = velk::BundleCrc32(all.subspan(velk::kBundleHeaderSize, tableSize), crc);
  WriteCrc(bytes, velk::kBundleHeaderCrcSpan, crc);
}

// Walks the entry records as the reader does and sets each CRC to that of the bytes it names.
void MendEntryCrcs(std::vector<std::byte>& bytes, uint32_t tableSize) {
  const size_t tableEnd = velk::kBundleHeaderSize + tableSize;
  const size_t dataStart = tableEnd;
  const uint64_t entryCount = ReadLe(bytes, 8, 4);
  size_t at = velk::kBundleHeaderSize;
  for (uint64_t i = 0; i < entryCount; ++i) {
    if (tableEnd - at < 2) return;
    size_t length = ReadLe(bytes, at, 2);
    if (tableEnd - at < 2 + length + 1 + 8 + 8 + 4) return;
    size_t record = at + 2 + length + 1;
    uint64_t offset = ReadLe(bytes, record, 8);
    uint64_t size = ReadLe(bytes, record + 8, 8);
    uint64_t dataSize = bytes.size() - dataStart;
    if (offset <= dataSize && size <= dataSize - offset) {
      std::span<const std::byte> data(bytes.data() + dataStart + offset, size);
      WriteCrc(bytes, record + 16, velk::BundleCrc32(data));
    }
    at = record + 20;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static velk::LogCapture* quiet = new velk::LogCapture;
  quiet->Clear();
  auto input = std::as_bytes(std::span(data, size));
  std::vector<std::byte> bytes(input.begin(), input.end());
  if (size >= velk::kBundleHeaderSize && (data[size - 1] & 3) != 0) {
    uint64_t tableSize = ReadLe(bytes, 16, 4);
    if (tableSize <= size - velk::kBundleHeaderSize) {
      if (data[size - 1] & 1) MendEntryCrcs(bytes, uint32_t(tableSize));
      MendTableCrc(bytes, uint32_t(tableSize));
    }
  }
  if (velk::Ref<velk::Bundle> bundle = velk::Bundle::OpenMemory(std::move(bytes))) {
    for (const std::string& name : bundle->AllAssetNames())
      bundle->LoadAsset(name);
    bundle->Unload(true);
  }
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
  return 0;
}
