/*
 * Tracks the buildings of one castle by uid through weak pointers, while the building manager owns
 * the actors. Both spawn methods look in this map before asking the manager, and most later
 * requests find their building through it. Load notices raise a counter that is reported as a
 * share of the map's size. ExpandCity lays out the whole map relative to the main building, so
 * that building and the city space must be set first.
 */
#include "world/actors/building/city_building_builder.h"

#include <algorithm>

#include "core/defines/game_define.h"
#include "engine/scene/transform.h"
#include "render/feature/render_context.h"
#include "render/shadow/shadow_mananger.h"
#include "world/actors/building/building_manager.h"

CityBuildingBuilder::CityBuildingBuilder(int64_t castleId, int32_t castleType,
                                         velk::Transform* cityRoot, bool isMySelf)
    : _cityRoot(cityRoot), _castleId(castleId), _isMySelfCity(isMySelf) {
  RenderContext::Instance()->Begin();
}

// Gives null both for an unknown uid and for a building that no longer exists; in either case a
// spawn goes to the manager again.
LCityBuilding* CityBuildingBuilder::Find(int64_t uid) const {
  const velk::Weak<LCityBuilding>* found =
      const_cast<velk::OrderedMap<int64_t, velk::Weak<LCityBuilding>>&>(_aliveLBuilding).Find(uid);
  return found ? found->Get() : nullptr;
}

LCityBuilding* CityBuildingBuilder::SpawnMainBuilding(int32_t buildSpace, int64_t uid,
                                                      int32_t confid, int32_t model_id,
                                                      velk::Vector2Int buildsize, bool placeFinish,
                                                      bool formatGrid, bool OnlyHD) {
  if (LCityBuilding* existing = Find(uid)) return existing;
  // Set before ExpandCity below, since both remap methods read it. A repeated spawn returns
  // earlier and leaves the space as it was.
  _citySpace = buildSpace;
  LCityBuilding* building = BuildingManager::Instance()->SpwanCityBuilding(
      this, _castleId, uid, confid, true, model_id, buildsize, _isMySelfCity, _cityRoot.Get(), this,
      this, 0, 1, placeFinish, formatGrid, false, OnlyHD);
  _mainBuilding = building;
  _aliveLBuilding.Set(uid, velk::Weak<LCityBuilding>(building));
  // The building must already be the main one and in the map: ExpandCity measures by the first and
  // loops over the second. The value 100 puts everything at its final place at once.
  if (placeFinish) ExpandCity(100.0f);
  return building;
}

// The manager takes the opposite flag, placing finished, hence the negation of isPlacing. No
// layout is done here; ExpandCity does that.
LCityBuilding* CityBuildingBuilder::SpawnBuilding(int64_t buildinguId, int32_t confid,
                                                  int32_t model_id, velk::Vector2Int buildsize,
                                                  int32_t buildIndex, int32_t buildType,
                                                  bool isPlacing, bool formatGrid, bool autoPlace) {
  if (LCityBuilding* existing = Find(buildinguId)) return existing;
  LCityBuilding* building = BuildingManager::Instance()->SpwanCityBuilding(
      this, _castleId, buildinguId, confid, false, model_id, buildsize, _isMySelfCity,
      _cityRoot.Get(), this, this, buildIndex, buildType, !isPlacing, formatGrid, autoPlace, true);
  _aliveLBuilding.Set(buildinguId, velk::Weak<LCityBuilding>(building));
  return building;
}

// Replaces the previous listener and reports at once, so one added after some models have loaded
// still learns the current progress.
void CityBuildingBuilder::AddModelListener(LoadListener loadModelCb) {
  _loadBuildingListener = std::move(loadModelCb);
  UpdateBuildingProcess();
}

// A failed load counts as finished too, so it does not hold the progress back.
void CityBuildingBuilder::OnBuildingLoadFinish(bool bSucess) {
  ++_loadBuildingFinishCount;
  UpdateBuildingProcess();
}

// Three finished loads among four buildings report 0.75. With no buildings there is no report,
// which also avoids dividing by zero.
void CityBuildingBuilder::UpdateBuildingProcess() {
  if (!_loadBuildingListener || _aliveLBuilding.Count() == 0) return;
  _loadBuildingListener(float(_loadBuildingFinishCount) / float(_aliveLBuilding.Count()));
}

void CityBuildingBuilder::ClearAllBuilding() {
  // The uids are copied out before the map is emptied, so nothing can be found here any more while
  // the manager deletes the actors.
  std::vector<int64_t> uids = _aliveLBuilding.Keys();
  _aliveLBuilding.Clear();
  // The pair goes back to the pools and may serve another city next; keeping it as this city's
  // main building would flash or show someone else's building.
  _mainBuilding.Reset();
  _openChangeLand = false;
  // The manager may already be gone during shutdown; then there is nothing to hand back.
  if (BuildingManager* manager = BuildingManager::TryInstance()) {
    for (int64_t uid : uids)
      manager->DeleteCityBuilding(uid);
  }
}

