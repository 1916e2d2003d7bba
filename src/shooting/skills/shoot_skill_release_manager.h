// Turns a press on a skill button into a released skill. While the player aims, the game runs in
// bullet time (a time scale of 0.025, a darkened world with black fog), the manager works out the
// aim point of the skill's release type and keeps the aiming previews in place; on finger-up it
// releases the skill through `ShootSkillManager::PlayActiveSkill` or cancels. A module that the
// shooting scene registers; it lives across levels and is told of each by `EnterLevel` and
// `QuitLevel`. The previews (tower model and footprint, ground circle, direction arrow, line,
// placement area) are loaded once per level and belong to it as well.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "script/lua_event_key.h"

namespace velk {
class Camera;
class Material;
class MaterialPropertyBlock;
class Mesh;
class MeshFilter;
class MeshRenderer;
class RectTransform;
class SceneObject;
struct Touch;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace NArtToolkit {
class NArtGFXPlayer;
}  // namespace NArtToolkit

class ProcessLine;

namespace Velk::ShootingGame {

class BaseSkillObj;
class ChaState;
class UShootSkillDrag;
struct BoxRect;

class VELK_REFLECT ShootSkillReleaseManager : public ModuleManager<ShootSkillReleaseManager> {
 public:
  /// Height above the ground at which previews are placed.
  static constexpr float _fixedY = 0.05f;
  /// Script event of a touch that began over the user interface.
  static constexpr int32_t kTouchOverUIEvent = LuaEventKey::OnBeginClickUI;

  static inline const velk::Color greenColor{0.0f, 1.0f, 0.0f, 0.6f};
  static inline const velk::Color redColor{1.0f, 0.0f, 0.0f, 0.6f};

  ~ShootSkillReleaseManager() override;

  void Start() override;
  void Tick(float deltaTime) override;
  /// Destroys the previews, releases their assets and resets the release state.
  void Destroy() override;

  /// Reads the map root's position and yaw and starts loading the level's previews.
  void EnterLevel();
  /// The module's destroy step; the module stays registered for the next level.
  void QuitLevel();

  /// Starts aiming by dragging; the finger `touchId` is tracked.
  void StartReleaseSkillById(UShootSkillDrag* skillDrag, int32_t skillIndex, int32_t touchId);
  /// Starts aiming by a tap: the aim waits for a finger on the map.
  void StartClickReleaseSkillById(UShootSkillDrag* skillDrag, int32_t skillIndex);
  /// Ends aiming without releasing and leaves bullet time.
  void CancelSkill();
  /// Bans (true) or allows releases; a ban while a skill is aimed cancels it.
  void ControlReleaseSkill(bool ban);
  /// A skill is aimed and it is the button `skillIndex`.
  bool CheckSkillIsDragingByIndex(int32_t skillIndex) const;
  void EnterBulletTime();
  void ExitBulletTime();
  /// The user interface hit one of its objects in its last raycast.
  bool IsTouchOverUI() const;

  // Map-frame helpers.

  /// Turns a ground point about `originPos` by `angle` degrees (the y values add).
  static velk::Vector3 RotateAngle(float angle, velk::Vector3 rotaPos, velk::Vector3 originPos);
  /// Snaps x and z down to the map grid.
  static velk::Vector3 AdjustPos(velk::Vector3 pos);
  /// The navigation mesh has a point within 0.2 of the ground point under `position`.
  bool CheckPointInArea(velk::Vector3 position) const;
  /// A tower footprint of `width` x `height` cells centred at `pos` stands on walkable ground and
  /// overlaps no living tower of our side.
  bool CheckAreaValid(velk::Vector3 pos, int32_t width, int32_t height) const;

  // Previews.

  /// Loads the previews that the level's skill buttons need.
  void PreLoadResByType();
  /// Sets up the previews at the start of an aim.
  void CreateSkillReleasePreview();
  void SetSkillEffectVisible(int32_t type, bool visible);
  void SkillPutTowerChangeColor(bool valid);
  void SkillAoeChangeColor(bool valid);
  /// The line from `start` to `end`, valid over its first `validLength`.
  void DrawSkillLine(float validLength, velk::Vector3 start, velk::Vector3 end);
  /// Shows (and rebuilds) or hides the grid of cells where towers may stand.
  void SetGridMeshVisible(bool show);
  void DestroyMeshGrid();
  void DestroySkill();

  VELK_PROPERTY bool GetPreLoadFinish() const { return PreLoadFinish; }
  VELK_PROPERTY bool GetBanRelease() const { return banRelease; }
  VELK_PROPERTY bool GetIsBulletTime() const { return _bBulletTime; }
  VELK_PROPERTY bool GetPutValid() const { return _bPutValid; }
  VELK_PROPERTY bool GetShowSkillPreview() const { return _bShowSkillPreview; }
  VELK_PROPERTY bool GetIsClickSkill() const { return _bClickSkill; }
  VELK_PROPERTY velk::Vector3 GetReleasePos() const { return _releasePos; }
  /// The skill being aimed; null when nothing is aimed.
  VELK_PROPERTY BaseSkillObj* GetCurSkillData() const;
  /// The enemy chosen by a `Select` aim.
  VELK_PROPERTY ChaState* GetPressActor() const;
  /// The placement area's cells, for tests and tools.
  VELK_PROPERTY int32_t GetGridXSize() const { return xSize; }
  VELK_PROPERTY int32_t GetGridYSize() const { return ySize; }
  VELK_NATIVE velk::Mesh* GetGridMesh() const;
  VELK_NATIVE velk::SceneObject* GetGridObject() const;
  VELK_NATIVE velk::SceneObject* GetPreviewObject(int32_t releaseType) const;
  VELK_NATIVE velk::SceneObject* GetTowerModel(int32_t index) const;
  VELK_NATIVE velk::MaterialPropertyBlock* GetAoePropertyBlock() const;
  VELK_NATIVE velk::MaterialPropertyBlock* GetTowerPropertyBlock() const;
  VELK_NATIVE ProcessLine* GetLineControl() const;

