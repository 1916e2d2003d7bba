// The scripts' single entry to the world: owns the current play scene's manager, the home flag
// and the camera-shake switch, and switches the camera modes of the side modes. Created on first
// use; its teardown leaves the current scene first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "core/utility/view_port.h"
#include "engine/base/delegate.h"
#include "engine/lua/lua_value.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/macros.h"
#include "world/scene/managers/world_scene_manager_base.h"

namespace velk {
class Camera;
class EventSystem;
class Material;
class MaterialPropertyBlock;
class RectTransform;
class Renderer;
class RenderTexture;
class SceneObject;
class Texture;
class Transform;
}  // namespace velk

enum class CamEnum : int32_t;
class LActor;
class LArm;
class LCastle;
class LMark;

namespace Velk::UI {
class UpdateHUDScreenPosGroup;
}  // namespace Velk::UI

/// The map's mode as the terrain and the scripts see it; the facade answers `Bigworld` or `None`.
enum class VELK_REFLECT MapMode : int32_t {
  None = 0,
  Bigworld = 1,
  Level = 2,
  SmallWorld = 3,
};

class VELK_REFLECT BigWorldManager : public ManagerBase<BigWorldManager> {
 public:
  ~BigWorldManager() override;

  /// Makes and enters a new manager of the type; nothing when the type is already current. The
  /// manager before is not left here.
  void ChangeSceneManager(ESceneType sceneType);
  /// Leaves the current scene; the manager stays addressed until the next change.
  void ExitSceneManager();
  WorldSceneManagerBase* GetCurSceneManager() const { return _curSceneMgr.Get(); }
  /// Passes the message to the current manager; nothing without one. The scripts pass the
  /// arguments as an argument array.
  void SendMsgToSceneMgr(int32_t message, const velk::LuaValueList& ps);
  /// `Bigworld` while the big world's manager is current, else `None`.
  MapMode CurWorldMode() const;
  bool IsInShootModel() const;

  /// The home flag, read true only in the big world.
  VELK_PROPERTY bool GetIsInHome() const;
  VELK_PROPERTY void SetIsInHome(bool value) { _isInHome = value; }
  VELK_PROPERTY bool GetBigWorldShakeCam() const { return _bigWorldShakeCam; }
  VELK_PROPERTY void SetBigWorldShakeCam(bool value) { _bigWorldShakeCam = value; }

  /// The view data that a camera move waits for has arrived (world scenes only).
  void OnRecevieWaitAoiData();
  void OnCancelWaitAoi();
  /// Entering: the vector `name` moves the ground far below and "_GroundHeight" follows; leaving
  /// sets both back.
  void EnterScenceSetShader(bool isEnter, const std::string& name);
  /// The endless land's camera mode is current.
  bool CheckInLevelMap() const;
  void LeaveGame() {}
  void InitalMap(velk::Vector2 playerPos) {}
  void CheckMapLoaded(velk::Vector2 pos) {}

  void ChangeEditorModel(bool enter, bool bRenderUI);
  void ChangePVEModel(bool enter);
  void ChangeGuideCamera(bool enter);
  void ChangeEndlessModel(bool enter, bool bRenderUI);
  void ChangeCardCamera(bool enter);
  void ChangeHomeModel(bool enter);

