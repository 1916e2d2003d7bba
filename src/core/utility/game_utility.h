// The client's toolbox of conversions and helpers: world tiles and map cells, the city build grid,
// screen and ground queries, geometry, procedural meshes and scene-object helpers, Bezier
// sampling, battle-record files and the restart to the login screen. A fixed set is bound for the
// scripts; the rest is for native callers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/defines/res_define.h"
#include "core/utility/view_port.h"
#include "core/utility/world_map_metrics.h"
#include "engine/base/object.h"
#include "engine/math/bounds.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/macros.h"

namespace velk {
class Animation;
class AnimationState;
class Camera;
class Mesh;
class SceneObject;
class Transform;
}  // namespace velk

/// What the toolbox asks of the asset system, which sits above this layer and installs the answers
/// when it starts. Every entry must be set.
struct AssetSystemHooks {
  std::function<bool()> isAllLoaderDone;
  /// True when assets come from content bundles.
  std::function<bool()> isBundleMode;
  std::function<bool(const std::string&)> checkAssetExist;
  std::function<ResDefine::ResQuality()> resQuality;
  /// Deletes the downloaded content of the sandbox folder.
  std::function<void()> clearSandbox;
  /// Marks the asset system to drop its bundles and state at its next start.
  std::function<void()> setClearAbAndDirty;
  /// Ends the resource facade.
  std::function<void()> destroyResManager;
};

/// The frame-rate and shadow switches that the toolbox forwards to the shell and the renderer,
/// installed by the shell when it starts. A missing entry makes its forward do nothing.
struct ForwardingHooks {
  std::function<void(bool enable, bool isForce)> useHighFrameRate;
  std::function<void(bool enable)> enableShadowLowFrequency;
  std::function<void(bool refreshStaticShadowMap)> forceUpdateShadowProxy;
};

class VELK_REFLECT GameUtility {
 public:
  /// Installs the world's map sizes (null while no world is loaded). The owner keeps them alive.
  VELK_NATIVE static void SetWorldMapMetrics(const WorldMapMetrics* metrics);
  VELK_NATIVE static const WorldMapMetrics* TryWorldMapMetrics();

  // Positions.
  VELK_NATIVE static velk::Vector3 ConvertPosToTerrianPos(velk::Vector3 pos);
  VELK_NATIVE static velk::Vector3 ConvertServerToClientWorldPos(velk::Vector2 pos);
  static velk::Vector3 ConvertServerToTerrianPos(velk::Vector2 pos);
  VELK_NATIVE static velk::Vector2 ConverWorldToServerPos(velk::Vector3 pos);
  VELK_NATIVE static velk::Vector3 ConvertLogicPosToWorldPosCenter(velk::Vector2 logicIdx);

  // Tile ids.
  VELK_NATIVE static int GetTileId(int worldIdx, int worldIdy);
  VELK_NATIVE static int GetLocalDataTileId(int localDataIdx, int localDataIdy);
  VELK_NATIVE static int GetTileId(velk::Vector2 pos);
  VELK_NATIVE static int GetTileId(velk::Vector3 pos);
  VELK_NATIVE static int GetTileId(velk::Vector2 pos, int logicSize);
  VELK_NATIVE static velk::Vector2 GetTileWorldPos(int tileId);
  VELK_NATIVE static velk::Vector2 GetTileWorldPos(int tileId, int logicSize);
  VELK_NATIVE static int GetMapWorldTileId(int mapId, int localIdx, int localIdy);
  VELK_NATIVE static velk::Vector2Int WorldTileIdToLocalTile(int mapId, int worldTile);
  /// Appends the tiles around a tile: 2r + 1 rows of 2r columns, r = radius in tiles.
  VELK_NATIVE static void GetTileIds(int tileId, float radius, std::vector<int>& tileIds);

