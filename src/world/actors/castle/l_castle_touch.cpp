// A castle's answers to touches: the tap, the long drag from the player's own castle to a target
// (another castle, a troop or a spot of ground), and the placing drag of a castle being placed.
#include "common/camera/camera_manager.h"
#include "common/input/event_cast_handler.h"
#include "common/input/world_input_hooks.h"
#include "core/utility/game_utility.h"
#include "engine/base/log.h"
#include "render/shadow/shadow_mananger.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "ui/kit/u_input.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/arm_type.h"
#include "world/troops/arm/l_arm.h"

using Msg = GameDefine::MapMsg;

namespace {

// Drag delta on either axis past which a castle that is being placed, or cannot be long-dragged,
// no longer counts as pressed.
constexpr float kPressDragLimit = 0.1f;
// The looser limit for a castle that can be long-dragged but whose long drag has not begun.
constexpr float kLongDragLimit = 0.5f;
// A squared distance: the ground point at the screen centre may shift by less than 0.1 units
// during a tap.
constexpr float kTapCentreSqrLimit = 0.01f;
constexpr float kDragFlagPixels = 50.0f;
constexpr int kTargetRayEvery = 3;

int64_t Flag(bool value) { return value ? 1 : 0; }

/// The troop id of a logic arm (0 for another actor).
int64_t TroopId(LActor* actor) {
  auto* arm = velk::Cast<LArm>(actor);
  return arm ? arm->ArmId : 0;
}

/// World x or z in the scripts' units: times 1000, truncated.
int64_t ScriptUnits(float value) { return int64_t(value * 1000.0f); }

// Without an event manager the event is dropped silently.
void SendEvent(int32_t id, auto... values) {
  if (LuaEventManager* events = LuaEventManager::TryInstance())
    events->SendEventToLua(id, values...);
}

velk::Camera* CurrentCamera() {
  const CameraManager* cameras = CameraManager::TryInstance();
  return cameras ? cameras->GetCurCamera() : nullptr;
}

velk::Vector2 FingerPosition() { return UInput::Instance()->TapPosition(); }

/// The ground point under the finger.
velk::Vector3 TerrainUnderFinger() {
  velk::Camera* camera = CurrentCamera();
  if (!camera) return velk::Vector3::Zero();
  return GameUtility::ConvertScreenToTerrianPos(camera, FingerPosition(),
                                                GameDefine::TERRIAN_LAYER);
}

}  // namespace

bool LCastle::OnTouchBegin() {
  _bPress = true;
  longDragSendTips = false;
  // OnTouchEnd compares this point with the one at release to tell a tap from a touch that moved
  // the camera.
  _pressCamCenter = GameUtility::GetScreenCenterToTerrainPos();
  lastTapDownPos = FingerPosition();
  dragLegionTime = 0.0f;
  // PlaceDrag measures its first step from here, so the castle keeps its offset from the finger
  // and does not jump under it.
  lastDragingPos = TerrainUnderFinger();
  ArmManager* arms = ArmManager::TryInstance();
  // Asked once per touch; the answer then steers TimeCheckShowLongTouch and OnTouchDrag until the
  // next touch begins.
  isCastleCanLongDrag = arms && arms->GetIsCanDrag(GetCastleId(), false);
  if (bPlacing || !isCastleCanLongDrag) return false;
  isLongDrag = false;
  Send(Msg::SELECT_SELF_Long, {true});
  return false;
}

// Turns a held press into a long drag for the player's own castle. For another castle that could
// be dragged it cancels the press, so OnTouchEnd then does nothing; passing false cancels the
// press in the same way.
void LCastle::TimeCheckShowLongTouch(bool isShow) {
  if (!isShow) {
    _bPress = false;
    return;
  }
  if (GetIsSelf()) {
    isLongDrag = true;
    Send(Msg::Set_CanDelete, {false});
  } else if (isCastleCanLongDrag) {
    _bPress = false;
    isLongDrag = false;
  }
}

void LCastle::PlaceDrag(float deltaTime) {
  // The ground point is taken before the camera moves. When the camera then slides at the screen
  // edge, the next call sees the point under a resting finger shifted by that slide and carries
  // the castle along. A point going from (10, 0, 5) to (12, 0, 4) moves the castle by (2, 0, -1).
  const velk::Vector3 q = TerrainUnderFinger();
  MoveCameraAtEdge(deltaTime);
  SetCurPosition(GetCurPosition() + (q - lastDragingPos), false);
  lastDragingPos = q;
  CastleManager* manager = CastleManager::TryInstance();
  const bool valid = manager && manager->CheckVaildArena(this);
  if (valid != bPlacingVaild) {
    bPlacingVaild = valid;
    SendPlacingValidity(valid);
  }
  if (isDragEventEnable) SendEvent(LuaEventKey::CastleDrag, GetCastleId());
  ShadowMananger::Instance()->ForceUpdateShadowProxy(true);
}

