/*
 * Collects entries and dependency names and lays them out as one bundle. Add appends an entry's
 * bytes to a single data block and records where they lie; Build writes the table into a buffer of
 * its own first, because the header in front of it needs its size and CRC. WriteFile puts the
 * built bundle behind the caller's prefix. Build does not change the writer, so more can be added
 * and built again.
 */
#include "engine/content/bundle_writer.h"

#include <fstream>

#include <zlib.h>

#include "engine/base/log.h"
#include "engine/content/asset_name.h"

namespace velk {
namespace {

class ByteSink {
 public:
  void U8(uint8_t v) { _bytes.push_back(std::byte(v)); }
  void U16(uint16_t v) { Le(v, 2); }
  void U32(uint32_t v) { Le(v, 4); }
  void U64(uint64_t v) { Le(v, 8); }
  void Name(std::string_view name) {
    // The cast loses nothing, since ValidName has limited names to kMaxBundleNameLength, 1024
    // bytes.
    U16(uint16_t(name.size()));
    Raw({reinterpret_cast<const std::byte*>(name.data()), name.size()});
  }
  void Raw(std::span<const std::byte> bytes) {
    _bytes.insert(_bytes.end(), bytes.begin(), bytes.end());
  }
  std::vector<std::byte>& Bytes() { return _bytes; }

 private:
  void Le(uint64_t v, int n) {
    // Lowest byte first whatever the host's own order: 0x0102 with n = 2 is stored as 02 01.
    for (int i = 0; i < n; ++i)
      _bytes.push_back(std::byte(v >> (8 * i)));
  }
  std::vector<std::byte> _bytes;
};

bool ValidName(std::string_view name, std::string_view what) {
  if (name.empty() || name.size() > kMaxBundleNameLength) {
    LogError("bundle {} name of {} bytes is empty or longer than {}", what, name.size(),
             kMaxBundleNameLength);
    return false;
  }
  return true;
}

}  // namespace

uint32_t BundleCrc32(std::span<const std::byte> bytes, uint32_t crc) {
  // zlib takes at most a 32-bit length per call.
  constexpr size_t kStep = size_t(1) << 30;
  auto* p = reinterpret_cast<const Bytef*>(bytes.data());
  for (size_t left = bytes.size(); left > 0;) {
    size_t n = std::min(left, kStep);
    // Each step continues from the previous value, so the parts give the same CRC as a single
    // pass. An empty span never gets here and returns `crc` unchanged.
    crc = uint32_t(crc32(crc, p, uInt(n)));
    p += n;
    left -= n;
  }
  return crc;
}

bool BundleWriter::Add(std::string_view name, AssetKind kind, std::span<const std::byte> bytes) {
  if (!ValidName(name, "entry")) return false;
  std::string key = AssetNameKey(name);
  for (const BundleEntry& entry : _entries) {
    if (AssetNameKey(entry.name) == key) {
      LogError("bundle entry \"{}\" is already there as \"{}\"", name, entry.name);
      return false;
    }
  }
  // The offset is the data size before the bytes are appended, so this must come before the
  // insert. Two entries of 10 and 5 bytes get offsets 0 and 10, and a third would get 15.
  _entries.push_back({std::string(name), kind, _data.size(), bytes.size(), BundleCrc32(bytes)});
  _data.insert(_data.end(), bytes.begin(), bytes.end());
  return true;
}

bool BundleWriter::Add(std::string_view name, AssetKind kind, std::string_view bytes) {
  return Add(name, kind, {reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()});
}

bool BundleWriter::AddDependency(std::string_view bundleName) {
  if (!ValidName(bundleName, "dependency")) return false;
  std::string key = AssetNameKey(bundleName);
  for (const std::string& dependency : _dependencies) {
    // A repeat counts as success here, unlike a repeated entry, which Add refuses.
    if (AssetNameKey(dependency) == key) return true;
  }
  _dependencies.emplace_back(bundleName);
  return true;
}

std::vector<std::byte> BundleWriter::Build() const {
  ByteSink table;
  for (const BundleEntry& entry : _entries) {
    table.Name(entry.name);
    table.U8(uint8_t(entry.kind));
    table.U64(entry.offset);
    table.U64(entry.size);
    table.U32(entry.crc);
  }
  for (const std::string& dependency : _dependencies)
    table.Name(dependency);

  ByteSink out;
  out.Raw(std::as_bytes(std::span(kBundleMagic)));
  out.U16(kBundleVersion);
  out.U16(0);
  out.U32(uint32_t(_entries.size()));
  out.U32(uint32_t(_dependencies.size()));
  out.U32(uint32_t(table.Bytes().size()));
  out.U64(_data.size());
  // Must be taken at this point, when `out` holds just the bytes before the CRC field: 4 + 2 + 2 +
  // 4 + 4 + 4 + 8 = 28, which is kBundleHeaderCrcSpan. The table then continues the same CRC.
  uint32_t crc = BundleCrc32(out.Bytes());
  crc = BundleCrc32(table.Bytes(), crc);
  out.U32(crc);
  out.Raw(table.Bytes());
  // The header's CRC does not cover the data; the CRC in each entry's record does.
  out.Raw(_data);
  return std::move(out.Bytes());
}

bool BundleWriter::WriteFile(const std::string& path, std::span<const std::byte> prefix,
                             uint32_t* crc) const {
  std::vector<std::byte> bundle = Build();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(prefix.data()), std::streamsize(prefix.size()));
  file.write(reinterpret_cast<const char*>(bundle.data()), std::streamsize(bundle.size()));
  // Closed before the test, so that an error while flushing buffered bytes is seen too. A failed
  // open or write also leaves the stream in a failed state, so one test covers them all.
  file.close();
  if (!file) {
    LogError("cannot write bundle file {}", path);
    return false;
  }
  // Leaves out the prefix, to match a reader that opens the file at offset `prefix.size()`. On
  // failure `*crc` is not written.
  if (crc) *crc = BundleCrc32(bundle);
  return true;
}

}  // namespace velk
