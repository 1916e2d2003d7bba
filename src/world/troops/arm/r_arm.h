// The render half of a marching arm. It follows its logic arm's position, direction, scale, detail
// level and state through the render actor's callbacks, obeys the logic arm's numbered messages
// and draws the arm as soldier groups, one per formation id plus a trailing group for a weapon. It
// also plays the arm's march and battle sounds, sizes the arm's touch collider, shows the castle
// collision arena and the move effect, and answers the targeting queries of fights and effects.
// The arm manager's pool of its kind owns it; it owns its groups while they are in its list.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/defines/game_define.h"
#include "engine/base/inline_list.h"
#include "engine/math/bounds.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/anim_type.h"
#include "world/actors/base/r_actor.h"
#include "world/troops/arm/arm_config.h"
#include "world/troops/arm/arm_type.h"
#include "world/troops/arm/small_map.h"
#include "world/troops/soldier/walk_order_heap.h"

namespace velk {
class BoxCollider;
class MaterialPropertyBlock;
class MeshRenderer;
class SceneObject;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class EffectAudioActor;
enum class AudioGroup : int32_t;
class LArm;
class RArmGroup;
class RArmJobsLight;
class Soldier;

class VELK_REFLECT RArm : public RActor {
 public:
  RArm();
  RArm(int id, LActor* logicActor);
  ~RArm() override;

  /// Render arms of every kind come from the walk-order heap, so that the arms made one after
  /// another lie in the order that the arms' walks visit them.
  VELK_FROM_WALK_ORDER_HEAP;

  /// Once after the arm is taken from its pool and bound to its logic arm.
  void InitData();
  void Start() override;
  void Disable() override;
  void Destroy() override;
  void Tick(float deltaTime) override;
  void Update() override;

  void WorldTransformPositionChange(velk::Vector3 position) override;
  void WorldTransformScaleChange(float scale) override;
  void TransformDirChange(velk::Vector3 dir) override;
  void ProcessStateChange(int curState) override;
  VELK_NATIVE void OnReceiveMsg(int message, const ActorMsgParams& ps) override;
  void SetVisible(bool isVisible) override;

  virtual void RushBoxSize();
  /// Makes the soldiers again when the logic arm is created, not stealthed, in view and has
  /// formation ids.
  virtual void InitSoldier();
  virtual void GetForamtion();
  virtual void InitSoldierEnd() {}
  VELK_NATIVE virtual bool IsDynamicShowSoldier(const FormationGroupData* group) const;
  virtual void UpdateArmyBlood() {}
  /// Gives every group back (soldiers fading over `time` when above 0).
  virtual void DeleteGroup(float time);
  /// Deletes the soldiers and keeps the groups.
  virtual void DeleteSoldiers(float time);
  virtual void GoToWalk();
  virtual void GotoFightMove();
  virtual void SetStealth();
  virtual void SetUnStealth(bool show);
  virtual int32_t GetHeroId(int32_t heroIndex) const;

  VELK_NATIVE LArm* _lArm() const;
  VELK_PROPERTY velk::Vector3 GetPosition() const;
  VELK_PROPERTY velk::Vector3 GetSeverPos() const;
  VELK_PROPERTY int64_t GetArmId() const;
  VELK_PROPERTY VELK_NAME("_curRState") GameDefine::ArmRState Get_curRState() const {
    return _curRState;
  }
  VELK_NATIVE Format CurrFormat() const { return currFormat; }
  VELK_NATIVE velk::BoxCollider* BoxCollider() const;
  VELK_NATIVE const velk::Bounds& Bounds() const { return _bounds; }
  VELK_NATIVE float ArmRadius() const { return armRadius; }
  VELK_NATIVE int32_t ArmLayer() const { return armLayer; }
  VELK_NATIVE AnimType LastAnimType() const { return _lastAnimType; }
  VELK_NATIVE bool ShowCollisionArenaRequested() const { return bShowCollisionArena; }
  VELK_NATIVE const std::string& CurMoveEffectPath() const;

  velk::Vector3 GetDir() const;
  float GetSpeed() const;
  ArmType GetArmType() const;
  bool GetArmIsFighting() const;
  bool IsShowSoldier() const { return isInitSoldier; }
  bool IsChangeSoldierScale() const { return _isUpdateScale; }
  float GetSoldierScale() const { return _soldierScale; }
  /// The groups, as the scripts see them: a list of its own.
  std::vector<velk::Ref<RArmGroup>> GetArmGroup() const;
  /// The groups where the arm keeps them, for native readers.
  VELK_NATIVE std::span<const velk::Ref<RArmGroup>> Groups() const { return groupList; }
  velk::Vector2 GetCurrBloodPresent() const { return velk::Vector2::Zero(); }
  void SetTargetPos(velk::Vector3 pos);

  void ChangeStage(GameDefine::ArmRState stage);
  void GoToIdle();
  void GoToIdleAlert();
  void GotoFight();
  void GoToIdleAndTurn();

