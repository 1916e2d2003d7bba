// The owner of every city building of the world map: pools of logic and render buildings, the live
// pairs keyed by the building's unique id, the per-model configuration from the scripts and the
// normalised camera height at which replacement models take over. A world module registered by the
// big-world and small-world scenes; the city builders are its only spawners and deleters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/input/event_cast_handler.h"
#include "core/framework/manager_base.h"
#include "core/pool/actor_pool.h"
#include "core/pool/pool_base.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/vector3.h"
#include "engine/math/vector_int.h"
#include "world/actors/base/model_conf_info.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class CityBakeDelegate;
class CityBuildingDelegate;
class LCityBuilding;
class RCityBuilding;

class BuildingManager : public ModuleManager<BuildingManager>, public IEventCastHandler {
 public:
  static constexpr float CHECK_DEADLINE_DELTIME = 10.0f;
  static constexpr float MAX_TREEACTOR_LIFE_TIME = 60.0f;

  /// Spawns a building pair, or returns the live logic building of `uid` unchanged. The building
  /// keeps `buildIndex` as its cell index.
  LCityBuilding* SpwanCityBuilding(CityBakeDelegate* cityBakeDelegate, int64_t cityUid, int64_t uid,
                                   int32_t configId, bool isMainBuild, int32_t model_id,
                                   velk::Vector2Int buildsize, bool isMyCity,
                                   velk::Transform* CityRoot, CityBuildingDelegate* builder,
                                   velk::Object* builderOwner, int32_t buildIndex,
                                   int32_t buildType, bool isPlaceFinish, bool formatGrid,
                                   bool autoPlace, bool onlyHD);
  void DeleteCityBuilding(int64_t uid);
  void ChangeBuildingUniquieId(int64_t originId, int64_t newUid);
  RCityBuilding* GetRBuilding(int64_t uid) const;
  LCityBuilding* GetLBuilding(int64_t uid) const;
  void MoveRCityBuildingPool(const std::string& oldModelSkin, RCityBuilding* ractor,
                             const std::string& newModelSkin);

  void CacheModelConf(int32_t modelId);
  ModelConfInfo GetModelConf(int32_t modelId) const;
  /// The cached model's path, or none when the model is not cached.
  std::optional<std::string> GetModelPath(int32_t modelId, bool bHDModel) const;
  void SetCacheModelConfDirty();

  bool OnCast(velk::SceneObject* go, LActor*& castLCityBuild) const override;
  bool OnCastArrar(const std::vector<velk::SceneObject*>& go, std::vector<LActor*>& outActorList,
                   int& index, velk::Vector3 worldPos, bool bRayCastAll) const override;

  void Tick(float deltaTime) override;
  void Update() override;

  velk::Transform* CacheUnUserPool() const;
  int AliveCount() const { return int(_aliveLBuilding.Count()); }

  /// The loaded city node template "models/prefabs/citybuild", or null.
  velk::Object* CacheCityNode() const;

  /// The normalised camera height (0 to 1) at which replacement models take over.
  float replaceModelLOD = 0.0f;

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<BuildingManager>;
  BuildingManager();

  void ComputeReplaceModelLOD();
  void CheckDeadLineActors();
  std::string PoolKeyOf(int32_t modelId) const;

  velk::Weak<velk::Transform> cacheUnUserPool;
  ObjectPoolManager<LCityBuilding> _lBuildingPool{20};
  ActorPoolKeyManager<std::string> _rBuildingPool{50};
  velk::OrderedMap<int64_t, velk::Ref<LCityBuilding>> _aliveLBuilding;
  velk::OrderedMap<int64_t, velk::Ref<RCityBuilding>> _aliveRBuilding;
  velk::Ref<velk::Object> CacheCityNodeAsset;
  velk::Ref<Velk::Res::AssetReference> _cacheCityRootNodeRef;
  velk::OrderedMap<int32_t, ModelConfInfo> modelConf;
  float _lastCheckDeadlineTime = 0.0f;
};
