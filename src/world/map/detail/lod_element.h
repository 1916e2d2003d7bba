// One detail model of a render actor: the asset name of its level, the asynchronous load of that
// asset, the model instance under the actor's root, its scale and its effect point. The owning
// actor sets the root, the level and the existence flag, loads the element of the wanted level and
// clears the others once it has loaded. A newer load keeps the shown model until its asset
// arrives; a load that completes after `Destroy` is released at once. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/map/config/map_asset_load.h"

namespace velk {
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

/// The detail level of a model.
enum class VELK_REFLECT QualityLod : int32_t { Default = 0, LOD1 = 1, LOD2 = 2, LOD3 = 3, MAX = 4 };

class VELK_REFLECT LodElement : public velk::Object {
 public:
  LodElement();
  ~LodElement() override;

  VELK_PROPERTY const std::string& GetLodAssetName() const { return _lodAssetName; }
  /// Keeps the name when it is the current one.
  VELK_PROPERTY void SetLodAssetName(const std::string& value);

  /// The resource path of a model asset.
  std::string GetFullPath(const std::string& assetName) const;
  /// Loads this level's model under `Root`; `callback` runs when it is shown. Without a name or a
  /// root, or while the same path is loaded or loading, the callback is dropped.
  void LoadData(velk::Delegate<void()> callback);
  /// Lets the element take loads again, with a fresh completion handler.
  void Enable();
  void Disable() {}
  /// Drops the model, the references, the root and the name; a load that completes later is
  /// released at once.
  void Destroy();
  /// Drops the model and the asset references; the name and the root stay.
  void JustClearAssets();
  /// The model's local scale; before the model exists, the scale it gets when it arrives.
  void SetLocalScale(float x, float y, float z);
  /// Parks the effect point of the model out of sight.
  void HideEffect();

  VELK_NATIVE velk::Transform* GetTarget() const;
  VELK_NATIVE bool GetIsDestroyed() const { return _isDestroyed; }

  VELK_NATIVE velk::Weak<velk::Transform> Root;
  QualityLod GlobalQLod = QualityLod::Default;
  bool IsExist = false;
  VELK_NATIVE velk::Weak<velk::Transform> Target;

 private:
  void OnAssetLoaded(velk::Object* asset);

  std::string _lodAssetName;
  velk::Ref<Velk::Res::AssetReference> _assetAr;
  velk::Ref<Velk::Res::AssetReference> _oldAssetAr;
  velk::Vector3 _localScale = velk::Vector3::One();
  velk::Weak<velk::Transform> _effectTran;
  bool _isEnable = false;
  bool _isDestroyed = false;
  velk::MulticastDelegate<void()> _loadedCallBack;
  /// The completion handler handed to the loader, made afresh by `Enable`.
  world_map::LoadedCallback _loadedAction;
};
