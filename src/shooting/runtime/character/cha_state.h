// One character of a shooting level: the main player, a teammate, a tower, a monster or a boss. It
// holds the scripts' record, attributes and hit points, buffs, skills and weapons, its orders for
// movement and rotation and its links to the drawn model. The registry (`CharacterManager`)
// creates, pools, lists and updates characters; the AI drives them through the AI operations; the
// damage pipeline changes hit points through `ModResource`. A pooled element: a character lives
// several lives, each with a runtime id of its own (`chaId`), so a reference kept across frames is
// a `ChaLink`, which tests as null once the character has moved on to another life.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pool/pool_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/presentation/effect_entity.h"
#include "shooting/runtime/character/cha_control_state.h"
#include "shooting/runtime/character/character_info.h"
#include "shooting/runtime/character/property_info.h"

namespace velk {
class Animator;
class AnimatorController;
class AudioSource;
class MaterialPropertyBlock;
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class RenderEntity;

namespace Velk::ShootingGame {

class BaseBuffObj;
class BaseSkillObj;
class BulletLauncher;
class ChaState;
class UnitAnim;
class UnitBindManager;
class UnitMove;
class UnitRotate;
class WeaponInfo;
class WeaponObj;

/// A reference to one life of a character: null once the character is gone or was reused.
struct ChaLink {
  velk::Weak<ChaState> cha;
  int32_t chaId = 0;

  ChaLink() = default;
  ChaLink(const ChaState* character);
  /// The character while it still lives the life this link was taken in, else null.
  ChaState* Get() const;
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = ChaLink(); }
};

class VELK_REFLECT ChaState : public IPoolElement {
 public:
  using Callback = velk::Delegate<void()>;

  /// Follow distances: without and with an attack target; never changed.
  static constexpr float aiFollowInnerDistance = 1.0f;
  static constexpr float aiFollowOuterDistance = 2.0f;
  static constexpr float aiFollowInnerDistanceHasAttackTarget = 4.0f;
  static constexpr float aiFollowOuterDistanceHasAttackTarget = 7.0f;
  /// Seconds of the pause after a skill animation.
  static constexpr float kSkillInterval = 0.1f;
  /// Seconds `beAttacked` runs after a loss of hit points.
  static constexpr float kBeAttackedTime = 2.0f;

  ChaState();
  ~ChaState() override;

  /// Runtime id, unique within the run; a new one for every life.
  int32_t chaId = 0;
  /// Group of the map unit that spawned the character.
  int32_t unitGroupId = 0;
  /// The root object; the model hangs under it.
  velk::Weak<velk::Transform> transform;
  bool IsDead = false;
  bool IsFillingBullets = false;
  /// An animation-controller swap is loading.
  bool IsSwitchingWeapons = false;
  /// The model is being loaded.
  bool IsLoading = false;
  /// The model is attached.
  bool IsSetViewed = false;
  /// Permissions set by level scripts and skills.
  ChaControlState timelineControlState;
  CharacterInfo characterInfo;
  /// Current hit points.
  velk::Ref<ChaResource> resource;
  /// Seconds to the next roar.
  float roarInterval = 0.0f;
  /// Cool-down of target switching; counts down without a floor.
  float changeAttackTargetCD = 0.0f;
  /// Seconds since the last loss of hit points, counting down from 2.
  float beAttacked = 0.0f;
  /// Skills held, by skill id.
  velk::OrderedMap<int32_t, velk::Ref<BaseSkillObj>> skills;
  /// Buffs on the character, by buff id; at most one per family (id / 100 x 100).
  velk::OrderedMap<int32_t, velk::Ref<BaseBuffObj>> buffs;
  /// The birth effect while it plays.
  VELK_NATIVE EffectHandle bornEffect;
  /// Loop sounds: the reload loop and the walking loops (the audio manager's loop handles).
  VELK_NATIVE velk::Ref<IPoolElement> fillingBulletAudioSource;
  VELK_NATIVE velk::Ref<IPoolElement> moveForwardAudioSource;
  VELK_NATIVE velk::Ref<IPoolElement> moveBackAudioSource;
  /// The character's loads (model, weapon models, controllers), released by `Destroy`.
  VELK_NATIVE std::vector<velk::Ref<Velk::Res::AssetReference>> assetReferences;
  /// Companions made with the character; they die with it.
  VELK_NATIVE std::vector<ChaLink> subordinateList;
  /// AI kind set by level scripts; -1 for the record's.
  int32_t aiType = -1;
  /// Bit set of the teammate AI (`EAIState`).
  int32_t aiState = 0;
  /// Updated and driven by its AI; for the main player the automatic-battle switch.
  bool AIEnabled = true;
  /// When 1 or more, only members of that unit group are targeted.
  int32_t LockAttackGroupId = 0;
  velk::Vector3 followOffset;
  /// Candidate follow offsets, made on first use.
  std::vector<velk::Vector3> offsetPosList;
  velk::Vector3 autoBattleLastDir;
  bool autoBattleMoveLeft = false;
  bool autoBattleMoveBack = false;
  bool autoBattleMoveFront = false;
  int32_t autoBattleMoveToIndex = 0;
  /// Bind point of the current muzzle; "" until known.
  std::string muzzleBindPointName;