  // Cameras and view.
  using Action = velk::Delegate<void()>;
  velk::Camera* GetCurMainCamera() const;
  /// Vertical field of view in degrees.
  VELK_NATIVE float GetCurCameraFov() const;
  float GetCurCamerHeight() const;
  velk::Vector2 GetCameraViewPortCenter() const;
  ViewPort GetCameraViewPort() const;
  bool IsCameraControllerTicking() const;
  bool IsWorldCameraMoving() const;
  bool IsMainCameraVisible() const;
  /// Server positions map to the ground by x to x and y to z.
  bool CheckServerPosInViewPort(velk::Vector2 pos) const;
  bool CheckWorldPosInViewPort(velk::Vector3 worldpos) const;
  /// The current camera's pixel position of the point; zero without a camera.
  velk::Vector2 ConvertWorldPosToScreenPos(velk::Vector3 worldPos) const;
  /// True without a controller.
  VELK_PROPERTY bool GetCanShakeCam() const;
  VELK_PROPERTY void SetCanShakeCam(bool value);
  void MoveCameraToWorldPos(velk::Vector3 worldPos, Action finishCb, Action breakCb,
                            bool isWaitAoi);
  void MoveCameraToServerPos(velk::Vector2 pos, Action finishCb, Action breakCb, bool isWaitAoi);
  void MoveCameraToHeight(float height, Action finishCb, Action breakCb);
  /// The camera follows the troop; nothing without its render actor.
  void MoveCameraToLegionObject(int64_t uid, float damp, float height);
  void CancelTrackObject();
  void MoveCameraToPosImmediate(velk::Vector3 pos, float height);
  void StopMoveCamera();
  void LockCameraPos(bool isLock);
  void FreezeCamMove(bool val);
  void SetCameraMoveTime(float time, float dis);
  /// World cameras only: the guide's allowed area, or the usual one back.
  void SetCameraViewArea(bool guide);
  void MoveCameraPosAndFov(float pos, velk::Vector3 targetPos, float duration1, float anglePos,
                           velk::Vector3 angle, float duration2, float fPos, float fov,
                           float duration3, Action moveFinishCb);
  void MoveCameraLookAtPos(float pos, velk::Vector3 targetPos, float duration1, float anglePos,
                           velk::Vector3 lookPos, float duration2, float fPos, float fov,
                           float duration3, Action moveFinishCb);
  /// Move, turn and zoom together over `duration`.
  void GuideMoveCameraInBigWorld(velk::Vector3 targetPos, velk::Vector3 angle, float fov,
                                 float duration, Action moveFinishCb);
  /// The guide camera mode only.
  void SetCameraRotateAround(velk::Vector3 center, velk::Vector3 axis, float angle, float duration,
                             Action finishCb);
  void ShakeCamera(float duration, float strength, int32_t vibrato, Action fb);
  /// The card camera only.
  void SetCardCamParam(velk::Vector3 centerPos, velk::Vector3 tarPos, float minHeight,
                       float maxHeight, float scaleSpeed);
  void RequestUpdateView();
  void SetCameraActive(bool visible, bool multiUITouchEnabled);
  /// While false the detail bands ignore camera heights.
  void SetGuideShadowCameraVisible(bool enable);
  /// A still image of the world around the point, or null without a world or endless helper.
  velk::RenderTexture* PreviewWorldMap(velk::Vector3 fodcusPos, velk::Vector2Int resolution);
  void ChagnePreviewWorldMap(velk::Vector3 fodcusPos);
  void CancelPreviewWorldMap();

