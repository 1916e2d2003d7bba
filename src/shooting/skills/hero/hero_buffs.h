// The buffs with behaviour of their own that heroes' and monsters' skills, bullets and passives
// put on characters: the four common kinds that a family without a class gets by its buff type
// (a death blast, a taunt aura, healing, damage over time) and the heroes' own (a shield, attack
// scaled by the crowd, a stacking mark, a periodic bonus hit, damage reduction by missing health,
// a distance bonus) with the armoured worm's confusion marker. The buff factory makes them by
// class key; the holder's buff table owns them. Effects belong to the effect manager: a buff
// hands its own back by handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "shooting/presentation/effect_entity.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/skills/base_buff_obj.h"

namespace Velk::UI {
class UImage;
}  // namespace Velk::UI

namespace Velk::ShootingGame {

/// A blast around the holder when the buff ends, by death, expiry or finish: radius a0,
/// damagePer a1, fixed damage a2, effect e0.
class VELK_REFLECT BuffDeathExplosion : public BaseBuffObj {
 public:
  void DoDestroy() override;
};

/// A taunt aura: enemies within a0 metres get the logic buff a1 and turn on the holder; those who
/// walk out lose it again.
class VELK_REFLECT BuffRidicule : public BaseBuffObj {
 public:
  void DoStart() override;
  void DoUpdate() override;
  void DoDestroy() override;

  /// The buff handed to the taunted, read from a1 on every update.
  int32_t configLogicBuffId = 0;
  /// How many enemies are taunted now.
  VELK_PROPERTY int32_t GetTauntedCount() const { return int32_t(_chastateList.size()); }

 private:
  EffectHandle _effect;
  std::vector<ChaLink> _chastateList;
};

/// A heal of a1 + a0 / 10000 of the HP limit: once when `tickTime` is 0, else on every tick.
class VELK_REFLECT BuffRestoreHP : public BaseBuffObj {
 public:
  void DoStart() override;
  void DoUpdate() override;

  int32_t restoreHPFixed = 0;
  /// In 1/10,000 of the HP limit.
  int32_t restoreHPPer = 0;

 private:
  void Heal();
};

/// Damage over time to the holder with the releaser's attributes: damagePer a0, fixed a1 per tick.
class VELK_REFLECT BuffSustainedDamage : public BaseBuffObj {
 public:
  void DoStart() override;
  void DoUpdate() override;
  void DoDestroy() override;

  int32_t damagePer = 0;
  int32_t fixedDamage = 0;

 private:
  std::vector<EffectHandle> _effects;
};

/// Carl's shield (a shield row): ends when the shield is used up, with a sound and an effect.
class VELK_REFLECT BuffCarlActive : public BaseBuffObj {
 public:
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/shoot_role5130_skill1_2";

  void DoStart() override;
  void DoUpdate() override;
  void DoDestroy() override;

  int32_t effect1 = 0;
  int32_t effect2 = 0;
  int32_t effect3 = 0;
};

/// Saclay's attack bonus, multiplied by the number of enemies within 3 m of the holder.
class VELK_REFLECT BuffSaclay : public BaseBuffObj {
 public:
  static constexpr float configLogicRadius1 = 3.0f;

  void DoStart() override;
  void DoUpdate() override;
  void DoDestroy() override;

  /// The count the bonus was last scaled by; -1 before the first update.
  int32_t lastCount = -1;

 private:
  std::vector<EffectHandle> _effect;
};

/// Gretel's mark: each re-application adds a stack, shown on the holder's health bar; one past
/// `maxStack` bursts, hurting every enemy within 1 m (the holder among them).
class VELK_REFLECT BuffGretel : public BaseBuffObj {
 public:
  VELK_NATIVE static inline const std::string burstEffectPath =
      "Models/Prefabs/gfx_0440_xhero_skill_bomb2";
  VELK_NATIVE static inline const std::string audioPath3 = "Audio/shoot_role0440_skill2_3";
  static constexpr float configEffectTime = 2.0f;
  static constexpr float configLogicRadius = 1.0f;

  ~BuffGretel() override;
  void DoStart() override;
  void UpdateStack(int32_t add) override;
  void DoDestroy() override;

  int32_t maxStack = 0;
  int32_t configDamagePer = 0;
  int32_t configFixedDamage = 0;

 private:
  void Burst();
  void ShowStack();

  velk::Weak<Velk::UI::UImage> _image;
};

/// Tissif's bonus: once each period of a1 / 10000 s, the holder's next hit gains a0 / 10000 of the
/// defender's HP limit.
class VELK_REFLECT BuffTissif : public BaseBuffObj {
 public:
  void DoStart() override;
  void DoUpdate() override;
  void OnHitAfter(DamageInfo* damageInfo, VELK_REF int32_t& value) override;

  float data1 = 0.0f;
  float data2 = 0.0f;
  bool flag = true;
  float lastTimeElapsed = 0.0f;
};

/// Thomas's damage reduction: a1 for each a0 / 10000 of missing health.
class VELK_REFLECT BuffThomas : public BaseBuffObj {
 public:
  void DoStart() override;
  void DoUpdate() override;

  float data1 = 0.0f;
  float data2 = 0.0f;
};

/// Honus's bonus: a hit gains min(distance to the defender x a0, 2000) to its `damagePer`. The
/// class table leaves the family to the buff-type fallback, so content does not get it by id.
class VELK_REFLECT BuffHonus : public BaseBuffObj {
 public:
  static constexpr float kMaxBonus = 2000.0f;

  void DoStart() override;
  void OnHitBefore(DamageInfo* damageInfo) override;

  float data1 = 0.0f;
};

/// The armoured worm's confusion marker: effects on the holder and, on the main player, the
/// scripts' confusion notice.
class VELK_REFLECT BuffGiantArmorWorm : public BaseBuffObj {
 public:
  void DoStart() override;
  void DoDestroy() override;

 private:
  EffectHandle _effect;
  bool _shownOnMainPlayer = false;
};

}  // namespace Velk::ShootingGame
