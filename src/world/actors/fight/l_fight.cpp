/*
 * Keeps the enemies of one fight owner, a main enemy plus a list of others, and passes changes on
 * to two listeners. The owner's troop is looked up afresh for each call, so a castle owner or a
 * missing troop simply ends that step. The render half is told by message, after the new state is
 * stored.
 */
#include "world/actors/fight/l_fight.h"

#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"

namespace {

LArm* TroopOf(const LActor* actor) { return velk::Cast<LArm>(const_cast<LActor*>(actor)); }

}  // namespace

LActor* LFight::OwnerTroop() const {
  if (!_isArm) return nullptr;
  ArmManager* arms = ArmManager::TryInstance();
  return arms ? arms->GetArmy(_uid) : nullptr;
}

void LFight::SetFightData(int64_t uid, bool isArm) {
  _uid = uid;
  _isArm = isArm;
}

void LFight::SetMainEnmy(int64_t uid, bool isArm) {
  _mainEnemyUid = uid;
  _mainEnemyIsArm = isArm;
}

void LFight::StartFight() {
  if (_uid == -1 || _mainEnemyUid <= 0) return;
  if (LArm* troop = TroopOf(OwnerTroop())) troop->StartFight();
}

void LFight::EndFight() {
  if (_uid == -1 || _mainEnemyUid <= 0) return;
  if (LArm* troop = TroopOf(OwnerTroop())) troop->EndFight();
}

// An enemy past the third is still listed, but the troop is not told: with three listed, a fourth
// makes the count 4 and the call returns before forwarding.
void LFight::AddEnmyGroupByEnemy(int64_t uid, bool isArmE) {
  if (uid == _mainEnemyUid) return;
  enemyList.Set(uid, isArmE);
  if (enemyList.Count() > kForwardedEnemies) return;
  if (LArm* troop = TroopOf(OwnerTroop())) troop->AddOrDeleteFight(true, uid, isArmE);
}

void LFight::AddEnmyGroupList(const velk::OrderedMap<int64_t, bool>& list) {
  for (const auto& entry : list)
    if (!enemyList.Find(entry.key)) enemyList.Set(entry.key, entry.value);
  // The merged list may name the main enemy, which must stay out of enemyList.
  enemyList.Remove(_mainEnemyUid);
  if (_isArm && enemyList.Count() > 0) AddEnmyGroupToArm();
}

void LFight::AddEnmyGroupToArm() {
  LArm* troop = TroopOf(OwnerTroop());
  if (!troop) return;
  size_t forwarded = 0;
  for (const auto& entry : enemyList) {
    if (forwarded++ >= kForwardedEnemies) break;
    troop->AddOrDeleteFight(true, entry.key, entry.value);
  }
}

void LFight::DeleteOtherEnemy(int64_t uid, bool changdir) {
  if (!enemyList.Remove(uid)) return;
  if (!changdir) return;
  if (LArm* troop = TroopOf(OwnerTroop())) troop->AddOrDeleteFight(false, uid, false);
}

void LFight::ChangeMainEnmy(int64_t uid, bool isArm) {
  enemyList.Remove(uid);
  const int64_t oldUid = _mainEnemyUid;
  const bool oldIsArm = _mainEnemyIsArm;
  SetMainEnmy(uid, isArm);
  // The message carries the old pair because the fight already holds the new one, which the
  // receiver reads from here.
  SendMessage(int(Message::MainEnemyChanged), {oldUid, oldIsArm});
}

void LFight::SetBuildData(const std::vector<BuildFightData>& data) {
  buildFightData = data;
  SendMessage(int(Message::BuildData), {});
}

void LFight::Disable() {
  // Must run before _isArm is cleared, since OwnerTroop returns null for an owner that is not a
  // troop.
  EndFight();
  LActor::Disable();
  _isArm = false;
  enemyList.Clear();
  buildFightData.clear();
}
