// The render half of a city building: an instance of the city node template under the castle's
// city root, with the node's box collider (the building's touch target), placed on the building's
// city cell, and one building view that loads and draws the model inside the node. It turns each
// message of its logic building into a view operation. Pooled per model path by the building
// manager, so a reused one keeps its node and usually its loaded model.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/math/vector_int.h"
#include "world/actors/base/r_actor.h"

namespace velk {
class BoxCollider;
class Transform;
}  // namespace velk

class LCityBuilding;
class RBuildingView;

/// Told when a city's main building view changes (the city fights register one).
class FightBulding {
 public:
  virtual ~FightBulding() = default;
  virtual void ChangeMainBuilding(RBuildingView* build) = 0;
};

class RCityBuilding : public RActor {
 public:
  enum class BuildingModelState : int32_t { None = 0, INCITY_HD = 1, WORLD_LOD = 2 };

  RCityBuilding();
  ~RCityBuilding() override;

  int32_t modelId() const;
  /// Makes the drawn node from the city node template; once per new render building.
  void CreateCityNode(velk::Object* cityNode);
  bool isBuildingCanCast() const { return bool(_lCityBuilding); }
  LCityBuilding* LogicBuilding() const { return _lCityBuilding.Get(); }

  void Enable() override;
  void Disable() override;
  void Destroy() override;
  void Tick(float deltaTime) override;

  void OnShowBuilding(bool bShow);
  void PlacePos();
  void UpdateBuildSize(velk::Vector2Int size);
  velk::Vector3 GetBuildingPos() const;
  void UpdateBuildingState();
  void PreLoadHDBuilding() {}
  RBuildingView* GetCurrBuild() const;
  void ResignChangeBuildBack(FightBulding* fight) { buildFight = fight; }

  BuildingModelState ModelViewState() const { return _modelViewState; }
  velk::BoxCollider* RootCollider() const;

 protected:
  void WorldTransformPositionChange(velk::Vector3 postion) override;
  void WorldTransformScaleChange(float scale) override;
  void OnReceiveMsg(int32_t message, const ActorMsgParams& ps) override;

 private:
  velk::Weak<LCityBuilding> _lCityBuilding;
  velk::Weak<velk::Transform> _modelTrans;
  velk::Weak<velk::BoxCollider> _rootCollider;
  BuildingModelState _modelViewState = BuildingModelState::None;
  velk::Ref<RBuildingView> worldLodBuilding;
  FightBulding* buildFight = nullptr;
};
