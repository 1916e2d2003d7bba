// The world facade's per-troop effects, the skills and buffs that the server reports, and the
// HUD's world-anchored followers.
#include "world/scene/facade/big_world_manager.h"

#include "battle/skills/skill_manager.h"
#include "ui/fx/hud_manager.h"
#include "world/troops/effect/arm_effect.h"
#include "world/troops/effect/arm_effect_manager.h"

using Velk::UI::HudManager;
using Velk::UI::UpdateHUDScreenPosGroup;

namespace {

// The entries of parms carry no names, so their order and types are set by each caller below and
// have to match what the effect of that type reads.
void ShowArmEffect(int64_t uid, ArmEffectType type, const std::string& path, float scale,
                   std::vector<ArmEffectParm> parms) {
  ArmEffectManager::Instance()->ShowArmEffect(uid, type, path, scale, std::move(parms));
}

}  // namespace

// The time goes first and the angle second, both widened to double, so that a parameter never
// arrives as a plain float.
void BigWorldManager::ShowCommonEffect(int64_t uid, const std::string& path, float sacle,
                                       float time, float angleY) {
  ShowArmEffect(uid, ArmEffectType::Common, path, sacle, {double(time), double(angleY)});
}

void BigWorldManager::ShowEnmyEffect(int64_t uid, const std::string& path, float sacle,
                                     float time) {
  ShowArmEffect(uid, ArmEffectType::EnmyEffect, path, sacle, {double(time)});
}

// The target uid stays an integer, because a double holds whole numbers exactly only up to 2^53.
// After it come the time, the troop's own offset and the target's offset, in that order.
void BigWorldManager::ShowArmLineEffect(int64_t uid, const std::string& path, float scale,
                                        int64_t tarUid, float time, velk::Vector3 mOffset,
                                        velk::Vector3 tarOffset) {
  ShowArmEffect(uid, ArmEffectType::LineEffect, path, scale,
                {tarUid, double(time), mOffset, tarOffset});
}

// This effect has no parameters, and its scale is fixed at 1.
void BigWorldManager::ShowArmPreEffect(int64_t uid, const std::string& path) {
  ShowArmEffect(uid, ArmEffectType::ArmPreObj, path, 1.0f, {});
}

// The map's y becomes the world's z: pos (3, 7) is passed as (3, 0, 7), after the closing time.
void BigWorldManager::SetNotMoveEffect(int64_t uid, const std::string& path, float closeTime,
                                       velk::Vector2 pos) {
  // The effect reads its ground point as a position whose height it takes from the troop.
  ShowArmEffect(uid, ArmEffectType::NotFollowPos, path, 1.0f,
                {double(closeTime), velk::Vector3(pos.x, 0.0f, pos.y)});
}

// The direction type is widened to int64_t, the same integer form that the line effect uses for
// its target uid.
void BigWorldManager::ShowArmyMoveDirEffect(int64_t uid, const std::string& path, float sacle,
                                            int32_t type) {
  ShowArmEffect(uid, ArmEffectType::MoveDir, path, sacle, {int64_t(type)});
}

// The uid and the path together pick the effect, so pass the same path that was used to show it.
void BigWorldManager::HideArmEffect(int64_t uid, const std::string& path, bool isIm) {
  ArmEffectManager::Instance()->Reveive(uid, path, isIm);
}

void BigWorldManager::UpdateBuff(int64_t uid, int32_t buffid) {
  SkillManager::Instance()->UpdateBuff(uid, buffid);
}

void BigWorldManager::UpdateSkill(int64_t uid, int32_t skillId, int32_t type,
                                  const std::vector<float>& args) {
  SkillManager::Instance()->UpdateSkill(uid, skillId, type, args);
}

UpdateHUDScreenPosGroup* BigWorldManager::GetHUDFollow() {
  return HudManager::Instance()->GetHUDFollow();
}

void BigWorldManager::RegisterHUDFollow(UpdateHUDScreenPosGroup* index) {
  HudManager::Instance()->RegisterHUDFollow(index);
}

// Registering takes the group itself but unregistering takes an integer index, so the pointer
// cannot be passed back here.
void BigWorldManager::UnRegisterHUDFollow(int64_t index) {
  HudManager::Instance()->UnRegisterHUDFollow(index);
}

void BigWorldManager::SetScaleFactory(velk::RectTransform* UIRoot, float x, float y) {
  HudManager::Instance()->SetScaleFactory(UIRoot, x, y);
}
