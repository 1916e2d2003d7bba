/*
 * Moves a marching arm by elapsed time and turns touches on it into script events. Move builds
 * `_pathPoints` and one duration per segment in `_pathTimes`; Tick then asks CheckPathPoint for
 * the place at the current time and hands it to SetCurPosition, which also tests the view again
 * while the arm walks. Reaching the end leads to CheckToIdle, which picks the resting state and
 * empties the path. `_bPress` ties the touch calls together: a touch begin sets it, OnTouchDrag
 * keeps at most one weak target while it is set, and OnTouchEnd reports the release and clears
 * both.
 */
#include "world/troops/arm/l_arm.h"
#include "world/actors/fight/fight_manager.h"

#include <algorithm>
#include <limits>

#include "common/camera/camera_manager.h"
#include "common/hooks/home_hooks.h"
#include "common/input/event_cast_handler.h"
#include "common/input/world_input_hooks.h"
#include "core/defines/game_define.h"
#include "core/time/game_time_manager.h"
#include "engine/base/clock.h"
#include "engine/base/convert.h"
#include "engine/base/log.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "ui/kit/u_input.h"
#include "world/actors/building/l_city_building.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/arm/arm_manager.h"

namespace {

using ArmState = GameDefine::ArmState;

// Squared, like the other limits compared with SqrMagnitude: 0.01 stands for 0.1 world units.
constexpr float kSamePointSqrDistance = 0.01f;
constexpr float kDirectionSqrTolerance = 9.9999994e-11f;
constexpr float kArriveSqrDistance = 0.1f;
constexpr float kMinPathLength = 0.00001f;
constexpr int32_t kTicksBeforeViewChecks = 30;
constexpr int32_t kTargetRayEvery = 3;
constexpr float kMovedSqrPixels = 9.9999994e-11f;
constexpr float kFarFromPressPixels = 50.0f;
// Script receives whole thousandths of a unit, so 12.3456 is sent as 12345.
int64_t ScriptCoordinate(float value) { return velk::TruncToInt64(double(value * 1000.0f)); }

/// Seconds a segment takes; a segment without length takes none, and one at no speed never ends.
float SegmentTime(float length, float speed) {
  // Length is tested first, so that a segment with neither length nor speed takes 0 and not
  // infinity; an infinite time would hold the arm on that segment.
  if (length <= 0.0f) return 0.0f;
  if (speed <= 0.0f) return std::numeric_limits<float>::infinity();
  return length / speed;
}

float PolylineLength(const std::vector<velk::Vector2>& points) {
  float length = 0.0f;
  for (size_t i = 1; i < points.size(); ++i)
    length += (points[i] - points[i - 1]).Magnitude();
  return length;
}

void SendEvent(int32_t id) { LuaEventManager::Instance()->SendEventToLua(id); }

template <class... P>
void SendEvent(int32_t id, P... values) {
  LuaEventManager::Instance()->SendEventToLua(id, int64_t(values)...);
}

}  // namespace

LArm::LArm() { curState = int(ArmState::IDLE); }

// Must run before SetArmData, which may set `isFightEndTurn` from the stand group; in the other
// order the flag would be lost.
void LArm::InitData() {
  isFightEndTurn = false;
  Speed = 0.0f;
  weaponID = -1;
  _isStealth = false;
  _isCreate = false;
  isInFighting = false;
  isDeath = false;
}

void LArm::SetInitData(int64_t uid, bool isMySelf, ArmType armType, int32_t luaType) {
  ArmId = uid;
  IsMyself = isMySelf;
  AType = armType;
  luaArmType = luaType;
}

void LArm::SetArmData(const std::vector<int32_t>& formatId, int32_t groupId) {
  formatID = formatId;
  formatGroupId = groupId;
  // With an id below 1, or one that has no stand group, `isFightEndTurn` keeps its value.
  if (groupId < 1) return;
  if (FormationGroupData* group = ArmConfigManager::Instance()->GetStandGroup(groupId))
    isFightEndTurn = group->fightEndTurn;
}