  // Map ids and map cells.
  VELK_NATIVE static int CalMapId(float x, float y);
  VELK_NATIVE static int CalMapId(velk::Vector2 point);
  VELK_NATIVE static int ConvertWorldPosToMapId(velk::Vector2 worldPos);
  VELK_NATIVE static int CalTileIdToMapId(int tileId);
  VELK_NATIVE static std::unordered_set<int> CalTileIdToMapIds(int tileId, float radius);
  VELK_NATIVE static velk::Vector2 GetMapOrigin2D(int mapNum);
  VELK_NATIVE static velk::Vector3 GetMapOrigin(int mapNum);
  VELK_NATIVE static velk::Vector2 GetMapCenter2D(int mapNum);
  VELK_NATIVE static velk::Vector3 GetMapCenter(int mapNum);
  VELK_NATIVE static velk::Rect GetMapRect(int mapNum);
  VELK_NATIVE static velk::Vector3 ConvertMapLocalPosToWorldPos(int mapId, velk::Vector3 localPos);
  VELK_NATIVE static int GetMapRelativeMap(int mapId);
  VELK_NATIVE static void CalRectOverLapMapIds(const ViewPort& viewPort, int& lbId, int& rtId,
                                               int& ltId, int& rbId);
  VELK_NATIVE static std::vector<int> CalRectOverLapMapIds(const velk::Rect& rect);
  VELK_NATIVE static int TerritoryPosToKey(int x, int z);
  VELK_NATIVE static std::pair<uint16_t, uint16_t> TerritoryKeyToPos(int key);

  // The city build grid.
  VELK_NATIVE static velk::Vector2Int ConverBuildIndexToBuildPos(int index);
  VELK_NATIVE static int ConvertBuildPosToBuildIndex(velk::Vector2 buildPos);
  VELK_NATIVE static velk::Vector2 ConvertBuildPosToCityPos(velk::Vector2 buildPos);
  VELK_NATIVE static velk::Vector2 ConvertBuildPosToCityPosition(velk::Vector2 buildPos);
  VELK_NATIVE static velk::Vector2 ConvertCityPositionToBuildPos(velk::Vector2 cityPosition);
  static velk::Vector2 ConvertBuildIndexToCityPosition(int index);
  VELK_NATIVE static velk::Vector2 ConvertBuildIndexToCityPos(int buildIndex);
  VELK_NATIVE static int ConvertCityPositionToBuildIndex(velk::Vector2 cityPos);
  VELK_NATIVE static velk::Vector2 FormatGridCityPosition(velk::Vector2 cityPosition);
  VELK_NATIVE static bool checkShowQuad(int gridWidth, int totalIngoreWidth, int maxLimit, int x,
                                        int y);
  VELK_NATIVE static velk::Ref<velk::Mesh> CreateNormalGrid(int xWidth, int yWidth);

  // Screen, ground and camera queries.
  VELK_PROPERTY static velk::Vector3 GetScreenCenterToTerrainPos();
  VELK_NATIVE static void SetScreenCenterToTerrainPos(velk::Vector3 value);
  VELK_NATIVE static void UpdateScreenCenterToTerrainPos(velk::Camera* cam);
  VELK_NATIVE static void ResetScreenCenterToTerrainPos();
  /// The point where a ray from the camera through the screen point meets the named layer, or
  /// zero when it meets nothing.
  static velk::Vector3 ConvertScreenToTerrianPos(velk::Camera* camera, velk::Vector2 screenPos,
                                                 const std::string& layer);
  /// A ray from the camera through the screen point against `layerMask`: the hit's object and
  /// point. False when nothing is hit, or with `checkHitY` when the hit lies at height 0 or below.
  VELK_NATIVE static bool RayLineToScreen(velk::Camera* camera, velk::Vector2 screenPos,
                                          velk::SceneObject*& castGo, velk::Vector3& point,
                                          bool checkHitY, int layerMask);
  /// The same ray collecting every hit, in the physics engine's order: one entry per hit, left
  /// null with `checkHitY` for a hit at height 0 or below. False when nothing is hit.
  VELK_NATIVE static bool RayLineToScreenArrar(velk::Camera* camera, velk::Vector2 tapPos,
                                               std::vector<velk::SceneObject*>& castGo,
                                               bool checkHitY, int layerMask);
  VELK_NATIVE static velk::Vector2 ConvertWorldPosToScreenPos(velk::Camera* Cam,
                                                              velk::Vector3 worldPos);
  VELK_NATIVE static float ConvertHorizonFov(float fov, float aspect);
  /// The brightness of the game's window, 0 to 1; below 0 gives it back to the system's setting.
  /// The device layer applies it (on a phone, the window attribute, after the call returns).
  static void SetScreenBrightness(float brightness);
  /// The window's brightness, or the system's setting while the window follows it.
  static float GetScreenBrightness();
  VELK_NATIVE static velk::Vector3 GetScreenRandomWorldPostion(velk::Camera* camera,
                                                               float distance);
  static void ControlAddtiveSceneCamera(bool visible);

