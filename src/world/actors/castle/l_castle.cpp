/*
 * Changes the logic castle's own state and passes visual requests to the render castle as
 * messages. Some state is shared with that side: the render castle writes bShowReplaceModel when a
 * replacement model is shown or hidden, and the scale methods here check it before sending. The
 * view rectangle is worked out on demand, cached in castleRect, and voided by ChangeCastlePos and
 * Disable. Placing starts in PlaceCastle, after which the validity methods compare the manager's
 * answer with bPlacingVaild. The city builder is made by InitModuleManager and torn down in
 * Disable or Destroy.
 */
#include "world/actors/castle/l_castle.h"

#include "battle/modelskill/skill_action_mgrs.h"
#include "common/camera/camera_manager.h"
#include "core/utility/game_utility.h"
#include "engine/math/vector4.h"
#include "engine/scene/transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "world/actors/building/city_building_builder.h"
#include "world/actors/castle/castle_manager.h"

using Msg = GameDefine::MapMsg;

namespace {

/// Booleans reach the scripts as 0 or 1.
int64_t Flag(bool value) { return value ? 1 : 0; }

/// How much narrower and shallower the view port is for the centre test.
constexpr float kCentreMargin = 10.0f;

}  // namespace

LCastle::LCastle() = default;

LCastle::LCastle(int id) : LActor(id) {}

LCastle::~LCastle() = default;

void LCastle::Send(Msg message, ActorMsgParams ps) { SendMessage(static_cast<int>(message), ps); }

void LCastle::SetCastleVisible(bool v) {
  if (v == GetisShowing()) return;
  // The flag has to change before ScaleReplaceCastleByUid runs, because that method does nothing
  // while GetisShowing is false.
  SetisShowing(v);
  Send(Msg::VISIBLE_CASTLE, {v});
  ScaleReplaceCastleByUid();
  if (CastleManager* manager = CastleManager::TryInstance();
      manager && manager->bPlaceFortressModel)
    Send(Msg::SHOWARENACOLLIDER, {true});
}

void LCastle::SetMainBuildingCollider(bool enable) { Send(Msg::ENABLE_CASTLE_COLLIDER, {enable}); }

void LCastle::SetCastleBoxColliderSize(float size) {
  Send(Msg::SETBOXCOLLISIONSIZE, {double(cityBoxCollider * size)});
}

void LCastle::ChangeCastleCitySize(int32_t citySpace) {
  // The casts keep the division in floating point: with a grid length of 4, a space of 3 gives
  // 1.5, where whole numbers would give 1.
  SetCastleBoxColliderSize(2.0f * float(citySpace) / float(GameDefine::CITY_GRIDE_LENGTH));
}

void LCastle::SetReplaceModelVisible(const std::string& modelPath, const std::string& modelColor,
                                     bool visible, float modelScale, float rotateY) {
  if (modelPath.empty()) return;
  std::optional<velk::Color> colour = velk::ParseHtmlColor("#" + modelColor);
  if (!colour) {
    velk::LogError("LCastle.SetReplaceModelVisible: \"{}\" is no colour of six or eight hex digits",
                   modelColor);
    return;
  }
  const CastleManager* manager = CastleManager::TryInstance();
  // The type's scale and the caller's multiply: 1.5 from the manager and a modelScale of 2 send 3.
  // Hiding, or having no manager, sends 0. modelScale is stored by itself so that
  // SetReplaceModelScale can apply a new type scale without compounding the old one.
  const float s = visible && manager ? manager->GetCurCastleReplaceScale(GetCastleType()) : 0.0f;
  replceModelScale = modelScale;
  Send(Msg::SHOWREPLACEMODEL,
       {modelPath, *colour, visible, double(s * modelScale), double(rotateY)});
}

void LCastle::SetCityBuildingVisible(bool visible) { Send(Msg::CITYBUILDVISIBLE, {visible}); }

