/*
 * Turns a season's stored manifest into a searchable table and back. `Deserialize` deciphers the
 * bytes, checks the document's shape, reads it into a plain record and has `BuildTables` index it;
 * `ToBytes` goes the other way. `TryGetValue` and `Find` read only the index tables, which hold
 * positions in `ElementList`. Changing that list therefore calls for a new `BuildTables` before
 * the next lookup.
 */
#include "assets/patch/patch_manifest.h"

#include "core/build_settings.h"
#include "core/crypto/crypt.h"
#include "core/io/u_file.h"
#include "core/json/json_helper.h"
#include "engine/base/error.h"

namespace Velk::Res::Patch {

namespace {

// These are starting capacities that spare reallocations, not limits.
constexpr size_t kElementRoom = 15000;
constexpr size_t kVariantPathRoom = 10;
constexpr size_t kVariantListRoom = 8;

// The stored document; read into a plain record, then moved into the manifest.
struct ManifestDocument {
  int32_t ResourceVersion = 0;
  std::vector<PatchElement> ElementList;
  template <class V>
  void VisitFields(V& v) {
    v("ResourceVersion", ResourceVersion);
    v("ElementList", ElementList);
  }
};

Crypt::Bytes ScriptKey() { return Crypt::FromHex(Velk::BuildSettings::kScriptKeyHex); }

}  // namespace

PatchElement::PatchElement(std::string name, std::string md5, int64_t sizeBytes, int32_t version,
                           std::vector<std::string> dependents, std::string variant, uint32_t crc,
                           bool dlc, std::vector<std::string> labels)
    : path(std::move(name)),
      md5(std::move(md5)),
      size(sizeBytes),
      ver(version),
      vn(std::move(variant)),
      crc(crc),
      dep(std::move(dependents)),
      isDlc(dlc),
      dlc(std::move(labels)) {
  // Uses the members, since the parameters `name` and `variant` have already been moved from.
  addr = UFile::AssetName2AddressPath(path + "." + vn);
}

void PatchElement::PasteValue(const PatchElement& newElement) {
  // The address is set aside because the assignment overwrites every field.
  std::string keep = std::move(addr);
  *this = newElement;
  addr = std::move(keep);
}

PatchManifest::PatchManifest() {
  ElementList.reserve(kElementRoom);
  Elements.reserve(kElementRoom);
  variantElements.reserve(kVariantPathRoom);
}

void PatchManifest::BuildTables() {
  Elements.clear();
  variantElements.clear();
  for (size_t i = 0; i < ElementList.size(); ++i) {
    const PatchElement& element = ElementList[i];
    // Paths "a", "a", "a" with variants "x", "qz", "y" at positions 0, 1, 2 give `Elements` a = 0
    // at first. Position 1 starts the variant list as {0, 1} and moves `Elements` to 1; position 2
    // only extends the list to {0, 1, 2}.
    auto [slot, added] = Elements.try_emplace(element.path, i);
    if (added) continue;
    auto [list, fresh] = variantElements.try_emplace(element.path);
    if (fresh) {
      list->second.reserve(kVariantListRoom);
      // `slot` still holds the first record's position here, so it must be added before the
      // default variant can replace it below.
      list->second.push_back(slot->second);
    }
    list->second.push_back(i);
    if (element.vn == kDefaultVariant) slot->second = i;
  }
}

std::vector<uint8_t> PatchManifest::ToBytes(bool plan) const {
  // Indented, one member a line; readers take any layout.
  std::string text =
      Velk::Utility::JsonHelper::ObjectToJson(*this, Velk::Utility::JsonLayout::Indented);
  Crypt::Bytes bytes(text.begin(), text.end());
  if (plan) return bytes;
  return Crypt::AESEncrypt(bytes, ScriptKey());
}

void PatchManifest::Serialize(const std::string& savePath, PatchManifest* obj, bool plan) {
  if (!obj) throw velk::ArgumentError("PatchManifest.Serialize: no manifest");
  UFile::CreateFile(savePath, obj->ToBytes(plan));
}

velk::Ref<PatchManifest> PatchManifest::Deserialize(const std::string& bytes, bool plan) {
  return Deserialize(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), plan);
}

velk::Ref<PatchManifest> PatchManifest::Deserialize(std::span<const uint8_t> bytes, bool plan) {
  // Declared outside the branch because `text` only points into it and is read until the document
  // has been parsed.
  Crypt::Bytes clear;
  std::string_view text;
  if (plan) {
    text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  } else {
    try {
      clear = Crypt::AESDecrypt(bytes, ScriptKey());
    } catch (const std::exception& error) {
      // Every decipher failure becomes a `FormatError`, so callers see one error type for a wrong
      // key and for damaged bytes.
      throw velk::FormatError(std::string("patch manifest does not decipher: ") + error.what());
    }
    text = std::string_view(reinterpret_cast<const char*>(clear.data()), clear.size());
  }
  {
    // Checks the shape before the fields are read, so that JSON of another kind is refused instead
    // of giving an empty manifest. The scope frees this document before the text is read again.
    Velk::Utility::JsonDocument document(text);
    Velk::Utility::JsonIn root = document.Root();
    if (!root.IsObject() || !root.Member("ElementList").IsArray()) {
      throw velk::FormatError("not a patch manifest document");
    }
  }
  auto read = Velk::Utility::JsonHelper::ObjectFromJson<ManifestDocument>(text);
  auto manifest = velk::MakeRef<PatchManifest>();
  manifest->ResourceVersion = read.ResourceVersion;
  manifest->ElementList = std::move(read.ElementList);
  // Must follow the move of `ElementList`; until then both tables are empty and every lookup would
  // miss.
  manifest->BuildTables();
  return manifest;
}

bool PatchManifest::TryGetValue(const std::string& manifestPath, const std::string& variantName,
                                PatchElement& element) const {
  // A path with several records needs an exact variant match. A path with one record skips this
  // block and answers for any variant: if "a" exists only as "x", asking for "qz" returns the "x"
  // record.
  if (auto variants = variantElements.find(manifestPath); variants != variantElements.end()) {
    for (size_t index : variants->second) {
      if (ElementList[index].vn != variantName) continue;
      element = ElementList[index];
      return true;
    }
    // `element` is reset on a miss, so the caller never keeps an earlier result.
    element = PatchElement();
    return false;
  }
  const PatchElement* found = Find(manifestPath);
  element = found ? *found : PatchElement();
  return found != nullptr;
}

const PatchElement* PatchManifest::Find(const std::string& manifestPath) const {
  auto found = Elements.find(manifestPath);
  // The pointer leads into `ElementList` and is invalid once that vector is changed or the
  // manifest is freed.
  return found == Elements.end() ? nullptr : &ElementList[found->second];
}

std::vector<std::string> PatchManifest::GetDirectDependencies(const std::string& name) const {
  const PatchElement* found = Find(name);
  return found ? found->dep : std::vector<std::string>();
}

std::vector<int32_t> PatchManifest::GetAllDependencies(const std::string&) const {
  throw velk::StateError("PatchManifest.GetAllDependencies is not supported");
}

}  // namespace Velk::Res::Patch
