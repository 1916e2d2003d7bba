// The shared part of the roguelike upgrades, the buffs that a roguelike run puts on the main
// player: the level (the buff's stack) and its configuration row from the scripts, the four
// modifier upgrades that scale a weapon's numbers, and the update frame that reloads on a modifier
// change and otherwise steps the member with the time it measured itself. Also the parts the
// weapons share: the cool-down and burst cycle, per-unit hit cool-downs, a kept enemy search,
// reused effects and loop sounds. The holder's buff table owns every member.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/presentation/effect_entity.h"
#include "shooting/runtime/combat/damage_info.h"
#include "shooting/skills/base_buff_obj.h"

namespace Velk::ShootingGame {

class ChaState;
struct Shape;

/// One level's row of a member's configuration, read by position with every read checked.
class RogueConfigRow {
 public:
  /// The numbers the script function gives for `level`; none, logged, when it gives no array of
  /// at least `count` numbers.
  static std::optional<RogueConfigRow> Fetch(const std::string& function, int32_t level,
                                             size_t count);
  explicit RogueConfigRow(std::vector<double> values) : _values(std::move(values)) {}

  /// The nearest integer, halves to even.
  int32_t Int(size_t index) const;
  float Float(size_t index) const;
  /// A time given in milliseconds, in seconds.
  float Seconds(size_t index) const { return Float(index) / 1000.0f; }
  size_t Count() const { return _values.size(); }

 private:
  std::vector<double> _values;
};

/// The modifier upgrades that weapon members read when they load.
enum class RogueModifier : uint8_t { ReduceCD, AddDuration, AddRange, AddSpeed };

/// A looping sound a member started; a source handed on to another use since is left alone.
class RogueLoopSound {
 public:
  bool IsPlaying() const { return bool(_source); }
  void Start(const std::string& path);
  void Stop();

 private:
  velk::Ref<velk::Object> _source;
  uint32_t _stamp = 0;
};

/// Units a weapon hit lately, by runtime id, with the seconds left before each may be hit again
/// (`cacheEnemys` and `damageTimeList`, parallel).
class RogueHitCooldowns {
 public:
  /// Every countdown -= dt.
  void Tick(float dt);
  /// Forgets the units whose countdown is at or below 0 (`inclusive`) or below 0.
  void DropExpired(bool inclusive);
  /// Whether `chaId` may be hit now; if so it is armed with `cooldown`. A listed unit is hit again
  /// only with `rearm` and a countdown at or below 0.
  bool TryHit(int32_t chaId, float cooldown, bool rearm);
  void Clear();
  size_t Count() const { return cacheEnemys.size(); }

 private:
  std::vector<int32_t> cacheEnemys;
  std::vector<float> damageTimeList;
};

class VELK_REFLECT ShootRoguelikeBuffBase : public BaseBuffObj {
 public:
  ~ShootRoguelikeBuffBase() override;

  void DoStart() override;
  /// The family frame: a reload when a watched modifier changed, else the member's step.
  void DoUpdate() override;
  /// The level rises by `add`, up to the row's `maxStack`, and the member reloads.
  void UpdateStack(int32_t add) override;
  /// Loads the configuration of the current level, then re-initialises the member.
  void ReloadBuff();
  /// True, once, when a watched modifier's level changed since the last look.
  bool CheckNeedUpdateBuff();
  /// The member's configuration row for `level`; false (logged, the member inert) without one.
  bool LoadConfig(int32_t level);

  /// A member without a usable configuration row does nothing until a reload reads one.
  VELK_PROPERTY bool GetIsInert() const { return _inert; }

  /// `timeElapsed` at the previous step.
  VELK_FIELD float lastTimeElapsed = 0.0f;
  /// The stack of each modifier at the last reload.
  VELK_FIELD int32_t _has302001Level = 0;
  VELK_FIELD int32_t _has302201Level = 0;
  VELK_FIELD int32_t _has302601Level = 0;
  VELK_FIELD int32_t _has302701Level = 0;

  /// The script function that gives the member's configuration by level.
  VELK_PROPERTY const std::string& GetConfigFunction() const { return _configFunction; }

 protected:
  /// `configFunction`: the member's configuration function, which gives at least `configCount`
  /// values a level.
  ShootRoguelikeBuffBase(std::string configFunction, size_t configCount,
                         std::initializer_list<RogueModifier> watched);

  /// Reads a checked row (of at least the member's count of values) and applies the modifiers.
  virtual void ApplyConfig(const RogueConfigRow& row) = 0;
  /// The member's own re-initialisation after a load.
  virtual void AfterReload() {}
  /// One update with this update's step; false keeps the clock, so the next step covers both.
  virtual bool Step(float dt) { return true; }

  /// The factor of a modifier on the holder (started ones only); none when absent.
  std::optional<float> Modifier(RogueModifier which) const;
  float CooldownFactor() const;
  float DurationFactor() const;
  /// 1 + `addRange`, or none.
  std::optional<float> RangeFactor() const;
  float SpeedFactor() const;