void LArm::SetSoldierTypeData(const std::vector<int32_t>& heroId) {
  heroID = heroId;
  bSoldierDataChange = true;
}

// During a fight only the id is stored. CheckToIdle reads it when a march ends, and there a value
// below 1 means that there is nothing to be alert against.
void LArm::SetAlertUid(int64_t uid) {
  alertUid = uid;
  if (!isInFighting) ChangeState(int(ArmState::IDLEALERT));
}

void LArm::SetDeath() {
  isDeath = true;
  SendMessage(int(GameDefine::ArmMsg::CHANGETODEATH), {});
}

// Only the size and offset are fixed here; IsArmInCameraIn works out the rectangle's corner from
// the current position.
void LArm::SetArmRange(float w, float h, velk::Vector3 offset) {
  rectRange.width = w;
  rectRange.height = h;
  __offset = offset;
}

bool LArm::IsWalking() const {
  return curState == int(ArmState::PRE_WALK) || curState == int(ArmState::WALK);
}

void LArm::TransformDirChangeCallBack() {
  if (TransformDirWorldChangeHandler) TransformDirWorldChangeHandler(dir);
}

void LArm::Move(const std::vector<velk::Vector2>& serverPoints, float speed, double beginTime,
                double totalTime) {
  if (serverPoints.empty()) return;
  std::vector<velk::Vector2> points = serverPoints;
  // Two points less than 0.1 units apart count as one, and the first is dropped so that the
  // destination stays: (5, 5) and (5.05, 5) leave (5.05, 5).
  if (points.size() == 2 && (points[1] - points[0]).SqrMagnitude() < kSamePointSqrDistance)
    points.erase(points.begin());
  // `denorm_min` is the smallest positive double, so in effect this asks for a total time of zero
  // or less.
  if (points.size() == 1 && totalTime <= std::numeric_limits<double>::denorm_min()) {
    ArmyJumpToPos(points[0]);
    return;
  }
  // Without any speed the arm is only placed; unlike the jump above, its state does not change.
  if (points.size() == 1 && speed == 0.0f && Speed == 0.0f) {
    SetCurPosition({points[0].x, current.y, points[0].y}, false);
    return;
  }
  if (speed == 0.0f && Speed == 0.0f) {
    velk::LogError(
        "Some data is missing speed is zero, uid:{}, path count:{}, will jump to final point",
        ArmId, points.size());
    SetCurPosition({points.back().x, current.y, points.back().y}, false);
    return;
  }
  // The call may change `speed`, so `Speed` is stored only after it. The begin times must be
  // compared before `_beginTime` is overwritten: a joined path with the same begin time starts at
  // the arm's own place, so none of it has been walked yet.
  const bool taken = ConvertToClientPath(points, speed);
  const bool fresh = !taken && _beginTime == beginTime;
  _beginTime = beginTime;
  // A single point that was not joined leaves here with `Speed` and state unchanged; an arm that
  // is already walking then heads straight for it in the one-point branch of CheckPathPoint.
  if (_pathPoints.size() < 2) return;
  _marchClientBeginTime = velk::Time::RealtimeSinceStartupAsDouble();
  Speed = speed;
  _pathIndex = 0;
  if (fresh) {
    _beginPassTime = 0.0f;
  } else {
    // Milliseconds become seconds: server time 10500, begin 8000 and a delay of 100 give 2.6 s
    // already walked. A march that begins in the future is clamped to 0.
    auto* clock = GameTimeManager::Instance();
    const double passed =
        (clock->GetServerTime() - beginTime + clock->GetCurNetWorkDelay()) * 0.001;
    const float passTime = std::max(0.0f, float(passed));
    _beginPassTime = passTime;
    // Places the arm at once. If the march is already over, this runs CheckToIdle and empties the
    // path, which is why the path is tested again before the walk state is entered.
    SetCurPosition(CheckPathPoint(0.0f, passTime), false);
  }
  if (!_pathPoints.empty() && _pathIndex < int32_t(_pathPoints.size()) - 1)
    ChangeState(int(ArmState::PRE_WALK));
  TransformDirChangeCallBack();
}

