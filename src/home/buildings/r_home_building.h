// The render half of a home building: its node "HomeBuilding" under the buildings' root, with the
// pick collider sized from the model's footprint and height, the loaded model and its baked
// animation, and one holder object per attached effect or timeline model, kept by asset path.
// Made afresh for every spawn and destroyed on delete; owned by the home building manager.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/r_actor.h"

namespace velk {
class BoxCollider;
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class BakeRoleController;
class LHomeBuilding;

class VELK_REFLECT RHomeBuilding : public RActor {
 public:
  /// Makes the building's node; `modelId`'s configuration applies.
  RHomeBuilding(int32_t id, int32_t modelId);
  ~RHomeBuilding() override;

  /// The node that the model hangs under, when the scripts give one.
  VELK_NATIVE void SetMidParent(velk::Transform* midParent);
  /// Loads the model of `model` in place of the current one, unless its path is the same.
  void ChangeHomeBuildingModel(int32_t model);
  /// Shows or hides the attachment `path`; nothing before the model load has started.
  void PlayModelSkill(bool isShow, const std::string& path, velk::Vector3 scale,
                      velk::Vector3 offset, velk::Quaternion rotation, bool isEffect,
                      int32_t skillIndex);
  /// Queues the baked animation; dropped without a controller.
  void PlayAnimation(int32_t animType, bool useUpandDownPart, bool isOffect, bool playEffect);
  void SetPlayTimesIdle(bool play);
  /// True unless the scripts patch it.
  bool IsMarkCanCast();

  VELK_NATIVE int32_t ModelId() const { return modelId; }
  VELK_NATIVE const std::string& BuildSkin() const { return buildSkin; }
  /// The instantiated model, or null.
  VELK_NATIVE velk::Transform* Model() const;
  VELK_NATIVE velk::BoxCollider* Collider() const;
  /// The holder of the attachment `path`, or null.
  VELK_NATIVE velk::SceneObject* Attachment(const std::string& path) const;
  /// The asset references the building holds.
  VELK_NATIVE int ReferenceCount() const { return int(_releaseRef.Count()); }

  void Destroy() override;
  void Start() override;
  void Enable() override;
  void Disable() override;
  void Tick(float deltaTime) override;

 protected:
  void OnReceiveMsg(int message, const ActorMsgParams& ps) override;

 private:
  void LoadRes();
  void OnModelLoaded(velk::Object* asset, const std::string& path);
  void InitRoleController(velk::SceneObject* model);
  void FitColliderToModel(velk::SceneObject* model);
  void SetCollider();
  void OnAttachmentLoaded(velk::Object* asset, const std::string& path, bool isEffect,
                          int32_t skillIndex);
  /// Plays timeline `skillIndex` of the first timeline player below `root`.
  void PlayTimeline(velk::SceneObject* root, int32_t skillIndex);
  void ReleaseReference(const std::string& path);

  std::string buildSkin;
  velk::Weak<LHomeBuilding> _lHomeBuilding;
  bool _isLoaded = false;
  int32_t modelId = 0;
  velk::Weak<velk::Transform> _transform;
  velk::OrderedMap<std::string, velk::Weak<velk::SceneObject>> _releaseGameObjs;
  velk::OrderedMap<std::string, velk::Ref<Velk::Res::AssetReference>> _releaseRef;
  velk::Weak<velk::BoxCollider> _boxCollider;
  velk::Weak<velk::Transform> _midParent;
  velk::Weak<BakeRoleController> roleController;
  bool _bHaveRoleController = false;
};
