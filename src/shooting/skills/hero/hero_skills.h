// The skills of the playable heroes: the button skills the player aims and releases (mines,
// shields, dashes, blinks, vortices, fields, bouncing shots, beams, zones, slams, aimed shots,
// delayed blasts), the skills a hero runs by itself (AI team buffs, a healing bolt, reactive
// shields, a stacking passive), and the two classes the skill factory picks by skill type: a
// passive that hands out its row's buffs and the tower placement. The skill manager makes them by
// class key and owns them while they run; effects belong to the effect manager and characters to
// theirs, so a skill keeps both by checked handles and ends cleanly when they have gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/presentation/effect_entity.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/hero/hero_skill_support.h"

namespace velk {
class Renderer;
}  // namespace velk

namespace Velk::ShootingGame {

class PropertyInfo;

/// Veronica's mine: thrown in an arc to the release point, it waits there until an enemy comes
/// within 2 m, then bursts for damage and a buff on everyone within 4 m.
class VELK_REFLECT SkillVeronicaActive : public BaseSkillObj {
 public:
  static constexpr float configLogicTime1 = 0.1f;
  VELK_NATIVE static inline const std::string configBindPointName = "LHand";
  static constexpr float configLogicSpeed = 10.0f;
  static constexpr float configLogicRadius1 = 2.0f;
  static constexpr float configLogicRadius2 = 4.0f;
  static constexpr float configEffectTime = 1.0f;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/shoot_role0200_skill1";

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;

  /// 0 walk-up, throw and flight; 1 armed mine; 2 burst.
  int32_t step = 0;
  int32_t configBuffId = 0;
  float configAnimDuration = 0.0f;

 private:
  void Throw();
  void Land();

  VELK_NATIVE velk::Ref<PropertyInfo> propertyInfo;
  float _landTime = -1.0f;
  EffectHandle _flight;
  EffectHandle _mine;
};

/// Veronica's AI skill: hands its row's buffs out through a passive made on the spot.
class VELK_REFLECT SkillVeronicaAI : public BaseSkillObj {
 public:
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/shoot_role0200_skill2";

  void DoStart() override;
};

/// Carl's shield for the weakest hero, or, under its maze upgrade, a scaled one for every hero.
class VELK_REFLECT SkillCarlActive : public BaseSkillObj {
 public:
  static constexpr float configLogicTime = 0.3f;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/shoot_role5130_skill1_1";

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override {}

  int32_t configBuffId = 0;
  float configAnimDuration = 0.0f;

 private:
  void Shield();
};

/// Emilia's double dash: out along the release direction, a turn, and back to where she began,
/// hitting each enemy at most once each way; immune throughout.
class VELK_REFLECT SkillEmilialActive : public BaseSkillObj {
 public:
  VELK_NATIVE static constexpr float kPhaseLengths[5] = {0.333f, 1.0f, 1.367f, 1.0f, 0.667f};
  static constexpr float speed = 12.0f;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;
  /// One hit of the dash, scaled by the maze upgrade, with its buff.
  void Damage(ChaState* target);

  /// 0 wind-up, 1 outward dash, 2 turn, 3 return dash, 4 recovery, 5 finished.
  int32_t step = 0;
  std::string configEffectPath1;
  std::string configEffectPath2;
  std::string configEffectPath3;
  int32_t configFixedDamage = 0;
  float configDamagePer = 0.0f;
  velk::Vector3 colliderBox{1.0f, 0.0f, 3.0f};
  float finalDamagePer = 1.0f;
  int32_t addBuffId = 0;
  velk::Vector3 originPosition;
  /// Characters hit in the current dash.
  std::vector<int32_t> chaIdList;

 private:
  void ChangePhase(int32_t nextStep, int32_t anim);
  void HitBox(velk::Vector3 pivot);
  void StopLoops();

  EffectHandle _effectEntity1;
  EffectHandle _effectEntity2;
  EffectHandle _effectEntity3;
  hero::LoopSound _loop1;
  hero::LoopSound _loop2;
};

/// Emilia's healing bolt to the main player once the player is down to half health.
class VELK_REFLECT SkillEmiliaAI : public BaseSkillObj {
 public:
  static constexpr float configAnimTime1 = 0.36f;
  static constexpr float configLogicSpeed = 20.0f;
  VELK_NATIVE static inline const std::string configBindPointName = "LHand";
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/shoot_role0410_skill2";

  bool MeetConditions() override;
  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;

 private:
  void Land();

