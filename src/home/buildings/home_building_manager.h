// The owner of every home building: a logic and a render half per building, keyed by the
// building's configuration id, the model configurations fetched from the scripts, and the world
// input's picking of buildings (home slot 0). A module that the big world registers; buildings are
// made afresh on spawn and destroyed on delete. A building deleted while its own update or touch
// is on the stack leaves the maps and hides at once, and is destroyed at the frame's end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/input/event_cast_handler.h"
#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/model_conf_info.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

class LActor;
class LHomeBuilding;
class RHomeBuilding;

class VELK_REFLECT HomeBuildingManager : public ModuleManager<HomeBuildingManager>,
                                         public IEventCastHandler {
 public:
  /// The world input's home list slot of the buildings.
  static constexpr int kHomeCastSlot = 0;

  ~HomeBuildingManager() override;

  void SetRoot(velk::Transform* root);
  /// Builds and starts a building at `pos` (home coordinates of the root) and returns its logic
  /// half. An id that is live is refused with an error. `duration` is not used.
  LHomeBuilding* SpawnHomeBuilding(int32_t configId, int32_t modelId, velk::Vector3 pos,
                                   velk::Transform* tempRoot, float duration);
  /// Nothing for an id that is not live.
  void DeleteBuilding(int32_t configId);
  void DeleteAllBuilding();
  /// The building's node, or none for an id that is not live.
  velk::Transform* GetHomeBuildingView(int32_t configId) const;
  void ChangeHomeBuildingModel(int32_t configId, int32_t modelId);

  /// Fetches and caches the configuration of `modelId` from the scripts, once.
  void CacheModelConf(int32_t modelId);
  std::optional<std::string> GetModelPath(int32_t modelId) const;
  /// The cached record, or one with every field zero, false or empty.
  ModelConfInfo GetModelConfig(int32_t modelId) const;
  /// False unless the scripts patch it.
  bool CheckPointInBounds(velk::Vector3 pos);
  /// Does nothing unless the scripts patch it.
  void ChangeSelect(int64_t uid);
  void SetBuildingVisible(bool visible);

  VELK_NATIVE bool OnCast(velk::SceneObject* castObj, LActor*& outActor) const override;
  VELK_NATIVE bool OnCastArrar(const std::vector<velk::SceneObject*>& castObj,
                               std::vector<LActor*>& outActorList, int& index,
                               velk::Vector3 worldPos, bool bRayCastAll) const override;

  VELK_NATIVE RHomeBuilding* GetRBuilding(int32_t configId) const;
  VELK_NATIVE LHomeBuilding* GetLBuilding(int32_t configId) const;
  int AliveCount() const { return int(_aliveRHomeBuildings.Count()); }

  void Start() override;
  void Tick(float deltaTime) override;

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<HomeBuildingManager>;
  HomeBuildingManager();

  /// Takes the building out of the maps and hides it; it is destroyed at the frame's end.
  void Retire(RHomeBuilding* building);
  void DestroyRetired();

  velk::OrderedMap<int32_t, ModelConfInfo> modelConf;
  velk::OrderedMap<int32_t, velk::Ref<RHomeBuilding>> _aliveRHomeBuildings;
  velk::OrderedMap<int32_t, velk::Ref<LHomeBuilding>> _aliveLHomeBuildings;
  velk::Weak<velk::Transform> _root;
  std::vector<velk::Ref<RHomeBuilding>> _retired;
};