// Handles three situations in turn: placing or undraggable castles, a press whose long drag has
// not begun, and the long drag itself. Returns true when the castle was placed along or a long
// drag was under way, and false otherwise.
bool LCastle::OnTouchDrag(float deltaTime) {
  UInput* input = UInput::Instance();
  const velk::Vector2 dragDelta = input->dragDelta;
  const int fingers = input->GetTouchCount();
  const bool dragged =
      std::abs(dragDelta.x) > kPressDragLimit || std::abs(dragDelta.y) > kPressDragLimit;
  if (bPlacing || !isCastleCanLongDrag) {
    if (_bPress && dragged) _bPress = false;
    if (!bPlacing) return false;
    PlaceDrag(deltaTime);
    return true;
  }
  if (!isLongDrag) {
    // A delta of (0.3, 0.2) keeps the press alive; (0.6, 0) ends it and takes back the long-press
    // message sent by OnTouchBegin.
    if (std::abs(dragDelta.x) > kLongDragLimit || std::abs(dragDelta.y) > kLongDragLimit) {
      _bPress = false;
      Send(Msg::SELECT_SELF_Long, {false});
    }
    return false;
  }
  // A second finger cancels the long drag. With _bPress cleared, OnTouchEnd sends no release event
  // for it.
  if (fingers > 1) {
    SendEvent(LuaEventKey::CancelDragLegion, GetCastleId());
    Send(Msg::SELECT_SELF_Long, {false});
    isLongDrag = false;
    _bPress = false;
    _lasetSelectMonsterTarget.Reset();
    _lastSelectCastleTarget.Reset();
    return true;
  }
  MoveCameraAtEdge(deltaTime);
  const velk::Vector2 finger = FingerPosition();
  // Time counts in calls where the finger is away from where it went down. With steps of 0.25 s
  // the hint goes out on the fourth such call, once per touch.
  if (!longDragSendTips && (finger - lastTapDownPos).SqrMagnitude() >= 1e-10f) {
    dragLegionTime += deltaTime;
    if (dragLegionTime >= _tipCancelTime) {
      longDragSendTips = true;
      SendEvent(LuaEventKey::ShowLongDragLegionTips);
    }
  }
  LActor* troop = nullptr;
  LCastle* castle = nullptr;
  // On calls that skip the ray this is true with both pointers null, so neither branch below runs
  // and the earlier target stays selected.
  if (CheckSelectTarget(troop, castle)) {
    if (castle == this) return true;
    if (troop && troop != _lasetSelectMonsterTarget.Get()) {
      ClearLastSelect();
      auto* arm = velk::Cast<LArm>(troop);
      // Gathering troops and the player's own are not taken as targets, though the earlier target
      // has already been cleared by then.
      if (arm && arm->AType != ArmType::Gather && !arm->IsMyself) {
        _lasetSelectMonsterTarget = troop;
        troop->SendMessage(int(GameDefine::ArmMsg::SELECT_TARGET), {true, GetCastleId()});
        SendEvent(LuaEventKey::SwitchEmptyTag, int64_t(0));
      }
    } else if (castle && castle != _lastSelectCastleTarget.Get()) {
      ClearLastSelect();
      _lastSelectCastleTarget = castle;
      castle->SendMessage(int(Msg::SELECT_CASTLE), {true, GetCastleId()});
    }
  } else {
    ClearLastSelect();
  }
  // A target fixes the drag's end to its own position and adds its id as a fourth value. Bare
  // ground sends the finger's spot as a server position without an id. ScriptUnits turns 12.3456
  // into 12345.
  if (LCastle* target = _lastSelectCastleTarget.Get()) {
    const velk::Vector3 p = target->GetCurPosition();
    midVector2 = {p.x, p.z};
    SendEvent(LuaEventKey::DragLegionToPos, GetCastleId(), ScriptUnits(p.x), ScriptUnits(p.z),
              target->GetCastleId());
  } else if (LActor* arm = _lasetSelectMonsterTarget.Get()) {
    const velk::Vector3 p = arm->GetCurPosition();
    midVector2 = {p.x, p.z};
    SendEvent(LuaEventKey::DragLegionToPos, GetCastleId(), ScriptUnits(p.x), ScriptUnits(p.z),
              TroopId(arm));
  } else {
    const velk::Vector2 server = GameUtility::ConverWorldToServerPos(TerrainUnderFinger());
    SendEvent(LuaEventKey::DragLegionToPos, GetCastleId(), ScriptUnits(server.x),
              ScriptUnits(server.y));
  }
  // The limit itself is not far: a finger 30 pixels across and 40 up has moved exactly 50, so the
  // flag stays 0.
  const bool far = (finger - lastTapDownPos).Magnitude() > kDragFlagPixels;
  const bool untargeted = !_lastSelectCastleTarget && !_lasetSelectMonsterTarget;
  SendEvent(LuaEventKey::SwitchEmptyTag, Flag(untargeted && far), GetCastleId());
  return true;
}

