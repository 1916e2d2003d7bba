// The attribute rebuild and the buffs of a character.
#include <cmath>
#include <vector>

#include "engine/base/convert.h"
#include "engine/scene/transform.h"
#include "shooting/presentation/effect_entity.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/buff_walk.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/base_skill_obj.h"

namespace Velk::ShootingGame {

namespace {

// Keeps a character's buffs and the attributes that follow from them. `buffs` maps a buff id to
// its object, and ids that share their hundreds form one family: 2301 and 2305 both give 2300.
// AddBuff and RemoveBuff change the table and then run AttrRecheck, which replaces `_prop` with a
// newly summed property set. UpdateSkillBuff advances the timers, runs ticks and collects ended
// buffs, which it removes once its walk is over.
int32_t FamilyOf(int32_t buffId) { return buffId / 100 * 100; }

}  // namespace

void ChaState::AttrRecheck() {
  // The old limit and flag must be read before `_prop` is replaced, because the steps at the end
  // compare against them.
  const int32_t oldLimit = _prop->GetHPLimit();
  const int32_t oldCannotBeSelected = _prop->cannotBeSelected;
  velk::Ref<PropertyInfo> effective = velk::MakeRef<PropertyInfo>();
  effective->Add(*_baseProp);
  for (const auto& entry : buffs) {
    if (!entry.value) continue;
    if (const PropertyInfo* bonus = entry.value->GetPropInfo()) effective->Add(*bonus);
  }
  // The ratio stays 1 outside the Enemy camp, and also for an enemy while there is no level
  // manager.
  float ratio = 1.0f;
  if (characterInfo.camp == int32_t(ECamp::Enemy)) {
    if (const ShootGameManager* level = ShootGameManager::TryInstance()) {
      ratio = level->DifficultyParam;
    }
  }
  effective->SetRatio(ratio);
  if (IsMainPlayer()) {
    for (const velk::Ref<PropertyInfo>& equip : _playerEquipProp) {
      if (equip) effective->Add(*equip);
    }
  }
  // A non-empty unlock list takes the place of the current weapon's properties; the two are never
  // summed.
  if (!_currUnlockWeaponPropertyList.empty()) {
    for (const velk::Ref<PropertyInfo>& grant : _currUnlockWeaponPropertyList) {
      if (grant) effective->Add(*grant);
    }
  } else if (const WeaponObj* weapon = GetCurrWeaponObj(false); weapon && weapon->weaponProp) {
    effective->AddWeaponProperty(int32_t(weapon->GetWeaponInfo()->gunType), *weapon->weaponProp);
  }
  _prop = effective;
  const int32_t newLimit = _prop->GetHPLimit();
  // Current HP keeps its share of the limit: 80 of 100 becomes 120 when the limit rises to 150. An
  // old limit below 1 gives no share to keep and would divide by zero, so HP is left alone.
  if (oldLimit >= 1 && newLimit != oldLimit) {
    const float share = float(newLimit) / float(oldLimit);
    resource->hp = velk::TruncToInt(share * float(resource->hp));
  }
  if (_prop->cannotBeSelected != oldCannotBeSelected) {
    if (ShootGameManager* level = ShootGameManager::TryInstance()) {
      level->UpdateHPShow(chaId, _prop->cannotBeSelected == 0);
    }
  }
}

// Looks at keys alone, so a buff that has not started yet counts here although GetBuffObj passes
// over it.
bool ChaState::HasBuff(int32_t buffId) const {
  const int32_t family = FamilyOf(buffId);
  for (const auto& entry : buffs) {
    if (FamilyOf(entry.key) == family) return true;
  }
  return false;
}

BaseBuffObj* ChaState::GetBuffObj(int32_t buffId) const {
  const int32_t family = FamilyOf(buffId);
  for (const auto& entry : buffs) {
    if (FamilyOf(entry.key) == family && entry.value && !entry.value->justStart) {
      return entry.value.Get();
    }
  }
  return nullptr;
}

bool ChaState::AddBuff(BaseBuffObj* buffObj) {
  if (!buffObj) throw velk::NullReferenceError("ChaState.AddBuff: no buff");
  // Holds the object for the whole call, including the paths that return without storing it.
  const velk::Ref<BaseBuffObj> added(buffObj);
  const int32_t id = buffObj->buffInfo.id;
  if (HasBuff(id)) {
    BaseBuffObj* held = GetBuffObj(id);
    // The family is present but its buff has not started, so the newcomer is refused.
    if (!held) return false;
    const int32_t heldId = held->buffInfo.id;
    if (heldId == id) {
      if (held->buffInfo.maxStack >= 2) held->UpdateStack(1);
      for (const EffectHandle& effect : held->effectList)
        effect.SetTimeElapsed(0.0f);
      // Only the lifetime clock restarts; `timeElapsed` runs on, so a refresh does not shift the
      // tick rhythm.
      held->duration = 0.0f;
      return false;
    }
    // Within a family the higher id wins: 2301 is refused while 2303 is held, whereas 2305 removes
    // 2303 and is then added by the repeated call.
    if (heldId > id) return false;
    RemoveBuff(heldId, true);
    return AddBuff(buffObj);
  }
  buffs.Set(id, added);
  // The exact type is compared, so an object of a derived buff class gets no effects from this
  // step.
  if (typeid(*buffObj) == typeid(BaseBuffObj)) {
    ShootEffectManager* effects = ShootEffectManager::TryInstance();
    velk::Transform* root = transform.Get();
    if (effects && root) {
      for (int32_t effectId : buffObj->buffInfo.effectId) {
        EffectHandle effect = effects->CreateEffect(effectId, this, root->GetRotation(), true);
        if (effect) buffObj->effectList.push_back(effect);
      }
    }
  }
  AttrRecheck();
  return true;
}

void ChaState::RemoveBuff(int32_t buffId, bool forceRemoveEffect) {
  velk::Ref<BaseBuffObj>* found = buffs.Find(buffId);
  if (!found || !*found) {
    if (found) buffs.Remove(buffId);
    return;
  }
  // A copy, not the table slot: DoDestroy may change the table, and the buff must outlive that.
  const velk::Ref<BaseBuffObj> buff = *found;
  // A handle of an effect recycled since does nothing, so another owner's effect is never ended.
  for (const EffectHandle& effect : buff->effectList) {
    EffectEntity* entity = effect.Get();
    // A negative lifetime marks an effect that ends with its buff; others play out unless removal
    // is forced.
    if (entity && (entity->GetLifeTime() < 0.0f || forceRemoveEffect)) entity->unUse = true;
  }
  buff->DoDestroy();
  // The destroy step may itself have removed or replaced the entry.
  if (velk::Ref<BaseBuffObj>* still = buffs.Find(buffId); still && *still == buff) {
    buffs.Remove(buffId);
  }
  AttrRecheck();
}

void ChaState::UpdateSkillBuff(float deltaTime) {
  for (const auto& entry : skills) {
    if (entry.value) entry.value->CD -= deltaTime;
  }
  std::vector<int32_t> removeList;
  int64_t shieldTotal = 0;
  for (const velk::Ref<BaseBuffObj>& buff : BuffWalk(buffs)) {
    const int32_t id = buff->buffInfo.id;
    // A buff that an earlier buff's step removed or replaced has left the table.
    const velk::Ref<BaseBuffObj>* current = buffs.Find(id);
    if (!current || *current != buff) continue;
    buff->timeElapsed += deltaTime;
    buff->duration += deltaTime;
    if (buff->justStart) {
      buff->DoStart();
      buff->justStart = false;
    }
    const float tick = buff->buffInfo.tickTime;
    if (buff->buffInfo.firestTick && tick == 0.0f) {
      buff->DoUpdate();
    } else if (tick > 0.0f) {
      const float now = buff->timeElapsed;
      // Fires when the step crosses a multiple of the tick. With tick 0.5, a 0.2 step ending at
      // 1.1 goes from 1.8 to 2.2 ticks, so 2 - 1 = 1 and DoUpdate runs, once at most per step.
      if (std::trunc(now / tick) - std::trunc((now - deltaTime) / tick) >= 1.0f) buff->DoUpdate();
    }
    const float lifetime = buff->buffInfo.duration;
    // A lifetime of zero or less never expires by time; death ends every buff reached.
    if ((lifetime > 0.0f && buff->duration >= lifetime) || buff->isFinish || IsDead) {
      removeList.push_back(id);
    }
    if (const PropertyInfo* prop = buff->GetPropInfo()) shieldTotal += prop->shield;
  }
  // Summed in 64 bits and clamped, so large shields saturate instead of wrapping.
  const int32_t shield = int32_t(std::clamp<int64_t>(shieldTotal, INT32_MIN, INT32_MAX));
  if (shield != _shield) {
    _shield = shield;
    SendHpChange();
  }
  for (int32_t id : removeList)
    RemoveBuff(id, IsDead);
  if (!removeList.empty()) AttrRecheck();
}

ChaControlState ChaState::GetControlState() const {
  ChaControlState state = ChaControlState::origin;
  for (const auto& entry : buffs) {
    if (entry.value) state = state + entry.value->controlState;
  }
  return state + timelineControlState;
}

}  // namespace Velk::ShootingGame