  // Life.

  /// Copies the record, keeps the base set; for a character in use also attributes, full hit
  /// points and birth.
  void Init(const CharacterInfo& chaInfo, PropertyInfo* baseProp, bool use);
  void SetBaseInfo(const CharacterInfo& chaInfo, PropertyInfo* baseProp);
  /// Hit points to the full limit, in a new resource.
  void InitResource();
  /// The main player's equipment sets; rebuilds attributes and fills hit points.
  void SetAdditionalProp(const std::vector<velk::Ref<PropertyInfo>>& list);
  void InitPhysics();
  void InitSkill();
  void InitSkill(const std::vector<int32_t>& skillIds);
  /// The first HP-bar notification.
  void InitBlood();
  /// Attaches the loaded model under the root; null is ignored.
  void SetView(velk::SceneObject* view);
  /// Makes a pooled character fresh for its next life.
  void Reset();
  /// Final release by the pool: shadow off, every load released.
  void Destroy() override;
  /// The per-frame step.
  void DoUpdate(float deltaTime);
  void Born();
  void BornDurationUpdate(float deltaTime);
  /// Created for use (placed and alive); false for a character made only to hold a record.
  bool IsUse() const { return _isUse; }

  // Queries.

  bool IsMainPlayer() const { return characterInfo.chaType == int32_t(EChaType::MainPlayer); }
  bool IsBorn() const { return _bornDuration <= 0.0f; }
  VELK_PROPERTY int32_t GetShield() const { return _shield > 0 ? _shield : 0; }
  /// The effective attribute set; a new set after each rebuild.
  VELK_PROPERTY PropertyInfo* GetProperty() const;
  VELK_PROPERTY PropertyInfo* GetBaseProp() const;
  bool IsCannotBeSelected() const;
  bool IsConfusion() const;

  // Attributes.

  /// Rebuilds the effective set from the base set, buffs, equipment and weapon.
  void AttrRecheck();

  // Hit points and death.

  /// Applies a change of hit points (negative: damage), adjusting `value` in place for shields
  /// and the damage cap.
  void ModResource(ChaResource* value, bool burning);
  /// Sets hit points with no clamp, notification or death test.
  void ForceChangeHP(int32_t hp);
  VELK_PROPERTY float GetImmuneTime() const { return _immuneTime; }
  /// 0 or less clears; a positive value never shortens the time left.
  VELK_PROPERTY void SetImmuneTime(float value);
  void Kill(bool hasRemoveAnim, bool ignoreResurrection);
  /// The corpse step.
  void DeathRemoveDurationUpdate(float deltaTime);
  bool IsBurningDeath() const { return _burningDeath; }
  float RemoveDuration() const { return _removeDuration; }

  // Buffs.

  /// A buff of the same family is held.
  bool HasBuff(int32_t buffId) const;
  /// The held buff of the same family that has started; null otherwise.
  BaseBuffObj* GetBuffObj(int32_t buffId) const;
  /// Adds, refreshes or replaces; true only when the buff went into the table.
  bool AddBuff(BaseBuffObj* buffObj);
  void RemoveBuff(int32_t buffId, bool forceRemoveEffect);
  /// Buffs and skill cool-downs.
  void UpdateSkillBuff(float deltaTime);

  // Weapons, attacking and reloading.

