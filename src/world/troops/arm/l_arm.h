// The logic half of a marching arm. It holds the arm's identity, kind, formation and hero ids,
// turns a server path into a client path and places the arm on it by server time, keeps the arm's
// state, starts and ends fights, decides whether the arm and its HUD are in view, and handles the
// player's press, drag and release on an own arm. It drives its render arm only through numbered
// messages and the transform and state callbacks of the logic actor. The arm manager owns it (its
// pool while idle).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/l_actor.h"
#include "world/troops/arm/arm_type.h"
#include "world/troops/soldier/walk_order_heap.h"

class LCastle;

class VELK_REFLECT LArm : public LActor {
 public:
  LArm();

  /// Logic arms come from the walk-order heap, so that the arms made one after another lie in the
  /// order that the arms' walks visit them.
  VELK_FROM_WALK_ORDER_HEAP;

  /// The per-spawn reset.
  void InitData();
  void SetInitData(int64_t uid, bool isMySelf, ArmType armType, int32_t luaType);
  /// Formation ids, one per soldier group, and the stand group they come from.
  void SetArmData(const std::vector<int32_t>& formatId, int32_t formatGroupId);
  void SetSoldierTypeData(const std::vector<int32_t>& heroId);
  void SetWeaponID(int32_t id) { weaponID = id; }
  void SetStealth(bool stealth) { _isStealth = stealth; }
  void SetCreate(bool create) { _isCreate = create; }
  void SetSpeed(float speed) { Speed = speed; }
  /// The arm this one is alert against; enters the alert state unless fighting.
  void SetAlertUid(int64_t uid);
  void SetDeath();
  void SetArmRange(float w, float h, velk::Vector3 offset);

  void InitArmPos(velk::Vector3 position);
  void CheckShowArmAndHud();
  bool IsArmInCameraIn();

  /// Follows a server path: points (x, z) in world units, speed in units per second, begin and
  /// total time in server milliseconds.
  void Move(const std::vector<velk::Vector2>& points, float speed, double beginTime,
            double totalTime);
  /// Makes the client path; true when the server path was taken unchanged.
  bool ConvertToClientPath(const std::vector<velk::Vector2>& points, VELK_REF float& speed);
  void ArmyJumpToPos(velk::Vector2 point);
  /// The place on the path after `passTime` seconds of it (the arm's own height kept).
  velk::Vector3 CheckPathPoint(float deltaTime, float passTime);
  /// The number of whole segments in `passTime`; `passTime` keeps the time into the next one.
  int32_t CheckPathIndex(VELK_REF float& passTime);
  void CheckToIdle();
  double GetArmyServerTime();
  velk::Vector3 GetEndPos() const;

  void StartFight();
  void EndFight();
  void ChangeMainFight(int64_t oldUid, int64_t newUid);
  void AddOrDeleteFight(bool isAdd, int64_t uid, bool isArm);
  void UpdateBlood(int32_t blood);

  void JumpTouchBegin();
  bool OnTouchBegin() override;
  bool OnTouchDrag(float deltaTime) override;
  void OnTouchEnd(WorldRayTarget rayType, LActor* rayActor, velk::Vector3 clickPoint) override;
  bool CheckSelectTarget(VELK_OUT LActor*& target);
  void ClearLastClick();
  void ResetState() override;

  void Tick(float deltaTime) override;
  void SetCurPosition(velk::Vector3 pos, bool isLogic) override;

  VELK_PROPERTY const std::vector<velk::Vector3>& GetCurClientPath() const { return _pathPoints; }
  VELK_PROPERTY VELK_NAME("armGroupNum") int32_t GetarmGroupNum() const {
    return int32_t(formatID.size());
  }
  VELK_PROPERTY bool GetBSoldierDataChange() const { return bSoldierDataChange; }
  VELK_PROPERTY void SetBSoldierDataChange(bool value) { bSoldierDataChange = value; }
  VELK_NATIVE const std::vector<float>& PathTimes() const { return _pathTimes; }
  VELK_NATIVE int32_t PathIndex() const { return _pathIndex; }
  VELK_NATIVE float BeginPassTime() const { return _beginPassTime; }
  VELK_NATIVE LArm* SelectedTargetArm() const { return _lasetSelectMonsterTarget.Get(); }

  bool isInFighting = false;
  bool isShowSolider = false;
  bool isShowArmHUD = false;
  ArmType AType = ArmType::NONE;
  velk::Rect rectRange;

 private:
  int32_t tickCount = 0;
  int32_t _pathIndex = 0;
  float _beginPassTime = 0.0f;
  velk::Vector3 __offset;
  double _marchClientBeginTime = 0.0;
  std::vector<velk::Vector3> _pathPoints;
  std::vector<float> _pathTimes;

 public:
  bool IsMyself = false;
  float Speed = 0.0f;
  int64_t ArmId = 0;
  int32_t luaArmType = 0;
  float collisionSize = 0.0f;
  std::vector<int32_t> formatID;
  int32_t formatGroupId = 0;
  std::vector<int32_t> heroID;
  bool isFightEndTurn = false;
  int32_t weaponID = -1;
  bool _isStealth = false;
  bool _isCreate = false;
  bool isDeath = false;
  int32_t castIndex = 0;
  int64_t alertUid = 0;

 private:
  /// The render arm reads the direction again.
  void TransformDirChangeCallBack();
  bool IsWalking() const;
  void DragReport();

  double _beginTime = 0.0;
  float _tipCancelTime = 1.0f;
  int32_t sendLuaFrameLimit = 1;
  bool _bPress = false;
  bool longDragSendTips = false;
  velk::Vector2 lastTapDownPos;
  float dragLegionTime = 0.0f;
  int32_t lastSendLuaFrameCount = 0;
  int32_t tempFrameCount = 0;
  velk::Weak<LArm> _lasetSelectMonsterTarget;
  velk::Weak<LCastle> _lastSelectCastleTarget;
  bool bSoldierDataChange = false;
  velk::Vector2 midVector2;
};
