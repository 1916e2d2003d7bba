// Opens arbitrary bytes as a bundle and loads every entry: nothing may crash or allocate beyond
// what the input can back. Half of the inputs get their table CRC mended first, so that the
// fuzzer reaches the table and the entries behind the check.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/log.h"
#include "engine/content/bundle.h"
#include "engine/content/bundle_format.h"

namespace {

void MendTableCrc(std::vector<std::byte>& bytes) {
  if (bytes.size() < velk::kBundleHeaderSize) return;
  uint32_t tableSize = 0;
  for (int i = 0; i < 4; ++i)
    tableSize |= uint32_t(uint8_t(bytes[16 + i])) << (8 * i);
  if (tableSize > bytes.size() - velk::kBundleHeaderSize) return;
  std::span<const std::byte> all(bytes);
  uint32_t crc = velk::BundleCrc32(all.first(velk::kBundleHeaderCrcSpan));
  crc = velk::BundleCrc32(all.subspan(velk::kBundleHeaderSize, tableSize), crc);
  for (int i = 0; i < 4; ++i)
    bytes[velk::kBundleHeaderCrcSpan + i] = std::byte(crc >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static velk::LogCapture* quiet = new velk::LogCapture;
  quiet->Clear();
  auto input = std::as_bytes(std::span(data, size));
  std::vector<std::byte> bytes(input.begin(), input.end());
  if (size > 0 && (data[size - 1] & 1)) MendTableCrc(bytes);
  if (velk::Ref<velk::Bundle> bundle = velk::Bundle::OpenMemory(std::move(bytes))) {
    for (const std::string& name : bundle->AllAssetNames())
      bundle->LoadAsset(name);
    bundle->Unload(true);
  }
  velk::ObjectHeap::FlushFrameEnd();
  return 0;
}
