/*
 * Turns messages from the logic fight into calls on the owner's troop or on city effect hubs.
 * Enable binds the logic fight and gives the actor a scene object, and the later steps rely on
 * both. For a castle, a show message spawns one hub per build data entry, later messages update
 * those hubs in place, and a hide message or Disable hands them back to the effect manager. The
 * isPlay flag guards this cycle, so a second show changes nothing until the effects have been
 * hidden.
 */
#include "world/actors/fight/r_fight.h"

#include "battle/effects/effect_mngr.h"
#include "battle/effects/hub/p_city_effect_hub.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/base/msg_args.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/castle/r_castle.h"
#include "world/actors/fight/l_fight.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"

namespace {

constexpr const char* kReceiver = "RFight";
constexpr size_t kHubRoom = 3;

/// The first active transform named `name` at or below `root`, depth first.
velk::Transform* FindActive(velk::Transform* root, const std::string& name) {
  // An inactive transform ends the search of its whole branch, so nothing below it can be found.
  if (!root || !root->GetSceneObject()->IsActiveInHierarchy()) return nullptr;
  if (root->GetSceneObject()->GetName() == name) return root;
  for (int i = 0; i < root->ChildCount(); ++i)
    if (velk::Transform* found = FindActive(root->GetChild(i), name)) return found;
  return nullptr;
}

}  // namespace

void RFight::Enable() {
  RActor::Enable();
  if (!target) {
    velk::SceneObject* object = velk::SceneObject::Create(
        "RFight-" + std::to_string(GetLogicActor() ? GetLogicActor()->GetID() : -1));
    SetTarget(object->GetTransform());
    object->GetTransform()->SetParent(GetParent(), false);
  }
  // Bound on each Enable, outside the target check, so a fight enabled again with its old scene
  // object still follows its current logic actor.
  _lFight = velk::Cast<LFight>(GetLogicActor());
}

// Does nothing for a castle's fight. The new main enemy is read from the logic fight, which stores
// it before sending the message.
void RFight::ChangeMainE(int64_t oldUid, bool oldIsArm) {
  LFight* logic = _lFight.Get();
  if (!logic || !logic->GetisArm()) return;
  ArmManager* arms = ArmManager::TryInstance();
  if (LArm* troop = arms ? arms->GetArmy(logic->GetUid()) : nullptr)
    troop->ChangeMainFight(oldUid, logic->GetMainEnmyUid());
}

void RFight::OnReceiveMsg(int message, const ActorMsgParams& ps) {
  RActor::OnReceiveMsg(message, ps);
  if (message != int(LFight::Message::MainEnemyChanged)) return;
  int64_t oldUid = 0;
  bool oldIsArm = false;
  if (msg_args::Read(ps, 0, oldUid, kReceiver, message) &&
      msg_args::Read(ps, 1, oldIsArm, kReceiver, message))
    ChangeMainE(oldUid, oldIsArm);
}

// The base call comes first because it sets both _lFight and target, which the placing below
// needs.
void RFightCity::Enable() {
  RFight::Enable();
  LFight* logic = _lFight.Get();
  CastleManager* castles = CastleManager::TryInstance();
  if (logic && castles && target) target->SetPosition(castles->GetCastleWorldPos(logic->GetUid()));
  castleUid = -1;
}

void RFightCity::Disable() {
  RFight::Disable();
  DisableAllPlayEffect();
}

// Drops the hubs whether or not effects are playing, unlike DisableAllPlayEffect, which returns
// early when isPlay is false.
void RFightCity::Destroy() {
  RActor::Destroy();
  isPlay = false;
  DestroyAllHub();
}

void RFightCity::Tick(float deltaTime) {
  // A hub's tick may end the fight's effects: the walk keeps its own references.
  std::vector<velk::Weak<Parallal::PCityEffectHub>> hubs = eftHubList;
  for (const auto& hub : hubs)
    if (Parallal::PCityEffectHub* live = hub.Get()) live->TickFightCity();
}

