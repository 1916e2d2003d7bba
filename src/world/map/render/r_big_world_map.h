// The render block of the world map (each block of the big world, the one block of a small world).
// On top of `RMap` it keeps the block's decorations in step with the camera: it widens the preview
// view towards a block just beside it, asks the block's decoration tree for the bodies under the
// view at the current detail level, spawns the new ones at a measured pace and deletes those that
// left, and at far levels loads the whole block once. It also gives the terrain its texture-array
// slot, shows the block mesh, hides decorations on occupied logic tiles, obeys visibility commands
// of the block streaming and previews the block around a camera move target. One per loaded block,
// pooled by the block streaming. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/events/event_manager.h"
#include "core/utility/view_port.h"
#include "engine/reflect/macros.h"
#include "world/map/render/r_map.h"

class IMessage;

class VELK_REFLECT RBigWorldMap : public RMap {
 public:
  RBigWorldMap();
  RBigWorldMap(int id, LActor* logic);
  ~RBigWorldMap() override;

  void Start() override;
  void Disable() override;

  /// Draws or hides the terrain (and takes it into or out of the land bake).
  void SetRenderActive(bool active);
  /// Shows the block mesh and lifts the block-level decorations onto the highlight layer.
  void ShowBlockMesh(bool show);
  /// Shows or hides the spawned block-level decorations under a world rectangle.
  void SetRectVisible(const velk::Rect& rect, bool visible);
  /// Shows or hides every spawned block-level decoration in view.
  void SetBlockActorVisible(bool visible);
  /// Hides a block-level body's decoration while block actors are hidden.
  void CheckBlockActorVisible(MapSTreeBody* body);
  /// An actor came onto (hide) or left (not hide) a logic tile: the decorations standing on it are
  /// deleted and kept out of the tree's answers while it stays occupied; once it is free they are
  /// answered again, and those still in view are spawned again at once.
  void CheckDismissMapActors(int tileId, bool hide);
  /// Loads the decorations of the first detail band under a view around a camera move target.
  void LoadPreivewMap(const ViewPort& view);
  void CancelPreviewMap();
  /// The detail level changed: a check is queued, acting on the last level of a burst.
  void OnLodChange(int lodId);

 protected:
  void LoadRes() override;
  void LoadTerrain() override;
  void LoadQuadTree(MapQuadTree* tree) override;
  void OnMapLoaded() override;
  bool LoadMapActor(MapSTreeBody* body) override;
  bool DelayLoadMapActor(MapSTreeBody* body) override;

  /// The camera's preview view, adjusted for this block.
  ViewPort AdjustedView() const;
  /// A view that misses `block` grown by half its size on the side of a block that lies within
  /// half a view size of that edge, the opposite edge staying put.
  static ViewPort AdjustView(ViewPort view, const velk::Rect& block);
  bool CheckValidate();
  /// Deletes the bodies that left `view` and loads those that came; with `filter` only bodies the
  /// preview camera sees.
  void UpdateViewActors(const ViewPort& view, bool filter);

  VELK_NATIVE std::unordered_map<int, std::vector<uint32_t>> _lastViewTileIdToMSTBodyId;
  VELK_NATIVE velk::OrderedMap<uint32_t, velk::Ref<MapSTreeBody>> _blockActorBodies;
  /// The bodies this block keeps out of the tree's answers, by the occupied tile they stand on,
  /// in view or not, so that freeing the tile lets every one of them back.
  VELK_NATIVE std::unordered_map<int, std::vector<velk::Ref<MapSTreeBody>>> _dismissedBodies;
  int _lastStayLodId = 0;
  ViewPort _lastUpdateViewPort;

 private:
  void OnRecordLoaded(MapConfigData* record);
  void OnTerrainRecordLoaded(MapConfigData* record);
  void CreateMap();
  void UpdateViewMap(IMessage* message);
  void OnLodChangeMessage(IMessage* message);
  void OnMapVtTerrrainChange();
  void RunQueuedViewUpdate();
  void RunQueuedLodCheck();
  void CheckLoadPreivew();
  void OpenLevel(int lodId);
  void ClearView();
  void AddToView(MapSTreeBody* body);
  void CheckSpawnMapActor();
  void ProcessSpawnPass();
  void CheckInBlockDic(MapSTreeBody* body);
  bool IsBlockLevel(const MapSTreeBody& body) const;
  velk::Rect ToLocal(const velk::Rect& world) const;
  velk::Rect ToWorld(const velk::Rect& local) const;
  bool CheckInPreviewRect(const velk::Rect& local) const;
  void OnBlockMeshAsset(velk::Object* asset);
  void ReleaseBlockMesh();
  void StartPreview();
  void Dismiss(MapSTreeBody* body);
  void ReleaseDismissed();

  MessageListener _viewListener;
  MessageListener _lodListener;
  velk::Delegate<void()> _vtListener;
  velk::Ref<Velk::Res::AssetReference> _blockAR;
  velk::Weak<velk::SceneObject> _blockMeshGo;
  ViewPort _previewView;
  int _lastProcessLodId = 0;
  bool _isShowBlockMesh = false;
  bool _isDelayCheckLodChange = false;
  bool _isDelayUpdateView = false;
  bool _isPreviewing = false;
  bool _isTerrainRenderActive = true;
};
