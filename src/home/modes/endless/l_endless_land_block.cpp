/*
 * Holds a block's data and turns each change of legion, visibility or selection into a StateChange
 * message, after which the render half reads the new state back. A touch drag runs from the press
 * point through the manager's selection to a DragValid message and a move of the legion's troop.
 * Deselecting sends the troop and the marker home again. Reset and Disable clear the fields
 * without a message.
 */
#include "home/modes/endless/l_endless_land_block.h"

#include "common/camera/camera_manager.h"
#include "core/defines/game_define.h"
#include "core/utility/game_utility.h"
#include "home/modes/endless/endless_land_manager.h"
#include "ui/kit/u_input.h"
#include "world/scene/facade/big_world_manager.h"

namespace {

/// The ground under the finger; the origin when the ray meets no ground.
velk::Vector3 GroundUnderFinger() {
  const CameraManager* cameras = CameraManager::TryInstance();
  velk::Camera* camera = cameras ? cameras->GetCurCamera() : nullptr;
  if (!camera) return velk::Vector3();
  return GameUtility::ConvertScreenToTerrianPos(camera, UInput::Instance()->TapPosition(),
                                                GameDefine::TERRIAN_LAYER);
}

}  // namespace

void LEndlessLandBlock::MoveLegion(int64_t legionUid, velk::Vector3 position) {
  if (BigWorldManager* world = BigWorldManager::TryInstance()) {
    world->SetEndlessArmyPos(legionUid, position);
  }
}

void LEndlessLandBlock::Send(EndlessMsg message, const ActorMsgParams& ps) {
  SendMessage(static_cast<int>(message), ps);
}

void LEndlessLandBlock::SetData(int32_t posIndex, velk::Vector3 pos, bool isSelf) {
  _posIndex = posIndex;
  _isSelf = isSelf;
  _originPos = velk::Vector3(pos.x, 0.0f, pos.z);
  // The height is flattened to 0. A block at (10, 3, 20) is centred on (10, 0, 20) and covers x
  // from 7.5 to 12.5 and z from 17.5 to 22.5.
  _bounds = velk::Bounds(_originPos, velk::Vector3(kHalfSize * 2.0f, 0.0f, kHalfSize * 2.0f));
}

void LEndlessLandBlock::SetLegionId(int64_t legionUid) {
  _legionUid = legionUid;
  Send(EndlessMsg::StateChange, {});
}

void LEndlessLandBlock::SetVisible(bool visible) {
  // Visibility and selection share this one field, so showing or hiding a block replaces Select.
  _state = visible ? EndlessState::Normal : EndlessState::Hide;
  Send(EndlessMsg::StateChange, {});
}

bool LEndlessLandBlock::CheckPointInBounds(velk::Vector3 p) const {
  if (!_isSelf) return false;
  const velk::Vector3 centre = _bounds.center;
  return centre.x - kHalfSize <= p.x && p.x <= centre.x + kHalfSize &&
         centre.z - kHalfSize <= p.z && p.z <= centre.z + kHalfSize;
}

void LEndlessLandBlock::ChangeSelect(bool select) {
  _state = select ? EndlessState::Select : EndlessState::Normal;
  Send(EndlessMsg::StateChange, {});
  if (select || _legionUid < 1) return;
  // The dragged legion goes back onto its block.
  MoveLegion(_legionUid, GetCurPosition());
  // Sent after StateChange: the valid flag turns the selection marker green again, and the block's
  // own position brings it home and hides the add marker.
  Send(EndlessMsg::DragValid, {true, GetCurPosition()});
}

void LEndlessLandBlock::Reset() {
  _legionUid = 0;
  _state = EndlessState::Normal;
}

void LEndlessLandBlock::Enable() { LActor::Enable(); }

void LEndlessLandBlock::Disable() {
  LActor::Disable();
  _legionUid = 0;
  _posIndex = 0;
  _state = EndlessState::Normal;
}

bool LEndlessLandBlock::OnTouchBegin() {
  _lastDragingPos = GroundUnderFinger();
  return false;
}

bool LEndlessLandBlock::OnTouchDrag(float) {
  const velk::Vector3 p = GroundUnderFinger();
  // Measured from the press point on each call, as only OnTouchBegin writes it. A move of 0.08
  // units gives 0.0064 and is ignored; 0.12 gives 0.0144 and counts as a drag.
  if ((p - _lastDragingPos).SqrMagnitude() <= kDragStartSqr) return true;
  if (!_isSelf || UInput::Instance()->curTouchCount != 1) return false;
  EndlessLandManager::Instance()->ChangeBlockSelect(GetID());
  // The selection's event may have deleted this block.
  if (!isEnable || _legionUid == 0) return false;
  // ChangeBlockSelect returns early once this uid is selected, so later drag calls rely on this
  // line to keep the state at Select.
  _state = EndlessState::Select;
  const bool valid = EndlessLandManager::Instance()->CheckPointInBounds(p);
  Send(EndlessMsg::DragValid, {valid, p});
  MoveLegion(_legionUid, p);
  return true;
}