void CityBuildingBuilder::Destory() {
  ClearAllBuilding();
  _loadBuildingListener = nullptr;
}

// Runs linearly from 0.016 of the building size at process 0 to the city's share of the maximum
// length at 100. For size 10 and a share of 0.5, process 50 gives 0.16 + 0.34 * 0.5 = 0.33. The
// process is not clamped here.
float CityBuildingBuilder::ScaleRemap(float process, float buildingSize) const {
  const float start = buildingSize * 0.016f;
  const float full = float(_citySpace) / float(GameDefine::CITY_BUILD_MAX_LENGTH);
  return start + (full - start) * 0.01f * process;
}

// Moves p towards a target set by scale: at 1 the target is (a, 0, a), at 0 it is p itself. With
// p.x 2, a 6 and scale 0.5 the target x is 4, and process 50 gives 3.
velk::Vector3 CityBuildingBuilder::LocalPositionRemap(float process, velk::Vector3 p,
                                                      float scale) const {
  const float t = std::clamp(process * 0.01f, 0.0f, 1.0f);
  // Integer arithmetic: multiplying before dividing keeps the ratio from truncating to 0, and the
  // quotient is rounded down to whole cells.
  const int cells = GameDefine::CITY_GRIDE_LENGTH - (_citySpace * GameDefine::CITY_GRIDE_LENGTH) /
                                                        GameDefine::CITY_BUILD_MAX_LENGTH;
  const float a = float(cells) * GameDefine::CITY_PER_GRIDE_HALF_LENGTH;
  const velk::Vector3 target{p.x + (a - p.x) * scale, p.y - p.y * scale, p.z + (a - p.z) * scale};
  return p + (target - p) * t;
}

void CityBuildingBuilder::ExpandCity(float process) {
  LCityBuilding* main = _mainBuilding.Get();
  // The width is a divisor below, so a main building of width 0 is refused along with a missing
  // one.
  if (!main || main->buildingSize.x == 0) {
    velk::LogError("CityBuildingBuilder.ExpandCity: the city {} has no main building with a size",
                   _castleId);
    return;
  }
  const float m = float(main->buildingSize.x);
  // Always taken at 100, so buildings have their final scale from the first call and only their
  // positions follow process. A share of 0.5, a grid length of 40 and a width of 10 give 2.
  const float s = ScaleRemap(100.0f, m) * float(GameDefine::CITY_GRIDE_LENGTH) / m;
  for (auto& entry : _aliveLBuilding) {
    LCityBuilding* building = entry.value.Get();
    if (!building) continue;
    building->SetCurScale(s);
    // The main building passes a ratio of 1 and goes to the target point itself; one half as wide
    // passes 0.5 and goes halfway.
    building->SetCurPosition(LocalPositionRemap(process, building->buildingLocalPos,
                                                float(building->buildingSize.x) / m),
                             false);
  }
}

void CityBuildingBuilder::UpdateBuildingLevel(int64_t uid, int32_t confId, int32_t modelId) {
  if (LCityBuilding* building = Find(uid)) building->BuildingLevelUP(confId, modelId);
}

void CityBuildingBuilder::SetMainBuildingVisible(bool visible) {
  if (LCityBuilding* main = _mainBuilding.Get()) main->ShowBuilding(visible, true);
}

void CityBuildingBuilder::BeginBuildingUpDate(int64_t uid, const std::string& srcShaderName,
                                              const std::string& shaderName, float leftTime,
                                              float timeCd, bool bShowProcess) {
  if (LCityBuilding* building = Find(uid))
    building->BeginBuildingUpDate(srcShaderName, shaderName, leftTime, timeCd, bShowProcess);
}

void CityBuildingBuilder::ResetBuildingUpdate(int64_t uid) {
  if (LCityBuilding* building = Find(uid)) building->ResetBuildingUpdate();
}

void CityBuildingBuilder::SetBuildUptColorState(int64_t uid, bool isShow, velk::Color color) {
  LCityBuilding* building = Find(uid);
  if (!building) return;
  if (isShow) {
    building->BeginBuildingUptColor(color);
  } else {
    building->ResetBuildingUptColor();
  }
}

void CityBuildingBuilder::SetBuildStaging(int64_t uid, bool isShow, const std::string& path,
                                          float scale, bool isShowAnim, int32_t skillIndex) {}

void CityBuildingBuilder::NotifyCastleVisible(bool castleVisible) {
  _CastleVisible = castleVisible;
  // Only becoming visible changes the shadow mode; hiding the castle leaves it as it is.
  if (castleVisible) ShadowMananger::Instance()->SwitchFocusMode(false);
}

void CityBuildingBuilder::BakeRoad() {}
void CityBuildingBuilder::ChangeBakeParams() {}
void CityBuildingBuilder::ReleaseBake() {}
void CityBuildingBuilder::InitBakeState() {}
void CityBuildingBuilder::AddCommandBufferRender(ICommandBufferRender* render) {}
void CityBuildingBuilder::RemoveCommandBufferRender(ICommandBufferRender* render) {}
void CityBuildingBuilder::ForceUpdateFindPath() {}
