// Exports a shooting level from its authoring scene into the assets that the level loads: the
// level map asset, the trigger asset (the level's map events), the navigation mesh and the
// collider object.
//
// The authoring scene ({"format": "velk.scene"}) holds:
//   - one object with a `ShootRoot`: the level information, and under it one child per map-object
//     group, carrying its `ShootGroup` and at most one each of `ShootView`, `ShootObstacle`,
//     `ShootCollider` and `ShootEnemy`;
//   - one root object named "Colliders": the level's collider object, exported as a template. Its
//     box colliders tagged "ShootStone", "ShootWall" or "ShootIron" are walls; the tops of its
//     other box colliders are the floor. The navigation mesh is the floor less the walls'
//     footprints.
// The map events are authored beside the scene as a data document of the trigger asset's class,
// where a field left out keeps its default; the export writes every field of every record.
//
// A level that cannot be played is refused with the first fault: an id that two objects share or
// that lies outside its kind, a member without its group, an event that names a collider, view,
// obstacle, group, spawner or unit group that the map lacks, and whatever the assets' own readers
// refuse.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/base/object.h"
#include "engine/nav/nav_mesh.h"
#include "shooting/events/map_event_trigger_asset.h"
#include "shooting/map/map_info.h"

namespace level_export {

class LevelExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The name of the authoring scene's collider object.
inline constexpr std::string_view kCollidersName = "Colliders";
/// Edge of the floor cells of which the navigation mesh is made.
inline constexpr float kFloorCell = 0.5f;

struct ExportedLevel {
  velk::Ref<Velk::ShootingGame::MapDynamicScriptObj> map;
  velk::Ref<Velk::ShootingGame::MapEventTriggerScirptObj> events;
  velk::Ref<velk::NavMeshData> navMesh;
  /// The collider object's template, in its source form.
  std::string colliderTemplate;
};

/// Builds the authoring scene in the active scene, reads the level from it and destroys what it
/// built. Throws `LevelExportError` naming the fault.
ExportedLevel ExportLevel(std::string_view sceneJson, std::string_view eventsJson);

/// The four bundle folders of a level whose assets are loaded as `<prefix>_map`, `<prefix>_events`,
/// `<prefix>_nav` and `<prefix>_collider` (a prefix such as "shoot/levels/arena").
struct LevelFiles {
  std::filesystem::path map;
  std::filesystem::path events;
  std::filesystem::path navMesh;
  std::filesystem::path colliders;
};
LevelFiles FilesOf(const std::filesystem::path& bundlesDir, const std::string& prefix);

/// Writes the level's files; throws `LevelExportError` when one cannot be written.
LevelFiles WriteLevel(const ExportedLevel& level, const std::filesystem::path& bundlesDir,
                      const std::string& prefix);

/// The level map asset read from its source form as the level reads it, and checked. Throws
/// `LevelExportError` naming the fault.
velk::Ref<Velk::ShootingGame::MapDynamicScriptObj> ReadMapAsset(std::string_view json);
/// The same for the trigger asset.
velk::Ref<Velk::ShootingGame::MapEventTriggerScirptObj> ReadTriggerAsset(std::string_view json);
/// The same for the navigation mesh: its bytes must be baked data.
velk::Ref<velk::NavMeshData> ReadNavMeshAsset(std::string_view json);

/// Lets the authoring scene's asset references resolve to the files of a bundles folder: the path
/// "a/b" names the bundle folder "a/b" and its entry "b" of any extension.
void ResolveAssetsFrom(const std::filesystem::path& bundlesDir);

}  // namespace level_export
