// An open bundle: its table of named entries, the names of the bundles it depends on, and the
// assets loaded from it so far. Opened from a file (at the byte offset behind the file's prefix,
// checked against the CRC that the manifest gives) or from memory, at once or through a polled
// request. The bundle keeps each loaded asset until it is unloaded; users own assets through their
// own references. Damaged bundles never open: the open returns null and logs the reason.
//
// While a bundle is open, each of its scenes can be loaded through the scene manager by its name
// (the entry's file name without extension).
//
// Bundles and their assets are used on the main thread; only the reading behind a request runs on
// a worker thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/content/asset.h"
#include "engine/content/bundle_format.h"

namespace velk {

class BundleRequest;
class AssetRequest;

namespace detail {
class BundleSource;
struct BundleTable;
struct EntryPayload;
}  // namespace detail

class Bundle : public Object {
 public:
  /// Opens the bundle that starts `offset` bytes into the file. A non-zero `expectedCrc` must match
  /// the CRC-32 of the bundle's bytes. Null, with a logged reason, when the file is missing, short
  /// or damaged.
  static Ref<Bundle> OpenFile(const std::string& path, uint64_t offset = 0,
                              uint32_t expectedCrc = 0);
  /// Opens a bundle held in memory (the bytes are copied).
  static Ref<Bundle> OpenMemory(std::span<const std::byte> bytes, uint32_t expectedCrc = 0,
                                std::string name = "memory");
  static Ref<Bundle> OpenMemory(std::vector<std::byte>&& bytes, uint32_t expectedCrc = 0,
                                std::string name = "memory");
  /// The same, read and checked on a worker thread; poll the request on the main thread.
  static Ref<BundleRequest> OpenFileAsync(const std::string& path, uint64_t offset = 0,
                                          uint32_t expectedCrc = 0);
  static Ref<BundleRequest> OpenMemoryAsync(std::vector<std::byte>&& bytes,
                                            uint32_t expectedCrc = 0, std::string name = "memory");

  /// Bundles that are open (not unloaded), in the order they were opened.
  static std::vector<Ref<Bundle>> AllLoaded();
  /// Destroys, in every open bundle and among the built-in resources, the loaded assets that nobody
  /// else holds; returns how many.
  static size_t UnloadUnusedAssets();

  ~Bundle() override;

  /// The file name it was opened from (without folders), or the name given for memory.
  const std::string& Name() const { return _name; }
  bool IsLoaded() const { return _source != nullptr; }

  /// Names of the bundles whose assets this one refers to, as written.
  const std::vector<std::string>& Dependencies() const;
  /// Every entry name, in table order, as written.
  std::vector<std::string> AllAssetNames() const;
  /// Names of the scene entries, in table order.
  std::vector<std::string> SceneNames() const;
  /// The entry for `name`: the full name, or the name without extension, or the file name with or
  /// without extension, ignoring case. A full name wins over a shorter form of another entry;
  /// among shorter forms the first entry in table order wins.
  const BundleEntry* FindEntry(std::string_view name) const;
  bool Contains(std::string_view name) const { return FindEntry(name) != nullptr; }

  /// The asset of an entry, loaded on first use and the same object afterwards. Null, with a logged
  /// reason, for an unknown name, a damaged entry or an unloaded bundle.
  Ref<Asset> LoadAsset(std::string_view name);
  template <class T>
  Ref<T> LoadAsset(std::string_view name) {
    return Cast<T>(LoadAsset(name));
  }
  /// The same, read and decoded on a worker thread.
  Ref<AssetRequest> LoadAssetAsync(std::string_view name);
  /// Every entry's asset, in table order; entries that fail to load are left out.
  std::vector<Ref<Asset>> LoadAllAssets();
  /// The asset of an entry if it was loaded and is still alive.
  Ref<Asset> LoadedAsset(std::string_view name) const;
  /// Every asset loaded from it that is still alive, in table order (for diagnostics).
  std::vector<Ref<Asset>> LoadedAssets() const;

  /// Closes the bundle. With `unloadAllLoadedObjects` every asset loaded from it is destroyed
  /// (references to them turn null); without, they live on with their users.
  void Unload(bool unloadAllLoadedObjects);
  /// Destroys the loaded assets that nobody but this bundle holds; returns how many.
  size_t UnloadUnused();

  /// Internal: made by the open functions.
  Bundle(std::string name, std::shared_ptr<const detail::BundleSource> source,
         std::unique_ptr<detail::BundleTable> table);

 protected:
  void OnDestroy() override;

 private:
  friend class AssetRequest;
  friend class BundleRequest;
  static Ref<Bundle> FromSource(std::string name,
                                std::shared_ptr<const detail::BundleSource> source,
                                uint32_t expectedCrc);
  Ref<Asset> Finish(size_t index, detail::EntryPayload payload);

  std::string _name;
  std::shared_ptr<const detail::BundleSource> _source;
  std::unique_ptr<detail::BundleTable> _table;
  std::unordered_map<std::string, size_t> _index;
  std::vector<Ref<Asset>> _loaded;
};

}  // namespace velk