  // Castles, fights, marks and troops.
  LCastle* SpawnCastle(int64_t castleId, int32_t tabId, velk::Vector3 pos, bool _isSelf,
                       int32_t castleType, velk::Transform* parent, float scale,
                       float colliderScale, float visiualRadius);
  void UpdateCastleBlock(int64_t castleId, velk::Vector3 pos, float visiualRadius);
  /// Outside the big-world camera mode the castle goes at once.
  void DeleteCastle(int64_t castleId);
  int32_t GetCastleCityState() const;
  velk::Vector3 GetCastleWoldPos(int64_t castleId) const;
  velk::Vector2 GetCastleScreenPos(int64_t castleId) const;
  /// The placing mode of castles, troops and block meshes.
  void ShowCastleCollider(bool visible);
  bool CheckExistCastleInViewPort() const;
  bool CheckCastleInViewPort(int64_t uid) const;
  bool CheckPosVaildArena(float x, float y, float z, float radius, velk::Vector3& castlePos,
                          float& castleRadius);
  void SetLongResult(int64_t castleId, bool isShowlong);
  void RefreshAOIData();
  void SpwanFight(int64_t uid, bool isArm, int64_t enemyUid, bool isEArm);
  void DeleteFight(int64_t uid);
  bool IsInFight(int64_t uid) const;
  LMark* SpawnMark(int64_t uid, int32_t tabId, velk::Vector2 pos, int32_t markType,
                   bool isPlaceState);
  void DelMark(int64_t uid);
  velk::Vector3 GetMarkWorldPos(int64_t markUid) const;
  velk::Vector3 GetMarkBandPos(int64_t markUid) const;
  LArm* SpwanArmy(int64_t uid, int32_t formatGroupId, int32_t type, velk::Vector3 pos,
                  bool isMySelf, velk::Vector2 dir, bool isStealth,
                  const std::vector<int32_t>& heroData, int32_t weaponID);
  LArm* SpwanArmyByFormat(int64_t uid, int32_t formatId, int32_t type, velk::Vector3 pos,
                          bool isMySelf, velk::Vector2 dir, bool isStealth);
  void MoveArmy(int64_t uid, const std::vector<velk::Vector2>& points, float speed,
                double beginTime, double totalTime);
  void StopArmy(int64_t uid, velk::Vector2 point, float speed);
  void ArmyJumpToPos(int64_t uid, velk::Vector2 point);
  /// The troop walks from there, facing `dir`.
  void SetArmyPos(int64_t uid, velk::Vector2 pos, velk::Vector2 dir, float speed);
  void SetEndlessArmyPos(int64_t uid, velk::Vector3 pos);
  /// At once, or at the troop manager's next tick.
  void DeleteArmy(int64_t uid, bool isAtOnce);
  void DeletaAllArm();
  void DeleteArmSoldier(int64_t uid);
  void UpdateArmyBlood(int64_t uid, int32_t blood);
  void ClearAllPath();
  /// Every footprint track is cleared.
  void ClearAllTrack();
  void PreLoadSoldier(int32_t formatID);
  void SetArmScale(float scale);
  void SetArmSimple(bool isSimp);
  void ChangeArmSpecialLayer(int64_t uid, int32_t layer);
  /// Whether troops stand on the world map (true) or on a city's stage.
  void SetCityWorldModel(bool cityStage);
  /// Own troops first, then others'; null when absent.
  LArm* GetArmy(int64_t uid) const;
  bool IsExistArmy(int64_t uid) const;
  velk::Vector2 GetArmyPos(int64_t uid) const;
  velk::Vector3 GetArmyClientWorldPos(int64_t uid) const;
  velk::Vector2 GetArmyClientScreenPos(int64_t uid) const;
  velk::Vector2 GetArmyClientOffectScreenPos(int64_t uid, velk::Vector3 offect) const;
  bool IsArmShowHud(int64_t uid) const;
  void UpdateArmAlertUid(int64_t uid, int64_t targetuid);
  /// Actor message 9 to the troop, with the selection kind.
  void SelectArmy(int64_t uid, int32_t _type);
  /// A gathering troop; without a positive group id one without formations, and an existing
  /// troop is updated instead of spawned again.
  LArm* SpwanGatherArmy(int64_t uid, int32_t formatGroupId, velk::Vector3 pos, bool isMySelf,
                        velk::Vector2 dir, bool isStealth, const std::vector<int32_t>& heroid,
                        int32_t weaponID);
  void UpdateGatherArm(int64_t uid, int32_t formatGroupId, const std::vector<int32_t>& heroID,
                       int32_t weaponID);
  void UpdateArm(int64_t uid, int32_t formatGroupId, int32_t allArmCount, int32_t lostSoldier,
                 const std::vector<int32_t>& heroid, int32_t weaponID,
                 const std::vector<int32_t>& roleID, const std::vector<int32_t>& roleTypes,
                 const std::vector<int32_t>& roleCount);
  /// With `isUseLocalArmPath` a marching troop's own path, when it starts near the given one,
  /// stands for it up to the given last point.
  void DrawPath(int64_t uid, const std::vector<velk::Vector2>& points, float yOffect,
                int32_t lineType, int32_t arrowType, float scale, float moveSpeed,
                bool isUseLocalArmPath, float escapleTime);
  void ClearPath(int64_t uid, int32_t match);
  /// (1, 1) without a render troop.
  velk::Vector2 GetArmBloodPresent(int64_t uid) const;
  bool IsContainSolierType(int64_t uid, int32_t type, bool isOnly) const;
  float GetFlySoldierMaxHeight(int64_t uid) const;
  void SetArmyToAlert(int64_t uid);
  void SetArmyToWalk(int64_t uid);
  void PlayArmyAnimByIndex(int64_t uid, int32_t state);
  /// States 1 to 5: idle, hit, attack, the second and the third idle.
  void PlayArmyAnmi(int64_t uid, int32_t state);
  void SetArmPlayTimesIdle(int64_t uid, bool state);
  void SetArmyPlayAnimSpeed(int64_t uid, float speed);
  void SetArmStealth(int64_t uid);
  void SetArmUnStealth(int64_t uid, bool show);
  void SetMoveEffect(int64_t uid, const std::string& path);
  void ShowTerrainEffect(int32_t type, const std::string& path, velk::Vector3 worldPos, float start,
                         float endf, float duration);
  void TweenScaleTerrainEffect(int32_t type, float start, float endf, float duration,
                               float breathScale, float breathDuration);
  void HideTerrainEffect();
  void ShowTargetEffect(int64_t uid, int32_t type, const std::string& path, float scale);
  /// On the castle of the id, else on the troop; a negative id hides the kind's effect.
  void ShowSlelectEffect(int64_t uid, int32_t type, const std::string& path, float scale);
  void CloseArmSlelectEffect(int64_t uid);
  void CloseSlelectEffect();

