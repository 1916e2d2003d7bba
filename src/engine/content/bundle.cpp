/*
 * Opens bundles, checks their tables and turns their entries into assets on demand. Control runs
 * from FromSource through ReadTable to the constructor, which indexes the names, joins the list of
 * open bundles and registers the scenes. LoadAsset then finds an entry, ReadEntry reads and
 * decodes it, and Finish makes the asset and keeps it in the entry's slot. Unload drops the source
 * and the slots' references but leaves the table. The list of open bundles and the scene owners
 * are shared without a lock, which ties these steps to the main thread.
 */
#include "engine/content/bundle.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/content/asset_name.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/bundle_internal.h"
#include "engine/content/bundle_request.h"
#include "engine/content/content_worker.h"
#include "engine/content/json_fields.h"
#include "engine/content/object_tree.h"
#include "engine/content/scene_asset.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

namespace velk {
namespace detail {
namespace {

// Reads little-endian numbers and names out of a table, refusing to run past its end.
class TableReader {
 public:
  explicit TableReader(std::span<const std::byte> bytes) : _bytes(bytes) {}

  bool U8(uint8_t& v) { return Le(v); }
  bool U16(uint16_t& v) { return Le(v); }
  bool U32(uint32_t& v) { return Le(v); }
  bool U64(uint64_t& v) { return Le(v); }
  // A name is a 16-bit length followed by that many bytes. Empty names, names over the limit and
  // names with a NUL inside are refused.
  bool Name(std::string& name) {
    uint16_t length;
    if (!U16(length) || length == 0 || length > kMaxBundleNameLength || Left() < length) {
      return false;
    }
    name.assign(reinterpret_cast<const char*>(_bytes.data() + _at), length);
    _at += length;
    return name.find('\0') == std::string::npos;
  }
  // Cannot wrap: every read checks what is left before it moves _at.
  size_t Left() const { return _bytes.size() - _at; }

 private:
  template <class T>
  bool Le(T& v) {
    if (Left() < sizeof(T)) return false;
    v = 0;
    // The lowest byte comes first, whatever the host's byte order: bytes 34 12 give 0x34 | 0x12 <<
    // 8 = 0x1234.
    for (size_t i = 0; i < sizeof(T); ++i)
      v |= T(uint8_t(_bytes[_at + i])) << (8 * i);
    _at += sizeof(T);
    return true;
  }

