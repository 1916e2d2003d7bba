// Lays out the city of one castle: spawns its main building and its other buildings through the
// building manager, keeps them, reports the loading progress of their models to the scripts,
// places and scales them as the city expands and forwards upgrade requests to them. Made by the
// logic castle when its render castle is enabled, destroyed when the castle goes; the scripts get
// it from the castle.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/macros.h"
#include "world/actors/building/l_city_building.h"

namespace velk {
class Transform;
}  // namespace velk

/// Extra renders run before each camera; implemented by the road bake.
class ICommandBufferRender;

/// Holds the extra renders of a city.
class ICommandBufferRenderContainer {
 public:
  virtual ~ICommandBufferRenderContainer() = default;
  virtual void RemoveCommandBufferRender(ICommandBufferRender* render) = 0;
  virtual void AddCommandBufferRender(ICommandBufferRender* render) = 0;
};

class VELK_REFLECT CityBuildingBuilder : public velk::Object,
                                         public CityBuildingDelegate,
                                         public CityBakeDelegate,
                                         public ICommandBufferRenderContainer {
 public:
  using LoadListener = velk::Delegate<void(float progress)>;

  CityBuildingBuilder(int64_t castleId, int32_t castleType, velk::Transform* cityRoot,
                      bool isMySelf);

  LCityBuilding* SpawnMainBuilding(int32_t buildSpace, int64_t uid, int32_t confid,
                                   int32_t model_id, velk::Vector2Int buildsize, bool placeFinish,
                                   bool formatGrid, bool OnlyHD);
  LCityBuilding* SpawnBuilding(int64_t buildinguId, int32_t confid, int32_t model_id,
                               velk::Vector2Int buildsize, int32_t buildIndex, int32_t buildType,
                               bool isPlacing, bool formatGrid, bool autoPlace);
  void AddModelListener(LoadListener loadModelCb);
  void OnBuildingLoadFinish(bool bSucess) override;
  void ClearAllBuilding();
  void Destory();
  void ExpandCity(float process);
  VELK_NATIVE float ScaleRemap(float process, float buildingSize) const;
  VELK_NATIVE velk::Vector3 LocalPositionRemap(float process, velk::Vector3 worldPos,
                                               float scale) const;
  void UpdateBuildingLevel(int64_t uid, int32_t confId, int32_t modelId);
  void SetMainBuildingVisible(bool visible);
  void BeginBuildingUpDate(int64_t uid, const std::string& srcShaderName,
                           const std::string& shaderName, float leftTime, float timeCd,
                           bool bShowProcess);
  void ResetBuildingUpdate(int64_t uid);
  void SetBuildUptColorState(int64_t uid, bool isShow, velk::Color color);
  /// Accepted; has no effect.
  void SetBuildStaging(int64_t uid, bool isShow, const std::string& path, float scale,
                       bool isShowAnim, int32_t skillIndex);
  VELK_NATIVE void NotifyCastleVisible(bool castleVisible);

  // Hooks of the road and shadow bake; accepted without effect.
  void BakeRoad() override;
  void ChangeBakeParams() override;
  void ReleaseBake();
  VELK_NATIVE void InitBakeState();
  VELK_NATIVE void AddCommandBufferRender(ICommandBufferRender* render) override;
  VELK_NATIVE void RemoveCommandBufferRender(ICommandBufferRender* render) override;
  void ForceUpdateFindPath();

  VELK_PROPERTY VELK_NAME("openChangeLand") bool GetopenChangeLand() const {
    return _openChangeLand;
  }
  VELK_NATIVE void SetopenChangeLand(bool open) { _openChangeLand = open; }
  VELK_NATIVE LCityBuilding* GetmainBuilding() const { return _mainBuilding.Get(); }
  VELK_NATIVE void SetmainBuilding(LCityBuilding* building) { _mainBuilding = building; }
  VELK_NATIVE int32_t citySpace() const { return _citySpace; }
  VELK_NATIVE int BuildingCount() const { return int(_aliveLBuilding.Count()); }
  VELK_NATIVE int32_t loadBuildingFinishCount() const { return _loadBuildingFinishCount; }

  /// A flag of the scripts; not read here.
  bool _inCity = false;

 private:
  void UpdateBuildingProcess();
  LCityBuilding* Find(int64_t uid) const;

  velk::Weak<velk::Transform> _cityRoot;
  int64_t _castleId = 0;
  bool _isMySelfCity = false;
  int32_t _citySpace = 55;
  velk::Weak<LCityBuilding> _mainBuilding;
  velk::OrderedMap<int64_t, velk::Weak<LCityBuilding>> _aliveLBuilding;
  LoadListener _loadBuildingListener;
  int32_t _loadBuildingFinishCount = 0;
  bool _openChangeLand = false;
  bool _CastleVisible = false;
};
