// The owner of every castle on the big-world and small-world maps. A castle is a logic castle and a
// render castle from pools, keyed by the castle's 64-bit uid; the manager keeps the live pairs,
// records the tile each castle claims and blocks the map under it, deletes castles through a queue
// worked off a few per tick, purges idle pooled castles, answers picks and view queries, reports
// castles entering and leaving the view to the scripts, and runs the placing mode and the rescale
// of replacement models. A world module; the scripts reach it through the world facade.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/input/event_cast_handler.h"
#include "core/events/event_type.h"
#include "core/framework/manager_base.h"
#include "core/pool/actor_pool.h"
#include "core/pool/pool_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/base/routine.h"
#include "engine/math/vector3.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

class LActor;
class LCastle;
class RCastle;
class Task;

class CastleManager : public ModuleManager<CastleManager>, public IEventCastHandler {
 public:
  static constexpr float CHECK_DEADLINE_DELTIME = 10.0f;
  static constexpr float MAX_TREEACTOR_LIFE_TIME = 60.0f;
  /// Castles spawned or messaged per frame by the routines.
  static constexpr int kCastlesPerFrame = 5;
  /// Deletions performed per tick.
  static constexpr int kDeletionsPerTick = 6;
  /// Ids at and below this are special: no title, no placing arena, no tile record.
  static constexpr int64_t kSpecialIdLimit = 1000;

  struct DeleteCastleInfo {
    int64_t Uid = 0;
    /// The deletion happens while the camera is not the big-world camera.
    bool IsTempScene = false;
  };
  struct CastleCollisionInfo {
    std::string path;
    /// Arena size already multiplied by 4.
    int32_t scale = 0;
  };
  /// The arena of a castle type: circle or square, size (diameter or side) and model.
  struct ArenaInfo {
    bool circle = true;
    int32_t size = 0;
    std::string path;
  };
  enum class LodChangeStates : int32_t {
    None = 1,
    LeReplaceModel = 4,
    LeScaleReplaceModel = 5,
    LeMax = 6
  };
  using GetCastleViewHalfSizeDelegate = velk::Delegate<double(int castleType)>;

  LCastle* SpawnCastle(int64_t castleId, int32_t tabId, velk::Vector3 pos, bool isSelf,
                       int32_t castleType, velk::Transform* parent, float scale, float boxCollider,
                       float visiualRadius);
  LCastle* SpawnCastle(int64_t uid, int32_t tid, bool isSelf, int32_t castleType,
                       velk::Transform* parent, float scale, float scaleCollider);
  void DeleteCastle(int64_t uid, bool tempScene);
  void DeleteCastleImmediate();
  void ClearAllCastle();
  void ClearCachePool();
  LCastle* GetLCastle(int64_t uid) const;
  RCastle* GetRCastle(int64_t uid) const;
  const velk::OrderedMap<int64_t, velk::Ref<LCastle>>& GetAllCaslte() const {
    return _aliveLCastle;
  }
  velk::Vector3 GetCastleWorldPos(int64_t uid) const;
  void UpdateCastleBlock(velk::Vector3 pos, int64_t castleId, float visiualRadius);
  float GetCastleViewHalfSize(int32_t castleType) const;
  bool IsCastleInGameViewPort(int64_t uid) const;
  bool IsCastleInViewPort(int64_t castleUid) const;
  bool GameViewPortContainsCastle() const;
  float MinsqrDistanceInViewPort() const;
  velk::Ref<Task> EnterCastlePlaceModel(bool enter);
  velk::Ref<Task> RefreshCastleTitle();
  LodChangeStates GetCastleCityState() const { return citylodStates; }
  float CalReplaceScale(float fov, float fixOffset) const;
  float GetCurCastleReplaceScale(int32_t castleType) const;
  void SetBuildingHit(int64_t uid);
  void CreateRoot();
  velk::Transform* CastleRoot() const;
  velk::Transform* UnUserPool() const;

  // Placement arenas.
  void CacheCastleArenaConf();
  ArenaInfo GetPlaceCastleArena(int32_t castleType, int32_t tabId);
  int32_t GetPlacingCastleArena(int32_t castleType);
  bool CheckVaildArena(LCastle* dragCastle);
  bool CheckVaildArena(float x, float y, float z, float collisionSize, velk::Vector3& castlePos,
                       float& radius);

  // The world input's pick handler.
  bool OnCast(velk::SceneObject* hit, LActor*& logicActor) const override;
  bool OnCastArrar(const std::vector<velk::SceneObject*>& hits, std::vector<LActor*>& outList,
                   int& index, velk::Vector3 worldPos, bool rayCastAll) const override;

  void Tick(float deltaTime) override;
  void Update() override;

  /// Runs the view-change report (at most once per frame).
  void OnCameraViewChange(IMessage* message);
  void OnCameraLodChange(IMessage* message);
  void OnBeforeUnloadScene(IMessage* message);

  bool IsQueuedForDeletion(int64_t uid) const { return _waitDeteDic.Find(uid) != nullptr; }
  int AliveCount() const { return int(_aliveLCastle.Count()); }
  /// The tile the first castle claimed, or none.
  std::optional<int64_t> TileOwner(int32_t tileId) const;

  /// Placing mode: every castle shows its collision arena.
  bool bPlaceFortressModel = false;
  /// Detail level from which replacement models are rescaled ("lod_city_switch").
  float replaceModelLodLv = 0.0f;
  LodChangeStates citylodStates = LodChangeStates::LeMax;
  /// The camera controller's zoom rate from the last detail-level message.
  float curCameraFov = 0.0f;
  /// City expansion percentage, read by the building view when it scales buildings.
  float cityExpandProcess = 100.0f;

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<CastleManager>;
  CastleManager();

  void ProcessDeleteCastle();
  void PerformDelete(const DeleteCastleInfo& info);
  void ReportViewChange();
  velk::Routine RescaleRoutine();
  velk::Routine PlaceModelRoutine(bool enter);
  velk::Routine TitleRoutine();
  std::vector<int64_t> LiveUids() const { return _aliveLCastle.Keys(); }

  velk::Weak<velk::Transform> cacheUnUserPool;
  float _lastCheckDeadlineTime = 0.0f;
  ObjectPoolManager<LCastle> _lCastlePool{20};
  ActorPoolKeyManager<int> _rCastlePool{50};
  velk::OrderedMap<int64_t, velk::Ref<LCastle>> _aliveLCastle;
  velk::OrderedMap<int64_t, velk::Ref<RCastle>> _aliveRCastle;
  velk::Weak<velk::Transform> _rCastleRoot;
  velk::OrderedMap<int32_t, int64_t> _tileIdCastle;
  velk::OrderedMap<int64_t, DeleteCastleInfo> _waitDeteDic;
  GetCastleViewHalfSizeDelegate _getCastleViewHalfSizeHandler;
  int _lastViewChangeTime = -1;
  std::list<int64_t> castleViewChange;
  std::map<int32_t, std::vector<int32_t>> placeScastleArenaConf;
  std::map<int32_t, std::map<int32_t, CastleCollisionInfo>> placeBoxCastleArenaConf;
};