void LCastle::SetReplaceModelScale(float value) {
  if (!bShowReplaceModel) return;
  Send(Msg::REPLACEMODELSCALE, {double(replceModelScale * value)});
}

void LCastle::ScaleReplaceCastleByUid() {
  if (!GetisShowing() || !bShowReplaceModel) return;
  if (const CastleManager* manager = CastleManager::TryInstance())
    SetReplaceModelScale(manager->GetCurCastleReplaceScale(GetCastleType()));
}

void LCastle::PlayCastleEffect(const std::string& path) {
  PlayCastleEffect1(path, velk::Vector3::One(), velk::Vector3::Zero(),
                    velk::Quaternion::Identity());
}

void LCastle::PlayCastleEffect(const std::string& path, float value) {
  PlayCastleEffect1(path, {value, value, value}, velk::Vector3::Zero(),
                    velk::Quaternion::Identity());
}

void LCastle::PlayCastleEffect(const std::string& path, float value, velk::Vector3 pos,
                               velk::Quaternion rot) {
  PlayCastleEffect1(path, {value, value, value}, pos, rot);
}

void LCastle::PlayCastleEffect1(const std::string& path, velk::Vector3 value) {
  PlayCastleEffect1(path, value, velk::Vector3::Zero(), velk::Quaternion::Identity());
}

void LCastle::PlayCastleEffect1(const std::string& path, velk::Vector3 value, velk::Vector3 pos,
                                velk::Quaternion rot) {
  Send(Msg::CONTROLCASTLEEFFECT, {true, path, value, pos, rot});
}

void LCastle::StopCastleEffect(const std::string& effectPath) {
  Send(Msg::CONTROLCASTLEEFFECT, {false, effectPath});
}

void LCastle::PlaySkillEffect(bool visible, const std::string& path, int32_t type) {
  Send(Msg::PLAYSKILLEFFECT, {visible, path, int64_t(type)});
}

void LCastle::SetReplaceModelFilterEffect(bool show, velk::Color color) {
  Send(Msg::CITY_FILTER_EFFECT_SHOW, {show, color});
}

void LCastle::TransferCastle(const std::string& transferEffect) {
  // While this is set, a drag released on this castle gets a hint in OnTouchEnd in place of the
  // ReleaseOnCastle event.
  bTransfer = true;
  if (!GetisShowing()) SetCastleVisible(true);
  PlaySkillEffect(true, transferEffect, int32_t(ParticleSkillType::Enter));
}

void LCastle::TransferEndCastle(const std::string& transferEffect) {
  bTransfer = false;
  PlaySkillEffect(false, transferEffect, int32_t(ParticleSkillType::Enter));
}

void LCastle::ChangeCastlePos(velk::Vector2 newPos) {
  // The cached rectangle belongs to the old position; an empty one makes GetCastleRect work it out
  // again.
  castleRect = velk::Rect();
  SetCurPosition({newPos.x, 0.0f, newPos.y}, false);
}

// Each edge comes from a different corner of a square with half side c, turned by the root's
// rotation and added to the position. Without rotation, a castle at x 10, z 20 with c = 2 gives x
// 8, y 18, width 4 and height 4; the rectangle's y is world z. An origin of exactly (0, 0) counts
// as not cached, so such a rectangle is worked out on every call.
velk::Rect LCastle::GetCastleRect() {
  if (castleRect.x != 0.0f || castleRect.y != 0.0f) return castleRect;
  const CastleManager* manager = CastleManager::TryInstance();
  const float c = manager ? manager->GetCastleViewHalfSize(GetCastleType()) : 0.0f;
  velk::Transform* root = rootTrans.Get();
  const velk::Quaternion r = root ? root->GetRotation() : velk::Quaternion::Identity();
  const velk::Vector3 p = GetCurPosition();
  const float x = p.x + (r * velk::Vector3{-c, 0.0f, -c}).x;
  const float y = p.z + (r * velk::Vector3{c, 0.0f, -c}).z;
  const float width = p.x + (r * velk::Vector3{c, 0.0f, c}).x - x;
  const float height = p.z + (r * velk::Vector3{-c, 0.0f, c}).z - y;
  castleRect = velk::Rect(x, y, width, height);
  return castleRect;
}

