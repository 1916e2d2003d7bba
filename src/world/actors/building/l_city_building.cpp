/*
 * Forwards visual requests to the building's other half as actor messages, while keeping the state
 * that later calls read back: footprint, model id, load bits and load results. World positions are
 * worked out on demand through the weakly held city root, so they are valid only once that root is
 * set. Load results travel the other way: the view calls SetModelLoadFinish, which records the
 * result, then tells the one listener and the city builder. Setters that also store a value do so
 * before they send, so a receiver that reads the building back finds the new value.
 */
#include "world/actors/building/l_city_building.h"

#include "core/defines/game_define.h"
#include "engine/scene/transform.h"
#include "world/actors/building/building_manager.h"
#include "world/actors/building/city_building_builder.h"

using Msg = GameDefine::CityBuildingMsg;

namespace {
// Times a cell count this gives half a footprint: a building 3 cells wide has its middle 3 half
// cells from its corner.
constexpr float kHalfCell = GameDefine::CITY_PER_GRIDE_HALF_LENGTH;
}  // namespace

velk::Vector3 LBuilding::GetCenterWorldPosition() { return velk::Vector3::Zero(); }
velk::Vector3 LBuilding::GetDragCenterWorldPosition() { return velk::Vector3::Zero(); }

// Parameters are positional, so their order is a contract with the receiver. Callers widen
// integers to int64_t and floats to double.
void LCityBuilding::Send(Msg message, ActorMsgParams ps) {
  SendMessage(static_cast<int>(message), ps);
}

void LCityBuilding::Enable() { LActor::Enable(); }

// The object is pooled, so load bits, results and listener are wiped here; otherwise the next
// listener would be told of loads from the previous use. Footprint, model id, city root and
// builder keep their values until they are set again.
void LCityBuilding::Disable() {
  LActor::Disable();
  _buildingIndex = 0;
  OnModelLoadResult = nullptr;
  bModelLoad = 0;
  _worldLoadOk = false;
  _hdLoadOk = false;
}

// Through the city root's whole transform: castles scale their cities, and a position that left
// the scale out would miss the drawn building by the castle's size.
velk::Vector3 LCityBuilding::GetCurPosition() {
  velk::Transform* root = worldCityTrans.Get();
  if (!root) return velk::Vector3::Zero();
  return root->TransformPoint(buildingLocalPos);
}

velk::Vector3 LCityBuilding::GetCurDragPosition() { return GetCurPosition(); }

// The half footprint is added in the root's local space, before the transform, so the root's
// rotation and scale act on it too. Without a root the result is zero, which a caller can't tell
// from a real position at the origin.
velk::Vector3 LCityBuilding::FootprintCentre(velk::Vector3 corner) const {
  const velk::Vector3 half{float(buildingSize.x) * kHalfCell, 0.0f,
                           float(buildingSize.y) * kHalfCell};
  velk::Transform* root = worldCityTrans.Get();
  return root ? root->TransformPoint(corner + half) : velk::Vector3::Zero();
}

velk::Vector3 LCityBuilding::GetCenterWorldPosition() { return FootprintCentre(buildingLocalPos); }

velk::Vector3 LCityBuilding::GetDragCenterWorldPosition() {
  return FootprintCentre(buildingLocalPos);
}

void LCityBuilding::AddModelLoadListener(ModelLoadResult modelCb) {
  // The listener hears of each past load with its own result; one that failed is not reported as
  // a success.
  if ((bModelLoad & kWorldModelLoaded) && (bModelLoad & kHDModelLoaded) && _worldLoadOk &&
      _hdLoadOk) {
    // Two good loads are reported by a single HD call, and this listener is not stored, so it
    // hears of no later load.
    modelCb(true, true);
    return;
  }
  if (bModelLoad & kWorldModelLoaded) modelCb(false, _worldLoadOk);
  if (bModelLoad & kHDModelLoaded) modelCb(true, _hdLoadOk);
  // Stored last because the calls above still need it, and it replaces any earlier listener. With
  // the world model loaded and the HD one failed, it hears (false, true), then (true, false), and
  // stays registered.
  OnModelLoadResult = std::move(modelCb);
}

