// The per-level manager of the shooting game. The scripts hand it the level record; it loads the
// level's map object, map and event configuration and navigation data, wakes the other per-level
// managers in a fixed order, creates the heroes, waits for every preload and then runs all the
// level's managers once a frame in a fixed order (none ticks itself). It keeps the level clock,
// detects and reports a defeat, pauses and resumes, and tears the level down; victory is the map
// events' and the scripts' to decide. A singleton component on its own persistent object; each
// level loads into a fresh one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/lua/lua_value.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/runtime/level/shoot_level_info.h"

namespace velk {
class Camera;
class NavMeshData;
class SceneObject;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace Velk::ShootingGame {

class BaseSkillObj;
class ChaState;
class DamageVerify;
class MapInfo;
class ShootTaskObj;

class VELK_REFLECT ShootGameManager : public MonoSingleton<ShootGameManager> {
 public:
  ShootGameManager();
  ~ShootGameManager() override;

  /// Starts loading a level from the scripts' level record.
  void LoadMapInfo(const velk::LuaValue& table);
  /// The same from a record already converted (the table's "auto" in `isAuto`).
  VELK_NATIVE void LoadMapInfo(const ShootLevelInfo& info);
  /// Script event 10003, then the teardown, then the ambient sound stops.
  void EndLevel();
  /// Destroys every per-level manager, this one last. Safe inside a script event of the frame.
  void QuitLevel();
  void PauseLevel();
  void ResumeLevel();
  /// Nothing unless the scripts patch it.
  void ResetAllAnim();

  velk::Camera* GetShootMainCamera();
  /// 0 while the level is paused, else the engine's time scale.
  float GetTimeScale() const;
  void ExitBulletTime();
  bool SwitchWeapon();
  float StartFillingBullets();
  void FinishFillingBullets();
  /// The main player's current (true) or other weapon's id; -1 without one.
  int32_t GetWeaponidByIsCur(bool isCur);
  /// That weapon's ammunition; -1 without one.
  int32_t GetBulletNumByIsCur(bool isCur);
  ShootTaskObj* GetCurTaskInfo();
  ChaState* GetPlayer() const;
  ChaState* GetChaStatusByID(int32_t id);
  /// The position of a map object or of a character named by its dialogue id.
  velk::Vector3 GetWorldPosById(int32_t id);
  int32_t GetConfigIDByChaID(int32_t id);
  void UpdateTaskProgress(int32_t taskId, int32_t update);
  std::vector<velk::Ref<BaseSkillObj>> GetActiveSkillList();
  BaseSkillObj* GetActiveSkillDataByIndex(int32_t index);
  bool CheckSkillIsDragingByIndex(int32_t index);
  int32_t GetCurPowerPoint();
  int32_t GetPowerNum();
  int32_t GetMaxPowerPoint();
  void SetPowerPoint(int32_t point);
  void ChangePowerPoint(int32_t point);
  std::vector<velk::Ref<ChaState>> GetAllTeamPlayer();
  void ControlReleaseSkill(bool ban);
  int32_t GetKillMonsterCount();
  std::vector<velk::Ref<DamageVerify>> GetLevelDamageInfo();
  void ClearGuideData();
  void TriggerEvent(int32_t eventid);
  /// The map event offered to the attack button; -1 without one.
  int32_t GetActiveEvent();
  void StartShootEvent();
  void ChangeAutoBattle();
  /// 0 manual, 1 automatic, 2 temporarily manual.
  int32_t GetAutoBattleType();
  /// The heroes' state for the next level of a maze run; nothing outside one.
  std::optional<std::vector<ShootMazeHeroStatus>> GetHeroStatuses();
  void KillMainPlayer(bool ignoreResurrection);
  void MainPlayerResurrection();
  /// The saved start differs from the level's born position.
  bool CheckGuideLevelStart();
  int32_t GetScore() const { return _score; }

  VELK_PROPERTY ChaState* GetMainPlayer() const;
  VELK_PROPERTY bool GetIsPause() const { return _isPause; }
  VELK_PROPERTY float GetLevelTime() const { return _levelTime; }

