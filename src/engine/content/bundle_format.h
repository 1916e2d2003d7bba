// The layout of a bundle, shared by the reader and the writer. All numbers are little-endian.
//
//   header   magic "VKBN", u16 version, u16 flags (0), u32 entry count, u32 dependency count,
//            u32 table size, u64 data size, u32 CRC-32 of the first 28 header bytes and the table
//   table    per entry: u16 name length, name, u8 kind, u64 offset, u64 size, u32 CRC-32 of the
//            entry's bytes; then per dependency: u16 name length, name
//   data     the entries' bytes, at their offsets from the start of the data
//
// A bundle is exactly header + table + data long; there is no padding, so that every byte is
// covered by a CRC.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/content/asset.h"

namespace velk {

inline constexpr char kBundleMagic[4] = {'V', 'K', 'B', 'N'};
inline constexpr uint16_t kBundleVersion = 1;
inline constexpr size_t kBundleHeaderSize = 32;
/// Bytes of the header covered by its CRC (all but the CRC itself).
inline constexpr size_t kBundleHeaderCrcSpan = 28;
/// Longest entry or dependency name.
inline constexpr size_t kMaxBundleNameLength = 1024;
/// The smallest table record of an entry and of a dependency (a one-byte name).
inline constexpr size_t kMinEntryRecord = 2 + 1 + 1 + 8 + 8 + 4;
inline constexpr size_t kMinDependencyRecord = 2 + 1;

/// One named entry of a bundle's table.
struct BundleEntry {
  std::string name;
  AssetKind kind = AssetKind::Bytes;
  uint64_t offset = 0;  ///< from the start of the data
  uint64_t size = 0;
  uint32_t crc = 0;
};

/// CRC-32 (the zlib polynomial) of `bytes`, continuing from `crc`.
uint32_t BundleCrc32(std::span<const std::byte> bytes, uint32_t crc = 0);

}  // namespace velk
