// The render half of an endless-land block: its node "EndlessBlock" with the pick collider, the
// block model hung under it with its three markers (add, occupied, selection), and the colour of
// the selection marker while a legion is dragged. The node, collider and model stay across pool
// reuse. Owned by the endless-land manager, or by its pool while idle.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/r_actor.h"

namespace velk {
class BoxCollider;
class MaterialPropertyBlock;
class MeshRenderer;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class LEndlessLandBlock;

class VELK_REFLECT REndlessLandBlock : public RActor {
 public:
  VELK_NATIVE static constexpr const char* kModelPath = "models/prefabs/endlessblock";
  VELK_NATIVE static constexpr velk::Color greenRulerColor{0.0f, 1.0f, 0.0f, 0.6f};
  VELK_NATIVE static constexpr velk::Color redRulerColor{1.0f, 0.0f, 0.0f, 0.6f};

  /// Makes the block's node, which stands for the loaded resource from now on.
  REndlessLandBlock();
  ~REndlessLandBlock() override;

  /// Draws the logic half's state; nothing before the model is in.
  void SetCurState();
  void ChangeSelectValid(bool valid);
  /// Moves the selection marker to the drag point.
  void ChangeDragingShow(velk::Vector3 point);
  bool IsMarkCanCast() const { return true; }
  void Reset() { ChangeSelectValid(false); }

  /// The instantiated model, or null.
  VELK_NATIVE velk::Transform* Model() const;
  /// The markers: the add marker, the occupied marker and the selection marker.
  VELK_NATIVE velk::Transform* AddMarker() const;
  VELK_NATIVE velk::Transform* OccupiedMarker() const;
  VELK_NATIVE velk::Transform* SelectMarker() const;
  VELK_NATIVE velk::MeshRenderer* SelectRenderer() const;
  VELK_NATIVE bool IsValid() const { return _valid; }

  void Destroy() override;
  void Start() override;
  void Enable() override;
  void Disable() override;

 protected:
  void OnReceiveMsg(int message, const ActorMsgParams& ps) override;

 private:
  void LoadRes();
  void OnModelLoaded(velk::Object* asset);
  void SetCollider();
  bool IsModelLoaded() const;

  velk::Weak<LEndlessLandBlock> _lEndlessLandBlock;
  bool _isLoaded = false;
  /// The model's load is under way.
  bool _loadPending = false;
  velk::Ref<Velk::Res::AssetReference> _assetRef;
  velk::Weak<velk::Transform> _transform;
  velk::Weak<velk::Transform> _addTrans;
  velk::Weak<velk::Transform> _hadTrans;
  velk::Weak<velk::Transform> _selectTrans;
  velk::Weak<velk::MeshRenderer> _selectMeshRenderer;
  bool _valid = false;
  velk::Weak<velk::BoxCollider> _boxCollider;
  velk::Ref<velk::MaterialPropertyBlock> ruleMPB;
};