  std::span<const std::byte> _bytes;
  size_t _at = 0;
};

// Carries the CRC from chunk to chunk, so at most 1 MiB is held at a time: a bundle of 2.5 MiB
// takes reads of 1, 1 and 0.5 MiB.
bool CheckWholeCrc(const BundleSource& source, uint32_t expected, std::string& error) {
  constexpr size_t kChunk = size_t(1) << 20;
  std::vector<std::byte> chunk(std::min<uint64_t>(kChunk, source.Size()));
  uint32_t crc = 0;
  for (uint64_t at = 0; at < source.Size();) {
    size_t n = size_t(std::min<uint64_t>(kChunk, source.Size() - at));
    if (!source.Read(at, {chunk.data(), n})) {
      error = "cannot read the bundle's bytes";
      return false;
    }
    crc = BundleCrc32({chunk.data(), n}, crc);
    at += n;
  }
  if (crc != expected) {
    error = fmt::format("bundle CRC {:08x} differs from the expected {:08x}", crc, expected);
    return false;
  }
  return true;
}

}  // namespace

// Checks each size and count against one already known before it allocates or reads by it. Any
// failure sets error and returns null, so a returned table is complete.
std::unique_ptr<BundleTable> ReadTable(const BundleSource& source, uint32_t expectedCrc,
                                       std::string& error) {
  // Zero skips the pass over the whole bundle; the CRCs of the table and of each entry are still
  // compared.
  if (expectedCrc != 0 && !CheckWholeCrc(source, expectedCrc, error)) return nullptr;
  std::byte header[kBundleHeaderSize];
  if (!source.Read(0, header)) {
    error = fmt::format("{} bytes are too short for a bundle header", source.Size());
    return nullptr;
  }
  if (std::memcmp(header, kBundleMagic, sizeof kBundleMagic) != 0) {
    error = "not a bundle (bad magic)";
    return nullptr;
  }
  // Starts after the 4 bytes of magic; the seven fields take the next 28.
  TableReader fields(std::span(header).subspan(4));
  uint16_t version, flags;
  uint32_t entryCount, dependencyCount, tableSize, crc;
  uint64_t dataSize;
  fields.U16(version);
  fields.U16(flags);
  fields.U32(entryCount);
  fields.U32(dependencyCount);
  fields.U32(tableSize);
  fields.U64(dataSize);
  fields.U32(crc);
  if (version != kBundleVersion) {
    error = fmt::format("bundle version {} is not {}", version, kBundleVersion);
    return nullptr;
  }
  if (flags != 0) {
    error = fmt::format("bundle flags {:#x} are unknown", flags);
    return nullptr;
  }
  // Table and data must fill the source exactly: with 100 bytes after the header, a table of 40
  // needs data of 60. Testing the table size first keeps the subtraction from wrapping.
  uint64_t afterHeader = source.Size() - kBundleHeaderSize;
  if (tableSize > afterHeader || dataSize != afterHeader - tableSize) {
    error = fmt::format("bundle of {} bytes cannot hold a table of {} and data of {} bytes",
                        source.Size(), tableSize, dataSize);
    return nullptr;
  }
  // Bounds both counts by the smallest possible records, so a damaged count cannot make reserve
  // ask for a huge block. The products are 64-bit because 32 bits could overflow.
  if (uint64_t(entryCount) * kMinEntryRecord + uint64_t(dependencyCount) * kMinDependencyRecord >
      tableSize) {
    error = fmt::format("bundle table of {} bytes cannot hold {} entries and {} dependencies",
                        tableSize, entryCount, dependencyCount);
    return nullptr;
  }
  std::vector<std::byte> tableBytes(tableSize);
  if (!source.Read(kBundleHeaderSize, tableBytes)) {
    error = "cannot read the bundle table";
    return nullptr;
  }
  // The header span comes first and the table second; the running CRC depends on that order.
  uint32_t actualCrc = BundleCrc32(std::span(header, kBundleHeaderCrcSpan));
  actualCrc = BundleCrc32(tableBytes, actualCrc);
  if (actualCrc != crc) {
    error = fmt::format("bundle table CRC {:08x} differs from the recorded {:08x}", actualCrc, crc);
    return nullptr;
  }

  auto table = std::make_unique<BundleTable>();
  // Entry offsets count from here, the first byte after the table.
  table->dataStart = kBundleHeaderSize + tableSize;
  table->entries.reserve(entryCount);
  table->dependencies.reserve(dependencyCount);
  TableReader reader(tableBytes);
  for (uint32_t i = 0; i < entryCount; ++i) {
    BundleEntry entry;
    uint8_t kind;
    if (!reader.Name(entry.name) || !reader.U8(kind) || !reader.U64(entry.offset) ||
        !reader.U64(entry.size) || !reader.U32(entry.crc)) {
      error = fmt::format("bundle entry {} is damaged", i);
      return nullptr;
    }
    // Checked on the raw number, before the cast makes it an AssetKind.
    if (!IsValidAssetKind(kind)) {
      error = fmt::format("bundle entry \"{}\" has unknown kind {}", entry.name, kind);
      return nullptr;
    }
    entry.kind = AssetKind(kind);
    // Subtracts because offset + size could wrap: with 100 bytes of data, an entry at 90 of size
    // 20 fails, as 20 > 10. An empty entry at 100 passes.
    if (entry.offset > dataSize || entry.size > dataSize - entry.offset) {
      error = fmt::format("bundle entry \"{}\" lies outside the data", entry.name);
      return nullptr;
    }
    table->entries.push_back(std::move(entry));
  }
  for (uint32_t i = 0; i < dependencyCount; ++i) {
    std::string name;
    if (!reader.Name(name)) {
      error = fmt::format("bundle dependency {} is damaged", i);
      return nullptr;
    }
    table->dependencies.push_back(std::move(name));
  }
  // Bytes left here mean that the counts and the table size disagree.
  if (reader.Left() != 0) {
    error = fmt::format("bundle table has {} bytes left over", reader.Left());
    return nullptr;
  }
  return table;
}

// Uses only the source and the entry, touches no Bundle and logs nothing: a failure travels in
// payload.error until Finish reports it.
EntryPayload ReadEntry(const BundleSource& source, uint64_t dataStart, const BundleEntry& entry) {
  EntryPayload payload;
  payload.bytes.resize(entry.size);
  std::span<std::byte> out(reinterpret_cast<std::byte*>(payload.bytes.data()), entry.size);
  if (!source.Read(dataStart + entry.offset, out)) {
    payload.error = "cannot read its bytes";
    return payload;
  }
  if (uint32_t crc = BundleCrc32(out); crc != entry.crc) {
    payload.error = fmt::format("CRC {:08x} differs from the recorded {:08x}", crc, entry.crc);
    return payload;
  }
  // The decoders read through out, a view of payload.bytes, so the bytes are cleared only
  // afterwards. Prefabs and scenes keep their bytes beside the parsed tree; the remaining kinds
  // have the bytes alone.
  if (entry.kind == AssetKind::Texture) {
    payload.image = DecodeImage(out, payload.error);
    payload.bytes.clear();
  } else if (entry.kind == AssetKind::Audio) {
    payload.sound = DecodeSound(out, payload.error);
    payload.bytes.clear();
  } else if (entry.kind == AssetKind::Prefab) {
    payload.tree = ReadTemplateTree(payload.bytes, payload.error);
  } else if (entry.kind == AssetKind::Scene) {
    payload.tree = ReadSceneTree(payload.bytes, payload.error);
  }
  return payload;
}

}  // namespace detail

namespace {

// Main thread only, like the bundles themselves.
std::vector<Weak<Bundle>>& OpenBundles() {
  static auto* bundles = new std::vector<Weak<Bundle>>;
  return *bundles;
}

std::string FileNameFromPath(const std::string& path) { return std::string(FileNameOf(path)); }

// Which open bundle a scene name was last registered for, so that closing an older bundle does
// not take away a newer bundle's scene of the same name. The pointers only identify; a bundle takes
// its names out before it is freed. Main thread only.
std::unordered_map<std::string, const Bundle*>& SceneOwners() {
  static auto* owners = new std::unordered_map<std::string, const Bundle*>;
  return *owners;
}

// The builder holds its bundle weakly, so a registered scene does not keep the bundle alive. The
// latest bundle to register a name becomes its owner.
void RegisterScenes(Bundle& bundle) {
  for (const std::string& entry : bundle.SceneNames()) {
    std::string sceneName = SceneAsset::SceneNameOf(entry);
    SceneOwners()[sceneName] = &bundle;
    SceneManager::RegisterSceneBuilder(sceneName, [weak = Weak<Bundle>(&bundle), entry](Scene&) {
      // Held until the builder returns, so the bundle cannot go away while its scene is built.
      Ref<Bundle> owner = weak.Lock();
      Ref<SceneAsset> scene = owner ? owner->LoadAsset<SceneAsset>(entry) : nullptr;
      if (!scene) {
        LogError("scene \"{}\" cannot be built: its bundle is gone or damaged", entry);
        return;
      }
      scene->Build();
    });
  }
}

void UnregisterScenes(Bundle& bundle) {
  for (const std::string& entry : bundle.SceneNames()) {
    std::string sceneName = SceneAsset::SceneNameOf(entry);
    auto owner = SceneOwners().find(sceneName);
    // If bundle A and then bundle B register "level", closing A finds B as the owner and leaves
    // the builder. Closing B removes it, and A's scene does not come back.
    if (owner == SceneOwners().end() || owner->second != &bundle) continue;
    SceneOwners().erase(owner);
    SceneManager::UnregisterSceneBuilder(sceneName);
  }
}

}  // namespace

Bundle::Bundle(std::string name, std::shared_ptr<const detail::BundleSource> source,
               std::unique_ptr<detail::BundleTable> table)
    : _name(std::move(name)), _source(std::move(source)), _table(std::move(table)) {
  const auto& entries = _table->entries;
  // Slot i holds the asset of entry i; the two vectors must keep the same length and order.
  _loaded.resize(entries.size());
  _index.reserve(entries.size() * 2);
  // Full names go in before any alias, so an alias cannot hide one: with entries "ui/a.png" and
  // "a.png", the key "a.png" means the second entry, though it is also an alias of the first.
  // try_emplace keeps the earliest entry for a key, so "a" means the first.
  for (size_t i = 0; i < entries.size(); ++i)
    _index.try_emplace(AssetNameKey(entries[i].name), i);
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].name;
    for (std::string_view alias :
         {StripExtension(name), FileNameOf(name), StripExtension(FileNameOf(name))}) {
      _index.try_emplace(AssetNameKey(alias), i);
    }
  }
  OpenBundles().push_back(Weak<Bundle>(this));
  // Reads the scene entries from _table, so it must follow the member initialization.
  RegisterScenes(*this);
}

