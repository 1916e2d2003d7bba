// A provider loads one named asset out of its loader's content unit and carries the result: the
// loaded object, the load state and the completion callbacks. A loader makes one provider per asset
// name and keeps it for its own life; users see it through its `AssetOperationHandle`.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "assets/system/asset_operation_handle.h"
#include "core/defines/res_define.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class Asset;
class AssetRequest;
}  // namespace velk

namespace Velk::Res {

class AssetLoaderBase;
class AssetBundleLoader;

enum class VELK_REFLECT EAssetStates : int32_t {
  None = 0,
  Loading = 1,
  Checking = 2,
  Success = 3,
  Fail = 4
};

class VELK_REFLECT AssetProviderBase : public velk::Object {
 public:
  using CompletionList = velk::MulticastDelegate<void(AssetOperationHandle*)>;

  AssetProviderBase(AssetLoaderBase* owner, std::string assetName);
  ~AssetProviderBase() override;

  VELK_PROPERTY virtual float Progress() const { return 0.0f; }
  virtual void Update() = 0;
  virtual AssetOperationHandle* LoadAssetSync(bool OnlyLoadAb) = 0;
  /// Forgets the loaded object and ends in `Fail`.
  virtual void ReleaseSingleAsset();

  /// Calls every completion callback with the handle.
  void InvokeCompletion();
  /// Drops the completion callbacks; the load itself goes on.
  void Cancel();
  /// Forgets the loaded object (the loader is being destroyed).
  void Release();

  /// The owner lives and is not destroyed.
  bool IsValid() const;
  bool IsDone() const { return States == EAssetStates::Success || States == EAssetStates::Fail; }
  AssetLoaderBase* Owner() const;

  VELK_FIELD std::string AssetName;
  VELK_FIELD velk::Ref<velk::Object> AssetObject;
  VELK_FIELD EAssetStates States = EAssetStates::None;
  /// The handle users see (named so as not to hide the object's own `Handle`).
  VELK_NATIVE velk::Ref<AssetOperationHandle> OperationHandle;
  VELK_NATIVE CompletionList Callback;

 protected:
  velk::Weak<AssetLoaderBase> _owner;
};

/// An asset out of the open bundle of a bundle loader, or the bundle itself (`onlyAB`).
class VELK_REFLECT AssetBundleProvider : public AssetProviderBase {
 public:
  AssetBundleProvider(AssetBundleLoader* loader, std::string assetName, bool onlyAB);
  ~AssetBundleProvider() override;

  float Progress() const override;
  void Update() override;
  AssetOperationHandle* LoadAssetSync(bool OnlyLoadAb) override;
  void ReleaseSingleAsset() override;

  /// Every asset name of the open bundle and every asset loaded from it; both empty when the bundle
  /// is not open.
  VELK_NATIVE std::pair<std::vector<std::string>, std::vector<velk::Ref<velk::Asset>>>
  GetAllBundleAssets();

 private:
  velk::Weak<AssetBundleLoader> _loader;
  velk::Ref<velk::AssetRequest> _cacheRequest;
  bool _onlyAB = false;
};

/// A resource of the built-in resources at the owner's manifest path.
class VELK_REFLECT ResourcesAssetProvider : public AssetProviderBase {
 public:
  ResourcesAssetProvider(AssetLoaderBase* owner, std::string assetName);
  ~ResourcesAssetProvider() override;

  /// 100 once done, 0 before.
  float Progress() const override { return IsDone() ? 100.0f : 0.0f; }
  void Update() override;
  AssetOperationHandle* LoadAssetSync(bool OnlyLoadAb) override;

  VELK_NATIVE virtual velk::Ref<velk::AssetRequest> LoadResAsync(const std::string& path);
  VELK_NATIVE virtual velk::Ref<velk::Asset> LoadResSync(const std::string& path);

 private:
  void Finish(velk::Ref<velk::Asset> asset);

  velk::Ref<velk::AssetRequest> _cacheRequest;
};

/// Loads the quality variant of a resource ("a/b" is looked for as "a.qz/b") when there is one.
class VELK_REFLECT QualityResourcesAssetProvider : public ResourcesAssetProvider {
 public:
  QualityResourcesAssetProvider(AssetLoaderBase* owner, std::string assetName,
                                ResDefine::ResQuality quality);

  VELK_NATIVE velk::Ref<velk::AssetRequest> LoadResAsync(const std::string& path) override;
  VELK_NATIVE velk::Ref<velk::Asset> LoadResSync(const std::string& path) override;
  /// The variant path of `path` at this provider's quality.
  std::string VariantPath(const std::string& path) const;

 private:
  ResDefine::ResQuality _quality;
};

class VELK_REFLECT L1ResourcesAssetProvider : public QualityResourcesAssetProvider {
 public:
  L1ResourcesAssetProvider(AssetLoaderBase* owner, std::string assetName)
      : QualityResourcesAssetProvider(owner, std::move(assetName), ResDefine::ResQuality::Low) {}
};

class VELK_REFLECT L2ResourcesAssetProvider : public QualityResourcesAssetProvider {
 public:
  L2ResourcesAssetProvider(AssetLoaderBase* owner, std::string assetName)
      : QualityResourcesAssetProvider(owner, std::move(assetName), ResDefine::ResQuality::Low2) {}
};

}  // namespace Velk::Res
