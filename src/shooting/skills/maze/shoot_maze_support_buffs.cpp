/*
 * Runs the perks that feed power points to the holder and keep it alive, through four hooks:
 * Start, Update, BeHurtAfter and Destroy. Start copies the perk's arguments into its fields, and
 * the later hooks work from those fields. Perks that act once guard themselves with a flag that
 * drops when they have acted. Timed perks compare the whole seconds of the previous and the
 * present time. Healing and damage are mostly queued; only the heal at the end of a perk writes
 * the hit points directly.
 */
#include "shooting/skills/maze/shoot_maze_support_buffs.h"

#include <algorithm>
#include <cmath>

#include "engine/base/convert.h"

#include "engine/math/random.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_skill_manager.h"

namespace Velk::ShootingGame {

void ShootMazeBuff100400::Start() { data1 = Arg(0); }

void ShootMazeBuff100400::Update() {
  const ShootSkillManager* skills = ShootSkillManager::TryInstance();
  if (!flag || !skills) return;
  const auto cooling = std::count_if(skills->activeSkillList.begin(), skills->activeSkillList.end(),
                                     [](const auto& skill) { return skill && skill->CD > 0.0f; });
  // With none or several skills cooling the flag stays up, so the perk goes on waiting. Two skills
  // that start cooling in the same frame do not set it off until one of them is ready again.
  if (cooling != 1) return;
  ChangePower(data1);
  flag = false;
}

void ShootMazeBuff101300::Start() {
  data1 = Arg(0);
  data2 = Arg(1);
}

void ShootMazeBuff101300::BeHurtAfter(DamageInfo& damageInfo, int32_t& value) {
  if (damageInfo.isHeal || value < 1) return;
  // The upper bound is exclusive, so the roll is 0 to 9999: a data1 of 2500 wins on 0 to 2499, one
  // hit in four.
  if (velk::Random::Range(0, 10000) < data1) ChangePower(data2);
}

void ShootMazeBuff101700::Start() {
  data1 = Arg(0);
  ChangePower(data1);
}

void ShootMazeBuff101200::Start() {
  data1 = float(Arg(0));
  data2 = float(Arg(1) / 1000);  // NOLINT(bugprone-integer-division): whole seconds
  ChaState* holder = GetCaster();
  f = ShareOfLimit(*holder, data1);
  QueueDamage(nullptr, PropertyInfo::GetEmpty(), holder, f, 0.0f, EDamageType::Attack);
}

// A part is paid in the frame that crosses a whole second. With 100 paid and a data2 of 3, the
// crossings of 1, 2 and 3 heal 33 each; at the crossing of 4 the previous time is already past 3
// and nothing more is queued.
void ShootMazeBuff101200::Update() {
  // Below a second of regeneration nothing is paid back (and nothing divides by 0).
  if (std::trunc(lastTimeElapsed) < std::trunc(timeElapsed) && lastTimeElapsed < data2)
    QueueHeal(GetCaster(), velk::SaturateToInt<int32_t>(std::trunc(float(f) / data2)));
  lastTimeElapsed = timeElapsed;
}

void ShootMazeBuff101400::Start() {
  data1 = float(Arg(0));
  data2 = float(Arg(1) / 1000);  // NOLINT(bugprone-integer-division): whole seconds
  data3 = float(Arg(2));
}

void ShootMazeBuff101400::Update() {
  if (!flag) return;
  ChaState* holder = GetCaster();
  if (step == 0) {
    if (HpRatio(*holder) < data1 / 100.0) {
      step = 1;
      beginTime = timeElapsed;
      effect = EffectOn(effectId, holder);
    }
    // Healing begins in a later update, so the first heal comes a full second after beginTime.
    return;
  }
  const float t = timeElapsed - beginTime;
  // This stands before the end check so that the last second still counts: with a data2 of 3 the
  // frame that reaches 3 heals and then ends the effect, three heals in all.
  if (std::trunc(lastTime) < std::trunc(t)) QueueHeal(holder, ShareOfLimit(*holder, data3));
  if (t >= data2) {
    flag = false;
    effect.Close();
    effect.Clear();
  }
  lastTime = t;
}

// Covers a perk that is removed while it is still healing.
void ShootMazeBuff101400::Destroy() {
  effect.Close();
  effect.Clear();
}

void ShootMazeBuff101500::Start() { data1 = float(Arg(0)); }

void ShootMazeBuff101500::Destroy() {
  ChaState* holder = GetCaster();
  // A holder at 0 is left alone, so the end of the perk cannot bring back the dead.
  if (!holder || !holder->resource || holder->resource->hp < 1) return;
  const int64_t limit = HpLimit(*holder);
  // data1 is in 1/10000 of the limit: 1500 of a limit of 2000 gives 300, and a holder at 1900
  // stops at 2000. The 64-bit sum cannot overflow before it is cut to the limit.
  const int64_t gain = int64_t(std::trunc(double(data1) * double(limit) / 10000.0));
  holder->resource->hp = int32_t(std::min<int64_t>(holder->resource->hp + gain, limit));
}

void ShootMazeBuff101600::Start() {
  data1 = float(Arg(0));
  const CharacterManager* registry = CharacterManager::TryInstance();
  if (!registry) return;
  ChaState* weakest = nullptr;
  double lowest = 0.0;
  for (const velk::Ref<ChaState>& ally : registry->ourChars) {
    const int32_t kind = ally ? ally->characterInfo.chaType : 0;
    // Only the main player and team players compete for the heal; others in the list are passed
    // over.
    if (kind != int32_t(EChaType::MainPlayer) && kind != int32_t(EChaType::TeamPlayer)) continue;
    const double ratio = HpRatio(*ally);
    if (!weakest || ratio < lowest || lowest == 0.0) {
      weakest = ally.Get();
      lowest = ratio;
    }
  }
  if (weakest) QueueHeal(weakest, ShareOfLimit(*weakest, data1));
}

void ShootMazeBuff101900::Start() {
  data1 = Arg(0);
  data2 = float(Arg(1));
  MakeRecord();
}

void ShootMazeBuff101900::Update() {
  PropertyInfo* prop = GetPropInfo();
  // The first update decides about the shield, and from the second on the perk lasts only while
  // there is one. If the points fell short and the holder has no other shield, the perk therefore
  // ends at the second update.
  if (!flag) {
    if (prop->shield < 1) isFinish = true;
    return;
  }
  flag = false;
  if (PowerPoints() < data1) return;
  // Replaces the shield the holder had; it does not add to it.
  prop->shield = ShareOfLimit(*GetCaster(), data2);
  effect = EffectOn(effectId, GetCaster());
}

void ShootMazeBuff101900::Destroy() {
  effect.Close();
  effect.Clear();
}

void ShootMazeBuff102700::Start() {
  data1 = float(Arg(0));
  data2 = float(Arg(1));
}

void ShootMazeBuff102700::BeHurtAfter(DamageInfo& damageInfo, int32_t& value) {
  ChaState* holder = GetCaster();
  // A hit is deadly when it is at least the hit points left: at 120 points, 120 triggers the
  // rescue and 119 passes unchanged.
  if (!flag || damageInfo.isHeal || !holder->resource || value < holder->resource->hp) return;
  value = 0;
  QueueHeal(holder, ShareOfLimit(*holder, data1));
  holder->SetImmuneTime(data2 / 1000.0f);
  flag = false;
  EffectOn(effectId, holder);
}

}  // namespace Velk::ShootingGame
