// The parts of a bundle shared by the bundle and its requests; used only inside this folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/content/bundle_format.h"
#include "engine/content/media_assets.h"
#include "engine/content/texture_asset.h"

namespace velk::detail {

/// Where a bundle's bytes come from. `Read` may be called from several threads at once.
class BundleSource {
 public:
  virtual ~BundleSource() = default;
  virtual uint64_t Size() const = 0;
  /// Fills `out` with the bytes at `offset`; false when they are not all there.
  virtual bool Read(uint64_t offset, std::span<std::byte> out) const = 0;
};

/// The bytes of a file from an offset to its end.
std::shared_ptr<const BundleSource> OpenFileSource(const std::string& path, uint64_t offset,
                                                   std::string& error);
std::shared_ptr<const BundleSource> MakeMemorySource(std::vector<std::byte>&& bytes);

struct BundleTable {
  std::vector<BundleEntry> entries;
  std::vector<std::string> dependencies;
  uint64_t dataStart = 0;
};

/// Reads and checks the header and table (and with a non-zero `expectedCrc` the whole bundle).
std::unique_ptr<BundleTable> ReadTable(const BundleSource& source, uint32_t expectedCrc,
                                       std::string& error);

/// An entry's bytes, read and checked; pictures also decoded (the part that may run off the main
/// thread).
struct JsonTree;
struct EntryPayload {
  std::string bytes;
  std::optional<Image> image;
  std::optional<SoundData> sound;
  /// Templates and scenes: the parsed and checked source.
  std::shared_ptr<const JsonTree> tree;
  std::string error;
};
EntryPayload ReadEntry(const BundleSource& source, uint64_t dataStart, const BundleEntry& entry);

/// Makes the asset from a payload without error; null with `error` set when its content is bad.
Ref<Asset> MakeAsset(const BundleEntry& entry, EntryPayload&& payload, std::string& error);
/// A model entry through the installed decoder.
Ref<Asset> DecodeModel(const std::string& name, std::span<const std::byte> bytes,
                       std::string& error);

}  // namespace velk::detail
