/*
 * Keeps the wanted model of a decoration, its own or a replacement, as a name and a kind, and
 * loads it only while the decoration is visible. A band result enters through `ProcessLodRet`,
 * which scales the root and then picks the model; both choices end in `LoadNamed`, which swaps the
 * asset. Parent, name and visibility are remembered while there is no root. The animated kind
 * binds a controller when its model arrives, replays its last state on it, and reports showing and
 * hiding to the scripts under a hash code.
 */
#include "world/map/decoration/map_tree_actor.h"

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/shadow/shadow_mananger.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/decoration/map_animal_hooks.h"
#include "world/map/detail/lod_change_action.h"
#include "world/map/detail/lod_manager.h"

namespace {
// A role id below -100 attaches no role effects.
constexpr int32_t kDecorationRoleId = -101;

// Recorded apart from the controller, so a state asked for before the model arrives is not lost.
enum : int32_t { kStateNone = 0, kStateIdle = 1, kStateWalk = 2 };

int32_t NextHashCode() {
  static int32_t next = 0;
  // Keys start at 1 and wrap from INT32_MAX back to 1, so none is 0 or the -1 of a free
  // decoration.
  next = next == INT32_MAX ? 1 : next + 1;
  return next;
}

void SendHidden(int32_t hashCode) {
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::DeleteAnimActorAi, hashCode);
}

}  // namespace

// ---- model choice ----

void MapTreeActor::ReplaceTarget(const std::string& path, int32_t mapActorId) {
  // The path alone decides: with an unchanged path, a different `mapActorId` is not taken over.
  if (path == LastReplacePrefabName) return;
  LastReplacePrefabName = path;
  ReplaceMapActorId = mapActorId;
  // While hidden the choice is only recorded; `LoadRes` picks it up at the next showing.
  if (isVisible && !path.empty()) LoadReplaceRes();
}

void MapTreeActor::RecoveryTarget() {
  LastReplacePrefabName.clear();
  ReplaceMapActorId = -1;
  if (isVisible) LoadNormalRes();
}

void MapTreeActor::LoadRes() {
  if (!isVisible) return;
  if (!LastReplacePrefabName.empty()) {
    LoadReplaceRes();
  } else if (!TargetName.empty()) {
    LoadNormalRes();
  }
}

void MapTreeActor::LoadReplaceRes() { LoadNamed(LastReplacePrefabName, ReplaceMapActorId); }

void MapTreeActor::LoadNormalRes() { LoadNamed(TargetName, MapActorId); }

void MapTreeActor::LoadNamed(const std::string& wanted, int32_t mapActorId) {
  // A band result that names the model already shown skips the swap, so it does not clear and load
  // the same asset again. An empty name keeps the current asset.
  if (GetLodAssetName() != wanted && !wanted.empty()) {
    ClearCurLodAsset();
    SetCurMapActorId(mapActorId);
    SetLodAssetName(wanted);
  }
  UpdateLod();
}

void MapTreeActor::ProcessLodRet(const ActionReslut& aRet) {
  SetRootScale(velk::Vector3(aRet.Scale, aRet.Scale, aRet.Scale));
  // No replacement name means the own model, so a result that carries just a scale also ends a
  // replacement in force.
  if (!aRet.ReplaceTargetName.empty()) {
    ReplaceTarget(aRet.ReplaceTargetName, aRet.ReplaceMapActorId);
  } else {
    RecoveryTarget();
  }
}

void MapTreeActor::AdjustCurLod() {
  if (LodManager* lod = LodManager::TryInstance()) lod->CalLodCurBehavious(this);
}

void MapTreeActor::OnResLoaded() {
  LodRActor::OnResLoaded();
  // The spawn batch asked for its redraw before the model had loaded; a decoration that comes in
  // while the camera is still would stay without its shadow until the view moved.
  if (ShadowMananger* shadows = ShadowMananger::TryInstance())
    shadows->ForceUpdateShadowProxy(true);
}

// ---- visibility ----

void MapTreeActor::SetVisible(bool visible) {
  // Without a root there is nothing to park, so only the flag changes and the detail registry is
  // left alone.
  if (!_root) {
    isVisible = visible;
    return;
  }
  LodRActor::SetVisible(visible);
  SetLodAvailable(visible);
}

void MapTreeActor::LodUpdateVisible(bool visible) {
  // Kept apart from `isVisible`, so `CheckLodVisible` can apply the band's last decision again
  // after other calls to `SetVisible`.
  _isLodVisible = visible;
  SetVisible(visible);
  if (!visible) return;
  LoadRes();
  // `SetVisible` leaves this out when there is no root, so a decoration shown before its model
  // exists joins here.
  SetLodAvailable(true);
}

void MapTreeActor::Enable() { LodRActor::Enable(); }

void MapTreeActor::Disable() {
  LodRActor::Disable();
  SetLodAvailable(false);
}

void MapTreeActor::Destroy() {
  TargetName.clear();
  LastReplacePrefabName.clear();
  MapActorId = -1;
  ReplaceMapActorId = -1;
  SetResLoadedHandler(nullptr);
  LodRActor::Destroy();
}

// ---- placement ----

void MapTreeActor::SetTargetRoot(velk::Transform* value) {
  if (velk::Transform* root = _root.Get()) root->SetParent(value);
  parent = value;
}

