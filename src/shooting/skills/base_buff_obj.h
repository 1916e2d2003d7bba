// The base of every buff of the shooting mini-game: a timed or permanent effect on one character
// (changed attributes, a shield, lost permissions, or behaviour of its own class). A buff is made
// by `ShootBuffManager`, bound to its holder by `Init` and owned by the holder's buff table, which
// adds, steps and removes it (see `ChaState::AddBuff`).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "shooting/runtime/character/cha_control_state.h"
#include "shooting/skills/buff_info.h"

namespace Velk::ShootingGame {

class ChaState;
class DamageInfo;
class EffectHandle;
class PropertyInfo;

class VELK_REFLECT BaseBuffObj : public velk::Object {
 public:
  BaseBuffObj();
  ~BaseBuffObj() override;

  BuffInfo buffInfo;
  /// Seconds since the buff was added; drives the ticks.
  float timeElapsed = 0.0f;
  /// Seconds since the buff was added or last refreshed.
  float duration = 0.0f;
  int32_t stack = 1;
  /// Set until the holder has run `DoStart`.
  bool justStart = true;
  /// Set by a buff class to have the buff removed.
  bool isFinish = false;
  /// The permissions this buff leaves its holder; the holder ANDs those of all its buffs.
  ChaControlState controlState;
  /// Effects shown for the buff on its holder.
  VELK_NATIVE std::vector<EffectHandle> effectList;

  /// The character the buff is on, while it lives the life the buff was bound in.
  VELK_PROPERTY ChaState* GetCaster() const;
  VELK_PROPERTY void SetCaster(ChaState* caster);
  /// The character whose skill gave the buff, under the same rule; null if none.
  VELK_PROPERTY ChaState* GetReleaser() const;
  VELK_PROPERTY void SetReleaser(ChaState* releaser);
  /// The attributes this buff adds to its holder (with its `shield`); null for none.
  VELK_PROPERTY PropertyInfo* GetPropInfo() const;
  VELK_NATIVE void SetPropInfo(velk::Ref<PropertyInfo> prop);
  /// The handle of the looping sound that `DoStart` started; null for none.
  VELK_NATIVE velk::Ref<velk::Object> shootAudioSourceObj1;

  // The steps of the buff classes, in slot order.

  /// The buff begins. The base starts the looping sound of `audioPath`.
  virtual void DoStart();
  /// One tick.
  virtual void DoUpdate() {}
  /// The buff is removed. The base stops the looping sound.
  virtual void DoDestroy();
  /// The same id was added again while `maxStack` is above 1.
  virtual void UpdateStack(int32_t add) {}
  virtual void OnHitBefore(DamageInfo* damageInfo) {}
  virtual void OnBeHurtBefore(DamageInfo* damageInfo) {}
  /// The holder dealt damage of `value`, which the buff may change.
  virtual void OnHitAfter(DamageInfo* damageInfo, VELK_REF int32_t& value) {}
  /// The holder received damage of `value`, which the buff may change.
  virtual void OnBeHurtAfter(DamageInfo* damageInfo, VELK_REF int32_t& value) {}

  /// Binds the buff to its holder and builds its attributes and permissions. A configuration with
  /// fewer than two `args` is logged and leaves the buff inert and finished.
  void Init(ChaState* caster, const BuffInfo& info);
  /// A new buff of the same id with the same releaser and stack, not yet bound.
  velk::Ref<BaseBuffObj> Clone() const;

 private:
  velk::Weak<ChaState> _caster;
  int32_t _casterChaId = 0;
  velk::Weak<ChaState> _releaser;
  int32_t _releaserChaId = 0;
  velk::Ref<PropertyInfo> _propInfo;
  /// The use of the sound's handle this buff was given; a handle handed on since is not stopped.
  uint32_t _loopSoundStamp = 0;
};

}  // namespace Velk::ShootingGame
