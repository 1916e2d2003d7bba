// A loader stands for one content unit: a content bundle file in bundle mode, a built-in resource
// in resource mode. It loads the unit once, keeps it while it is referenced, hands out the unit's
// assets through providers, and closes it when the registry destroys it. Bundle loaders also hold a
// reference on each of their dependencies for every reference they hold. Only `AssetSystem` makes
// and destroys loaders; references change their counts. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/bundles/disk_asset_info.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class Bundle;
class BundleRequest;
}  // namespace velk

namespace Velk::Res {

class AssetOperationHandle;
class AssetProviderBase;

enum class VELK_REFLECT ELoaderStates : int32_t {
  None = 0,
  CheckDepends = 1,
  LoadFile = 2,
  CheckFile = 3,
  Success = 4,
  Fail = 5
};

class VELK_REFLECT AssetLoaderBase : public velk::Object {
 public:
  ~AssetLoaderBase() override;

  virtual void CreateDepends(const std::string& manifestPath) {}
  VELK_NATIVE virtual std::unique_ptr<DiskAssetInfo> GetAssetBundleInfo(
      const std::string& manifestPath) = 0;
  virtual void Update() = 0;
  virtual void Reference();
  virtual void Release();
  using velk::Object::Destroy;
  /// Releases every provider's object; the providers stay registered and their handles turn
  /// invalid.
  virtual void Destroy(bool force, bool ingoreRefCount);
  /// `Success` or `Fail`, and no running provider still loading.
  virtual bool IsDone() const;
  /// Opens the unit now (in spite of the name, synchronously).
  virtual void LoadAssetFromDiskAsync() = 0;

  /// The handle of the provider of `assetName`, made on the first request.
  AssetOperationHandle* LoadAssetAsync(const std::string& assetName, bool onlyAB);
  /// The same with a scene provider for `sceneName`.
  AssetOperationHandle* LoadAssetSceneAsync(const std::string& sceneName, bool bAdditive,
                                            bool bActive);
  /// Loads `assetName` now; a provider made earlier for the name is reused.
  AssetOperationHandle* LoadAssetSync(const std::string& assetName, bool OnlyLoadAb);
  /// Drops the completion callbacks of every running provider.
  void CancelProviders();
  /// Gives up the objects of the finished and synchronous providers.
  void ClearStableProvider();
  int32_t GetFailedProviderCount() const;
  VELK_PROPERTY const std::string& ManifestPath() const { return diskAssetInfo->ManifestPath(); }
  VELK_NATIVE int32_t AliveCount() const { return aliveCount; }

  VELK_NATIVE std::unique_ptr<DiskAssetInfo> diskAssetInfo;
  VELK_FIELD int32_t RefCount = 1;
  VELK_FIELD ELoaderStates States = ELoaderStates::None;
  VELK_FIELD bool NeedReload = false;
  /// Seconds of real time since start-up at which an unreferenced loader expires; 0 = none.
  VELK_FIELD float UnloadTime = 0.0f;
  VELK_FIELD bool IsSceneLoader = false;
  VELK_FIELD bool IsDestroy = false;

 protected:
  AssetLoaderBase() = default;
  /// The construction steps that need the kind's own operations; run by `AssetSystem`.
  virtual void Construct(const std::string& manifestPath);
  virtual velk::Ref<AssetProviderBase> MakeProvider(const std::string& assetName, bool onlyAB) = 0;
  bool CheckAllProviderIsDone() const;
  AssetOperationHandle* AddRunning(const std::string& assetName,
                                   velk::Ref<AssetProviderBase> provider);
  void UpdateAllProvider();

  std::unordered_map<std::string, velk::Ref<AssetProviderBase>> _allDict;
  std::vector<velk::Ref<AssetProviderBase>> _alives;
  int32_t aliveCount = 0;
  std::vector<velk::Ref<AssetProviderBase>> _stables;

 private:
  friend class AssetSystem;
};

class VELK_REFLECT AssetBundleLoader final : public AssetLoaderBase {
 public:
  AssetBundleLoader();
  ~AssetBundleLoader() override;

  void CreateDepends(const std::string& manifestPath) override;
  VELK_NATIVE std::unique_ptr<DiskAssetInfo> GetAssetBundleInfo(
      const std::string& manifestPath) override;
  void Update() override;
  void Reference() override;
  void Release() override;
  void Destroy(bool force, bool ingoreRefCount) override;
  void LoadAssetFromDiskAsync() override;

  VELK_NATIVE const std::vector<velk::Ref<AssetLoaderBase>>& Depends() const { return _depends; }
  VELK_NATIVE velk::Ref<velk::Bundle> CacheBundle;

 protected:
  void Construct(const std::string& manifestPath) override;
  velk::Ref<AssetProviderBase> MakeProvider(const std::string& assetName, bool onlyAB) override;

 private:
  void CloseBundle(bool unloadAllLoadedObjects);
  /// Starts the open of the bundle file; false when the loader stopped with an error.
  void StartLoadFile();

  std::vector<velk::Ref<AssetLoaderBase>> _depends;
  velk::Ref<velk::BundleRequest> _cacheRequest;
};

class VELK_REFLECT ResourcesLoader final : public AssetLoaderBase {
 public:
  VELK_NATIVE std::unique_ptr<DiskAssetInfo> GetAssetBundleInfo(
      const std::string& manifestPath) override;
  void Update() override;
  void LoadAssetFromDiskAsync() override {}

 protected:
  velk::Ref<AssetProviderBase> MakeProvider(const std::string& assetName, bool onlyAB) override;
};

}  // namespace Velk::Res