  // Vector arithmetic and overlap tests.
  VELK_NATIVE static float CalcVectorAngle(velk::Vector3 dir1, velk::Vector3 dir2);
  static float CalcVector2Angle(velk::Vector2 from, velk::Vector2 to);
  VELK_NATIVE static float Cross(velk::Vector2 a, velk::Vector2 b);
  static float SqrDistance(velk::Vector3 a, velk::Vector3 b);
  VELK_NATIVE static velk::Vector3 Vector3Max(velk::Vector3 a, velk::Vector3 b);
  VELK_NATIVE static velk::Vector3 Vector3Min(velk::Vector3 a, velk::Vector3 b);
  VELK_NATIVE static bool IsBoundsIntersect(const velk::Bounds& bound1, const velk::Bounds& bound2);
  VELK_NATIVE static bool IsBoundsIntersectXZ(velk::Vector3 bound1Minxz, velk::Vector3 bound1Maxxz,
                                              velk::Vector3 bound2Minxz, velk::Vector3 bound2Maxxz);
  VELK_NATIVE static bool IsPosInRect(const velk::Rect& rect, velk::Vector2 pos);
  VELK_NATIVE static bool IsRectIntersect(const velk::Rect& rect1, const velk::Rect& rect2);
  VELK_NATIVE static bool IsInsideLine(velk::Vector3 start, velk::Vector3 end, float x, float y);
  VELK_NATIVE static velk::Vector3 GetIntersection(velk::Vector3 lineAStart, velk::Vector3 lineAEnd,
                                                   velk::Vector3 lineBStart,
                                                   velk::Vector3 lineBEnd);
  VELK_NATIVE static velk::Vector3 GetRectLinePos(const velk::Bounds& rect,
                                                  velk::Vector3 lineAStart, velk::Vector3 lineAEnd);

  // Meshes, sizes and scene objects.
  VELK_NATIVE static velk::Ref<velk::Mesh> CreateQuadeMesh(float scale, bool isNeedNT);
  /// The size of a box around the renderer boxes of the object and its descendants, grown from
  /// their summed centres over the number of direct children.
  VELK_NATIVE static velk::Vector3 CalBounds(velk::SceneObject* go);
  /// That box itself: its start point stays inside even where no renderer covers it.
  VELK_NATIVE static velk::Bounds GetRenderersBounds(velk::SceneObject* go);
  /// The size of a box around the origin and every mesh vertex of the object and its descendants,
  /// in world space; zero for a missing object.
  VELK_NATIVE static velk::Vector3 GetPrefabSize(velk::SceneObject* go);
  /// The rectangle in `root`'s local x-y plane that bounds the four world corners of `child`'s UI
  /// rectangle; empty at the origin when `child` is no UI rectangle.
  VELK_NATIVE static velk::Rect CalculateRelativeRect(const velk::Transform* root,
                                                      const velk::Transform* child);
  /// The state of that name in a clip player; null for a missing player or name.
  static velk::AnimationState* GetAnimationState(velk::Animation* ani,
                                                 const std::string& stateName);
  VELK_NATIVE static velk::Transform* InstanceSceneObject(velk::Transform* parent,
                                                          const std::string& name);
  VELK_NATIVE static velk::Transform* InstanceSceneObject(velk::SceneObject* go,
                                                          velk::Transform* parent,
                                                          const std::string& name);
  VELK_NATIVE static velk::SceneObject* CreatePrimitiveLocalObj(const std::string& name,
                                                                velk::Transform* root);
  VELK_NATIVE static void DestroryAllChild(velk::Transform* root);
  VELK_NATIVE static void SetAllLayer(velk::SceneObject* root, int layer);
  VELK_NATIVE static void SetVisible(velk::SceneObject* go, bool bVisible);