// The bit and result are written before anyone is called, so a callback that reads ModelLoadBits
// sees this load counted. A repeated load of the same model overwrites its result.
void LCityBuilding::SetModelLoadFinish(bool bHD, bool bSucess) {
  bModelLoad |= bHD ? kHDModelLoaded : kWorldModelLoaded;
  (bHD ? _hdLoadOk : _worldLoadOk) = bSucess;
  if (OnModelLoadResult) OnModelLoadResult(bHD, bSucess);
  if (CityBuildingDelegate* builder = GetCityBuilderDelegate())
    builder->OnBuildingLoadFinish(bSucess);
}

void LCityBuilding::SetCityBuilderDelegate(CityBuildingDelegate* builder, velk::Object* owner) {
  _cityBuilder = builder;
  _cityBuilderLife = owner;
}

// The builder is a plain pointer, so its owner's weak reference decides whether it may still be
// used; a null owner means no builder is returned.
CityBuildingDelegate* LCityBuilding::GetCityBuilderDelegate() const {
  return _cityBuilderLife ? _cityBuilder : nullptr;
}

CityBuildingBuilder* LCityBuilding::GetcityBakeDelegate() const { return _cityBake.Get(); }
void LCityBuilding::SetcityBakeDelegate(CityBuildingBuilder* builder) { _cityBake = builder; }

void LCityBuilding::ShowBuilding(bool state, bool update) {
  if (update && OnShowStateHandler) OnShowStateHandler(state);
}

void LCityBuilding::SetBoxColliderVisible(bool visible) {
  Send(Msg::BOXCOLLIDERVISIBLE, {visible});
}

void LCityBuilding::PlayBuildingEffect(const std::string& effectPath, velk::Vector3 scale) {
  Send(Msg::CONTROLBUILDEFFECT, {true, effectPath, scale, velk::Vector3::Zero()});
}

// Shifts the effect by half the footprint along +x and -z: a 2 by 4 building gives 2 half cells in
// x and minus 4 in z.
void LCityBuilding::PlayBuildingEffectInRD(const std::string& effectPath, velk::Vector3 scale) {
  const velk::Vector3 offset{float(buildingSize.x) * kHalfCell, 0.0f,
                             -float(buildingSize.y) * kHalfCell};
  Send(Msg::CONTROLBUILDEFFECT, {true, effectPath, scale, offset});
}

// Shares its message with the play calls; the leading false marks a stop, and no scale or offset
// follows.
void LCityBuilding::StopBuildingEffect(const std::string& effectPath) {
  Send(Msg::CONTROLBUILDEFFECT, {false, effectPath});
}

void LCityBuilding::PlayBuildSkillAction(int32_t skillIndex, FinishCallback finishCb) {
  Send(Msg::PLAYBUILDSKILL, {int64_t(skillIndex), finishCb});
}

void LCityBuilding::GuidePlayBuildSkillAction(bool lodmodel, int32_t skillIndex,
                                              FinishCallback finishCb) {
  Send(Msg::GUIDEPLAYBUILDINGSKILL, {lodmodel, int64_t(skillIndex), finishCb});
}

void LCityBuilding::StopBuildSkillAction() { Send(Msg::STOPBUILDSKILLACTION, {}); }
void LCityBuilding::SetAnimSpeed(float speed) { Send(Msg::SETANIMSPEED, {double(speed)}); }

void LCityBuilding::SetPlayEndAnimCallBack(int32_t count, FinishCallback action) {
  Send(Msg::SETENDANIMCALLBACK, {int64_t(count), action});
}

