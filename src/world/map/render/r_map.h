// The render half of one map block, paired with the block's logic actor (whose id is the block
// id): the block's ground object (a terrain model, or an empty placeholder while the virtual-
// texture terrain draws the ground), its water decorations, the bookkeeping of the decorations
// spawned from its decoration tree, and the empty-actor slots that the scripts fill with objects
// of their own. A base class: the world map's block and the side modes' level map derive from it.
// Pooled by its owner. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/defines/game_define.h"
#include "engine/base/delegate.h"
#include "engine/base/ordered_map.h"
#include "engine/math/rect.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/r_actor.h"
#include "world/map/data/actor_data.h"

namespace velk {
class MeshRenderer;
class SceneObject;
}  // namespace velk
namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class MapConfigData;
class MapQuadTree;
class MapSTreeBody;
class MapTreeActor;

class VELK_REFLECT RMap : public RActor {
 public:
  using MapCallback = velk::Delegate<void(int)>;

  RMap();
  /// Binds the logic actor and starts the actor.
  RMap(int id, LActor* logic);
  ~RMap() override;

  /// Starts the render actor, makes the delayed actions and loads through `LoadRes`.
  void Start() override;
  /// Hands everything back: the ground object, the water, the terrain and the configuration
  /// record; waiters that are still registered are called back on the next main-thread pass.
  void Disable() override;

  /// Calls back with the block id at once when the ground object exists, else once it does.
  void RegisterLoadedHandler(MapCallback callback);
  /// Calls back at once when the terrain step has finished, else once it has.
  void RegisterTerrainLoadedHandler(MapCallback callback);
  /// The announced empty-actor slot with that user data, or null.
  std::optional<GameDefine::EmptyActorData> GetEmptyActorData(const std::string& userData) const;
  /// The script-placed empty actors of this block; the list belongs to the block manager.
  VELK_NATIVE void SetManualEmptyActor(std::vector<GameDefine::EmptyActorData>* manual) {
    _manualEmptyActorData = manual;
  }

  /// Set when the terrain model's load completes (found or not), cleared when starting the
  /// terrain creation throws; the block streaming waits only for blocks whose flag is set.
  VELK_PROPERTY bool GetIsValidMap() const { return _isValidMap; }
  VELK_PROPERTY void SetIsValidMap(bool value) { _isValidMap = value; }
  /// The block draws its own terrain model even while the virtual-texture terrain is active.
  VELK_PROPERTY bool GetIsIgnoreVTTerrain() const { return _isIgnoreVTTerrain; }
  VELK_PROPERTY void SetIsIgnoreVTTerrain(bool value) { _isIgnoreVTTerrain = value; }

  /// Distance from the view centre to the block centre, written by the block streaming.
  float ViewCenterDistance = 0.0f;
  /// The block's place among the loaded blocks by distance over their number (0 = nearest).
  float LoadPriority = 0.0f;
  /// The decorations of the whole block have been requested.
  bool IsAllMapActorLoaded = false;
  /// The render layer of the loaded terrain model.
  int DefaultLayer = 0;

 protected:
  virtual void LoadRes() {}
  virtual void LoadTerrain() {}
  /// Opens the tree at detail level 0 and keeps it; a missing tree is logged.
  virtual void LoadQuadTree(MapQuadTree* tree);
  /// Calls the loaded listeners with the block id and forgets them.
  virtual void OnMapLoaded();
  virtual void OnMapTerrainLoaded();
  virtual void DeleteMapActor(MapSTreeBody* body);
  /// Hands the body to the decoration spawn queue.
  virtual bool LoadMapActor(MapSTreeBody* body);
  /// The base handles empty-actor slots only: announces one through the paced queue.
  virtual bool DelayLoadMapActor(MapSTreeBody* body);
  void WorldTransformPositionChange(velk::Vector3 position) override;

  /// Creates the ground object from the terrain model "models/prefabs/" + `name`, or an empty
  /// placeholder while the virtual-texture terrain draws the ground.
  void CreateGo(const std::string& name, const std::vector<ActorData>& waterDatas);
  /// `LoadPriority` x 0.2 s: the nearest block at once, the farthest just under 0.2 s later.
  float GetPriorityDelay() const;
  /// The slot's user data is a 64-bit id whose load priority is below 3.
  bool IsHighProrityEmptyMapActor(const MapSTreeBody* body) const;
  /// Announces a high-priority slot to the scripts at once.
  void LoadEmptyMapActorDirectly(MapSTreeBody* body);

  /// Block rectangle in world units (x, z, width, depth); filled by the subclass.
  velk::Rect _mapRect;
  VELK_NATIVE std::unordered_map<std::string, GameDefine::EmptyActorData> _emptyActorDatas;
  VELK_NATIVE std::vector<GameDefine::EmptyActorData>* _manualEmptyActorData = nullptr;
  /// The bodies in view, by GUID.
  VELK_NATIVE velk::OrderedMap<uint32_t, velk::Ref<MapSTreeBody>> _lastViewBodies;
  /// Bodies the block spawns itself, by GUID.
  VELK_NATIVE velk::OrderedMap<uint32_t, velk::Ref<MapSTreeBody>> SpwanTreeBodyList;
  velk::Ref<MapConfigData> _mapConfigData;
  velk::Ref<MapQuadTree> _mapQuadTree;
  velk::Weak<velk::MeshRenderer> _terrainRender;
  velk::Ref<Velk::Res::AssetReference> _mapAR;

 private:
  bool CanAnnounce(const MapSTreeBody* body) const;
  GameDefine::EmptyActorData& Announce(const MapSTreeBody& body);
  void OnTerrainAsset(velk::Object* asset);
  void PlaceTarget(velk::SceneObject* go);
  void GenerateFullMapWater();
  void CreateWater();
  void CallLoadedListeners();

  std::vector<MapCallback> OnMapLoadedListener;
  std::vector<MapCallback> OnMapTerrainLoadedListener;
  std::vector<ActorData> _waterDatas;
  std::vector<velk::Weak<MapTreeActor>> _waterMapTreeActorList;
  velk::Delegate<void()> _delayCreateWaterAction;
  velk::Delegate<bool(MapSTreeBody*)> _delaySpawnAction;
  std::string _terrainPath;
  bool _isValidMap = false;
  bool _isIgnoreVTTerrain = false;
  bool _isWaterAllLoaded = false;
  bool _isTerrainLoaded = false;
};