  WeaponObj* GetCurrWeaponObj(bool ignoreLightSaber) const;
  WeaponObj* GetWeaponInfoByIsCru(bool isCur) const;
  VELK_NATIVE const std::vector<velk::Ref<WeaponObj>>& GetWeaponList() const {
    return _currWeaponObjList;
  }
  int32_t GetCurrUseWeaponIdx() const { return _currUseWeaponIdx; }
  bool IsUseLightSaber() const { return _useLightSaber; }
  void AddWeapon(WeaponInfo* weaponInfo, PropertyInfo* weaponProp);
  void CollectWeapon(WeaponInfo* weaponInfo, PropertyInfo* weaponProp);
  void CollectWeapon(WeaponInfo* weaponInfo, PropertyInfo* weaponProp,
                     bool createCollectWeaponEvent);
  void SwitchWeapon(int32_t index, bool playerCall);
  /// The player's switch button; false while an unbreakable combo runs or when the other slot
  /// holds no weapon.
  bool SwitchWeapon();
  void SwitchLightsaber(bool useLightSaber, bool switchWeapon, bool pinchOff);
  void SwitchWeaponGO(const std::string& modelPath);
  void CheckTwoGun();
  /// A level-granted weapon set; the caller rebuilds the attributes afterwards.
  void AddUnlockWeaponPropertyIdList(PropertyInfo* property);
  void StartAttack();
  void CancelAttack(bool force);
  /// Called back by the bullet manager when it removes one of this character's launchers.
  void RemoveBulletLauncher(BulletLauncher* launcher);
  VELK_NATIVE const std::vector<velk::Ref<BulletLauncher>>& GetBulletLaunchers() const {
    return _bulletLauncherList;
  }
  bool IsAttacking() const { return !_bulletLauncherList.empty(); }
  bool IsInAttackInterval() const;
  bool IsMultistageAttacking() const;
  bool IsInPowerStorage() const;
  bool IsFirePose() const { return _firePoseDuration > 0.0f; }
  VELK_PROPERTY float GetAttackCD() const { return _attackCD; }
  VELK_PROPERTY void SetAttackCD(float value) { _attackCD = value; }
  void SetAttackTarget(ChaState* target);
  ChaState* GetAttackTarget() const;
  bool CheckCanAttack() const;
  void PassiveFillingBullets();
  float StartFillingBullets();
  void FinishFillingBullets();
  void DiscontinueFillingBullets();

  // Permissions, orders and looks.

  /// origin + every buff's permissions + `timelineControlState`.
  VELK_PROPERTY ChaControlState GetControlState() const;
  /// The turret node when there is one, else the root.
  VELK_PROPERTY velk::Transform* GetRotateNode() const;
  VELK_PROPERTY velk::Vector3 GetForward() const;
  velk::Transform* GetBindPointTRS(const std::string& key) const;
  void OrderMoveBy(velk::Vector3 move);
  void OrderRotateTo(float degree);
  void OrderEventMoveTo(velk::Vector3 targetPos, Callback callBack);
  void OrderSkillMoveTo(velk::Vector3 targetPos, float speed);
  void ClearSkillMoveTo();
  void OrderSkillRotateTo(float degree);
  void ClearSkillRotateTo() { _skillRotateToOrder = 0.0f; }
  void AddForceMove(const MovePreorder& movePreorder);
  void RotateToDir(velk::Vector3 dir, float duration, Callback cb);
  float RotateToOrder() const { return _rotateToOrder; }
  velk::Vector3 MoveByOrder() const { return _moveByOrder; }
  bool IsMoving() const { return _isMoving; }
  VELK_NATIVE const std::vector<MovePreorder>& ForceMoves() const { return _additionalMove; }
  void ForcedMoveAndRotate();

  void PlaySkillAnim(int32_t skillAnim);
  void StopSkill();
  VELK_PROPERTY bool GetIsSkilling() const { return _isSkilling; }
  /// Clearing it after a skill starts the 0.1 s skill pause.
  VELK_PROPERTY void SetIsSkilling(bool value);
  bool IsSkillIntervalCD() const { return _skillIntervalCD > 0.0f; }
  bool PlayEventAnim(const std::string& animName, bool b);
  void SwitchAnimControll(const std::string& path, Callback callBack);
  void ResetAnimControll();
  void SwitchWeaponAnim();
  void PauseAnim();
  void ResumeAnim();
  void InitRenderers();
  void ChangeSelectEffect(bool select);
  void ChangeTimeEffect(bool select);
  void SetAlpha(float alpha);
  void ResetMaterial();
  void FadeTo(float duration, Callback action);
  bool IsFadeToing() const { return isFadeToing; }
  void PlayEffect(int32_t effectId, velk::Vector3 offest, const std::string& audioPath);
  /// A hook for the scripts' shadows: does nothing unless patched.
  void SetShadowCasting(bool cast);

  VELK_NATIVE UnitMove* GetUnitMove() const;
  VELK_NATIVE UnitAnim* GetUnitAnim() const;
  VELK_NATIVE UnitRotate* GetUnitRotate() const;
  VELK_NATIVE UnitBindManager* GetBindManager() const;
  velk::Animator* GetAnimator() const;

  // AI operations.