  float _landTime = -1.0f;
  EffectHandle _flight;
};

/// Saclay vanishes, reappears beside the locked target for three hits, leaps back and fires two
/// shots at it.
class VELK_REFLECT SkillSaclayActive : public BaseSkillObj {
 public:
  static constexpr float configLogicTime1 = 0.167f;
  static constexpr float configLogicTime2 = 0.667f;
  static constexpr float configLogicTime3 = 2.034f;
  static constexpr float configLogicTime4 = 2.367f;
  VELK_NATIVE static constexpr float configLogicTime5[3] = {0.15f, 0.35f, 1.05f};
  VELK_NATIVE static constexpr float configLogicTime6[2] = {0.3f, 0.733f};
  static constexpr float configLogicTime7 = 0.33f;
  static constexpr float configLogicTime8 = 4.867f;
  static constexpr float bulletSpeed = 20.0f;

  ~SkillSaclayActive() override;
  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;

  /// 0 walk-up, 1 vanish, 2 strike, 3 wait, 4 leap back and shots.
  int32_t step = 0;
  velk::Vector3 oldPos;
  velk::Vector3 bulletTargetPos;

 private:
  void UpdateBullets(float deltaTime);
  void SetMeshShown(bool shown);

  bool _begun = false;
  float _targetRadius = 0.0f;
  std::vector<EffectHandle> _bulletEffectList;
  velk::Weak<velk::Renderer> _meshRenderer;
  bool _meshHidden = false;
};

/// Rosalind's vortex at the release point: it pulls enemies in for 3.5 s, then bursts.
class VELK_REFLECT SkillRosalindActive : public BaseSkillObj {
 public:
  static constexpr float configAnimDuration1 = 1.133f;
  static constexpr float configEffectDuration = 4.5f;
  static constexpr float configLogicTime = 3.5f;
  static constexpr float configLogicRadius = 2.5f;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/shoot_role0490_skill1";

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override {}

  /// 0 walk-up and pull, 1 pull after the animation, 2 finished.
  int32_t step = 0;
};

/// Li Yuanyuan's field: a hit at the release point, then 5 s in which enemies inside carry the
/// row's two buffs and lose them on leaving.
class VELK_REFLECT SkillLiYuanyuanActive : public BaseSkillObj {
 public:
  static constexpr float configLogicTime1 = 0.01f;
  static constexpr float configLogicTime2 = 1.4f;
  static constexpr float configLogicTime3 = 2.4f;
  static constexpr float configLogicDuration = 5.0f;
  static constexpr float configLogicRadius1 = 4.0f;
  static constexpr float configLogicRadius2 = 4.0f;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;

  /// 0 walk-up and cast, 1 field.
  int32_t step = 0;
  int32_t configBuffId1 = 0;
  int32_t configBuffId2 = 0;

 private:
  void Hold();

  EffectHandle _effect;
  hero::LoopSound _loop;
};

/// Li Yuanyuan's reactive shield: the first hit after each cooldown gives her (or, under the maze
/// upgrade, every hero) the row's buff.
class VELK_REFLECT SkillLiYuanyuanAI : public BaseSkillObj {
 public:
  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void OnBeHurtBefore(DamageInfo* damageInfo) override;

  int32_t configBuffId1 = 0;
};

/// Gretel's bouncing shot: it hits the locked target, jumps up to four times to enemies near the
/// last one for half damage, then bursts for full damage.
class VELK_REFLECT SkillGretelActive : public BaseSkillObj {
 public:
  static constexpr float configLogicTime1 = 0.3f;
  static constexpr float configLogicTime2 = 1.33f;
  static constexpr int32_t ejectionMaxTimes = 4;
  static constexpr float configSpeed = 10.0f;
  static constexpr float configLogicRadius1 = 6.0f;
  static constexpr float configLogicRadius2 = 2.5f;
  static constexpr float stayDuration = 0.2f;
  /// Closer than this to its target, the shot has arrived.
  static constexpr float kArriveDistance = 0.5f;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;
  /// The burst where the shot is, which ends the skill.
  void FinishDamage();
  /// A random enemy within 6 m of the last target, never the last of the candidates.
  ChaState* SearchNextTarget();

  /// 0 walk-up and launch, 1 flight, rests and finish.
  int32_t step = 0;
  int32_t configFixedDamage1 = 0;
  int32_t configFixedDamage2 = 0;
  int32_t configDamagePer1 = 0;
  int32_t configDamagePer2 = 0;
  int32_t currEjectionTimes = 0;
  bool isStay = false;
  float currStayDuration = 0.0f;

 private:
  void Launch();
  void Fly(ChaState& target, float deltaTime);

  VELK_NATIVE velk::Ref<PropertyInfo> propInfo;
  EffectHandle _effectEntity;
  /// Where the shot is, kept here too so that a shot without a view still flies.
  velk::Vector3 _shotPosition;
  velk::Quaternion _shotFacing;
  velk::Vector3 _lastTargetPos;
};

/// Gretel's passive: each normal attack she lands marks the defender with her stacking buff.
class VELK_REFLECT SkillGretelPassive : public BaseSkillObj {
 public:
  void DoStart() override;
  void OnHitBefore(DamageInfo* damageInfo) override;