// When the arm's distance to the first point lies within `ArmPathRange`, the path is made to start
// at the arm's own place, so that it does not jump; otherwise the server's points are used as they
// are.
bool LArm::ConvertToClientPath(const std::vector<velk::Vector2>& points, float& speed) {
  _pathPoints.clear();
  _pathTimes.clear();
  if (points.empty()) return true;
  const velk::Vector2 here{current.x, current.z};
  const float distance = (points[0] - here).Magnitude();
  const velk::Vector2 range = GameDefine::ArmPathRange;
  const bool joined = distance >= range.x && distance <= range.y;
  if (joined) {
    if (points.size() >= 2) {
      // Changes the speed so that the joined path takes as long as the server's. From (0, 0) to
      // (10, 0) at speed 5 takes 2 s; an arm joining from (-2, 0) has 12 units to go and gets
      // speed 6.
      const float serverLength = PolylineLength(points);
      // A path without length has no travel time to keep.
      if (serverLength > kMinPathLength && speed != 0.0f) {
        const float joinedLength =
            serverLength - (points[1] - points[0]).Magnitude() + (points[1] - here).Magnitude();
        speed = joinedLength / (serverLength / speed);
      }
    }
    if (speed == 0.0f) {
      speed = Speed;
      if (speed == 0.0f) velk::LogError("[LArmTest] error happend speed = 0, id:{}", ArmId);
    }
    _pathPoints.push_back(current);
    // The arm's place stands in for the first server point, so that one is skipped. A path of one
    // point keeps it, as it is the destination.
    for (size_t i = points.size() >= 2 ? 1 : 0; i < points.size(); ++i)
      _pathPoints.push_back({points[i].x, current.y, points[i].y});
  } else {
    for (const velk::Vector2& point : points)
      _pathPoints.push_back({point.x, current.y, point.y});
  }
  // `_pathTimes` always ends up one shorter than `_pathPoints`: entry i is the time from point i
  // to point i + 1.
  for (size_t i = 1; i < _pathPoints.size(); ++i) {
    const velk::Vector3 segment = _pathPoints[i] - _pathPoints[i - 1];
    const float length = velk::Vector2(segment.x, segment.z).Magnitude();
    _pathTimes.push_back(SegmentTime(length, speed));
  }
  return !joined;
}

// With times 2, 3 and 4 and a `passTime` of 6 the result is 2, and 1 s is left in `passTime`. The
// comparison is strict, so a time that falls exactly on a segment's end still belongs to that
// segment.
int32_t LArm::CheckPathIndex(float& passTime) {
  int32_t passed = 0;
  for (const float time : _pathTimes) {
    if (!(passTime - time > 0.0f)) break;
    passTime -= time;
    ++passed;
  }
  return passed;
}