Bundle::~Bundle() {
  // SceneOwners keeps plain pointers, so the names must be out before the memory goes. An unloaded
  // bundle took them out in Unload.
  if (IsLoaded()) UnregisterScenes(*this);
}

Ref<Bundle> Bundle::FromSource(std::string name, std::shared_ptr<const detail::BundleSource> source,
                               uint32_t expectedCrc) {
  std::string error;
  auto table = detail::ReadTable(*source, expectedCrc, error);
  if (!table) {
    LogError("cannot open bundle {}: {}", name, error);
    return nullptr;
  }
  return MakeRef<Bundle>(std::move(name), std::move(source), std::move(table));
}

Ref<Bundle> Bundle::OpenFile(const std::string& path, uint64_t offset, uint32_t expectedCrc) {
  std::string error;
  auto source = detail::OpenFileSource(path, offset, error);
  if (!source) {
    LogError("cannot open bundle: {}", error);
    return nullptr;
  }
  // The bundle is named by the last path component: "data/ui.bundle" opens as "ui.bundle".
  return FromSource(FileNameFromPath(path), std::move(source), expectedCrc);
}

Ref<Bundle> Bundle::OpenMemory(std::span<const std::byte> bytes, uint32_t expectedCrc,
                               std::string name) {
  // Copies the bytes, so the caller's buffer need not outlive the call; the other overload takes
  // over its vector.
  return OpenMemory(std::vector<std::byte>(bytes.begin(), bytes.end()), expectedCrc,
                    std::move(name));
}

