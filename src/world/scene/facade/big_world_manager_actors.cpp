// The world facade's castles, fights, marks and troops: what the scripts put on the map from the
// server's objects, and what they ask about them. Missing ids are no error.
#include "world/scene/facade/big_world_manager.h"

#include "common/camera/camera_manager.h"
#include "core/utility/task_manager.h"
#include "engine/gfx/camera.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/fight/fight_manager.h"
#include "world/actors/mark/mark_manager.h"
#include "world/map/streaming/map_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"
#include "world/troops/arm/line_path_manager.h"
#include "world/troops/arm/r_arm.h"
#include "world/troops/soldier/soldier_manager.h"
#include "world/troops/track/track_manager.h"

namespace {

// The logic troop's walking state.
constexpr int kWalkState = 4;

}  // namespace

// The arguments go on unchanged and in the same order, and the manager's LCastle pointer comes
// back as it is, so if the manager returns null the caller gets null.
LCastle* BigWorldManager::SpawnCastle(int64_t castleId, int32_t tabId, velk::Vector3 pos,
                                      bool _isSelf, int32_t castleType, velk::Transform* parent,
                                      float scale, float colliderScale, float visiualRadius) {
  return CastleManager::Instance()->SpawnCastle(castleId, tabId, pos, _isSelf, castleType, parent,
                                                scale, colliderScale, visiualRadius);
}

void BigWorldManager::UpdateCastleBlock(int64_t castleId, velk::Vector3 pos, float visiualRadius) {
  // The manager takes the position first and the id second, the reverse of this method's order.
  CastleManager::Instance()->UpdateCastleBlock(pos, castleId, visiualRadius);
}

void BigWorldManager::DeleteCastle(int64_t castleId) {
  // The castle manager is told whether the delete happens under some camera other than the big
  // world one. With BIGWORLD current tempScene is false; with GUIDEWORLD, for example, it is true.
  // The answer depends on the camera at the moment of the call, so switching cameras before or
  // after a delete changes what the manager is told.
  const bool tempScene = CameraManager::Instance()->GetCurCameraEnum() != CamEnum::BIGWORLD;
  CastleManager::Instance()->DeleteCastle(castleId, tempScene);
}

int32_t BigWorldManager::GetCastleCityState() const {
  // The enum is turned into a plain number for the callers, so its numeric values are part of what
  // they see.
  return int32_t(CastleManager::Instance()->GetCastleCityState());
}

velk::Vector3 BigWorldManager::GetCastleWoldPos(int64_t castleId) const {
  return CastleManager::Instance()->GetCastleWorldPos(castleId);
}

velk::Vector2 BigWorldManager::GetCastleScreenPos(int64_t castleId) const {
  // This chains two lookups: the castle's world position, then its projection through the current
  // camera. With no current camera the result is (0, 0), which can also be a real screen point.
  return ConvertWorldPosToScreenPos(GetCastleWoldPos(castleId));
}

// Castles, troops and the map's block mesh are switched with the same flag, so the three stay in
// step as long as callers come through here.
void BigWorldManager::ShowCastleCollider(bool visible) {
  CastleManager::Instance()->EnterCastlePlaceModel(visible);
  ArmManager::Instance()->EnterArmyCollisionModel(visible);
  MapManager::Instance()->SetBlockMeshVisible(visible);
}

bool BigWorldManager::CheckExistCastleInViewPort() const {
  return CastleManager::Instance()->GameViewPortContainsCastle();
}

bool BigWorldManager::CheckCastleInViewPort(int64_t uid) const {
  return CastleManager::Instance()->IsCastleInGameViewPort(uid);
}

// The radius is doubled on the way down: 2.5 arrives at the manager as 5, so a caller that already
// passes a diameter would have twice the intended size tested. castlePos and castleRadius are
// handed on by reference and not written here, so what they hold after a false result is up to the
// manager.
bool BigWorldManager::CheckPosVaildArena(float x, float y, float z, float radius,
                                         velk::Vector3& castlePos, float& castleRadius) {
  // The castle manager takes the collision size, the diameter.
  return CastleManager::Instance()->CheckVaildArena(x, y, z, radius + radius, castlePos,
                                                    castleRadius);
}