bool LCastle::IsCastleInViewPort() {
  const CameraManager* cameras = CameraManager::TryInstance();
  return cameras && cameras->IsRectInViewRect(GetCastleRect());
}

bool LCastle::IsCastleCenterInViewPort() {
  const CameraManager* cameras = CameraManager::TryInstance();
  if (!cameras) return false;
  ViewPort port = cameras->GetCurViewPort();
  port.SetSize(port.GetSize() - velk::Vector2{kCentreMargin, kCentreMargin});
  const velk::Rect rect = GetCastleRect();
  return port.Contain(velk::Vector2{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f});
}

void LCastle::InitModuleManager(velk::Transform* cityRoot) {
  // The render castle calls this each time it is enabled with its resources ready, so an earlier
  // builder is torn down before its reference is replaced. Id, type and ownership are read here
  // and must be set by then.
  if (_cityBuilder) _cityBuilder->Destory();
  _cityBuilder =
      velk::MakeRef<CityBuildingBuilder>(GetCastleId(), GetCastleType(), cityRoot, GetIsSelf());
}

CityBuildingBuilder* LCastle::GetCityBuilder() const { return _cityBuilder.Get(); }

void LCastle::Tick(float deltaTime) { LActor::Tick(deltaTime); }

void LCastle::ResetState() {
  _bPress = false;
  // Forgets the targets without sending them a deselect message; ClearLastSelect is the method
  // that sends one.
  _lasetSelectMonsterTarget.Reset();
  _lastSelectCastleTarget.Reset();
}

void LCastle::Disable() {
  LActor::Disable();
  bPlacing = false;
  bTransfer = false;
  bShowReplaceModel = false;
  if (_cityBuilder) _cityBuilder->Destory();
  _cityBuilder.Reset();
  // Zeroing the origin is enough to void the cache, since GetCastleRect tests nothing else.
  castleRect.x = 0.0f;
  castleRect.y = 0.0f;
}

void LCastle::Destroy() {
  if (_cityBuilder) _cityBuilder->Destory();
  _cityBuilder.Reset();
  LActor::Destroy();
}

void LCastle::PlaceCastle() {
  bPlacing = true;
  // Placing starts out invalid, so UpdatePlacingVaild reports a first valid result but stays
  // silent on a first invalid one. RefreshPlaceCastle reports either.
  bPlacingVaild = false;
  Send(Msg::SHOWPLACECOLLIDER, {true});
}

void LCastle::SendPlacingValidity(bool valid) {
  Send(Msg::COLLISIONVAILD, {valid});
  if (LuaEventManager* events = LuaEventManager::TryInstance())
    events->SendEventToLua(LuaEventKey::CASTLEOVERLARP, GetCastleId(), Flag(valid));
}

void LCastle::RefreshPlaceCastle() {
  CastleManager* manager = CastleManager::TryInstance();
  bPlacingVaild = manager && manager->CheckVaildArena(this);
  SendPlacingValidity(bPlacingVaild);
}

void LCastle::UpdatePlacingVaild() {
  if (!bPlacing) return;
  CastleManager* manager = CastleManager::TryInstance();
  const bool valid = manager && manager->CheckVaildArena(this);
  if (valid == bPlacingVaild) return;
  bPlacingVaild = valid;
  SendPlacingValidity(valid);
}

// Changes what the render castle shows, leaving bPlacingVaild as it is and telling the scripts
// nothing.
void LCastle::SetPlaceingVaild(bool valid) { Send(Msg::COLLISIONVAILD, {valid}); }
