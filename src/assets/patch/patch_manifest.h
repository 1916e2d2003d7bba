// The catalogue of one season's content: a record per content element (bundle file) with its
// digest, size, version, variant, CRC, dependencies and downloadable-content membership. Read and
// held by the bundle manager, compared and saved by the patch manager. The stored copies are the
// JSON document ciphered with the script key; `plan` reads and writes the plain text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Velk::Res::Patch {

/// One content element of a season.
class VELK_REFLECT PatchElement {
 public:
  PatchElement() = default;
  /// Fills the record and computes `addr` from `name` + "." + `variant`.
  PatchElement(std::string name, std::string md5, int64_t sizeBytes, int32_t version,
               std::vector<std::string> dependents, std::string variant, uint32_t crc, bool dlc,
               std::vector<std::string> labels);

  /// Copies every field but `addr`.
  void PasteValue(const PatchElement& newElement);

  VELK_FIELD std::string path;
  VELK_FIELD std::string addr;
  VELK_FIELD std::string md5;
  VELK_FIELD int64_t size = 0;
  VELK_FIELD int32_t ver = 0;
  VELK_FIELD std::string vn;
  VELK_FIELD uint32_t crc = 0;
  VELK_FIELD std::vector<std::string> dep;
  VELK_FIELD bool isDlc = false;
  VELK_FIELD std::vector<std::string> dlc;

  template <class V>
  void VisitFields(V& v) {
    v("path", path);
    v("addr", addr);
    v("md5", md5);
    v("size", size);
    v("ver", ver);
    v("vn", vn);
    v("crc", crc);
    v("dep", dep);
    v("isDlc", isDlc);
    v("dlc", dlc);
  }
};

class VELK_REFLECT PatchManifest : public velk::Object {
 public:
  /// The default variant's name, without its point.
  VELK_NATIVE static constexpr std::string_view kDefaultVariant = "qz";

  PatchManifest();

  /// Writes the manifest as JSON text to `savePath`, ciphered unless `plan`, replacing the file
  /// whole. File errors reach the caller.
  static void Serialize(const std::string& savePath, PatchManifest* obj, bool plan);
  /// The manifest held in `bytes` (ciphered unless `plan`). Fails with an error whose message
  /// says what is wrong when the bytes do not decipher or are not a manifest document; never
  /// returns a partial manifest.
  static velk::Ref<PatchManifest> Deserialize(const std::string& bytes, bool plan);
  VELK_NATIVE static velk::Ref<PatchManifest> Deserialize(std::span<const uint8_t> bytes,
                                                          bool plan);
  /// The document's text, ciphered unless `plan`.
  VELK_NATIVE std::vector<uint8_t> ToBytes(bool plan) const;

  /// The record of `manifestPath` for `variantName`: among several variant records the one of
  /// that variant (none when no record has it), else the path's only record whatever the name.
  bool TryGetValue(const std::string& manifestPath, const std::string& variantName,
                   VELK_OUT PatchElement& element) const;
  /// A copy of the direct dependencies of the path's record; empty when the path has none.
  std::vector<std::string> GetDirectDependencies(const std::string& name) const;
  /// Not supported: throws.
  std::vector<int32_t> GetAllDependencies(const std::string& name) const;

  /// The path's record (the default variant's among several), or null.
  VELK_NATIVE const PatchElement* Find(const std::string& manifestPath) const;
  /// Rebuilds the lookup tables from `ElementList` (after it was changed in place).
  VELK_NATIVE void BuildTables();

  VELK_FIELD int32_t ResourceVersion = 0;
  VELK_FIELD std::vector<PatchElement> ElementList;

  /// Path to index in `ElementList`: the only record, else the default variant's, else the first.
  VELK_NATIVE std::unordered_map<std::string, size_t> Elements;
  /// Path to the indices of all its records, only for paths listed more than once.
  VELK_NATIVE std::unordered_map<std::string, std::vector<size_t>> variantElements;

  template <class V>
  void VisitFields(V& v) {
    v("ResourceVersion", ResourceVersion);
    v("ElementList", ElementList);
  }
};

}  // namespace Velk::Res::Patch