void LCityBuilding::SetPlayIdleFlag(bool playidle) { Send(Msg::SETIDLEFLAG, {playidle}); }
void LCityBuilding::PlayBakeAnim(int32_t animType) {
  Send(Msg::BAKEPLAYANIMATION, {int64_t(animType)});
}
void LCityBuilding::ChangeBuildingRenderQueue(bool addFlag) {
  Send(Msg::CHANGERENDERQUEUE, {addFlag});
}

// A model id of 0 keeps the present model, and then no message is sent.
void LCityBuilding::BuildingLevelUP(int32_t newConfId, int32_t modelid) {
  confId = newConfId;
  if (modelid != 0) ChangeBuildingModel(modelid);
}

// The message carries the old id, while the new one is read from modelId: going from 10 to 11,
// modelId is already 11 and the parameter is 10.
void LCityBuilding::ChangeBuildingModel(int32_t modelid) {
  const int32_t previous = modelId;
  modelId = modelid;
  BuildingManager::Instance()->CacheModelConf(modelid);
  Send(Msg::BUILDLEVELUP, {int64_t(previous)});
}

void LCityBuilding::SetBuildingLight(bool visible, float delayTime) {
  Send(Msg::CONTROLBUILDLIGHT, {visible, double(delayTime)});
}
void LCityBuilding::SetBuildingScale(float value) {
  Send(Msg::CHANGEBUILDINGSCALE, {double(value)});
}
void LCityBuilding::SetBuildingRotate(float rorateY) {
  Send(Msg::CHANGEBUILDINGRORATE, {double(rorateY)});
}

void LCityBuilding::SetBuildSpace(velk::Vector2Int space) {
  buildingSize = space;
  Send(Msg::CHANGEBUILDINGSPACE, {space});
}

void LCityBuilding::SetBuildingHideShadow(bool hideCast) { Send(Msg::BUILDCASTSHADOW, {hideCast}); }

void LCityBuilding::BeginBuildingUpDate(const std::string& srcShaderName,
                                        const std::string& shaderName, float leftTime,
                                        float totalTime, bool needShowProcess) {
  Send(Msg::BEGINBUILDUPDATE,
       {srcShaderName, shaderName, double(leftTime), double(totalTime), needShowProcess, true});
}

// Uses the same message as the upgrade; only the last parameter, false here, sets the direction.
void LCityBuilding::BeginBuildingDowngrade(const std::string& srcShaderName,
                                           const std::string& shaderName, float leftTime,
                                           float totalTime, bool needShowProcess) {
  Send(Msg::BEGINBUILDUPDATE,
       {srcShaderName, shaderName, double(leftTime), double(totalTime), needShowProcess, false});
}

void LCityBuilding::BeginBuildingUptColor(velk::Color color) {
  Send(Msg::BEGINBUILDUPDATECOLOR, {color});
}
void LCityBuilding::ResetBuildingUpdate() { Send(Msg::RESETBUILDINGUPDATE, {}); }
void LCityBuilding::ResetBuildingUptColor() { Send(Msg::RESETBUILDINGUPDATECOLOR, {}); }

void LCityBuilding::SetBuildStaging(bool isShow, const std::string& path, float scale,
                                    bool isShowAnim, int32_t skillIndex) {}

void LCityBuilding::SetBuildingTransVisiable(const std::string& name, bool visiable) {
  Send(Msg::VISIABLETRANS, {name, visiable});
}

std::string LCityBuilding::ToString() const { return "LCityBuilding" + std::to_string(uniqueId); }

void LCityBuilding::OnBuildingHit(bool bHit, float hitLifeTime, bool closeEmssion) {
  Send(Msg::ONBUILDINGHIT, {bHit, double(hitLifeTime), closeEmssion});
}

void LCityBuilding::preLoadHDMainBuilding() { Send(Msg::PRELOADHDMAINBUILDING, {}); }

void LCityBuilding::SetBuildingShaderValue(const std::string& name, int32_t value) {
  Send(Msg::SETSHADERVALUE, {name, int64_t(value)});
}
