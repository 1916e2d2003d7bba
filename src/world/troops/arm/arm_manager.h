// The owner of every marching arm of the world map. An arm is a logic arm and a render arm of its
// kind; the manager pools both halves, starts at most four render arms a frame, applies queued
// deletions, ticks every arm, derives each kind's formation level from the camera's detail level,
// scales the soldiers with the camera and answers the world input's ray casts. A world module,
// registered by the world scenes after the soldier manager.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/input/event_cast_handler.h"
#include "core/framework/manager_base.h"
#include "core/pool/actor_pool.h"
#include "core/pool/pool_base.h"
#include "core/pool/slot_map.h"
#include "engine/base/delegate.h"
#include "engine/base/ordered_map.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/troops/arm/arm_type.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

class IMessage;
class LActor;
class LArm;
class RArm;
class RArmGroup;

class VELK_REFLECT ArmManager : public ModuleManager<ArmManager>, public IEventCastHandler {
 public:
  /// A render arm made and not yet started.
  struct SpawnArmData {
    velk::Ref<RArm> SpawnRArm;
  };
  using HandleCanDragDelegate = velk::Delegate<bool(int64_t uid, bool isArm)>;
  using SimpleModeDelegate = velk::Delegate<void(bool isEnter)>;

  void Start() override;
  /// Reads the scripts' arm settings and registers with the detail levels.
  void Init();
  void Destroy() override;
  void Tick(float deltaTime) override;
  void Update() override;

  /// Spawns an arm with the formations of stand group `formatGroupId`; a live uid gives its arm
  /// back unchanged and cancels its queued deletion.
  LArm* SpwanArm(int64_t uid, velk::Vector3 position, ArmType armType, int32_t formatGroupId,
                 bool isMySelf, velk::Vector2 dir, bool isStealth,
                 const std::vector<int32_t>& heroId, int32_t weaponID);
  /// The same without heroes and weapon; a group id below 1 gives no formations.
  LArm* SpwanArmByForamt(int64_t uid, velk::Vector3 position, ArmType armType,
                         int32_t formatGroupId, bool isMySelf, velk::Vector2 dir, bool isStealth);
  /// Takes a render arm of the kind from its pool; null for kinds without one.
  velk::Ref<RArm> GetNewArm(ArmType armType);
  void UpdateArm(int64_t uid, const std::vector<int32_t>& formatIds, int32_t formatID,
                 const std::vector<int32_t>& heroid, int32_t weaponID);
  void DeleteArm(int64_t uid);
  void DeleteArmAtOnce(int64_t uid);
  void DeletaAllArm();
  void DestroyAllArm();
  void MoveArmy(int64_t uid, const std::vector<velk::Vector2>& points, float speed,
                double beginTime, double totalTime);
  void StopArmy(int64_t uid, velk::Vector2 point, float speed);
  void ArmyJumpToPos(int64_t uid, velk::Vector2 point);
  void UpdateArmyBlood(int64_t uid, int32_t blood);
  void SetArmScale(float scale);
  void SetArmLayer(int64_t uid, int32_t layer);
  void DeleteArmSoldier(int64_t uid);
  void ChangeToDeathStatue(int64_t uid, const std::string& formatID,
                           const std::vector<int32_t>& heroid);
  void PlayAllSoldierDeath(int64_t uid);
  void EnterArmyCollisionModel(bool enter);
  /// True when no arm overlaps the castle's footprint; every arm is told its own answer.
  bool CheckIntersectWithCastle(velk::Vector3 castlePos, float castleSize);
  /// The placement arena of a castle type: its scale and model path.
  bool GetPlaceArmArena(int32_t castleType, int32_t tabId, VELK_OUT int32_t& scale,
                        VELK_OUT std::string& path);
  void SetToSimple(bool isSimp);

  LArm* GetArmy(int64_t uid) const;
  RArm* GetRArmy(int64_t uid) const;
  velk::Vector3 GetArmPos(int64_t uid) const;
  /// Every live logic arm by uid.
  std::map<int64_t, LArm*> GetAllLarm() const;
  bool IsArmShowHud(int64_t uid) const;
  /// Whether the rectangle (x min, z min, width, height) lies in the camera's view.
  bool IsArmInCamera(const velk::Rect& rect) const;
  Format GetArmCurrForamtLevel(ArmType armType) const;
  int32_t GetDisbaleLodLevel() const { return _lodArmId[0]; }
  float GetSoliderShowTime() const { return soldierShowTime; }
  float GetSoliderHideTime() const { return soldierHideTime; }
  velk::Color GetLodModelColor(bool isMyself) const { return lodColor[isMyself ? 0 : 1]; }
  /// The soldier stand of index `idx` on the stand grid.
  velk::Vector3 GetPosWithId(int32_t idx) const;
  velk::Ref<RArmGroup> GetRarmGroup();
  void ReceiveRarmGroup(RArmGroup* group);
  velk::Transform* GetArmRoot() const;
  bool GetIsCanDrag(int64_t uid, bool isArm);
  bool IsShowAudio() const;
  bool IsBuildStage() const { return !isWorldStage; }

  /// The world input's hooks: the arm whose drawn object was hit.
  bool OnCast(velk::SceneObject* go, VELK_OUT LActor*& actor) const override;
  bool OnCastByPos(velk::Vector3 pos, VELK_OUT LActor*& actor) const;
  bool OnCastArrar(const std::vector<velk::SceneObject*>& gos, VELK_OUT std::vector<LActor*>& list,
                   VELK_REF int& index, velk::Vector3 worldPos, bool bRayCastAll) const override;