  /// Queues a hit booked under this buff's id in the roguelike damage statistics.
  void Hit(ChaState* target, EDamageType type, bool withProperty, int32_t fixedDamage,
           float damagePer);
  /// The selectable enemies whose body meets `shape` placed at `pivot` turned by `degree`, in list
  /// order: the rule of the registry's target search, over the enemies as the step's first search
  /// read them, into a list the buff keeps, so that a warm frame allocates nothing. Valid until the
  /// next search.
  const std::vector<ChaState*>& SearchEnemies(const Shape& shape, velk::Vector3 pivot,
                                              float degree = 0.0f);
  /// The boss among `found`, else a random one, else a random point of the square of side 2 x
  /// `radius` around the holder.
  velk::Vector3 PickStrikePoint(const std::vector<ChaState*>& found, float radius) const;

  /// Entry `index` of `list`, moved to `position`; made (or made again after it was recycled)
  /// when it is missing. The returned entity may be null when the effect has no record.
  EffectEntity* ReuseEffect(std::vector<EffectHandle>& list, size_t index, int32_t effectId,
                            velk::Vector3 position,
                            velk::Quaternion rotation = velk::Quaternion::Identity());
  EffectHandle MakeEffect(int32_t effectId, velk::Vector3 position,
                          velk::Quaternion rotation = velk::Quaternion::Identity()) const;
  /// An effect that follows `unit`.
  EffectHandle MakeEffectOn(int32_t effectId, ChaState* unit) const;
  static void PlaceEffect(const EffectHandle& effect, velk::Vector3 position);
  static void ShowEffect(const EffectHandle& effect, bool visible);
  static void ScaleEffect(const EffectHandle& effect, float scale);
  static velk::Vector3 EffectPosition(const EffectHandle& effect);
  static void PlaySoundOnce(const std::string& path);

  /// The holder's position; the origin without a holder.
  velk::Vector3 HolderPosition() const;
  /// The holder's facing.
  velk::Vector3 HolderForward() const;
  /// The level camera's forward direction, the holder's facing without one.
  velk::Vector3 CameraForward() const;

  /// `v` turned by `degrees` about the vertical axis: a positive angle takes +z towards +x.
  static velk::Vector3 Turn(velk::Vector3 v, float degrees);
  /// The horizontal part of `v`, normalised; zero when its length is 0.00001 or less.
  static velk::Vector3 FlatDirection(velk::Vector3 v);
  /// The yaw of a horizontal direction, in [0, 360).
  static float Yaw(velk::Vector3 direction);

 private:
  int32_t& LevelField(RogueModifier which);

  /// A selectable enemy as the searches of one step see it.
  struct Candidate {
    ChaState* unit;
    velk::Vector3 position;
    float radius;
  };

  std::string _configFunction;
  size_t _configCount;
  std::vector<RogueModifier> _watched;
  bool _inert = false;
  /// The enemies read once a step: nobody moves while the holder's buffs step.
  std::vector<Candidate> _candidates;
  /// The ground box around every candidate's body: a shape that lies beyond it meets nobody,
  /// which is where most of a far-flying weapon's shapes lie.
  float _candidatesMinX = 0.0f;
  float _candidatesMaxX = 0.0f;
  float _candidatesMinZ = 0.0f;
  float _candidatesMaxZ = 0.0f;
  bool _candidatesFresh = false;
  std::vector<ChaState*> _found;
};

/// A weapon with a cool-down between bursts of shots.
class VELK_REFLECT ShootRoguelikeBurstBuff : public ShootRoguelikeBuffBase {
 public:
  /// 0 waits for the cool-down, 1 fires a burst.
  VELK_FIELD int32_t step = 0;
  VELK_FIELD float currCD = 0.0f;
  VELK_FIELD float currDuration = 0.0f;
  /// Seconds from the end of one burst to the start of the next.
  VELK_FIELD float _cd = 0.0f;
  VELK_FIELD int32_t _num = 0;
  /// Seconds between two shots of a burst.
  VELK_FIELD float _interval = 0.0f;

 protected:
  using ShootRoguelikeBuffBase::ShootRoguelikeBuffBase;

  /// A reload starts a fresh burst at the next update.
  void AfterReload() override;
  /// In step 0: starts a burst when the cool-down is over (true), else counts it down.
  bool StartBurstIfReady(float dt);
  /// Calls `fire(i)` for every shot i of the burst whose moment falls in this update's window.
  template <class F>
  void FireDueShots(float dt, F&& fire) const {
    for (int32_t i = 0; i < _num; ++i) {
      const float moment = _interval * float(i);
      if (moment >= currDuration && moment - currDuration <= dt) fire(i);
    }
  }
};

}  // namespace Velk::ShootingGame
