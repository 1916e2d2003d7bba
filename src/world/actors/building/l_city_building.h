// The logic halves of the buildings of a castle's city. `LBuilding` carries the identity that the
// scripts read and write; `LCityBuilding` is the building that the building manager spawns and
// pools, paired with an `RCityBuilding`, and turns every visual request into one numbered message
// (`GameDefine::CityBuildingMsg`) to it. The scripts hold these through the city builder.
#pragma once

#include <cstdint>
#include <string>

#include "core/defines/game_define.h"
#include "engine/base/delegate.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/macros.h"
#include "engine/scene/transform.h"
#include "world/actors/base/l_actor.h"

namespace velk {
class Transform;
}  // namespace velk

class CityBuildingBuilder;

/// Told by each building of a city when one of its model loads ends.
class CityBuildingDelegate {
 public:
  virtual ~CityBuildingDelegate() = default;
  virtual void OnBuildingLoadFinish(bool bSucess) = 0;
};

/// The bake hooks of a city's roads and shadows.
class CityBakeDelegate {
 public:
  virtual ~CityBakeDelegate() = default;
  virtual void BakeRoad() = 0;
  virtual void ChangeBakeParams() = 0;
};

class VELK_REFLECT LBuilding : public LActor {
 public:
  LBuilding() = default;

  /// The world position of the footprint's centre; the zero vector here.
  virtual velk::Vector3 GetCenterWorldPosition();
  VELK_NATIVE virtual velk::Vector3 GetDragCenterWorldPosition();

  int64_t uniqueId = 0;
  /// Changed by a level-up.
  int32_t confId = 0;
  /// The castle whose city holds the building.
  int64_t cityUid = 0;
  /// Set by the spawner; not interpreted here.
  int32_t buildType = 0;
};

class VELK_REFLECT LCityBuilding : public LBuilding {
 public:
  using ShowStateHandler = velk::Delegate<void(bool)>;
  using ModelLoadResult = velk::Delegate<void(bool isHD, bool success)>;
  using FinishCallback = velk::Delegate<void()>;

  /// Bits of `bModelLoad`.
  VELK_NATIVE static constexpr uint8_t kWorldModelLoaded = 1;
  VELK_NATIVE static constexpr uint8_t kHDModelLoaded = 2;

  LCityBuilding() = default;

  VELK_NATIVE void Enable() override;
  VELK_NATIVE void Disable() override;

  VELK_PROPERTY VELK_NAME("buildingIndex") int32_t GetbuildingIndex() const {
    return _buildingIndex;
  }
  VELK_NATIVE void SetBuildingIndex(int32_t index) { _buildingIndex = index; }

  /// The node's world position.
  velk::Vector3 GetCurPosition();
  VELK_NATIVE velk::Vector3 GetCurDragPosition();
  velk::Vector3 GetCenterWorldPosition() override;
  VELK_NATIVE velk::Vector3 GetDragCenterWorldPosition() override;

  /// Registers the one listener of model loads; a listener added late hears of the past loads.
  void AddModelLoadListener(ModelLoadResult modelCb);
  /// Called by the building view when a model load ends.
  VELK_NATIVE void SetModelLoadFinish(bool bHD, bool bSucess);
  VELK_NATIVE uint8_t ModelLoadBits() const { return bModelLoad; }

  void ShowBuilding(bool state, bool update);
  VELK_NATIVE void SetBoxColliderVisible(bool visible);
  void PlayBuildingEffect(const std::string& effectPath, velk::Vector3 scale);
  void PlayBuildingEffectInRD(const std::string& effectPath, velk::Vector3 scale);
  void StopBuildingEffect(const std::string& effectPath);
  void PlayBuildSkillAction(int32_t skillIndex, FinishCallback finishCb);
  void GuidePlayBuildSkillAction(bool lodmodel, int32_t skillIndex, FinishCallback finishCb);
  void StopBuildSkillAction();
  void SetAnimSpeed(float speed);
  void SetPlayEndAnimCallBack(int32_t count, FinishCallback action);
  void SetPlayIdleFlag(bool playidle);
  void PlayBakeAnim(int32_t animType);
  void ChangeBuildingRenderQueue(bool addFlag);
  void BuildingLevelUP(int32_t newConfId, int32_t modelid);
  void ChangeBuildingModel(int32_t modelid);
  VELK_NATIVE void SetBuildingLight(bool visible, float delayTime);
  void SetBuildingScale(float scale);
  void SetBuildingRotate(float rorateY);
  void SetBuildSpace(velk::Vector2Int space);
  void SetBuildingHideShadow(bool hideCast);
  void BeginBuildingUpDate(const std::string& srcShaderName, const std::string& shaderName,
                           float leftTime, float totalTime, bool needShowProcess);
  void BeginBuildingDowngrade(const std::string& srcShaderName, const std::string& shaderName,
                              float leftTime, float totalTime, bool needShowProcess);
  void BeginBuildingUptColor(velk::Color color);
  void ResetBuildingUpdate();
  void ResetBuildingUptColor();
  /// Accepted; has no effect.
  void SetBuildStaging(bool isShow, const std::string& path, float scale, bool isShowAnim,
                       int32_t skillIndex);
  void SetBuildingTransVisiable(const std::string& name, bool visiable);
  /// The class name followed directly by the unique id.
  std::string ToString() const override;
  void OnBuildingHit(bool bHit, float hitLifeTime, bool closeEmssion);
  void preLoadHDMainBuilding();
  void SetBuildingShaderValue(const std::string& name, int32_t value);

  /// The spawner told of finished model loads (the city builder), held weakly through its owner.
  VELK_NATIVE void SetCityBuilderDelegate(CityBuildingDelegate* builder, velk::Object* owner);
  VELK_NATIVE CityBuildingDelegate* GetCityBuilderDelegate() const;

  /// A bake callback slot for the scripts; nothing native calls through it.
  VELK_PROPERTY VELK_NAME("cityBakeDelegate") CityBuildingBuilder* GetcityBakeDelegate() const;
  VELK_PROPERTY VELK_NAME("cityBakeDelegate") void SetcityBakeDelegate(
      CityBuildingBuilder* builder);

  /// Installed by the render building.
  VELK_NATIVE ShowStateHandler OnShowStateHandler;
  ModelLoadResult OnModelLoadResult;
  /// The castle's city root; parent of the building's node.
  velk::Weak<velk::Transform> worldCityTrans;
  bool isMainBuilding = false;
  int32_t modelId = 0;
  /// Footprint in city grid cells.
  velk::Vector2Int buildingSize;
  bool isMySelf = false;
  /// The node's position in the city root, written by the render building.
  velk::Vector3 buildingLocalPos;
  /// Extents written by the render building when the size changes.
  velk::Bounds BuildingBounds;

 private:
  void Send(GameDefine::CityBuildingMsg message, ActorMsgParams ps);
  /// The world position of the middle of a footprint whose corner is `corner` in the city root.
  velk::Vector3 FootprintCentre(velk::Vector3 corner) const;

  uint8_t bModelLoad = 0;
  // The result of the last load of each model, so that a late listener is told the truth.
  bool _worldLoadOk = false;
  bool _hdLoadOk = false;
  int32_t _buildingIndex = 0;
  CityBuildingDelegate* _cityBuilder = nullptr;
  velk::Weak<velk::Object> _cityBuilderLife;
  velk::Weak<CityBuildingBuilder> _cityBake;
};