  // Operations for the level's other managers.
  VELK_NATIVE void PauseBattle();
  VELK_NATIVE void ResumeBattle();
  VELK_NATIVE bool IsPauseBattle() const { return _isPauseBattle; }
  VELK_NATIVE int32_t GetShootWinTimes() const;
  VELK_NATIVE velk::Vector3 GetWorldPosByChaID(int32_t id);
  VELK_NATIVE velk::Vector3 GetCurMapPos() const;
  /// The map object's yaw, 0 to 360.
  VELK_NATIVE float GetCurMapRotaAngle() const;
  VELK_NATIVE void UpdateHPShow(int32_t chaid, bool show);
  VELK_NATIVE void AddScore(int32_t score);
  VELK_NATIVE void AddKillCount();
  VELK_NATIVE void PauseAllAnim();
  VELK_NATIVE void ResumeAllAnim();
  /// The scene's lighting switched its water on or off. A level manager takes it at once; with
  /// none, none is made for it, and the level that loads next takes it.
  VELK_NATIVE static void SetSceneWater(bool active);
  /// The level record; null before a level is loaded.
  VELK_NATIVE const ShootLevelInfo* CurrentLevel() const;
  /// Every preload has finished and the level runs.
  VELK_NATIVE bool IsInit() const { return _isInit; }
  /// The level is lost.
  VELK_NATIVE bool IsEnd() const { return _isEnd; }
  /// The level was quit; nothing of it runs any more.
  VELK_NATIVE bool IsQuit() const { return _isQuit; }
  /// One frame of the level (the component's update calls it).
  VELK_NATIVE void DoUpdate(float deltaTime);
  VELK_NATIVE velk::SceneObject* MapObject() const;
  /// The teammates in creation order.
  VELK_NATIVE const std::vector<velk::Ref<ChaState>>& Teammates() const { return _teammates; }

  VELK_FIELD velk::Ref<MapInfo> mapInfo;
  int32_t LevelId = 0;
  float DifficultyParam = 0.0f;
  bool NeedRecord = false;
  bool ActiveWater = false;
  bool EnablePhysics = false;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void LoadMapInfoFinish();
  void SetSceneInfo();
  void StartLevel();
  void CreateMainPlayer();
  void CheckInitFinish();
  bool CheckLevelLose();
  void UpdateKillCount();
  bool IsSceneLoaded() const;
  void OnMapObjectLoaded(velk::Object* loaded);
  void OnMapConfigLoaded(velk::Object* loaded);
  void OnMapEventLoaded(velk::Object* loaded);
  void OnNavMeshLoaded(velk::Object* loaded);
  void OnControllerLoaded(velk::Object* loaded);
  void OnBoxColliderLoaded(velk::Object* loaded);
  void ReleaseLevelAssets();

  std::vector<velk::Ref<Velk::Res::AssetReference>> scenesAssetReferences;
  velk::Ref<ChaState> _mainCharacter;
  std::vector<velk::Ref<ChaState>> _teammates;
  int32_t _shaderLod = 330;
  float _levelTime = 0.0f;
  bool _isPauseBattle = false;
  bool _isPause = false;
  bool _isInit = false;
  bool _isEnd = false;
  bool _boxColliderComplete = false;
  velk::Weak<velk::SceneObject> _boxCollider;
  velk::Weak<velk::SceneObject> _mapObj;
  std::optional<ShootLevelInfo> _currShoot;
  velk::Weak<velk::Camera> _ShootCamera;
  velk::Ref<velk::NavMeshData> _mapNavMeshData;
  std::optional<std::vector<ShootMazeHeroStatus>> _shootMazeHeroStatuses;
  bool _loadController = false;
  int32_t _score = 0;
  int32_t _killCount = 0;
  /// Loading: the map event configuration was handed over (the event manager's own flag is
  /// read as well once that manager exists).
  bool _mapEventLoaded = false;
  /// Every load of the level has been asked for.
  bool _loadsStarted = false;
  /// `SetSceneInfo` and `StartLevel` ran.
  bool _started = false;
  /// Waiting in `CheckInitFinish` for the preloads.
  bool _waitingInit = false;
  /// `QuitLevel` ran: the frame step and late load answers do nothing.
  bool _isQuit = false;
  /// The water of a scene lit while no level manager lived, for the level that loads next.
  inline static std::optional<bool> _waterForNextLevel;
};

}  // namespace Velk::ShootingGame