velk::Transform* MapTreeActor::GetTargetRoot() const {
  if (velk::Transform* root = _root.Get()) return root->GetParent();
  return parent.Get();
}

void MapTreeActor::SetTargetName(const std::string& name) {
  if (velk::Transform* root = _root.Get()) root->GetSceneObject()->SetName(name);
  _rootName = name;
}

std::string MapTreeActor::GetTargetName() const {
  if (velk::Transform* root = _root.Get()) return root->GetName();
  return _rootName;
}

void MapTreeActor::SetPosition(velk::Vector3 position, bool isLocal) {
  velk::Transform* root = _root.Get();
  // Unlike parent and name, a position given without a root is dropped.
  if (!root) return;
  // A hidden root waits far away; the position is where it comes back to.
  if (IsRootHidden()) {
    velk::Transform* above = root->GetParent();
    // The remembered position is in world space. Under an unrotated, unscaled parent at (10, 0,
    // 0), a local (1, 0, 2) is stored as (11, 0, 2).
    SetPrimePosition(isLocal && above ? above->TransformPoint(position) : position);
    return;
  }
  if (isLocal) {
    root->SetLocalPosition(position);
  } else {
    root->SetPosition(position);
  }
}

void MapTreeActor::SetRotation(velk::Quaternion rotation) {
  if (velk::Transform* root = _root.Get()) root->SetRotation(rotation);
}

void MapTreeActor::SetRootScale(velk::Vector3 scale) {
  if (velk::Transform* root = _root.Get()) root->SetLocalScale(scale);
}

// ---- animated decorations ----

MapAnimTreeActor::MapAnimTreeActor() : _hashCode(NextHashCode()) {}

float MapAnimTreeActor::AnimMoveRadius() {
  const MapConfigManager* config = MapConfigManager::TryInstance();
  const MapActor* catalogue = config ? config->GetMapActor() : nullptr;
  return catalogue ? catalogue->AnimMoveRadius : 0.0f;
}

void MapAnimTreeActor::Start() {
  MapTreeActor::Start();
  // `Destroy` sets the public key to -1; this brings back the one drawn in the constructor, so the
  // object keeps one key for its whole life.
  _objHashCode = _hashCode;
  _radius = AnimMoveRadius();
}

void MapAnimTreeActor::OnResLoaded() {
  if (velk::Transform* root = _root.Get()) {
    SetTarget(root);
    root->SetLocalRotation(velk::Quaternion::Identity());
    _brCtrl = MapAnimals().BindController(root, kDecorationRoleId, &transAgent);
  }
  _moveRadius = AnimMoveRadius();
  // A `PlayIdle` or `PlayWalk` made without a controller only left its state behind; it takes
  // effect now that one is bound. With `kStateNone` nothing is played.
  if (_lastState == kStateWalk) {
    PlayWalk();
  } else if (_lastState == kStateIdle) {
    PlayIdle();
  }
  MapTreeActor::OnResLoaded();
}

void MapAnimTreeActor::PlayIdle() {
  if (velk::Component* controller = _brCtrl.Get()) MapAnimals().Play(controller, AnimType::Idle);
  _lastState = kStateIdle;
}

void MapAnimTreeActor::PlayWalk() {
  // Walking is shown with the run animation.
  if (velk::Component* controller = _brCtrl.Get()) MapAnimals().Play(controller, AnimType::Run);
  _lastState = kStateWalk;
}

void MapAnimTreeActor::LodUpdateVisible(bool visible) {
  MapTreeActor::LodUpdateVisible(visible);
  LuaEventManager* events = LuaEventManager::Instance();
  // Goes by the flag as the base call left it, not by the argument.
  if (!isVisible) {
    events->SendEventToLua(LuaEventKey::DeleteAnimActorAi, _objHashCode);
    return;
  }
  events->SendEventToLua(
      LuaEventKey::SpwanAnimActorAi,
      velk::LuaValueList{velk::LuaValue(_objHashCode),
                         velk::LuaValue(velk::Ref<velk::Object>(this)), velk::LuaValue(_radius),
                         LuaEventManager::ScriptValue(_spwanPos)});
}

void MapAnimTreeActor::SetDir(velk::Vector3 direction) {
  // A direction of (0, 0, 1) gives the root a forward of (0, 0, -1).
  if (velk::Transform* root = _root.Get()) root->SetForward(-direction);
}

void MapAnimTreeActor::SetPosition(velk::Vector3 position, bool isLocal) {
  MapTreeActor::SetPosition(position, isLocal);
}

void MapAnimTreeActor::Enable() {
  MapTreeActor::Enable();
  // Undoes a turn that `SetDir` left from the previous use.
  if (velk::Transform* target = GetTarget()) target->SetLocalRotation(velk::Quaternion::Identity());
}

void MapAnimTreeActor::Disable() {
  SendHidden(_objHashCode);
  _lastState = kStateNone;
  // Has to come before the reset, after which the controller can no longer be reached from here.
  if (velk::Component* controller = _brCtrl.Get()) MapAnimals().Disable(controller);
  _brCtrl.Reset();
  MapTreeActor::Disable();
}

void MapAnimTreeActor::Destroy() {
  _brCtrl.Reset();
  _moveRadius = 0.0f;
  _objHashCode = -1;
  _lastState = kStateNone;
  MapTreeActor::Destroy();
}