  /// The detail levels' scale callback.
  void RushScale(float scale);
  /// The detail levels' replace callback, with the replacement's target name.
  void OnLodChange(const std::string& replaceTargetName);
  /// `curCameraFov` is the camera's height fraction of the event. A bus listener: its payload
  /// type has no script form.
  VELK_NATIVE void OnCameraLodChange(IMessage* message);
  VELK_NATIVE void OnCameraViewChange(IMessage* message);
  VELK_NATIVE void UnLoadSceneClearArmy(IMessage* message);
  /// The camera's detail level entered: the formation level of every kind again.
  VELK_NATIVE void EnterLod(int32_t lodId);
  /// The scale of the far-zoom replacement model at a camera height fraction: 0.7 to 4.7.
  float CalReplaceScale(float curFovVal) const;
  void DebugShowArmyDetail(const std::string& uid);

  VELK_PROPERTY VELK_NAME("lodScale") float GetlodScale() const { return lodScale; }
  VELK_NATIVE size_t DelaySpawnCount() const { return _delayRArms.Count(); }
  /// Moves on whenever the set of live render arms changes, and when a manager is made or ends:
  /// a render arm looked up by uid stays the answer until then.
  VELK_NATIVE static uint64_t AliveArmsStamp() { return s_aliveArmsStamp; }
  VELK_NATIVE bool IsDeleteQueued(int64_t uid) const { return _deleteHash.Contains(uid); }
  VELK_NATIVE void SetConfiguration(const std::array<int32_t, 3>& lodArmId,
                                    int32_t formationLodestLevel, int32_t formationLodLevel);

  std::string _lodModelPath;
  int32_t defautArmLayer = 0;
  bool isWorldStage = true;
  bool isSimple = false;

  VELK_NATIVE static constexpr int32_t Span = 1;
  VELK_NATIVE static constexpr int32_t Size = 12;
  VELK_NATIVE static constexpr float PointSpan = 0.1f;

 private:
  friend class ManagerBase<ArmManager>;
  ArmManager();
  ~ArmManager() override;

  bool InnerSpwanArm(int64_t uid, ArmType armType, velk::Ref<LArm>& larm, velk::Ref<RArm>& rarm,
                     const std::vector<int32_t>& armFormationId, int32_t formatGroupId,
                     bool isMySelf, const std::vector<int32_t>* hero);
  void PlaceSpawned(LArm* larm, RArm* rarm, int64_t uid, velk::Vector3 position, velk::Vector2 dir,
                    bool isStealth);
  static void AliveArmsChanged() { ++s_aliveArmsStamp; }
  void CaculateCurrType();
  void ProcessDelayDelete();
  void ProcessDelaySpawn();
  void InnerDeleteArm(int64_t uid);
  void CreatCheckPlaceFort(LArm* arm);
  void CacheCastleArenaConf();
  bool CheckArmIntersect(LArm* arm, velk::Vector3 castlePos, float castleSize);
  void ReadScriptConfiguration(int32_t& scaleLevels);

  velk::Weak<velk::SceneObject> _rArmRoot;
  std::unique_ptr<ObjectPoolManager<LArm>> _lArmPool;
  std::unique_ptr<ActorPoolKeyManager<ArmType>> _armPool;
  // Slot maps walk in the order of the ordered maps, at a third of their bytes an arm.
  velk::SlotMap<int64_t, velk::Ref<LArm>> _aliveMyLArm;
  velk::SlotMap<int64_t, velk::Ref<LArm>> _aliveLArm;
  velk::SlotMap<int64_t, velk::Ref<RArm>> _aliveRArm;
  inline static uint64_t s_aliveArmsStamp = 1;
  velk::OrderedSet<int64_t> _deleteHash;
  std::array<velk::Color, 2> lodColor{velk::Color(0.0f, 1.0f, 0.2f, 1.0f),
                                      velk::Color(1.0f, 1.0f, 1.0f, 1.0f)};
  std::unique_ptr<ObjectPoolManager<RArmGroup>> _armGroupPool;
  // A slot map, as the live arms: the same order as an ordered map, without its nodes and spares,
  // which a burst of spawns left behind, empty, for as long as the manager lived.
  velk::SlotMap<int64_t, SpawnArmData> _delayRArms;
  bool bPlaceFortressModel = false;
  HandleCanDragDelegate FunHandleArmDragEvent;
  std::array<int32_t, 3> _lodArmId{0, 0, 0};
  int32_t formationLodest = 0;
  int32_t formationLod = 0;
  float soldierShowTime = 0.0f;
  float soldierHideTime = 0.0f;
  std::vector<int32_t> _lodRegisterScale;
  std::vector<int32_t> _lodRegisterLod;
  float soldierScale = 1.0f;
  bool _isNeedToUpdateScale = false;
  bool isNeedChangeLod = false;
  bool isNeedChangeFog = false;
  bool isNeedChangeView = false;
  int32_t currLod = -1;
  std::map<ArmType, Format> typeFormat;
  float curCameraFov = 0.0f;
  float lodScale = 0.0f;
  SimpleModeDelegate _simpleModeFun;
  std::map<int32_t, std::vector<int32_t>> _placeScastleArenaConf;
};
