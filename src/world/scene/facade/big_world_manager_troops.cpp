// The world facade's troop presentation, gathering troops, march lines and the selection and
// ground effects.
#include "world/scene/facade/big_world_manager.h"

#include "core/defines/game_define.h"
#include "engine/scene/transform.h"
#include "world/actors/base/anim_type.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/castle/r_castle.h"
#include "world/troops/arm/actor_select_effect_manager.h"
#include "world/troops/arm/arm_config.h"
#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"
#include "world/troops/arm/line_path_actor.h"
#include "world/troops/arm/line_path_manager.h"
#include "world/troops/arm/r_arm.h"

namespace {

// The actor messages that select a troop and rebuild its soldiers.
constexpr int kSelectMessage = 9;
// Both numbers have to agree with the ones that the actors' message handling expects; the compiler
// cannot check this.
constexpr int kRebuildSoldiersMessage = 13;

// Finds the drawn side of a troop, as opposed to the LArm that GetArmy returns. The result is null
// without a manager or without such a troop, which turns the calls below into no-ops or default
// answers.
RArm* RenderArmy(int64_t uid) {
  ArmManager* arms = ArmManager::TryInstance();
  return arms ? arms->GetRArmy(uid) : nullptr;
}

}  // namespace

void BigWorldManager::UpdateArmAlertUid(int64_t uid, int64_t targetuid) {
  if (LArm* army = GetArmy(uid)) army->SetAlertUid(targetuid);
}

void BigWorldManager::SelectArmy(int64_t uid, int32_t _type) {
  if (LArm* army = GetArmy(uid)) army->SendMessage(kSelectMessage, {int64_t(_type)});
}

// Takes one of three ways: a troop without a formation, an update of the troop that already has
// this uid, or a new troop that is filled and then built. An existing troop is returned with its
// formation, heroes and weapon updated, but the position, direction and stealth passed here are
// not applied to it.
LArm* BigWorldManager::SpwanGatherArmy(int64_t uid, int32_t formatGroupId, velk::Vector3 pos,
                                       bool isMySelf, velk::Vector2 dir, bool isStealth,
                                       const std::vector<int32_t>& heroid, int32_t weaponID) {
  ArmManager* arms = ArmManager::Instance();
  // Formation ids count from 1. Zero and negative ids are all passed on as -1, and no heroes or
  // weapon are set.
  if (formatGroupId < 1) {
    return arms->SpwanArmByForamt(uid, pos, ArmType::Gather, -1, isMySelf, dir, isStealth);
  }
  if (LArm* existing = GetArmy(uid)) {
    UpdateGatherArm(uid, formatGroupId, heroid, weaponID);
    return existing;
  }
  LArm* army =
      arms->SpwanArmByForamt(uid, pos, ArmType::Gather, formatGroupId, isMySelf, dir, isStealth);
  if (!army) return nullptr;
  // The heroes and the weapon have to be set before the rebuild message, because the soldiers are
  // built from them.
  army->SetSoldierTypeData(heroid);
  army->SetWeaponID(weaponID);
  army->SendMessage(kRebuildSoldiersMessage, {});
  return army;
}

// Translates the group id into the group's own data id and ID. If the group or the troop is
// unknown, the call changes nothing.
void BigWorldManager::UpdateGatherArm(int64_t uid, int32_t formatGroupId,
                                      const std::vector<int32_t>& heroID, int32_t weaponID) {
  FormationGroupData* group = ArmConfigManager::Instance()->GetStandGroup(formatGroupId);
  if (!group || !GetArmy(uid)) return;
  ArmManager::Instance()->UpdateArm(uid, group->formatDataID, group->ID, heroID, weaponID);
}

// The stand group supplies the formation data id, so an unknown group leaves the troop as it is.
// Unlike UpdateGatherArm, this does not look the troop up first.
void BigWorldManager::UpdateArm(int64_t uid, int32_t formatGroupId, int32_t allArmCount,
                                int32_t lostSoldier, const std::vector<int32_t>& heroid,
                                int32_t weaponID, const std::vector<int32_t>& roleID,
                                const std::vector<int32_t>& roleTypes,
                                const std::vector<int32_t>& roleCount) {
  FormationGroupData* group = ArmConfigManager::Instance()->GetStandGroup(formatGroupId);
  if (!group) return;
  ArmManager::Instance()->UpdateArm(uid, group->formatDataID, formatGroupId, heroid, weaponID);
}

