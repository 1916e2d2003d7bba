// Pickups: weapons, melee weapons and items lying on the floor of a level, each a view, a small
// trigger collider and the events that take it, built in code while the level runs; and the
// cache of item records, which the roguelike items and the power drops use too.
#include <fmt/format.h>

#include <utility>
#include <vector>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "engine/anim/template_instance.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/tween/waypoint_tween.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/map/dynamic_collider_manager.h"
#include "shooting/map/dynamic_group_manager.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/map/dynamic_view_manager.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/map/map_info.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/shape.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_game_manager.h"

namespace Velk::ShootingGame {
namespace {

using Kind = EMapEventDoType;

/// The kinds of a drop table entry that lie on the floor as pickups.
enum class DropKind : int32_t { Weapon = 1, Item = 2, MeleeWeapon = 3 };

// CreateCollectWeaponEvent compares its weapon id with this one and hands a match over to the
// melee builder, whichever caller it came from.
constexpr int32_t kMeleeWeaponId = 1008;
constexpr const char* kPickupButtonSprite = "STG_BT_shiqu";
constexpr const char* kWeaponDecorationModel = "Models/Prefabs/gfx_xweapon_ts_01";
constexpr const char* kMeleeFlyEffectModel = "Models/Prefabs/gfx_common_nengliang01";
constexpr const char* kMainPanel = "UIShootMain";
// Raises the model of an ordinary weapon only; its collider stays at the given position, and the
// melee builder uses no lift.
constexpr float kWeaponLift = 0.2f;
constexpr float kWeaponReach = 0.5f;
constexpr float kItemReach = 1.5f;
/// The weapon title shown over a weapon pickup.
constexpr int32_t kWeaponTitleType = 1;
/// The thrown weapon's flight: two units ahead, in 0.3 s, along five points of a curve.
constexpr float kThrowDistance = 2.0f;
constexpr float kThrowTime = 0.3f;
constexpr int32_t kThrowPathPoints = 5;
const velk::Vector3 kClickAreaOffset{0.0f, 0.5f, 0.0f};
const velk::Vector2 kClickAreaSize{150.0f, 70.0f};
const velk::Vector3 kWeaponCardOffset{0.0f, 3.2f, 0.0f};

// Parameters are read by position, so each list must follow the order and count that the handler
// of its kind expects. ShowClickArea, for instance, forwards four values to the scripts and
// EnterCollider two.
velk::Ref<MapEventNode> Node(Kind kind, MapEventParams params) {
  auto node = velk::MakeRef<MapEventNode>();
  node->SetData(kind, std::move(params));
  return node;
}

// An id without a configured weapon gives an empty path.
std::string WeaponModel(int32_t weaponId) {
  WeaponInfo* weapon = CharacterManager::Instance()->GetWeaponConfigById(weaponId);
  return weapon ? weapon->modelPath : std::string();
}

}  // namespace

// The counter holds the last id handed out, so from 0 the first call returns 1 and the second 2.
int32_t MapEventManager::GenerateEventId() { return ++_eventId; }

// With ignorePass set the scripts are not asked at all, because the test stops at its first half.
bool MapEventManager::StagePassed(bool ignorePass) const {
  return !ignorePass && ShootScriptFunctions::GetStageIsPass();
}

// The shared last step of the builders: nodes go into a model, the model into a trigger, and the
// trigger to the end of allTriggerList. No search for an equal id is made, so the caller must
// bring one that is free.
void MapEventManager::AddPickupEvent(int32_t eventId, EMapEventTriggerType type,
                                     MapEventParams triggerParams, EMapEventRunType runType,
                                     std::string triggerImagePath, bool canRepeat,
                                     std::vector<velk::Ref<MapEventNode>> nodes) {
  auto model = velk::MakeRef<MapEventModel>(std::move(nodes), 0, runType,
                                            std::move(triggerImagePath), false, canRepeat, "");
  auto trigger = velk::MakeRef<MapEventTrigger>(eventId, type, std::move(model));
  trigger->SetTriggerParams(std::move(triggerParams));
  allTriggerList.push_back(std::move(trigger));
}

// The prompt gets an id of its own, while the weapon's id travels as the third trigger parameter
// and as the last one of the click area. If the weapon event is 11 and the next free id is 12,
// event 12 carries 11 in both places. It can repeat, unlike the weapon event itself.
void MapEventManager::AddWeaponPrompt(int32_t eventId, int32_t weaponId, int32_t viewId,
                                      int32_t colliderId) {
  AddPickupEvent(GenerateEventId(), EMapEventTriggerType::MulColliderEnter,
                 {colliderId, 0, eventId}, EMapEventRunType::passive, "", true,
                 {Node(Kind::ShowClickArea, {viewId, kClickAreaOffset, kClickAreaSize, eventId}),
                  Node(Kind::EnterCollider, {1, weaponId})});
}

// Works in two waits: first for the view's own model, then for the decoration asset, which is
// instantiated under that model. A raw view pointer could dangle during either wait, so the
// callbacks hold a weak one and look it up again when the asset arrives. If the view, its model or
// the asset is missing by then, the pickup simply stays undecorated.
void MapEventManager::AddWeaponDecoration(MapDynamicView* view) {
  if (!view) return;
  const velk::Weak<MapDynamicView> target(view);
  // Both callbacks belong to this engine: once the level has gone they do nothing.
  view->loadCallBack = velk::Delegate<void()>::Closure(this, [this, target] {
    auto arrived = ResManager::LoadCallback::Closure(this, [target](velk::Object* asset) {
      MapDynamicView* shown = target.Get();
      velk::SceneObject* model = shown ? shown->gameObj.Get() : nullptr;
      if (!asset || !model) return;
      velk::InstantiateTemplate(asset, model->GetTransform());
    });
    // The reference is stored in the manager because the local one ends with this callback; a null
    // result is not stored.
    if (velk::Ref<Velk::Res::AssetReference> reference =
            ResManager::Instance()->AsyncLoad(kWeaponDecorationModel, arrived)) {
      assetReferences.push_back(std::move(reference));
    }
  });
  // A model that was at hand is placed before the callback could be given.
  if (view->isCreate) {
    // The call goes through a local copy, so the running delegate does not depend on the view's
    // field staying unchanged.
    const velk::Delegate<void()> ready = view->loadCallBack;
    ready();
  }
}

// Builds one view and one collider, then three events that share them: the pickup itself, the
// click prompt and the weapon card. The two companions know the pickup by its eventId.
void MapEventManager::CreateCollectWeaponEvent(int32_t eventId, int32_t weaponId,
                                               velk::Vector3 position, velk::Quaternion rotation,
                                               velk::Vector3 scale, bool ignorePass) {
  if (StagePassed(ignorePass)) return;
  if (weaponId == kMeleeWeaponId) {
    // The pass test has already been made above, so true keeps the melee builder from asking the
    // scripts a second time.
    CreateColletMeleeWeaponEvent(eventId, weaponId, position, rotation, scale, true);
    return;
  }
  // The manager can be destroyed before this method ends. This reference keeps the object in
  // memory, so that IsAlive can still be asked afterwards.
  velk::Ref<MapEventManager> keep(this);
  // Only the model is lifted: for a position of (1, 0, 4) the view stands at (1, 0.2, 4) and the
  // collider at (1, 0, 4).
  MapDynamicView* view = DynamicViewManager::Instance()->CreateNewView(
      true, position + velk::Vector3(0.0f, kWeaponLift, 0.0f), WeaponModel(weaponId));
  AddWeaponDecoration(view);
  MapDynamicCollider* collider = DynamicColliderManager::Instance()->CreateNewCollider(
      true, position, rotation, scale, Shape(kWeaponReach));
  // The ids are copied out now, so nothing after the title call has to touch the raw view and
  // collider pointers.
  const int32_t viewId = view->id;
  const int32_t colliderId = collider->id;
  AddPickupEvent(eventId, EMapEventTriggerType::ColliderEnter, {colliderId, 0},
                 EMapEventRunType::Active, kPickupButtonSprite, false,
                 {Node(Kind::UpdateMapDynamicViewEnable, {viewId, false}),
                  Node(Kind::CollectWeapon, {weaponId}),
                  Node(Kind::UpdateMapDynamicColliderEnable, {colliderId, false})});
  MapEventShow::ShowWeaponTitle(kWeaponTitleType, weaponId, viewId);
  // Once the manager has gone, no further triggers may be added to it.
  if (!IsAlive()) return;
  AddWeaponPrompt(eventId, weaponId, viewId, colliderId);
  // The weapon id is the fifth value, the last of the five that the ShowWeaponInfo row forwards.
  AddPickupEvent(GenerateEventId(), EMapEventTriggerType::MulColliderEnter,
                 {colliderId, 0, eventId}, EMapEventRunType::passive, "", true,
                 {Node(Kind::ShowWeaponInfo,
                       {viewId, kWeaponCardOffset, velk::Vector3(), eventId, weaponId})});
}

// Differs from the ordinary weapon in that the view takes the rotation and scale and is not
// lifted, an effect flies from the weapon's position when it is taken, and there is no weapon card
// event.
void MapEventManager::CreateColletMeleeWeaponEvent(int32_t eventId, int32_t weaponId,
                                                   velk::Vector3 position,
                                                   velk::Quaternion rotation, velk::Vector3 scale,
                                                   bool ignorePass) {
  if (StagePassed(ignorePass)) return;
  velk::Ref<MapEventManager> keep(this);
  MapDynamicView* view = DynamicViewManager::Instance()->CreateNewView(
      true, position, rotation, scale, WeaponModel(weaponId));
  AddWeaponDecoration(view);
  MapDynamicCollider* collider = DynamicColliderManager::Instance()->CreateNewCollider(
      true, position, rotation, scale, Shape(kWeaponReach));
  const int32_t viewId = view->id;
  const int32_t colliderId = collider->id;
  AddPickupEvent(eventId, EMapEventTriggerType::ColliderEnter, {colliderId, 0},
                 EMapEventRunType::Active, kPickupButtonSprite, false,
                 {Node(Kind::UpdateMapDynamicViewEnable, {viewId, false}),
                  Node(Kind::CollectWeapon, {weaponId}),
                  Node(Kind::EffectFly,
                       {std::string(kMainPanel), std::string(kMeleeFlyEffectModel), position, 1})});
  MapEventShow::ShowWeaponTitle(kWeaponTitleType, weaponId, viewId);
  if (!IsAlive()) return;
  AddWeaponPrompt(eventId, weaponId, viewId, colliderId);
}

// The event is passive, so it needs no attack button and gets neither title nor prompt.
void MapEventManager::CreateCollectItemEvent(int32_t eventId, int32_t itemid, int32_t num,
                                             velk::Vector3 position, velk::Quaternion rotation,
                                             velk::Vector3 scale, bool ignorePass) {
  if (StagePassed(ignorePass)) return;
  velk::Ref<MapEventManager> keep(this);
  // The record may have to come from the scripts, which can end the level, hence the IsAlive test
  // before anything is built.
  const ShootItem config = GetItemConfig(itemid);
  if (!IsAlive()) return;
  MapDynamicView* view =
      DynamicViewManager::Instance()->CreateNewView(true, position, rotation, scale, config.model);
  MapDynamicCollider* collider = DynamicColliderManager::Instance()->CreateNewCollider(
      true, position, rotation, scale, Shape(kItemReach));
  const int32_t viewId = view->id;
  const int32_t colliderId = collider->id;
  // A healing item waits on the floor until somebody of our side is hurt.
  const auto trigger =
      config.type == 1 ? EMapEventTriggerType::TriggerHeal : EMapEventTriggerType::ColliderEnter;
  // The view and the collider are switched off first and the item is handed over last.
  AddPickupEvent(eventId, trigger, {colliderId, 0}, EMapEventRunType::passive, "", false,
                 {Node(Kind::UpdateMapDynamicViewEnable, {viewId, false}),
                  Node(Kind::UpdateMapDynamicColliderEnable, {colliderId, false}),
                  Node(Kind::CollectThings, {itemid, num})});
}

void MapEventManager::CreateCollectItemEvent(int32_t eventId, int32_t groupId, int32_t dropId) {
  MapDynamicObjectGroup* group = DynamicGroupManager::Instance()->GetObjGroupById(groupId);
  if (!group) return;
  // The table is a local copy, so the reference to its first entry stays valid while the builder
  // below runs.
  const std::vector<DropInfo> table = DynamicUnitManager::Instance()->GetDropConfig(dropId);
  // Calling front() on an empty vector is undefined, so this test must come first.
  if (table.empty()) return;
  const DropInfo& first = table.front();
  const velk::Vector3 position = group->position;
  const velk::Quaternion rotation = group->rotation;
  const velk::Vector3 scale = group->scale;
  // An entry with itemType 2, itemId 501 and count 3 becomes a pickup of three of item 501. The
  // count matters for items only, and a type outside 1 to 3 builds nothing. Every branch passes
  // false for ignorePass, so a passed stage gets no drop.
  switch (static_cast<DropKind>(first.itemType)) {
    case DropKind::Weapon:
      CreateCollectWeaponEvent(eventId, first.itemId, position, rotation, scale, false);
      break;
    case DropKind::Item:
      CreateCollectItemEvent(eventId, first.itemId, first.count, position, rotation, scale, false);
      break;
    case DropKind::MeleeWeapon:
      CreateColletMeleeWeaponEvent(eventId, first.itemId, position, rotation, scale, false);
      break;
    default:
      break;
  }
}

// Shows a throwaway copy of the weapon model flying ahead, and builds the real pickup only when
// the flight ends.
void MapEventManager::CreateCollectWeaponEvent(ChaState* chaState, WeaponObj* weaponObj) {
  velk::Transform* weaponNode = weaponObj ? weaponObj->weaponTRS.Get() : nullptr;
  WeaponInfo* info = weaponObj ? weaponObj->GetWeaponInfo() : nullptr;
  if (!chaState || !weaponNode || !info) return;
  velk::Transform* root = GetTransform();
  velk::SceneObject* copy = velk::SceneObject::Instantiate(
      *weaponNode->GetSceneObject(), weaponNode->GetPosition(), weaponNode->GetRotation(), root);
  const velk::Vector3 start = chaState->Position();
  // From (0, 0, 0) facing (0, 0, 1) the target is (0, 0, 2). The map's ray test may then replace
  // it; without a level or a map it stands as it is.
  velk::Vector3 end = start + chaState->GetForward() * kThrowDistance;
  if (ShootGameManager* level = ShootGameManager::TryInstance(); level && level->mapInfo) {
    level->mapInfo->GetPosByRay(start, end, end);
  }
  // The control point is taken after the ray test, so it is the middle of the final stretch.
  std::vector<velk::Vector3> path =
      Utils::Bezier2Path(start, (start + end) * 0.5f, end, kThrowPathPoints);
  // The copy hangs under this manager's transform, so its path is converted from world space to
  // that parent's space. `end` stays in world space, as the pickup needs it.
  for (velk::Vector3& point : path)
    point = root->InverseTransformPoint(point);
  // The id is read now and captured by value, because the weapon object need not outlive the
  // flight.
  const int32_t weaponId = info->id;
  const velk::Weak<velk::SceneObject> flying(copy);
  velk::Tween* flight = velk::TweenEffects::PathPosition(copy->GetTransform(), std::move(path),
                                                         kThrowTime, velk::PathType::Linear);
  flight->SetEase(velk::Ease::Linear);
  // The pickup is made even if the flying copy has already gone. Its id is drawn on landing, and
  // ignorePass is true so that a weapon given up in a passed stage still lands as a pickup.
  flight->OnComplete(velk::Delegate<void()>::Closure(this, [this, flying, weaponId, end] {
    if (velk::SceneObject* landed = flying.Get()) landed->Destroy();
    CreateCollectWeaponEvent(GenerateEventId(), weaponId, end, velk::Quaternion::Identity(),
                             velk::Vector3::One(), true);
  }));
}

// Returns a copy, so callers hold no pointer into the cache.
ShootItem MapEventManager::GetItemConfig(int32_t itemid) {
  if (const ShootItem* cached = ShootItemConfigDic.Find(itemid)) return *cached;
  std::optional<ShootItem> item = ShootScriptFunctions::GetShootItemCSharpInfo(itemid);
  // A failed lookup is not cached, so every later call for that id asks the scripts and logs
  // again.
  if (!item) {
    Logger::LogError(fmt::format("找不到shootItemId：{}", itemid));
    return ShootItem{};
  }
  ShootItemConfigDic.Add(itemid, *item);
  return *item;
}

}  // namespace Velk::ShootingGame