// A path of two or more points is placed by `passTime` alone, a single point is approached by
// `deltaTime` and `Speed`, and an empty path gives the current position.
velk::Vector3 LArm::CheckPathPoint(float deltaTime, float passTime) {
  const float y = current.y;
  if (_pathPoints.size() >= 2) {
    const int32_t lastIndex = int32_t(_pathPoints.size()) - 1;
    // From here on `passTime` holds only the time into the current segment.
    const int32_t passed = CheckPathIndex(passTime);
    if (passed > _pathIndex) {
      _pathIndex = passed;
      if (passed >= lastIndex) {
        // Copied before CheckToIdle, which clears `_pathPoints` and would leave a reference
        // dangling.
        const velk::Vector3 end = _pathPoints[size_t(passed)];
        CheckToIdle();
        return {end.x, y, end.z};
      }
    }
    const velk::Vector3 from = _pathPoints[size_t(_pathIndex)];
    const velk::Vector3 to = _pathPoints[size_t(_pathIndex) + 1];
    const velk::Vector3 heading = velk::Vector3(to.x - from.x, 0.0f, to.z - from.z).Normalized();
    // The callback runs only when the heading really changes, in practice at the corners and not
    // on each tick.
    if ((heading - dir).SqrMagnitude() >= kDirectionSqrTolerance) {
      dir = heading;
      TransformDirChangeCallBack();
    }
    const float segmentTime = _pathTimes[size_t(_pathIndex)];
    // A segment without duration is already walked.
    const float fraction =
        segmentTime > 0.0f ? std::clamp(passTime / segmentTime, 0.0f, 1.0f) : 1.0f;
    // Halfway through the time of a segment from x = 0 to x = 10 the arm stands at x = 5.
    return {from.x + fraction * (to.x - from.x), y, from.z + fraction * (to.z - from.z)};
  }
  if (_pathPoints.size() == 1) {
    const velk::Vector3 point{_pathPoints[0].x, y, _pathPoints[0].z};
    dir = (point - current).Normalized();
    velk::Vector3 next = current;
    const float step = Speed * deltaTime;
    const float sqrDistance = (point - current).SqrMagnitude();
    // A step that would reach or pass the point lands on it, so the arm cannot overshoot and turn
    // back.
    if (step >= 0.0f && sqrDistance <= step * step) {
      next = point;
    } else {
      next = current + dir * step;
    }
    // A squared distance of 0.1 means that about 0.32 units from the point already counts as
    // arrived.
    if ((point - next).SqrMagnitude() <= kArriveSqrDistance) CheckToIdle();
    return next;
  }
  return current;
}

// A fight takes precedence over an alert, and an alert over plain idling. `Speed` is dropped as
// well, so a later Move that brings no speed places the arm instead of marching it.
void LArm::CheckToIdle() {
  if (isInFighting) {
    ChangeState(int(ArmState::FIGHT));
  } else if (alertUid < 1) {
    ChangeState(int(ArmState::IDLE));
  } else {
    ChangeState(int(ArmState::IDLEALERT));
  }
  Speed = 0.0f;
  _pathPoints.clear();
  _pathTimes.clear();
}

void LArm::ArmyJumpToPos(velk::Vector2 point) {
  SetCurPosition({point.x, current.y, point.y}, false);
  // Sent after the position is set, so that a handler reading the position finds the new one.
  if (weaponID > 0) SendMessage(int(GameDefine::ArmMsg::CHANGEFOLLOWPOS), {});
  CheckToIdle();
}

double LArm::GetArmyServerTime() { return GameTimeManager::Instance()->GetServerTime(); }

// A zero vector means that there is no path.
velk::Vector3 LArm::GetEndPos() const {
  return _pathPoints.empty() ? velk::Vector3::Zero() : _pathPoints.back();
}

void LArm::Tick(float deltaTime) {
  LActor::Tick(deltaTime);
  if (!IsWalking()) return;
  // A walk set without a path (the world facade's position setter) stays where it is.
  if (_pathPoints.empty()) return;
  // Time comes from the real-time clock and not from summed deltas, so long or uneven frames do
  // not make the arm fall behind the server.
  const double sinceMarch = velk::Time::RealtimeSinceStartupAsDouble() - _marchClientBeginTime;
  SetCurPosition(CheckPathPoint(deltaTime, float(sinceMarch) + _beginPassTime), false);
}

void LArm::SetCurPosition(velk::Vector3 pos, bool isLogic) {
  LActor::SetCurPosition(pos, isLogic);
  if (!IsWalking()) return;
  ++tickCount;
  // The first 30 positions counted while walking skip the view test; it starts with the 31st.
  if (tickCount > kTicksBeforeViewChecks) CheckShowArmAndHud();
}