void LCastle::MoveCameraAtEdge(float deltaTime) {
  UInput* input = UInput::Instance();
  if (input->GetTouchCount() != 1 || !input->CheckDragScreenEdge()) return;
  WorldInput().MoveCameraToDir(deltaTime);
}

// Casts a ray on every third call, since the counter runs on across touches and is not reset. At
// most one of the two outputs is set. A false result means a ray found neither troop nor castle,
// or could not be cast, and makes OnTouchDrag clear its target.
bool LCastle::CheckSelectTarget(LActor*& troop, LCastle*& castle) {
  troop = nullptr;
  castle = nullptr;
  ++tempFrameCount;
  if (tempFrameCount % kTargetRayEvery != 0) return true;
  velk::Camera* camera = CurrentCamera();
  const WorldInputHooks& input = WorldInput();
  if (!camera || !input.Exists()) return false;
  LActor* hit = input.RayWorldGameActor(camera, FingerPosition(), false, nullptr);
  if (velk::Cast<LArm>(hit)) {
    troop = hit;
  } else {
    castle = velk::Cast<LCastle>(hit);
  }
  return troop || castle;
}

void LCastle::ClearLastSelect() {
  // A remembered target may have been destroyed or disabled since, so the message goes only to one
  // that still exists and is enabled. Both references are dropped in either case.
  if (LCastle* target = _lastSelectCastleTarget.Get(); target && target->GetIsEnable())
    target->SendMessage(int(Msg::SELECT_CASTLE), {false, GetCastleId()});
  if (LActor* arm = _lasetSelectMonsterTarget.Get(); arm && arm->GetIsEnable())
    arm->SendMessage(int(GameDefine::ArmMsg::SELECT_TARGET), {false});
  _lastSelectCastleTarget.Reset();
  _lasetSelectMonsterTarget.Reset();
}

void LCastle::OnTouchEnd(WorldRayTarget rayType, LActor* rayActor, velk::Vector3 clickPoint) {
  if (!_bPress) return;
  if (isLongDrag) {
    isLongDrag = false;
    Send(Msg::Set_CanDelete, {true});
    Send(Msg::SELECT_SELF_Long, {false});
    SendEvent(LuaEventKey::ReleaseSelfLegion, GetCastleId());
    if (rayType == WorldRayTarget::Terrian) {
      SendEvent(LuaEventKey::ReleaseOnTerrain, GetCastleId(), ScriptUnits(clickPoint.x),
                ScriptUnits(clickPoint.z));
    } else if (rayType == WorldRayTarget::WorldActor) {
      if (auto* castle = velk::Cast<LCastle>(rayActor)) {
        if (castle == this) return;
        if (castle->bTransfer) {
          if (LuaManager* lua = LuaManager::TryInstance())
            lua->CallLuaFunc("showHintTip", {velk::LuaValue("bantotransfercastle")});
        } else {
          SendEvent(LuaEventKey::ReleaseOnCastle, GetCastleId(), castle->GetCastleId());
        }
        // The castle under the release can differ from the remembered target, because the drag
        // casts its ray on every third call. It is deselected here, and ClearLastSelect deals with
        // the remembered one.
        castle->SendMessage(int(Msg::SELECT_CASTLE), {false, GetCastleId()});
      } else if (velk::Cast<LArm>(rayActor)) {
        SendEvent(LuaEventKey::ReleaseOnArmy, GetCastleId(), TroopId(rayActor));
      }
    }
    ClearLastSelect();
  } else {
    Send(Msg::SELECT_SELF_Long, {false});
    const velk::Vector3 centre = GameUtility::GetScreenCenterToTerrainPos();
    // A centre shift of (0.05, 0, 0.05) squares to 0.005 and is a tap; (0.1, 0, 0.05) squares to
    // 0.0125 and is not.
    if ((centre - _pressCamCenter).SqrMagnitude() < kTapCentreSqrLimit)
      SendEvent(LuaEventKey::ClickCastle, int64_t(GetCastleType()), Flag(GetIsSelf()),
                GetCastleId());
  }
  _bPress = false;
}
