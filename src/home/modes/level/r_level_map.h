// The render map of a level: the world map's block machinery for a small map that the scripts
// place at an offset. It loads the level's map data and decoration tree, makes the terrain, and
// then spawns every decoration at once instead of by view, announcing the level's empty actors to
// the scripts. Owned by the level manager, which makes it afresh for each level.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reflect/macros.h"
#include "world/map/render/r_map.h"

class MapData;

class VELK_REFLECT RLevelMap : public RMap {
 public:
  /// The level assets' paths are these followed by the level id.
  VELK_NATIVE static constexpr const char* MapData = "Asset/LevelMapData";
  VELK_NATIVE static constexpr const char* MapQuadTree = "Asset/LevelMapQuadTree";

  /// Binds the logic map (whose id is the level id) and starts, which requests the assets.
  RLevelMap(int32_t id, LActor* logic);
  ~RLevelMap() override;

  void Start() override;
  void Disable() override;

  /// The decorations spawned and the empty actors announced, by body.
  VELK_NATIVE int32_t ShownBodyCount() const { return int32_t(_lastViewBodies.Count()); }

 protected:
  void LoadRes() override;
  void OnMapLoaded() override;
  void DeleteMapActor(MapSTreeBody* body) override;
  bool LoadMapActor(MapSTreeBody* body) override;
  bool DelayLoadMapActor(MapSTreeBody* body) override;

 private:
  void OnDataLoaded(velk::Object* asset);
  void OnQuadTreeLoaded(velk::Object* asset);
  /// Makes the terrain once both assets are in.
  void CheckComplete();
  void LoadActors();
  /// The level map's point in the world for a point of its own.
  velk::Vector3 ToWorld(velk::Vector3 local) const;
  std::string LevelPath(const char* prefix) const;

  velk::Ref<::MapData> _lvMapData;
  velk::Ref<::MapQuadTree> _lvMapQuadTree;
  velk::Ref<Velk::Res::AssetReference> _dataAr;
  velk::Ref<Velk::Res::AssetReference> _quadTreeAr;
};