void LArm::StartFight() {
  isInFighting = true;
  SendMessage(int(GameDefine::ArmMsg::FIGHT_STATE_CHANGE), {true});
  // A walking arm marches on with the flag set, and CheckToIdle puts it into the fight state on
  // arrival.
  if (IsWalking()) return;
  dir = FightManager::Instance()->GetFrightDir(ArmId);
  ChangeState(int(ArmState::PRE_FIGHT));
  TransformDirChangeCallBack();
}

void LArm::EndFight() {
  isInFighting = false;
  SendMessage(int(GameDefine::ArmMsg::FIGHT_STATE_CHANGE), {false});
  if (IsWalking()) {
    ChangeState(int(ArmState::WALK));
  } else if (isFightEndTurn) {
    SetCurDir(velk::Vector3::Back(), true);
    ChangeState(int(ArmState::Trun));
  } else {
    ChangeState(int(ArmState::PRE_IDLE));
  }
}

void LArm::ChangeMainFight(int64_t oldUid, int64_t newUid) {
  SendMessage(int(GameDefine::ArmMsg::FIGHT_MAIN_CHANGE), {oldUid, newUid});
}

void LArm::AddOrDeleteFight(bool isAdd, int64_t uid, bool isArm) {
  SendMessage(int(GameDefine::ArmMsg::FIGHT_Other_ENEMY), {isAdd, uid, isArm});
}

void LArm::UpdateBlood(int32_t blood) {
  if (isShowSolider) SendMessage(int(GameDefine::ArmMsg::UPDATE_BLOOD), {});
}

// Kinds other than these three count as in view without a camera test. For the three, `rectRange`
// is refreshed around the arm on the ground plane, its `y` holding world z: at x = 10 with width 4
// and no offset the rectangle starts at 8.
bool LArm::IsArmInCameraIn() {
  if (AType != ArmType::HUMEN && AType != ArmType::MONSTER && AType != ArmType::Gather) return true;
  rectRange.x = current.x + __offset.x - rectRange.width * 0.5f;
  rectRange.y = current.z + __offset.z - rectRange.height * 0.5f;
  return ArmManager::Instance()->IsArmInCamera(rectRange);
}

void LArm::InitArmPos(velk::Vector3 position) {
  SetCurPosition(position, false);
  const bool inView = IsArmInCameraIn();
  // An own arm starts with its soldiers shown even outside the view, while its HUD follows the
  // camera. The flags are set without any message.
  isShowSolider = inView || IsMyself;
  isShowArmHUD = inView;
}

// Messages go out only on a change. Each flag is stored first, which matters for the HUD message,
// as it carries no value.
void LArm::CheckShowArmAndHud() {
  const bool inView = IsArmInCameraIn();
  if (inView != isShowSolider) {
    isShowSolider = inView;
    SendMessage(int(GameDefine::ArmMsg::ARMFOGCHANGE), {inView});
  }
  if (inView != isShowArmHUD) {
    isShowArmHUD = inView;
    SendMessage(int(GameDefine::ArmMsg::ARMHUDFOGCHANGE), {});
  }
}

bool LArm::OnTouchBegin() {
  if (isDeath) return false;
  if (IsMyself) SendMessage(int(GameDefine::ArmMsg::Tap_SELF), {true});
  dragLegionTime = 0.0f;
  // Zero lets the first report of the new press through the frame limit in OnTouchDrag.
  lastSendLuaFrameCount = 0;
  lastTapDownPos = UInput::Instance()->TapPosition();
  _bPress = true;
  longDragSendTips = false;
  return true;
}

// Sets the same press flag as OnTouchBegin, so drag and release are then handled, but only if the
// manager lets this arm be dragged.
void LArm::JumpTouchBegin() {
  if (isDeath) return;
  if (!ArmManager::Instance()->GetIsCanDrag(ArmId, true)) return;
  _bPress = true;
  SendMessage(int(GameDefine::ArmMsg::Tap_SELF), {true});
}

