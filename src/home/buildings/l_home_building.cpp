/*
 * Turns script calls on a home building into numbered messages with positional arguments, which
 * RHomeBuilding::OnReceiveMsg unpacks in the same order. In the other direction, the render half
 * calls SetModelLoadFinish once its model stands, which runs the stored listener. A touch goes
 * from OnTouchBegin, which stores the press, to OnTouchEnd, which measures the movement since then
 * and sends a tap to Lua.
 */
#include "home/buildings/l_home_building.h"

#include "common/input/event_cast_handler.h"
#include "core/defines/game_define.h"
#include "engine/base/error.h"
#include "script/lua_event_manager.h"
#include "ui/kit/u_input.h"
#include "world/actors/base/anim_type.h"

LHomeBuilding::LHomeBuilding() = default;

void LHomeBuilding::PlayModelSkill(const std::string& path, velk::Vector3 scale,
                                   velk::Vector3 offset, velk::Quaternion modelRotation,
                                   int32_t skillIndex) {
  // The index is widened because the receiver reads integers as 64-bit and narrows them itself.
  SendMessage(kMsgModelSkill,
              {true, path, scale, offset, modelRotation, static_cast<int64_t>(skillIndex)});
}

void LHomeBuilding::StopModelSkill(const std::string& path) {
  SendMessage(kMsgModelSkill, {false, path});
}

void LHomeBuilding::PlayEffect(const std::string& path, velk::Vector3 scale, velk::Vector3 offset,
                               velk::Quaternion gfxRotation) {
  SendMessage(kMsgEffect, {true, path, scale, offset, gfxRotation});
}

void LHomeBuilding::StopEffect(const std::string& path) { SendMessage(kMsgEffect, {false, path}); }

void LHomeBuilding::SetPlayTimesIdle(bool play) { SendMessage(kMsgPlayTimesIdle, {play}); }

void LHomeBuilding::BakePlayAnimation(int32_t animType) {
  // The value picks a clip of the model's list.
  if (animType < 0 || animType >= int32_t(AnimType::AnimEnd)) {
    throw velk::ArgumentError("LHomeBuilding.BakePlayAnimation: " + std::to_string(animType) +
                              " is no animation");
  }
  SendMessage(kMsgBakeAnimation, {static_cast<int64_t>(animType)});
}

void LHomeBuilding::AddModelLoadListener(ModelCallback modelCb) {
  if (bModelLoad) {
    if (modelCb) modelCb(true, true);
    return;
  }
  OnModelLoadResult = std::move(modelCb);
}

void LHomeBuilding::SetModelLoadFinish() {
  // Set before the call, so a listener that adds another gets that one called at once. The stored
  // listener is kept and runs again when a changed model has loaded.
  bModelLoad = true;
  // A copy: the listener may replace itself.
  const ModelCallback listener = OnModelLoadResult;
  if (listener) listener(true, true);
}

void LHomeBuilding::SetVisible(bool visible) {}

void LHomeBuilding::Enable() { LActor::Enable(); }

void LHomeBuilding::Disable() { LActor::Disable(); }

bool LHomeBuilding::OnTouchBegin() {
  begainTouchPos = UInput::Instance()->curTouchPos;
  return false;
}

bool LHomeBuilding::OnTouchDrag(float deltaTime) { return false; }

void LHomeBuilding::OnTouchEnd(WorldRayTarget rayType, LActor* rayActor, velk::Vector3 clickPoint) {
  LActor::OnTouchEnd(rayType, rayActor, clickPoint);
  const float moved = (UInput::Instance()->curTouchPos - begainTouchPos).Magnitude();
  // A release exactly at the bias already counts as a drag.
  if (moved >= GameDefine::ClickCityBias()) return;
  if (LuaEventManager* events = LuaEventManager::TryInstance())
    events->SendEventToLua(kTapEvent, static_cast<int64_t>(GetID()));
}