void BigWorldManager::SetLongResult(int64_t castleId, bool isShowlong) {
  // A castle that is not on the map is skipped, so a late result for a removed castle does
  // nothing.
  if (LCastle* castle = CastleManager::Instance()->GetLCastle(castleId))
    castle->TimeCheckShowLongTouch(isShowlong);
}

void BigWorldManager::RefreshAOIData() { CastleManager::Instance()->RefreshCastleTitle(); }

// Both ids come with a flag of their own, isArm for uid and isEArm for enemyUid, so the two sides
// of a fight can be of different kinds.
void BigWorldManager::SpwanFight(int64_t uid, bool isArm, int64_t enemyUid, bool isEArm) {
  FightManager::Instance()->SpawnFight(uid, isArm, enemyUid, isEArm);
}

void BigWorldManager::DeleteFight(int64_t uid) { FightManager::Instance()->DeleteFight(uid); }

bool BigWorldManager::IsInFight(int64_t uid) const {
  return FightManager::Instance()->IsInFight(uid);
}

LMark* BigWorldManager::SpawnMark(int64_t uid, int32_t tabId, velk::Vector2 pos, int32_t markType,
                                  bool isPlaceState) {
  return MarkManager::Instance()->SpawnMark(uid, tabId, pos, markType, isPlaceState);
}

void BigWorldManager::DelMark(int64_t uid) { MarkManager::Instance()->DeleteMark(uid); }

velk::Vector3 BigWorldManager::GetMarkWorldPos(int64_t markUid) const {
  return MarkManager::Instance()->GetMarkWorldPos(markUid);
}

velk::Vector3 BigWorldManager::GetMarkBandPos(int64_t markUid) const {
  return MarkManager::Instance()->GetMarkBandPos(markUid);
}

LArm* BigWorldManager::SpwanArmy(int64_t uid, int32_t formatGroupId, int32_t type,
                                 velk::Vector3 pos, bool isMySelf, velk::Vector2 dir,
                                 bool isStealth, const std::vector<int32_t>& heroData,
                                 int32_t weaponID) {
  // The manager wants position and type ahead of the format group, unlike this method. The type
  // arrives as a plain number and is cast as it stands, so it must be the number of an ArmType
  // value.
  return ArmManager::Instance()->SpwanArm(uid, pos, static_cast<ArmType>(type), formatGroupId,
                                          isMySelf, dir, isStealth, heroData, weaponID);
}

// Takes a single format id instead of a format group, and has no hero or weapon data to pass on.
// The number in type follows the same rule as in SpwanArmy.
LArm* BigWorldManager::SpwanArmyByFormat(int64_t uid, int32_t formatId, int32_t type,
                                         velk::Vector3 pos, bool isMySelf, velk::Vector2 dir,
                                         bool isStealth) {
  return ArmManager::Instance()->SpwanArmByForamt(uid, pos, static_cast<ArmType>(type), formatId,
                                                  isMySelf, dir, isStealth);
}

void BigWorldManager::MoveArmy(int64_t uid, const std::vector<velk::Vector2>& points, float speed,
                               double beginTime, double totalTime) {
  ArmManager::Instance()->MoveArmy(uid, points, speed, beginTime, totalTime);
}

void BigWorldManager::StopArmy(int64_t uid, velk::Vector2 point, float speed) {
  ArmManager::Instance()->StopArmy(uid, point, speed);
}

void BigWorldManager::ArmyJumpToPos(int64_t uid, velk::Vector2 point) {
  ArmManager::Instance()->ArmyJumpToPos(uid, point);
}

// Places a troop directly and sets it walking, without a path. The server's flat coordinates
// become ground coordinates: the second number turns into z and the height is 0, so pos (12, 30)
// becomes (12, 0, 30). The direction is mapped the same way. An unknown id leaves everything as it
// was.
void BigWorldManager::SetArmyPos(int64_t uid, velk::Vector2 pos, velk::Vector2 dir, float speed) {
  LArm* army = GetArmy(uid);
  if (!army) return;
  army->SetSpeed(speed);
  army->SetCurDir({dir.x, 0.0f, dir.y}, true);
  army->SetCurPosition({pos.x, 0.0f, pos.y}, false);
  // The state changes last, so the walking state starts with the new speed, direction and position
  // already in place.
  army->ChangeState(kWalkState);
}

