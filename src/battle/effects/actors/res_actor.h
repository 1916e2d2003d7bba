// A pooled render actor that loads one asset by path, makes its instance and shows or hides it
// without destroying it, so a pool can hand it out again with its instance. It also carries its
// slot in a `FastList`. Owned by the pool (idle) or by whoever spawned it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/containers/index_obj.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/dynamic_actor.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class VELK_REFLECT ResActor : public DynamicActor, public com::VELK::FastGeneric::IIndexObj {
 public:
  ResActor();
  ~ResActor() override;

  velk::Transform* Root() const override;
  bool RootIsValid() const override { return isValid; }
  int16_t index() const override { return _index; }
  void index(int16_t value) override { _index = value; }

  /// Starts the asynchronous load; nothing when an instance exists.
  void LoadRes(const std::string& resPath);
  /// Applies the layer when it differs from the last one set.
  void SetCurrLayer(int32_t layer);
  /// Sets the layer on the instance and every descendant, when there is an instance.
  void SetAllLayer(int32_t layer);
  /// The resource path of the load; empty before `LoadRes`.
  VELK_PROPERTY VELK_NAME("resPath") std::string GetResPath() const;
  VELK_NATIVE bool IsValid() const { return isValid; }
  /// The path given to `LoadRes`, kept while the actor is pooled and reused.
  VELK_NATIVE const std::string& LoadedPath() const { return _resPath; }

  /// The load's completion: instantiates at once (effect actors queue it instead).
  VELK_NATIVE virtual void OnLoaded(velk::Object* asset);
  virtual void OnInstance(velk::SceneObject* instance);

  void Enable() override;
  void Disable() override;
  void Destroy() override;

 protected:
  int16_t _index = -1;
  velk::Ref<Velk::Res::AssetReference> assetRef;
  std::string _resPath;
  velk::Weak<velk::Transform> transform;
  std::vector<velk::Weak<velk::Transform>> allChild;
  bool isValid = false;
  int32_t _layer = -1;
  velk::Vector3 _primePosition;
};
