// The handle through which everything loads assets: bound to one resource path, it holds at most
// one count on that path's loader and hands out the operation handle of each load. The holder
// releases it; the loader then expires by the registry's rules. Main thread only.
#pragma once

#include <string>

#include "assets/system/asset_operation_handle.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Velk::Res {

class AssetLoaderBase;

class VELK_REFLECT AssetReference : public velk::Object {
 public:
  using Completion = AssetOperationHandle::Completion;

  explicit AssetReference(Completion handle = nullptr);
  AssetReference(std::string resourcePath, Completion handle);
  ~AssetReference() override;

  void SetResourcesPath(const std::string& resourcePath);
  VELK_PROPERTY const std::string& resourcePath() const { return _resourcePath; }
  VELK_PROPERTY float Progress() const;
  VELK_PROPERTY bool isLoadFinish() const;

  /// Loads the asset named like the path's file name, extension included.
  void LoadAssetAsync();
  void LoadAssetAsync(const std::string& assetName);
  /// Loads the unit alone: in bundle mode the open bundle becomes the loaded object.
  void OnlyLoadAbAsync();
  /// Loads the scene named like the path's file name without extension.
  AssetOperationHandle* LoadAssetSceneAsync(bool bAdditive, bool bActive);
  /// Loads the asset named like the path's file name without extension, now.
  AssetOperationHandle* LoadAssetSync();
  AssetOperationHandle* LoadAssetSync(const std::string& assetName, bool useResources,
                                      bool OnlyLoadAb);
  /// Gives up the objects of the bound loader's finished and synchronous providers.
  void ReleaseStableAsset();
  /// A loader is bound and not destroyed.
  bool IsAcitive() const;
  /// Unsubscribes the callback, gives back the count on the loader and empties the path.
  void Release();
  virtual void Dispose();

  VELK_NATIVE AssetOperationHandle* OperationHandle() const { return _handle.Get(); }

 private:
  void LoadAsyncInternal(const std::string& assetName, bool onlyAB);
  AssetOperationHandle* LoadInternalSync(const std::string& assetName, bool useResources,
                                         bool OnlyLoadAb);
  void Bind(bool useResources);

  Completion _handleAction;
  velk::Ref<AssetOperationHandle> _handle;
  std::string _resourcePath;
  velk::Ref<AssetLoaderBase> _cacheLoader;
};

}  // namespace Velk::Res