  int32_t configBuffId1 = 0;
};

/// Leia's self-buff, lasting twice as long under its maze upgrade.
class VELK_REFLECT SkillLeiaActive : public BaseSkillObj {
 public:
  void DoStart() override;
};

/// Xavier's beam, fired by his first companion along its facing: 40 m long, 1.5 m wide.
class VELK_REFLECT SkillXavierActive : public BaseSkillObj {
 public:
  VELK_NATIVE static inline const std::string configEffectBindName1 = "Muzzle";
  VELK_NATIVE static inline const std::string configEffectBindName3 = "Body";
  static constexpr float configEffectLifeTime1 = 0.5f;
  static constexpr float configEffectLifeTime2 = 2.0f;
  static constexpr float configEffectLifeTime3 = 0.4f;
  static constexpr float configAnimDuration1 = 2.067f;
  static constexpr float configLogicTime = 0.5f;
  static constexpr float configLogicTime2 = 0.8f;
  VELK_NATIVE static constexpr float kBeamWidth = 1.5f;
  VELK_NATIVE static constexpr float kBeamLength = 40.0f;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/shoot_role0520_skill1";

  void DoStart() override;
  void DoUpdate(float deltaTime) override;

  /// The companion that fires.
  VELK_PROPERTY ChaState* GetReleaser() const { return _releaser.Get(); }

 private:
  ChaLink _releaser;
};

/// Tissif's zone at the release point: for 2 s every enemy inside gets the row's buff.
class VELK_REFLECT SkillTissifActive : public BaseSkillObj {
 public:
  static constexpr float configAnimDuration1 = 2.0f;
  static constexpr float configEffectDuration1 = 2.0f;
  static constexpr float configLogicTime1 = 0.667f;
  static constexpr float configLogicRadius1 = 4.0f;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/shoot_role0450_skill1";

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override {}

  /// 0 walk-up and cast, 1 zone.
  int32_t step = 0;
  int32_t configBuffId1 = 0;

 private:
  void Zone(float deltaTime);
};

/// Thomas's slam around himself: brief immunity, then damage and a buff within 2.5 m.
class VELK_REFLECT SkillThomasActive : public BaseSkillObj {
 public:
  static constexpr float configAnimDuration1 = 2.1f;
  static constexpr float configLogicTime1 = 0.0f;
  static constexpr float configLogicTime2 = 0.8f;
  static constexpr float configLogicTime3 = 1.0f;
  static constexpr float configLogicRadius1 = 2.5f;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/shoot_role0480_skill1";

  void DoStart() override;
  void DoUpdate(float deltaTime) override;

  /// 0 until the slam, 1 recovery.
  int32_t step = 0;
  int32_t buffId = 0;
};

/// Eagle's aimed shot: an aim line to the locked target for a second, then a fast bullet. A cast
/// cut short before the shot leaves gives the button its cooldown back.
class VELK_REFLECT SkillEagleActive : public BaseSkillObj {
 public:
  static constexpr float configLogicTime5 = 1.0f;
  static constexpr float configAnimDuration1 = 2.0f;
  static constexpr float bulletSpeed = 40.0f;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;

  /// 0 aim, 1 flight, 2 hit, waiting for the 2 s mark.
  int32_t step = 0;
  float bodyRadius = 0.0f;
  velk::Vector3 lockTargetPos;

 private:
  bool Aim(float previous);
  void FlyBullet(float deltaTime);
  void Refund();

  EffectHandle _effectLine;
  EffectHandle _effectBullet;
  velk::Vector3 _bulletPosition;
};

/// Eagle's AI skill: hands its row's buffs out through a passive made on the spot.
class VELK_REFLECT SkillEagleAI : public BaseSkillObj {
 public:
  void DoStart() override;
};

/// Honus's delayed blast at the release point.
class VELK_REFLECT SkillHonusActive : public BaseSkillObj {
 public:
  static constexpr float configLogicTime1 = 0.5f;
  static constexpr float configLogicTime2 = 3.5f;
  static constexpr float configAnimDuration1 = 1.0f;
  static constexpr float configEffectDuration1 = 3.2f;
  static constexpr float configEffectDuration2 = 2.2f;
  static constexpr float configLogicRadius1 = 3.0f;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/shoot_role5100_skill1";

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
};

/// Any passive row (and the AI team buffs): hands each of the row's buffs to the characters its
/// own row's target rule selects, now and, for lasting ones, as they appear.
class VELK_REFLECT SkillPassiveAddBuff : public BaseSkillObj {
 public:
  void DoStart() override;
};

/// Places the row's tower (`param1`) at the release point, always facing -135 degrees.
class VELK_REFLECT SkillTower : public BaseSkillObj {
 public:
  static constexpr float kTowerYaw = -135.0f;

  void DoStart() override;

  /// The tower placed, while it lives.
  VELK_PROPERTY ChaState* GetTower() const { return _tower.Get(); }

 private:
  ChaLink _tower;
};

}  // namespace Velk::ShootingGame