// Unlike SetArmyPos, this takes a full world position, so the height is kept, and it leaves the
// troop's speed, direction and state alone.
void BigWorldManager::SetEndlessArmyPos(int64_t uid, velk::Vector3 pos) {
  if (LArm* army = GetArmy(uid)) army->SetCurPosition(pos, false);
}

// The flag picks between two removals in the manager; callers that need the troop gone within this
// call should ask for the immediate one.
void BigWorldManager::DeleteArmy(int64_t uid, bool isAtOnce) {
  if (isAtOnce) {
    ArmManager::Instance()->DeleteArmAtOnce(uid);
  } else {
    ArmManager::Instance()->DeleteArm(uid);
  }
}

void BigWorldManager::DeletaAllArm() { ArmManager::Instance()->DeletaAllArm(); }

void BigWorldManager::DeleteArmSoldier(int64_t uid) {
  ArmManager::Instance()->DeleteArmSoldier(uid);
}

void BigWorldManager::UpdateArmyBlood(int64_t uid, int32_t blood) {
  ArmManager::Instance()->UpdateArmyBlood(uid, blood);
}

// Paths and tracks belong to different managers, so clearing the paths leaves the tracks to
// ClearAllTrack.
void BigWorldManager::ClearAllPath() { LinePathManager::Instance()->DeleteAllPath(); }

void BigWorldManager::ClearAllTrack() { TrackManager::Instance()->ClearAll(); }

void BigWorldManager::PreLoadSoldier(int32_t formatID) {
  SoldierManager::Instance()->PreLodSoldier(formatID);
}

void BigWorldManager::SetArmScale(float scale) { ArmManager::Instance()->SetArmScale(scale); }

void BigWorldManager::SetArmSimple(bool isSimp) { ArmManager::Instance()->SetToSimple(isSimp); }

void BigWorldManager::ChangeArmSpecialLayer(int64_t uid, int32_t layer) {
  ArmManager::Instance()->SetArmLayer(uid, layer);
}

void BigWorldManager::SetCityWorldModel(bool cityStage) {
  ArmManager::Instance()->isWorldStage = cityStage;
}

// The manager is looked up with TryInstance and may be absent, in which case the answer is
// nullptr, just as for a troop that is not found. SetArmyPos, SetEndlessArmyPos, IsExistArmy and
// GetArmyPos build on this and need no manager check of their own.
LArm* BigWorldManager::GetArmy(int64_t uid) const {
  ArmManager* arms = ArmManager::TryInstance();
  return arms ? arms->GetArmy(uid) : nullptr;
}

bool BigWorldManager::IsExistArmy(int64_t uid) const { return GetArmy(uid) != nullptr; }

// Reverses the mapping in SetArmyPos: a troop at (12, 5, 30) gives (12, 30), and the height is
// lost. A missing troop gives (0, 0), which is also a valid place, so use IsExistArmy where the
// difference matters.
velk::Vector2 BigWorldManager::GetArmyPos(int64_t uid) const {
  const LArm* army = GetArmy(uid);
  if (!army) return velk::Vector2::Zero();
  const velk::Vector3 position = army->GetCurPosition();
  return {position.x, position.z};
}

// Reads the transform of the RArm, while GetArmyPos reads the position stored in the LArm, so the
// two answers need not agree. Without a manager or an RArm the result is the world origin.
velk::Vector3 BigWorldManager::GetArmyClientWorldPos(int64_t uid) const {
  ArmManager* arms = ArmManager::TryInstance();
  const RArm* army = arms ? arms->GetRArmy(uid) : nullptr;
  return army ? army->transAgent().GetPosition() : velk::Vector3::Zero();
}

velk::Vector2 BigWorldManager::GetArmyClientScreenPos(int64_t uid) const {
  // For a missing troop the world origin is projected, so the result is the screen point of the
  // origin and not necessarily (0, 0).
  return ConvertWorldPosToScreenPos(GetArmyClientWorldPos(uid));
}

velk::Vector2 BigWorldManager::GetArmyClientOffectScreenPos(int64_t uid,
                                                            velk::Vector3 offect) const {
  // The offset is added in world units before the projection, so the shift on screen depends on
  // the camera. For a missing troop the offset itself is projected as if it were a position.
  return ConvertWorldPosToScreenPos(GetArmyClientWorldPos(uid) + offect);
}

bool BigWorldManager::IsArmShowHud(int64_t uid) const {
  return ArmManager::Instance()->IsArmShowHud(uid);
}