// The ray is cast on each third call only. True with a null target means that no ray was cast and
// the selection should stay; false means that the ray met neither an arm nor a castle and the
// selection should go.
bool LArm::CheckSelectTarget(LActor*& target) {
  target = nullptr;
  ++tempFrameCount;
  if (tempFrameCount % kTargetRayEvery != 0) return true;
  LActor* hit = WorldInput().RayWorldGameActor(CameraManager::Instance()->GetCurCamera(),
                                               UInput::Instance()->TapPosition(), false, nullptr);
  if (velk::Cast<LArm>(hit) || velk::Cast<LCastle>(hit)) target = hit;
  return target != nullptr;
}

bool LArm::OnTouchDrag(float deltaTime) {
  if (!IsMyself || !_bPress || isDeath) return false;
  UInput* input = UInput::Instance();
  const int touches = input->GetTouchCount();
  // A second finger ends the press, so the later OnTouchEnd does nothing.
  if (input->TouchCountChage() && touches > 1) {
    SendEvent(LuaEventKey::CancelDragLegion, ArmId);
    _bPress = false;
    _lastSelectCastleTarget.Reset();
    _lasetSelectMonsterTarget.Reset();
    return true;
  }
  const bool guideFinished = HomeHooks().NewGuideFinish();
  if (touches == 1 && guideFinished && input->CheckDragScreenEdge())
    WorldInput().MoveCameraToDir(deltaTime);
  const velk::Vector2 tap = input->TapPosition();
  // Measured from the place of the press and not from the last frame, so the tip timer also runs
  // while the finger rests somewhere else.
  const bool moving = (tap - lastTapDownPos).SqrMagnitude() >= kMovedSqrPixels;
  if (!longDragSendTips && guideFinished && moving) {
    dragLegionTime += deltaTime;
    if (dragLegionTime >= _tipCancelTime) {
      longDragSendTips = true;
      SendEvent(LuaEventKey::ShowLongDragLegionTips);
    }
  }
  LActor* reported = nullptr;
  if (CheckSelectTarget(reported)) {
    if (LArm* arm = velk::Cast<LArm>(reported)) {
      if (arm != _lasetSelectMonsterTarget.Get()) {
        // Must come before the new target is stored, because it resets both targets. A gathering
        // arm or this arm itself clears the old selection without becoming one.
        ClearLastClick();
        if (arm->AType != ArmType::Gather && arm != this) {
          _lasetSelectMonsterTarget = arm;
          arm->SendMessage(int(GameDefine::ArmMsg::SELECT_TARGET), {true, ArmId});
          SendEvent(LuaEventKey::SwitchEmptyTag, 0);
        }
      }
    } else if (LCastle* castle = velk::Cast<LCastle>(reported);
               castle && castle != _lastSelectCastleTarget.Get()) {
      ClearLastClick();
      _lastSelectCastleTarget = castle;
      castle->SendMessage(int(GameDefine::MapMsg::SELECT_CASTLE), {true, ArmId});
    }
  } else {
    ClearLastClick();
  }
  if (!ArmManager::Instance()->GetIsCanDrag(ArmId, true)) return false;
  // With a limit of 1, a report in frame 100 is followed by the next in frame 102 at the earliest.
  if (velk::Time::FrameCount() - lastSendLuaFrameCount <= sendLuaFrameLimit) return true;
  DragReport();
  return true;
}