// Draws a march line through the given points or, if asked, along the path that the local troop is
// following, as long as both begin at nearly the same place. This keeps the line under the troop
// where its local path bends differently from the given one.
void BigWorldManager::DrawPath(int64_t uid, const std::vector<velk::Vector2>& points, float yOffect,
                               int32_t lineType, int32_t arrowType, float scale, float moveSpeed,
                               bool isUseLocalArmPath, float escapleTime) {
  const auto line = static_cast<MarchLineType>(lineType);
  std::vector<velk::Vector2> drawn = points;
  const LArm* army = GetArmy(uid);
  // A preview line is always drawn from the given points, since it may differ from the march that
  // the troop is on. The check for empty points protects the front() and back() calls below.
  if (isUseLocalArmPath && line != MarchLineType::PreLookLine && army && !points.empty()) {
    const std::vector<velk::Vector3>& path = army->GetCurClientPath();
    if (!path.empty()) {
      const velk::Vector2 first{path.front().x, path.front().z};
      // The two starts have to be closer than ArmPathRange.y; at exactly that distance the given
      // points are kept. A larger gap suggests that the local path belongs to another march.
      if (velk::Vector2::Distance(first, points.front()) < GameDefine::ArmPathRange.y) {
        drawn.clear();
        for (const velk::Vector3& point : path)
          drawn.emplace_back(point.x, point.z);
        // The line still ends at the given destination: a local path (0, 0), (4, 3), (9, 9) with
        // given points that end at (10, 10) is drawn as (0, 0), (4, 3), (10, 10).
        drawn.back() = points.back();
      }
    }
  }
  LinePathManager::Instance()->DrawPath(uid, 0, drawn, yOffect, line,
                                        static_cast<LineArrowType>(arrowType), scale, moveSpeed,
                                        escapleTime);
}

// The match argument is the number of a line type, so only the troop's line of that type is named
// for deletion. The number is cast without a range check.
void BigWorldManager::ClearPath(int64_t uid, int32_t match) {
  LinePathManager::Instance()->DeletePath(uid, static_cast<MarchLineType>(match));
}

// A troop that is not drawn reports (1, 1), so the caller always gets a usable pair.
velk::Vector2 BigWorldManager::GetArmBloodPresent(int64_t uid) const {
  const RArm* army = RenderArmy(uid);
  return army ? army->GetCurrBloodPresent() : velk::Vector2(1, 1);
}

// A troop that is not drawn answers false, the same as one without such soldiers.
bool BigWorldManager::IsContainSolierType(int64_t uid, int32_t type, bool isOnly) const {
  RArm* army = RenderArmy(uid);
  return army && army->IsContainSoldierType(type, isOnly);
}

// Zero also stands for a troop that is not drawn.
float BigWorldManager::GetFlySoldierMaxHeight(int64_t uid) const {
  RArm* army = RenderArmy(uid);
  return army ? army->IsContainSoldierMaxHeight() : 0.0f;
}

void BigWorldManager::SetArmyToAlert(int64_t uid) {
  if (RArm* army = RenderArmy(uid)) army->PlayGroupAnimation(AnimType::Alert);
}

// Walking is shown with the Run animation.
void BigWorldManager::SetArmyToWalk(int64_t uid) {
  if (RArm* army = RenderArmy(uid)) army->PlayGroupAnimation(AnimType::Run);
}

// Here state is the AnimType value itself, cast without a check. PlayArmyAnmi takes a different
// numbering, so the two are not interchangeable.
void BigWorldManager::PlayArmyAnimByIndex(int64_t uid, int32_t state) {
  if (RArm* army = RenderArmy(uid)) army->PlayGroupAnimation(static_cast<AnimType>(state));
}