Ref<Bundle> Bundle::OpenMemory(std::vector<std::byte>&& bytes, uint32_t expectedCrc,
                               std::string name) {
  return FromSource(std::move(name), detail::MakeMemorySource(std::move(bytes)), expectedCrc);
}

std::vector<Ref<Bundle>> Bundle::AllLoaded() {
  std::vector<Ref<Bundle>> result;
  auto& bundles = OpenBundles();
  // The only place where destroyed and unloaded bundles leave the list, so other readers of it
  // must expect both.
  std::erase_if(bundles, [](const Weak<Bundle>& b) { return !b || !b->IsLoaded(); });
  for (const Weak<Bundle>& bundle : bundles)
    result.push_back(bundle.Lock());
  return result;
}

size_t Bundle::UnloadUnusedAssets() {
  // Built-in resources go first, so one that a bundle's asset still holds has a count above 1 and
  // stays at least until a later call.
  size_t count = BuiltinResources::UnloadUnused();
  for (const Ref<Bundle>& bundle : AllLoaded())
    count += bundle->UnloadUnused();
  return count;
}

const std::vector<std::string>& Bundle::Dependencies() const { return _table->dependencies; }

std::vector<std::string> Bundle::AllAssetNames() const {
  std::vector<std::string> names;
  names.reserve(_table->entries.size());
  for (const BundleEntry& entry : _table->entries)
    names.push_back(entry.name);
  return names;
}

std::vector<std::string> Bundle::SceneNames() const {
  std::vector<std::string> names;
  for (const BundleEntry& entry : _table->entries) {
    if (entry.kind == AssetKind::Scene) names.push_back(entry.name);
  }
  return names;
}