// A selected castle comes first, then a selected arm, then the ground under the finger. The first
// two also send the target's id; the ground event has no fourth value.
void LArm::DragReport() {
  velk::Vector2 target;
  bool hasTarget = false;
  LCastle* castle = _lastSelectCastleTarget.Get();
  if (castle && !HomeHooks().IsNewGuideAnimation()) {
    const velk::Vector3 position = castle->GetCurPosition();
    target = {position.x, position.z};
    hasTarget = true;
    SendEvent(LuaEventKey::DragLegionToPos, ArmId, ScriptCoordinate(target.x),
              ScriptCoordinate(target.y), castle->GetCastleId());
  } else if (LArm* arm = _lasetSelectMonsterTarget.Get()) {
    const velk::Vector3 position = arm->GetCurPosition();
    target = {position.x, position.z};
    hasTarget = true;
    SendEvent(LuaEventKey::DragLegionToPos, ArmId, ScriptCoordinate(target.x),
              ScriptCoordinate(target.y), arm->ArmId);
  } else {
    velk::Vector3 ground;
    if (WorldInput().RayToTerrain(CameraManager::Instance()->GetCurCamera(),
                                  UInput::Instance()->TapPosition(), ground))
      target = {ground.x, ground.z};
    SendEvent(LuaEventKey::DragLegionToPos, ArmId, ScriptCoordinate(target.x),
              ScriptCoordinate(target.y));
  }
  midVector2 = target;
  lastSendLuaFrameCount = velk::Time::FrameCount();
  const velk::Vector2 tap = UInput::Instance()->TapPosition();
  const bool far =
      (tap - lastTapDownPos).SqrMagnitude() > kFarFromPressPixels * kFarFromPressPixels;
  // The first value is 1 only when nothing is selected and the finger is more than 50 pixels from
  // where it went down.
  SendEvent(LuaEventKey::SwitchEmptyTag, int64_t(!hasTarget && far), ArmId);
}

void LArm::OnTouchEnd(WorldRayTarget rayType, LActor* rayActor, velk::Vector3 clickPoint) {
  if (!_bPress) return;
  ArmManager* manager = ArmManager::Instance();
  if (rayType != WorldRayTarget::WorldActor) {
    if (rayType == WorldRayTarget::Terrian && manager->GetIsCanDrag(ArmId, true))
      SendEvent(LuaEventKey::ReleaseOnTerrain, ArmId, ScriptCoordinate(clickPoint.x),
                ScriptCoordinate(clickPoint.z));
  } else if (LArm* arm = velk::Cast<LArm>(rayActor)) {
    if (arm == this) {
      SendMessage(int(GameDefine::ArmMsg::SELECT_SELF), {});
    } else if (manager->GetIsCanDrag(ArmId, true)) {
      SendEvent(LuaEventKey::ReleaseOnArmy, ArmId, arm->ArmId);
    }
  } else if (rayActor && manager->GetIsCanDrag(ArmId, true)) {
    LCastle* castle = velk::Cast<LCastle>(rayActor);
    // A city building stands for its castle, so a release on either is handled alike.
    if (auto* building = velk::Cast<LCityBuilding>(rayActor))
      castle = CastleManager::Instance()->GetLCastle(building->cityUid);
    // A castle with `bTransfer` set only shows a hint; no release event is sent for it.
    if (castle && castle->bTransfer) {
      LuaManager::Instance()->CallLuaFunc(
          "showHintTip", velk::LuaValueList{velk::LuaValue("bantotransfercastle")});
    } else if (castle) {
      SendEvent(LuaEventKey::ReleaseOnCastle, ArmId, castle->GetCastleId());
    }
  }
  if (IsMyself) SendEvent(LuaEventKey::ReleaseSelfLegion, ArmId);
  ClearLastClick();
  _bPress = false;
}

// The weak handles turn null when a target is gone, and a disabled target is not told. Both
// handles are dropped in any case.
void LArm::ClearLastClick() {
  if (LCastle* castle = _lastSelectCastleTarget.Get(); castle && castle->GetIsEnable())
    castle->SendMessage(int(GameDefine::MapMsg::SELECT_CASTLE), {false, ArmId});
  if (LArm* arm = _lasetSelectMonsterTarget.Get(); arm && arm->GetIsEnable())
    arm->SendMessage(int(GameDefine::ArmMsg::SELECT_TARGET), {false});
  _lastSelectCastleTarget.Reset();
  _lasetSelectMonsterTarget.Reset();
}

// Unlike ClearLastClick, this sends no message to the targets.
void LArm::ResetState() {
  _bPress = false;
  _lastSelectCastleTarget.Reset();
  _lasetSelectMonsterTarget.Reset();
}