// Maps its own codes to animations: 1 idle, 2 hit, 3 attack, 4 and 5 the two other idles. Code 3
// reads entry 2 of the table, which is Attack.
void BigWorldManager::PlayArmyAnmi(int64_t uid, int32_t state) {
  static constexpr AnimType kByState[] = {AnimType::Idle, AnimType::Hit, AnimType::Attack,
                                          AnimType::IdleB, AnimType::IdleC};
  // Keeps the table index within 0 to 4; a longer table needs a higher limit here. Other codes are
  // ignored and the current animation goes on.
  if (state < 1 || state > 5) return;
  if (RArm* army = RenderArmy(uid)) army->PlayGroupAnimation(kByState[state - 1]);
}

void BigWorldManager::SetArmPlayTimesIdle(int64_t uid, bool state) {
  if (RArm* army = RenderArmy(uid)) army->SetArmPlayTimesIdle(state);
}

void BigWorldManager::SetArmyPlayAnimSpeed(int64_t uid, float speed) {
  if (RArm* army = RenderArmy(uid)) army->SetArmyAnimSpeed(speed);
}

void BigWorldManager::SetArmStealth(int64_t uid) {
  if (RArm* army = RenderArmy(uid)) army->SetStealth();
}

void BigWorldManager::SetArmUnStealth(int64_t uid, bool show) {
  if (RArm* army = RenderArmy(uid)) army->SetUnStealth(show);
}

void BigWorldManager::SetMoveEffect(int64_t uid, const std::string& path) {
  if (RArm* army = RenderArmy(uid)) army->ChangeMoveEffect(path);
}

void BigWorldManager::ShowTerrainEffect(int32_t type, const std::string& path,
                                        velk::Vector3 worldPos, float start, float endf,
                                        float duration) {
  ActorSelectEffectManager::Instance()->ShowTerrainEffect(static_cast<SelectType>(type), path,
                                                          worldPos, start, endf, duration);
}

// The effect is found by its type alone, so the type has to be the one it was shown with.
void BigWorldManager::TweenScaleTerrainEffect(int32_t type, float start, float endf, float duration,
                                              float breathScale, float breathDuration) {
  ActorSelectEffectManager::Instance()->PlayTweenByType(static_cast<SelectType>(type), start, endf,
                                                        duration, breathScale, breathDuration);
}

// Hides only the PressTerrain kind; a terrain effect that was shown under another type stays.
void BigWorldManager::HideTerrainEffect() {
  ActorSelectEffectManager::Instance()->HideByType(SelectType::PressTerrain);
}

void BigWorldManager::ShowTargetEffect(int64_t uid, int32_t type, const std::string& path,
                                       float scale) {
  ActorSelectEffectManager::Instance()->ShowTimeBackEffect(uid, static_cast<SelectType>(type), path,
                                                           scale);
}

// Puts a selection effect on a castle or a troop, whichever owns the uid. A negative uid hides the
// effect of the given type.
void BigWorldManager::ShowSlelectEffect(int64_t uid, int32_t type, const std::string& path,
                                        float scale) {
  const auto kind = static_cast<SelectType>(type);
  ActorSelectEffectManager* effects = ActorSelectEffectManager::Instance();
  if (uid < 0) {
    effects->HideByType(kind);
    return;
  }
  velk::Transform* target = nullptr;
  CastleManager* castles = CastleManager::TryInstance();
  // Castles are asked first. Once a castle is found, its target decides, even if it is null; the
  // troops are not searched after that.
  if (RCastle* castle = castles ? castles->GetRCastle(uid) : nullptr) {
    target = castle->GetTarget();
  } else if (RArm* army = RenderArmy(uid)) {
    target = army->GetTarget();
  }
  // An actor without a target gets no effect, and one of this kind that is already showing is left
  // alone.
  if (!target) return;
  // Troop kinds below the selection take their own size.
  const float shown = kind < SelectType::ArmSelect ? 1.0f : scale;
  effects->Show(kind, uid, target, path, shown);
}

void BigWorldManager::CloseArmSlelectEffect(int64_t uid) {
  ActorSelectEffectManager::Instance()->CloseArmSlelectEffect(uid);
}

void BigWorldManager::CloseSlelectEffect() { ActorSelectEffectManager::Instance()->CloseAll(); }