  // Per-troop effects: each kind of the troop effect manager, with its own values.
  void ShowCommonEffect(int64_t uid, const std::string& path, float sacle, float time,
                        float angleY);
  void ShowEnmyEffect(int64_t uid, const std::string& path, float sacle, float time);
  void ShowArmLineEffect(int64_t uid, const std::string& path, float scale, int64_t tarUid,
                         float time, velk::Vector3 mOffset, velk::Vector3 tarOffset);
  void ShowArmPreEffect(int64_t uid, const std::string& path);
  /// An effect that stays at the ground point `pos` for `closeTime` seconds.
  void SetNotMoveEffect(int64_t uid, const std::string& path, float closeTime, velk::Vector2 pos);
  void ShowArmyMoveDirEffect(int64_t uid, const std::string& path, float sacle, int32_t type);
  /// Closes the troop's effect of the path, at once when `isIm` is set, else with its fade.
  void HideArmEffect(int64_t uid, const std::string& path, bool isIm);

  // Skills and buffs that the server reports.
  void UpdateBuff(int64_t uid, int32_t buffid);
  void UpdateSkill(int64_t uid, int32_t skillId, int32_t type, const std::vector<float>& args);

  // The HUD's world-anchored followers.
  /// A pooled follower with the next running index, not yet registered.
  Velk::UI::UpdateHUDScreenPosGroup* GetHUDFollow();
  void RegisterHUDFollow(Velk::UI::UpdateHUDScreenPosGroup* index);
  void UnRegisterHUDFollow(int64_t index);
  /// The world-to-canvas scale factors and the UI root.
  void SetScaleFactory(velk::RectTransform* UIRoot, float x, float y);

  // Map.
  void SetManualEmptyActor(const std::string& userData, velk::Vector2 pos);
  void DelManualEmptyActor(const std::string& userData);
  void FillUnExploreActorIds(const std::vector<int32_t>& ids);
  void RemoveExploreActorId(int32_t id);
  void SetMapRectVisible(velk::Vector2 viewCenter, const velk::Rect& rect, bool visible);
  /// Also redraws the shadows at once.
  void SetMapBlockActorVisible(bool isVisible);
  /// The current detail band's id; -1 before the first band.
  int32_t GetCurrLodId() const;
  velk::Vector3 CovertToWorldPos(velk::Vector2 pos) const;
  void ShowResLevelMask(bool show);

  // The home base's managers: the new-player guide, the endless land and the level maps.
  void SetServerGuideId(int32_t id);
  void SetCurGuideId(int32_t id);
  void SetNewGuideFinish(bool finish);
  /// Shows or hides the builder's out-of-area square.
  void SetGuideBuilderArea(bool show);
  /// The live endless-land block of `uid` unchanged, or a new one placed at `pos`; null while the
  /// endless land is not there.
  LActor* SpawnEndlessBlock(int32_t uid, int32_t posIndex, velk::Vector3 pos, bool isSelf);
  void DelEndlessBlock(int32_t uid);
  void ResetEndlessBlock();
  void SetEndlessBlockLegionByUid(int32_t uid, int64_t legionUid);
  void ChangeBlockSelect(int32_t uid);
  void CheckLegionNumMax(bool max);
  void SetEndlessBlockVisible(bool visible, bool onlyEnemy);
  /// `back` receives the level id once the level has loaded.
  void LoadLevel(int32_t id, velk::Vector3 offset, velk::Delegate<void(int32_t)> back);
  /// Unloads the current level, whatever `id` says.
  void UnLoadLevel(int32_t id);