  // Bezier sampling.
  VELK_NATIVE static velk::Vector3 CalculateCubicBezierPoint(float t, velk::Vector3 p0,
                                                             velk::Vector3 p1, velk::Vector3 p2);
  static std::vector<velk::Vector3> GetBeizerList(velk::Vector3 startPoint,
                                                  velk::Vector3 controlPoint,
                                                  velk::Vector3 endPoint, int segmentNum);
  VELK_NATIVE static std::vector<velk::Vector2> BezierCurve(velk::Vector2 startPosition,
                                                            velk::Vector2 endPosition,
                                                            velk::Vector2 startTangent,
                                                            velk::Vector2 endTangent, int count);

  // Battle records: files named by the scripts inside the records folder.
  /// The whole record, or none when it does not exist. A name that leaves the folder is refused
  /// with an `ArgumentError`.
  static std::optional<std::vector<uint8_t>> ReadBattleRecord(const std::string& fileName);
  static std::optional<std::vector<uint8_t>> ReadGuideBattleRecord(const std::string& fileName);
  /// Replaces the record whole, creating missing folders.
  static void SaveBattleRecord(const std::string& fileName, const std::vector<uint8_t>& bytes);
  /// Empties the folder of that name inside the records folder (the folder itself stays).
  static void DeleBattleRecord(const std::string& fileName);
  static void ClearAllBattleRecord();

  // Strings, counted in UTF-16 code units.
  static int GetStringLength(const std::string& value);
  static std::string GetSubString(const std::string& content, int startIndex, int length);
  static bool IsLetterOrDigit(const std::string& str);

  /// Installed by the asset system; throws `StateError` in the queries below until then.
  VELK_NATIVE static void SetAssetSystemHooks(AssetSystemHooks hooks);
  VELK_NATIVE static void ClearAssetSystemHooks();
  /// Installed by the application shell: destroys the boot object, which ends the module host.
  VELK_NATIVE static void SetBootObjectTeardown(std::function<void()> destroy);
  /// Installed by the world's facade: ends the world on the return to login.
  VELK_NATIVE static void SetWorldTeardown(std::function<void()> destroy);
  /// Installed by the world's facade: the current camera mode's camera, or null.
  VELK_NATIVE static void SetCurrentCameraQuery(std::function<velk::Camera*()> query);

  // The restart to the login screen.
  /// Waits frame by frame until no asset loader is busy, then `DestroyAll`; with none busy the
  /// teardown runs before this returns.
  static void BackGameToLogin();
  VELK_NATIVE static void DestroyAll();
  VELK_NATIVE static void FixGameToLogin();
  /// Replaced by script patches only.
  static void ChangeSceneManager(int sceneType);

  // Assets and quality.
  static void ClearCacheAb();
  /// Whether "models/prefabs/" + `assetName` exists (with `postfix` outside bundle mode).
  VELK_NATIVE static bool CheckAssetExist(const std::string& assetName, const std::string& postfix);
  /// In bundle mode the existence check of the lower-cased path; otherwise true.
  static bool CheckAssetPathExist(const std::string& assetPath);
  static ResDefine::ResQuality GetGameResQuality();
  static bool IsLoadAbModel();
  /// Switches the shadow pass to its low-frequency form (the dynamic pass off) or back.
  static void SetShadowProxyEnable(bool enable);
  /// Redraws the shadow proxy and its static shadow map.
  static void UpdateProxyShadow();
  /// Asks for the high frame rate (or gives it back), as the shell's settings allow.
  static void UseHighFrameRate(bool enable, bool isForce);
  VELK_NATIVE static void SetForwardingHooks(ForwardingHooks hooks);
};
