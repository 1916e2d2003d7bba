// Switches the world map between each block's detailed terrain and the baked virtual-texture
// terrain as the camera's detail band crosses the first virtual-texture level: one baked quad per
// loaded block (and, in the big world, one quad under the whole world), kept in step with the
// loaded blocks and the current level. It also owns the world boundary models (near and far) and
// the block layer that castle placement shows. A singleton, not a module: the world scene managers
// initialise and end it, and the block streaming ticks it.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_set>

#include "core/events/event_type.h"
#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/ordered_map.h"
#include "engine/math/rect.h"
#include "engine/reflect/macros.h"

namespace velk {
class Material;
class Mesh;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class MapVTTable;

class VELK_REFLECT MapVTTerrainManager : public ManagerBase<MapVTTerrainManager> {
 public:
  /// Drawing modes of the block quads: quads load only in `StaticQuad`.
  enum class VELK_REFLECT TerrainMode : int32_t { RunTimeBlit = 0, StaticQuad = 1 };

  /// The shared quad mesh and the land material of the whole-world quad.
  struct RenderData {
    velk::Ref<velk::Mesh> RenderMesh;
    velk::Ref<velk::Material> RenderMat;
  };

  static constexpr const char* kLandShader = "Vok/Environment/Vok_LandLod";
  static constexpr const char* kWholeWorldName = "BelowVTTerrain";
  static constexpr const char* kTerrainLayer = "TerrianLayer";
  /// Height of the world boundary models above the ground, and of the block layer above them.
  static constexpr float kBoundaryLift = 0.2f;
  static constexpr float kBlockLayerLift = 0.1f;

  /// Once: the quad mesh, the land material, the level listener and the valid camera height.
  void Init();
  void InitTerrain();
  void Tick(float deltaTime) override;
  void LoadMapVTTable(int32_t mapId);
  void DestroyVTTable(int32_t mapId);
  void UpdateLodVTTables(int32_t curLodId);
  VELK_NATIVE void InnerUpdateLodVTTables(int32_t curLodId);
  void UpdateMapsViewVTTables(bool isLodChange);
  /// Switches to the blocks' detailed terrain; the quads go once every block's terrain is in.
  VELK_NATIVE void SetDetailMapTerrainVisible();
  void SetVTTerrainValidate(bool isValidate);
  bool IsActive() const { return _isActive; }
  void ForceValidate(bool value) { _forceValidate = value; }
  bool CheckValidateDirect() const;
  void SetWholeWorldTerrainVisible(bool isVisible);
  void SetBlockLayerVisible(bool isVisible);
  void ReleaseAllPageTexs();
  void Destroy() override;

  /// Nothing reads it.
  bool IsLoadMapAllPageMode = true;
  /// Raised when the virtual-texture terrain is switched off.
  velk::MulticastDelegate<void()> OnMapVtTerrainChange;
  /// Never raised.
  velk::MulticastDelegate<void()> OnLastVTTableBlitDone;

  // For inspection.
  VELK_NATIVE bool IsInit() const { return _isInit; }
  VELK_NATIVE int32_t LastLodId() const { return _lastLodId; }
  VELK_NATIVE bool IsForceValidate() const { return _forceValidate; }
  VELK_NATIVE TerrainMode CurTerrainMode() const { return _curTerrainMode; }
  VELK_NATIVE float ValidCameraHeight() const { return _validCameraHeight; }
  VELK_NATIVE bool IsLastWholeTerrainVisible() const { return _isLastWholeTerrainVisible; }
  VELK_NATIVE const velk::OrderedSet<int32_t>& LastLoadPageMaps() const {
    return _lastLoadPageMaps;
  }
  VELK_NATIVE velk::Rect VTTerrainRect() const { return _vtTerrainRect; }
  VELK_NATIVE velk::Transform* WorldBoundTran() const;
  VELK_NATIVE velk::Transform* WorldBoundLodTran() const;
  VELK_NATIVE velk::Transform* WorldBoundBlockTran() const;
  VELK_NATIVE velk::Transform* TerrainTran() const;
  VELK_NATIVE velk::Material* BlockMat() const;

 private:
  friend class ManagerBase<MapVTTerrainManager>;
  MapVTTerrainManager();
  ~MapVTTerrainManager() override;

  void OnLodChange(IMessage* message);
  void OnQuadDone(int32_t mapId);
  velk::Transform* InstantiateBoundary(velk::Object* loaded, bool active);

  bool _isInit = false;
  std::unique_ptr<RenderData> _vtTerrainRData;
  velk::Weak<velk::Transform> _terrainTran;
  bool _isLastWholeTerrainVisible = false;
  bool _isActive = false;
  bool _forceValidate = false;
  int32_t _lastLodId = -1;
  int32_t _lastUpdateLod = -1;
  bool _isDirty = false;
  TerrainMode _curTerrainMode = TerrainMode::RunTimeBlit;
  std::map<int32_t, velk::Ref<MapVTTable>> _lastMapVt;
  velk::OrderedSet<int32_t> _lastLoadPageMaps;
  velk::Rect _vtTerrainRect;
  velk::Weak<velk::Transform> _worldBoundTran;
  velk::Weak<velk::Transform> _worldBoundLodTran;
  velk::Weak<velk::Transform> _worldBoundBlockTran;
  bool _isBlockLayerVisible = false;
  velk::Ref<velk::Material> _blockMat;
  velk::Ref<Velk::Res::AssetReference> _worldBakeTexAr;
  velk::Ref<Velk::Res::AssetReference> _worldBoundAr;
  velk::Ref<Velk::Res::AssetReference> _worldBoundLodAr;
  int32_t _waterBoundSwitchLod = 1000;
  float _validCameraHeight = 1000.0f;
  bool _isListening = false;
};