  // The guide's own roles are not shown on the world map: these calls do nothing and `cb` is
  // never called.
  void SpwanGuideRole(int64_t uid, int32_t modelid, velk::Vector3 position, float angleY,
                      float scale) {}
  void PlayGuideRoleAnim(int64_t uid, int32_t index) {}
  void GuideRoleMove(int64_t uid, const std::vector<velk::Vector3>& paths, float speed, Action cb) {
  }
  void DeleteGuideRole(int64_t uid) {}
  void SetGuideRenderPass(bool guide) {}
  /// One extra tick of the frame-spread callback queue now.
  void ForceExcuteActionSequeue();

  // Touch input, ids, navigation, physics and material helpers.
  /// The touches changed this frame and more than one finger is down.
  bool GetIsMulTouch() const;
  velk::Vector2 GetTouchScreenPos() const;
  /// The ground under the touch; zero when the ray meets no ground.
  velk::Vector3 GetTouchWorldPos() const;
  bool GetTouchTapScreen() const;
  void ControlInputSystemTap(bool canOp);
  void ControlInputSystemDrag(bool canOp);
  void ControlInputSystemScale(bool canOp);
  /// Switches the UI's pointer input on or off; the input is found on the first call and kept.
  void ControlUITap(bool canOp);
  void UIDragLegionToTerrian(int64_t uid);
  /// The kind code in bits 30 to 39 of a unique id.
  static int32_t GetType(int64_t uniqueid);
  /// The path's corners as map positions; [start, end] without a complete path.
  std::vector<velk::Vector2> GetNavigationPath(velk::Vector2 start2Pos,
                                               velk::Vector2 end2Pos) const;
  float GetNavigationDistance(velk::Vector2 start2Pos, velk::Vector2 end2Pos) const;
  bool IsPosCanReach(velk::Vector2 start2Pos, velk::Vector2 end2Pos) const;
  /// `layer` is the layer mask itself.
  bool LaunchOneRayByLayer(velk::Vector3 startPos, velk::Vector3 dir, float maxDis, int32_t layer,
                           VELK_OUT velk::Vector3& pos, VELK_OUT velk::SceneObject*& go) const;
  bool LaunchOneRay(velk::Vector3 startPos, velk::Vector3 dir, float dis,
                    VELK_OUT velk::Vector3& pos, VELK_OUT velk::SceneObject*& go) const;
  /// `pos` stays (1, 1, 1) without a hit.
  bool BoxCastAll(velk::Vector3 position, velk::Vector3 halfSize, velk::Vector3 dir,
                  velk::Quaternion rotation, VELK_OUT velk::Vector3& pos) const;
  void ShaderSetGlobalFloat(const std::string& name, float val);
  void ShaderSetGlobalVector(const std::string& name, velk::Transform* transform);
  /// Per-renderer values of the object's mesh renderer; the other values it holds stay.
  void SetIntMaterialProperty(velk::Transform* transform, const std::string& shaderId, int32_t val);
  void SetColorMaterialProperty(velk::Transform* transform, const std::string& shaderId,
                                velk::Color val);
  void SetTextrueMaterialProperty(velk::Transform* transform, const std::string& shaderId,
                                  velk::Texture* val);
  void SetMaterialFloat(velk::Material* material, const std::string& name, float value);
  void SetMaterialColor(velk::Material* material, const std::string& name, velk::Color value);
  void SetMaterialVecotr(velk::Material* material, const std::string& name, velk::Vector4 value);
  void SetMaterialInt(velk::Material* material, const std::string& name, int32_t value);
  void SetMaterialTexture(velk::Material* material, const std::string& name, velk::Texture* value);
  void SetMaterialKeyword(velk::Material* material, const std::string& name, bool value);
  void ChangeSharedMaterial(velk::Renderer* render, velk::Material* material);
  void SetCameraOpaqueTexture(bool open);

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<BigWorldManager>;
  BigWorldManager();

  /// Sets one per-renderer value of the object's mesh renderer through the scratch block.
  template <class Set>
  void SetRendererProperty(velk::Transform* transform, Set&& set);

  void SwitchSideCamera(CamEnum mode, bool enter);
  void SetUpUICamera(bool bRenderUI);

  velk::Ref<WorldSceneManagerBase> _curSceneMgr;
  ESceneType _curSceneType = ESceneType::None;
  /// The scratch block of the per-renderer setters.
  velk::Ref<velk::MaterialPropertyBlock> tempMpb;
  bool _isInHome = false;
  bool _bigWorldShakeCam = true;
  /// The UI's pointer input, kept so that it can be switched on again once it is off.
  velk::Weak<velk::EventSystem> _uiInput;
};