void RFightCity::OnReceiveMsg(int message, const ActorMsgParams& ps) {
  // A city's fight answers a change of main enemy through its effect hubs, not as RFight does.
  RActor::OnReceiveMsg(message, ps);  // NOLINT(bugprone-parent-virtual-call)
  LFight* logic = _lFight.Get();
  switch (static_cast<LFight::Message>(message)) {
    case LFight::Message::BuildData:
      if (logic) {
        const std::vector<BuildFightData>& data = logic->BuildData();
        // Entry i belongs to hub i, and the shorter list sets the limit: four entries with three
        // hubs update three hubs and spawn none.
        for (size_t i = 0; i < data.size() && i < eftHubList.size(); ++i)
          if (Parallal::PCityEffectHub* hub = eftHubList[i].Get()) hub->InitBuildPlayData(data[i]);
      }
      break;
    case LFight::Message::CityEffect: {
      bool isShow = false;
      int32_t type = 0;
      int64_t holder = 0;
      // Hiding needs just the first argument; the type and the holder are read only for a show
      // that will start.
      if (!msg_args::Read(ps, 0, isShow, "RFightCity", message)) break;
      if (!isShow) {
        DisableAllPlayEffect();
        break;
      }
      if (isPlay) break;
      if (!msg_args::Read(ps, 1, type, "RFightCity", message) ||
          !msg_args::Read(ps, 2, holder, "RFightCity", message))
        break;
      effectId = type;
      // Set before InitRoleAnim, because InitRole hands castleUid to each hub. A holder below 1
      // means the fight's own owner: holder 0 in the fight of castle 57 gives 57.
      castleUid = holder >= 1 ? holder : (logic ? logic->GetUid() : -1);
      InitRoleAnim(effectId);
      break;
    }
    case LFight::Message::MainEnemyChanged:
      if (logic) {
        for (const auto& hub : eftHubList)
          if (Parallal::PCityEffectHub* live = hub.Get())
            live->ChangeMainEnemy(logic->GetMainEnmyUid());
      }
      break;
  }
}

void RFightCity::InitRoleAnim(int32_t id) {
  if (isPlay) return;
  isPlay = true;
  InitCityEffect(id);
  LFight* logic = _lFight.Get();
  CastleManager* castles = CastleManager::TryInstance();
  if (logic && castles) transAgent().SetPosition(castles->GetCastleWorldPos(logic->GetUid()));
}

void RFightCity::DisableAllPlayEffect() {
  if (!isPlay) return;
  isPlay = false;
  DestroyAllHub();
  castleUid = -1;
}

// Works from the build data held at this moment, so with an empty list no hub is spawned.
void RFightCity::InitCityEffect(int32_t id) {
  LFight* logic = _lFight.Get();
  if (!logic) return;
  const std::vector<BuildFightData>& data = logic->BuildData();
  for (size_t i = 0; i < data.size(); ++i)
    InitRole(int(i), id, data[i]);
}

void RFightCity::InitRole(int index, int32_t type, const BuildFightData& buildData) {
  LFight* logic = _lFight.Get();
  EffectMngr* effects = EffectMngr::TryInstance();
  if (!logic || !effects || index < 0) return;
  if (eftHubList.capacity() < kHubRoom) eftHubList.reserve(kHubRoom);
  // Grows the list to reach the index, leaving null entries where a spawn failed, so that
  // positions keep matching the build data. kHubRoom is only the first reservation, not a limit.
  if (size_t(index) >= eftHubList.size()) eftHubList.resize(size_t(index) + 1);
  Parallal::PCityEffectHub* hub = eftHubList[size_t(index)].Get();
  if (!hub) {
    hub = effects->SpawnCityHub();
    if (!hub) return;
    eftHubList[size_t(index)] = velk::Weak<Parallal::PCityEffectHub>(hub);
  }
  // An entry without a target of its own falls back to the main enemy: targetUid 0 with main enemy
  // 42 gives 42, while targetUid 9 gives 9.
  const int64_t enemy = buildData.targetUid >= 1 ? buildData.targetUid : logic->GetMainEnmyUid();
  hub->InitRoleId(type);
  // The enemy is set before FindEnmySolider looks for a soldier, and the animation starts last,
  // once the hub has its data and positions.
  hub->InitEnmyUid(logic->GetUid(), enemy, castleUid);
  hub->InitBuildPlayData(buildData);
  hub->FindEnmySolider();
  hub->SetEnumPos();
  hub->PlayAnim();
}

void RFightCity::DestroyAllHub() {
  // The list is emptied before any hub is retrieved, so the fight no longer refers to them during
  // those calls, and it ends up empty even when there is no effect manager.
  std::vector<velk::Weak<Parallal::PCityEffectHub>> hubs = std::move(eftHubList);
  eftHubList.clear();
  EffectMngr* effects = EffectMngr::TryInstance();
  if (!effects) return;
  for (const auto& hub : hubs)
    if (Parallal::PCityEffectHub* live = hub.Get()) effects->Retrieve(live);
}

// Returns null when the logic fight, the castle manager or the render castle is absent, as well as
// when no active transform has the name.
velk::Transform* RFightCity::GetTrans(const std::string& name) const {
  LFight* logic = _lFight.Get();
  CastleManager* castles = CastleManager::TryInstance();
  RCastle* castle = logic && castles ? castles->GetRCastle(logic->GetUid()) : nullptr;
  return castle ? FindActive(castle->GetTarget(), name) : nullptr;
}
