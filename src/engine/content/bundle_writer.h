// Builds bundle files: the content tool adds entries and dependency names, then writes the bundle
// behind an optional prefix of bytes that readers skip by opening at an offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/bundle_format.h"

namespace velk {

class BundleWriter {
 public:
  /// Adds an entry. False, with a logged reason, for an empty or over-long name, or one that is
  /// already there without regard to case.
  bool Add(std::string_view name, AssetKind kind, std::span<const std::byte> bytes);
  bool Add(std::string_view name, AssetKind kind, std::string_view bytes);
  /// Names a bundle whose assets this one refers to. Repeats are ignored.
  bool AddDependency(std::string_view bundleName);

  size_t EntryCount() const { return _entries.size(); }

  /// The whole bundle.
  std::vector<std::byte> Build() const;
  /// Writes `prefix` then the bundle to `path`; `crc` receives the bundle's CRC-32 (the one a
  /// reader is opened with). False, with a logged reason, when the file cannot be written.
  bool WriteFile(const std::string& path, std::span<const std::byte> prefix = {},
                 uint32_t* crc = nullptr) const;

 private:
  std::vector<BundleEntry> _entries;
  std::vector<std::byte> _data;
  std::vector<std::string> _dependencies;
};

}  // namespace velk