  VELK_PROPERTY int32_t GetAIType() const;
  VELK_PROPERTY void SetAIType(int32_t value) { aiType = value; }
  void SetAIEnable(bool enable) { AIEnabled = enable; }
  bool AICheckIsDie() const { return IsDead; }
  bool AICheckIsInAttackInterval() const { return IsInAttackInterval(); }
  bool AIPlaySkill(BaseSkillObj* skillObj);
  void SetFollowTarget(ChaState* target);
  ChaState* GetFollowTarget() const;
  bool AICheckAttackTargetDistnace();
  bool AICheckFollowTargetStart() const;
  bool AICheckFollowTargetEnd() const;
  bool AICheckFollowAttackTargetEnd() const;
  void AIPlayDie();
  void AIPlayIdle();
  void AIPlayMoveToAttackTarget();
  void AIMoveTo(velk::Vector3 moveTo, bool cancelAttack);
  void AIPlayMoveToFollowTarget();
  /// One of 30 horizontal directions, uniformly, among those facing `position` (all for zero).
  velk::Vector3 GetRandomOffsetPos(velk::Vector3 position);

  /// Ground gap between two characters: horizontal centre distance minus both body radii.
  static float GroundGap(const ChaState& a, const ChaState& b);
  velk::Vector3 Position() const;

 private:
  friend class CharacterManager;

  void SynchronizedUnits();
  void UpdateMovement(float deltaTime);
  void UpdateRotation(float deltaTime);
  void UpdateAnimParams();
  void UpdateSounds(float deltaTime);
  void SendHpChange();
  void LoadWeaponModel(WeaponObj* weapon);
  void StopFillingSound();
  void ClearWeaponModels();
  float CurrentCycleTime() const;
  void CancelLaunchers(bool force);

  velk::Weak<velk::Transform> _rotateNode;
  velk::Weak<UnitMove> _unitMove;
  velk::Weak<UnitAnim> _unitAnim;
  velk::Weak<velk::Animator> _animator;
  velk::Weak<UnitRotate> _unitRotate;
  velk::Weak<UnitBindManager> _bindPoints;
  /// The navigation agent's state: the engine has no agent component, so the flag is the agent.
  bool _navMeshAgentEnabled = false;
  velk::Ref<PropertyInfo> _prop;
  velk::Ref<PropertyInfo> _baseProp;
  std::vector<velk::Ref<PropertyInfo>> _playerEquipProp;
  float _attackCD = 0.0f;
  float _firePoseDuration = 0.0f;
  float _bornDuration = 0.0f;
  float _removeDuration = 0.0f;
  float _immuneTime = 0.0f;
  float _currLifeTime = 0.0f;
  int32_t _currUseWeaponIdx = 0;
  ChaLink _attackTarget;
  bool _burningDeath = false;
  bool _isSkilling = false;
  float _skillIntervalCD = 0.0f;
  int32_t _shield = 0;

  bool _bEventControlMove = false;
  velk::Vector3 _eventMoveToOrder;
  Callback _eventMoveToCallBack;
  velk::Vector3 _skillMoveToOrder;
  float _skillMoveSpeed = 0.0f;
  float _skillRotateToOrder = 0.0f;
  float _rotateToOrder = 0.0f;
  velk::Vector3 _moveByOrder;
  std::vector<MovePreorder> _additionalMove;
  bool _isMoving = false;
  float _moveForwardShare = 0.0f;
  float _moveSideShare = 0.0f;

  bool _useLightSaber = false;
  velk::Ref<WeaponObj> _lightSaberObj;
  std::vector<velk::Ref<WeaponObj>> _currWeaponObjList;
  std::vector<velk::Ref<PropertyInfo>> _currUnlockWeaponPropertyList;
  velk::OrderedMap<std::string, velk::Weak<velk::SceneObject>> _weaponObjCacheDict;
  std::vector<velk::Ref<BulletLauncher>> _bulletLauncherList;
  velk::OrderedMap<std::string, velk::Ref<velk::AnimatorController>> _aniControllerDict;
  /// Bumped by every controller switch, so that a late load of an older switch does nothing.
  uint32_t _animSwitchStamp = 0;

  std::vector<velk::Ref<RenderEntity>> _objRenderes;
  velk::Ref<velk::MaterialPropertyBlock> _objMPB;
  velk::Color _selectColor{2.0f, 0.2f, 0.0f, 1.0f};
  bool _bSelect = false;
  bool _bTime = false;
  bool isFadeToing = false;
  /// The corpse's fade has begun.
  bool _corpseFadeStarted = false;

  ChaLink _followTarget;
  bool _isUse = false;
  /// Which registry list holds the character: 0 none, 1 ours, 2 enemies.
  int32_t _listSide = 0;
  /// Queued for removal from the registry's lists.
  bool _removePending = false;
  /// The creator's callback of this life, run when the model arrives.
  velk::Delegate<void(ChaState*)> _createCallback;
};

inline ChaLink::ChaLink(const ChaState* character)
    : cha(character), chaId(character ? character->chaId : 0) {}

inline ChaState* ChaLink::Get() const {
  ChaState* character = cha.Get();
  return character && character->chaId == chaId ? character : nullptr;
}

}  // namespace Velk::ShootingGame