// The pointer leads into the table's vector, which must not be resized: LoadAsset and LoadedAsset
// subtract its start to find the slot in _loaded.
const BundleEntry* Bundle::FindEntry(std::string_view name) const {
  auto found = _index.find(AssetNameKey(name));
  return found == _index.end() ? nullptr : &_table->entries[found->second];
}

Ref<Asset> Bundle::LoadedAsset(std::string_view name) const {
  const BundleEntry* entry = FindEntry(name);
  if (!entry) return nullptr;
  const Ref<Asset>& asset = _loaded[size_t(entry - _table->entries.data())];
  // A destroyed asset can still sit in its slot; it tests false and is answered with a plain null.
  return asset ? asset : nullptr;
}

std::vector<Ref<Asset>> Bundle::LoadedAssets() const {
  std::vector<Ref<Asset>> assets;
  for (const Ref<Asset>& asset : _loaded) {
    if (asset) assets.push_back(asset);
  }
  return assets;
}

Ref<Asset> Bundle::LoadAsset(std::string_view name) {
  // The table outlives Unload and would still find the entry, but ReadEntry needs the source.
  if (!IsLoaded()) {
    LogError("cannot load \"{}\" from bundle {}: the bundle is unloaded", name, _name);
    return nullptr;
  }
  const BundleEntry* entry = FindEntry(name);
  if (!entry) {
    LogWarning("bundle {} has no asset \"{}\"", _name, name);
    return nullptr;
  }
  size_t index = size_t(entry - _table->entries.data());
  // An asset destroyed elsewhere tests false, so its entry is read and made anew.
  if (_loaded[index]) return _loaded[index];
  return Finish(index, detail::ReadEntry(*_source, _table->dataStart, *entry));
}

Ref<Asset> Bundle::Finish(size_t index, detail::EntryPayload payload) {
  // The entry may have been loaded after this payload was read. The existing asset wins, which
  // keeps one live object for each slot.
  if (_loaded[index]) return _loaded[index];
  const BundleEntry& entry = _table->entries[index];
  std::string error = std::move(payload.error);
  Ref<Asset> asset;
  if (error.empty()) {
    // In effect only while MakeAsset runs, so that asset references read there are answered by
    // this bundle.
    AssetHomeScope home(this);
    asset = detail::MakeAsset(entry, std::move(payload), error);
  }
  if (!asset) {
    LogError("cannot load \"{}\" from bundle {}: {}", entry.name, _name, error);
    return nullptr;
  }
  asset->SetBundle(this);
  _loaded[index] = asset;
  return asset;
}

std::vector<Ref<Asset>> Bundle::LoadAllAssets() {
  std::vector<Ref<Asset>> assets;
  // LoadAsset logs an entry that fails and it is left out, so the result can be shorter than the
  // table.
  for (const BundleEntry& entry : _table->entries) {
    if (Ref<Asset> asset = LoadAsset(entry.name)) assets.push_back(std::move(asset));
  }
  return assets;
}

// With true, loaded assets are destroyed and every reference to them turns null; with false, those
// that others hold live on. A repeated call finds no source and empty slots.
void Bundle::Unload(bool unloadAllLoadedObjects) {
  if (IsLoaded()) UnregisterScenes(*this);
  if (unloadAllLoadedObjects) {
    for (Ref<Asset>& asset : _loaded) {
      if (asset) asset->Destroy();
    }
  }
  for (Ref<Asset>& asset : _loaded)
    asset.Reset();
  _source.reset();
}

size_t Bundle::UnloadUnused() {
  size_t count = 0;
  for (Ref<Asset>& asset : _loaded) {
    // An empty slot is skipped. An asset destroyed elsewhere only gives up its slot and is not
    // counted; a live one is destroyed when the bundle's reference is the last.
    if (!asset.Raw()) continue;
    if (asset && asset->RefCount() > 1) continue;
    if (asset) {
      asset->Destroy();
      ++count;
    }
    asset.Reset();
  }
  return count;
}

void Bundle::OnDestroy() {
  // Passing false lets assets that are still in use outlive their bundle.
  Unload(false);
  Object::OnDestroy();
}

}  // namespace velk