  void SetToAttack();
  void SetToEndAttack();
  void ChangeMainEnemy(int64_t old, int64_t newUid);
  void AddOrDeleteEnemy(bool isAdd, int64_t uid, bool isArm);
  void RushTargetToOther();
  int32_t GetTargetGroupId(velk::Vector3 pos) const;
  int32_t GetTargetRandomGroupId() const;
  /// A random soldier of the group, or null.
  Soldier* IsCanMakeEnmy(int32_t group) const;

  bool IsContainSoldierType(int32_t soldierType, bool isOnly);
  float IsContainSoldierMaxHeight();

  void PlayAllSoldierDeath();
  void PlayGroupAnimation(AnimType aType);
  void SetGroupAnimType();
  void SetArmPlayTimesIdle(bool play);
  void SetArmyAnimSpeed(float speed);
  void SetObjLayer(int32_t layer) { armLayer = layer; }
  bool OnCastByPos(velk::Vector3 pos) const;
  float GetFormatRadius() const;
  void ChangeFormation();

  void CheckPlayBattleSound();
  void CloseAllBattleSound();
  void CheckPlayRunSound();
  void CloseAllRunSound();
  bool CheckBoxShow() const;
  void ShowCastleCollisionArena(bool visible);
  void ShowCollisionState(bool vaild);
  void ShowMoveEffect();
  void ReceiveMoveEffect();
  void ChangeMoveEffect(const std::string& path);

  bool isPlayTimesIdle = false;
  float runSpeed = 1.0f;

 protected:
  void InitRootUI();
  void SpwanArms();
  void TickGroup(float deltaTime);
  void ChangeTickFight();
  void StealthToShow();
  /// The messages that rebuild the soldiers of the kinds that rebuild: formation data is read
  /// again and the soldiers are made anew.
  void RebuildSoldiers();
  /// The collider of the kinds that empty it at `Disable` and size it as the base otherwise.
  void RushBoxSizeUnlessDisabled();
  /// The formation data of every formation id; ids without data leave a null entry when
  /// `keepMissing`, else none.
  void FillFormations(bool keepMissing);
  /// The formation level the arm manager gives this arm's kind now.
  Format PendingLevel() const;
  /// The soldiers go at once and the level becomes `Disable`.
  void DropToDisable();
  void EmptyBox();
  /// Lets go of the logic arm held for `_lArm`, so that an idle arm keeps none alive.
  void ForgetLogicArm();
  void OnArenaLoaded(velk::Object* loaded);
  void ApplyArenaScale(float scale);
  void StartRoleSound(SmallMap<int32_t, velk::Weak<EffectAudioActor>>& sounds, AudioGroup group,
                      int32_t role, const std::string& path);

  /// The most groups an arm keeps inside itself: a stand group's three, and a weapon's.
  static constexpr uint32_t kInlineGroups = 4;

  velk::Weak<velk::BoxCollider> _boxCollider;
  /// Inside the arm, where the tick reads it with the arm's own state: a list block of its own
  /// cost every arm's tick a miss of its own.
  velk::InlineList<velk::Ref<RArmGroup>, kInlineGroups> groupList;
  // The logic arm as last read, and the handle it was read through. The tick asks for the logic
  // arm several times per arm; a weak read and a cast each time cost a lookup in the slot table.
  // The held reference keeps the memory valid, so a destroyed logic arm still reads as null.
  mutable velk::ObjectHandle _lArmHandle;
  mutable velk::Ref<LArm> _lArmCache;
  Format currFormat = Format::Normal;
  bool _isStealthCanShow = false;
  bool isChangePos = false;
  // Here with the other flags, in room the fields around them leave: the room at the arm's end
  // then takes a kind's own flag, and a player's arm fits a 576-byte block.
  bool bShowCollisionArena = false;
  GameDefine::ArmRState _curRState = GameDefine::ArmRState::NONE;
  bool _isUpdateScale = false;
  float _soldierScale = 1.0f;
  bool isInitSoldier = false;
  bool isUpdateDir = false;
  float tickStart = 0.0f;
  float tickAdd = 0.0f;
  velk::Weak<velk::Transform> castleArena;
  SmallMap<std::string, velk::Weak<velk::SceneObject>> _releaseGameObjs;
  SmallMap<std::string, velk::Ref<Velk::Res::AssetReference>> _releaseRef;
  velk::Ref<velk::MaterialPropertyBlock> arenaMPB;
  velk::Weak<velk::MeshRenderer> instancRenderer;
  /// Inside the arm: a stand group names three formations, whose list cost every arm a block.
  velk::InlineList<velk::Ref<FormationNewData>, 3> formatData;
  velk::Ref<RArmJobsLight> armJobsLight;
  int32_t _orginLayer = 0;
  int32_t armLayer = 0;
  /// Shared with the other arms and the arm effects that show the same path.
  std::shared_ptr<const std::string> _curMoveEffectPath;
  float armRadius = 0.0f;
  AnimType _lastAnimType = AnimType::None;
  velk::Bounds _bounds;
  SmallMap<int32_t, velk::Weak<EffectAudioActor>> playingFightSound;
  SmallMap<int32_t, velk::Weak<EffectAudioActor>> playingRunSound;
  // The arena scale asked for when the arena's load started.
  float _pendingArenaScale = 0.0f;
};
