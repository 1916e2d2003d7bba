// The user's view of one provider: its state, progress, loaded object and completion event. Owned
// by its provider; a handle whose loader was destroyed is invalid and reports nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/content/asset.h"
#include "engine/reflect/macros.h"

namespace velk {
class SceneObject;
}  // namespace velk

namespace Velk::Res {

class AssetProviderBase;
enum class EAssetStates : int32_t;

class VELK_REFLECT AssetOperationHandle : public velk::Object {
 public:
  using Completion = velk::Delegate<void(AssetOperationHandle*)>;

  explicit AssetOperationHandle(AssetProviderBase* provider);

  /// The provider exists and its loader is not destroyed.
  VELK_PROPERTY bool IsValid() const;
  VELK_PROPERTY EAssetStates States() const;
  VELK_PROPERTY float Progress() const;
  VELK_PROPERTY bool IsDone() const;
  VELK_PROPERTY bool IsAssetVaild() const;
  VELK_PROPERTY velk::Object* AssetObject() const;
  /// A new instance when the loaded object is a scene-object template; else null.
  velk::SceneObject* InstantiateObject() const;

  /// Subscribes `callback`; called at once (and not kept) when the provider is already done.
  void AddCompleted(Completion callback);
  void RemoveCompleted(const Completion& callback);

  /// The bundle provider's asset names and its assets of type T; empty for other providers.
  template <class T>
  std::pair<std::vector<std::string>, std::vector<velk::Ref<T>>> GetAllBundleAssets() const {
    auto [names, assets] = AllBundleAssets();
    std::vector<velk::Ref<T>> typed;
    for (auto& asset : assets) {
      if (auto cast = velk::Cast<T>(asset)) typed.push_back(std::move(cast));
    }
    return {std::move(names), std::move(typed)};
  }

  VELK_NATIVE AssetProviderBase* Provider() const;

 private:
  std::pair<std::vector<std::string>, std::vector<velk::Ref<velk::Asset>>> AllBundleAssets() const;

  velk::Weak<AssetProviderBase> _provider;
};

}  // namespace Velk::Res