 private:
  friend class ManagerBase<ShootSkillReleaseManager>;
  ShootSkillReleaseManager();

  /// Moves the previews for the finger's ground point `point`.
  void UpdateSkillPos(velk::Vector3 point);
  void UpdatePutTower(velk::Vector3 point);
  void UpdateAoe(velk::Vector3 point);
  void UpdateDirection(velk::Vector3 point);
  void UpdateSelect(velk::Vector3 point);
  /// The aim start shared by drag and click mode, after the checks.
  void BeginAim(UShootSkillDrag* skillDrag, int32_t skillIndex, int32_t touchId, bool click);
  void ReleaseSkill();
  void ResetReleaseState();
  /// Whether the ground ray from the caster to `point` meets an obstacle.
  bool RayBlocked(const ChaState& caster, velk::Vector3 point) const;
  /// The screen point inside the aimed skill's button.
  bool InSkillButton(velk::Vector2 screenPos) const;
  /// The ground point under a screen point; none when the view ray does not reach the ground.
  bool ScreenToGround(velk::Vector2 screenPos, velk::Vector3& ground);
  /// The level's camera.
  velk::Camera* LevelCamera();
  /// Cells (x, z) of the map frame free for a tower of 0.9 x 0.9 at `centre`, beside `towers`.
  bool CellFree(velk::Vector3 centre, const std::vector<BoxRect>& towers) const;
  /// The rectangles of the living towers of our side, turned with the map; read once for all the
  /// cells or cells of a footprint that are tested against them.
  std::vector<BoxRect> TowerRects() const;
  /// Whether an oriented rectangle meets any of `towers`.
  bool OverlapsTower(velk::Vector3 centre, float width, float height,
                     const std::vector<BoxRect>& towers) const;
  void BuildGridMesh();
  /// Counts a preview load as finished, whether or not it gave an object.
  void FinishOneLoad();
  /// `kind` is one of the preview kinds of the previews' source file.
  void LoadPreview(const std::string& path, int32_t kind, int32_t index);
  void OnPreviewLoaded(velk::Object* asset, int32_t kind, int32_t index, const std::string& path);
  void OnGridShaderLoaded(velk::Object* asset);
  void OnGridTextureLoaded(velk::Object* asset);
  void ExemptFromDarkness(velk::SceneObject* object) const;
  void SetLayer(velk::SceneObject* object, bool visible) const;
  void StepTouches();

  // Release state.
  velk::Ref<BaseSkillObj> _curSkillData;
  int32_t _skillIndex = 0;
  int32_t _curReleaseType = 0;
  velk::Weak<UShootSkillDrag> _skillDrag;
  velk::Weak<velk::RectTransform> _skillBtnRectTrans;
  int32_t _skillDragTouchId = -1;
  bool _bClickSkill = false;
  bool _bShowSkillPreview = false;
  bool _bSkillObjInit = false;
  bool _bPressInUI = false;
  bool _bPutValid = false;
  velk::Vector3 _releasePos;
  velk::Weak<ChaState> _pressActor;
  int32_t _pressActorChaId = 0;
  bool banRelease = false;
  bool _bBulletTime = false;
  velk::Color _fogColor;
  velk::Vector3 _offsetPos;
  float _offsetAngle = 0.0f;
  velk::Weak<velk::Camera> _CurCamera;
  bool PreLoadFinish = false;

  // Previews.
  std::vector<velk::Ref<Velk::Res::AssetReference>> _skillRefList;
  int32_t _skillObjLoadNum = 0;
  /// Bumped at every level's end, so that loads of an earlier level do nothing.
  uint32_t _levelStamp = 0;
  std::vector<velk::Weak<velk::SceneObject>> _towerObjList;
  velk::Weak<velk::SceneObject> _towerObj;
  velk::Weak<velk::SceneObject> _towerBottomGrid;
  velk::Weak<velk::MeshFilter> _towerBottomFilter;
  velk::Weak<velk::MeshRenderer> _towerBottomRender;
  /// The footprint's grid mesh, remade for each colour change.
  velk::Ref<velk::Mesh> _towerGridMesh;
  velk::Ref<velk::MaterialPropertyBlock> _towerMPB;
  velk::Weak<velk::SceneObject> _aoeSkillObj;
  velk::Weak<velk::MeshRenderer> _aoeRenderer;
  velk::Weak<NArtToolkit::NArtGFXPlayer> _aoePlayer;
  velk::Ref<velk::MaterialPropertyBlock> _skillMPB;
  velk::Weak<velk::SceneObject> _directSkillObjHead;
  velk::Weak<velk::SceneObject> _directSkillObjLine;
  velk::Weak<velk::SceneObject> _skillLineObj;
  velk::Weak<ProcessLine> _lineControl;
  velk::Weak<velk::SceneObject> obj;
  velk::Ref<velk::Mesh> mesh;
  std::vector<velk::Vector3> vertices;
  int32_t xSize = 0;
  int32_t ySize = 0;
  velk::Weak<velk::MeshRenderer> gridMeshRenderer;
  velk::Ref<velk::MaterialPropertyBlock> gridMeshMPB;
  velk::Ref<velk::Material> gridMaterial;
  velk::Ref<Velk::Res::AssetReference> meshMatRef;
  velk::Color _validColor;
};

}  // namespace Velk::ShootingGame
