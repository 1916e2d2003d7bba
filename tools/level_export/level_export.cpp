/*
 * Turns one authored shooting level into four assets and writes them to their bundle folders.
 * ExportLevel builds the scene live, lets MapReader turn the hierarchy into map records, checks
 * the events against them through EventReferences, then bakes the floor and serialises the
 * collider object. It only returns the finished result; WriteLevel puts it on disk, so a refused
 * level leaves the files as they were. Faults found here end in Fail, which throws, so the first
 * one stops the export. The Read functions load the written assets back under the same kind of
 * checks, and ResolveAssetsFrom must be called before ExportLevel if the scene refers to models.
 */
#include "level_export.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "engine/anim/model_asset.h"
#include "engine/content/data_asset.h"
#include "engine/content/json_fields.h"
#include "engine/content/prefab_asset.h"
#include "engine/content/scene_asset.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fmt/format.h"
#include "shooting/authoring/shoot_components.h"
#include "shooting/authoring/shoot_root.h"
#include "shooting/events/map_event_trigger_asset.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/map/map_info.h"

namespace level_export {

namespace fs = std::filesystem;
using namespace Velk::ShootingGame;

namespace {

// A box whose tag is not in this list counts as floor in BakeFloor, so adding a tag here takes
// cells out of the mesh.
const char* const kWallTags[] = {"ShootStone", "ShootWall", "ShootIron"};

// Being noreturn lets callers end a branch with Fail and still satisfy the compiler, as the catch
// block of ReadNavMeshAsset does.
[[noreturn]] void Fail(const std::string& why) { throw LevelExportError(why); }

bool IsWall(const velk::SceneObject& object) {
  return std::any_of(std::begin(kWallTags), std::end(kWallTags),
                     [&](const char* tag) { return object.GetTag() == tag; });
}

// Sets only the measure that belongs to the shape: a capsule takes the radius and becomes
// Circular, a box takes the size. The other measure keeps the default of Shape, whatever the
// component holds.
Shape AreaOf(int32_t shape, velk::Vector3 size, float radius, const std::string& where) {
  Shape area;
  if (shape == int32_t(EAuthoringShape::Capsule)) {
    area.shapeType = EShape::Circular;
    area.radius = radius;
  } else if (shape == int32_t(EAuthoringShape::Box)) {
    area.shapeType = EShape::Box;
    area.size = size;
  } else {
    Fail(fmt::format("{}: shape {} is neither a capsule (0) nor a box (1)", where, shape));
  }
  return area;
}

/// Every component of type T below `root`, in the order of the hierarchy.
template <class T>
void Collect(velk::Transform* node, std::vector<T*>& found) {
  // The node itself comes before its children, and one T is taken per object.
  if (T* component = node->GetSceneObject()->GetComponent<T>()) found.push_back(component);
  for (int i = 0; i < node->ChildCount(); ++i)
    Collect(node->GetChild(i), found);
}

/// The map objects of the scene, with their ids checked to be unique and of their kind.
class MapReader {
 public:
  explicit MapReader(ShootRoot& root) : _root(root) {}

  // Works in two passes. The first turns each child of the root into a group with its members; the
  // second searches the whole hierarchy for map components that the first could not have reached.
  velk::Ref<MapDynamicScriptObj> Read() {
    auto map = velk::MakeRef<MapDynamicScriptObj>();
    map->levelInfo =
        LevelInfo(_root.bornPosition, _root.teamBornPosition, _root.taskConfigList,
                  _root.camRotaAngle, _root.protectUnitGroupId, _root.autoBattleMovePos);
    velk::Transform* root = _root.GetTransform();
    for (int i = 0; i < root->ChildCount(); ++i) {
      velk::SceneObject* object = root->GetChild(i)->GetSceneObject();
      ShootGroup* group = object->GetComponent<ShootGroup>();
      if (!group) {
        Fail(fmt::format("{}: a child of the root is a group and carries a ShootGroup",
                         object->GetName()));
      }
      ReadGroup(*object, *group, *map);
    }
    std::vector<ShootMapComponent*> all;
    Collect(root, all);
    // ReadGroup looks only at the root's direct children, so a component placed deeper would be
    // missing from the map without a word. This pass refuses it instead, and one on the root
    // itself too.
    for (ShootMapComponent* component : all) {
      if (component->GetTransform()->GetParent() != root) {
        Fail(fmt::format("{}: map objects sit on a group, a direct child of the root",
                         component->GetName()));
      }
    }
    return map;
  }

 private:
  // Each kind owns a block of scaParm ids, and both ends of the block are excluded. With scaParm
  // 1000 and a kind of value 2, first is 2000: ids 2001 to 2999 pass, while 2000 and 3000 are
  // refused.
  void Claim(int32_t id, EMapDynamicObjType kind, const std::string& where) {
    const int32_t first = int32_t(kind) * _root.scaParm;
    if (id <= first || id >= first + _root.scaParm) {
      Fail(fmt::format("{}: id {} is not of its kind ({} to {})", where, id, first + 1,
                       first + _root.scaParm - 1));
    }
    // The range test comes first, so an id that gets here already fits its kind; insert reports
    // false when the id was claimed before.
    if (!_ids.insert(id).second) Fail(fmt::format("{}: id {} is used twice", where, id));
  }

  // Reads one child of the root. The group record is made first because the member records are
  // constructed with a pointer to it. The members are optional, and faults in them are reported
  // under the object's name.
  void ReadGroup(velk::SceneObject& object, ShootGroup& component, MapDynamicScriptObj& map) {
    const std::string& name = object.GetName();
    Claim(component.GroupId, EMapDynamicObjType::Group, name);
    velk::Transform* transform = object.GetTransform();
    auto group = velk::MakeRef<MapDynamicObjectGroup>(
        component.GroupId, component.enable, transform->GetPosition(), transform->GetRotation(),
        transform->GetLossyScale());
    group->objName = name;
    map.group.push_back(group);
    if (ShootView* view = object.GetComponent<ShootView>()) {
      Claim(view->ViewId, EMapDynamicObjType::View, name);
      // A view without a model is still recorded, with an empty path.
      const std::string path = view->model ? view->model->GetName() : std::string();
      map.view.push_back(
          velk::MakeRef<MapDynamicView>(group.Get(), view->enable, view->ViewId, path, false));
    }
    if (ShootObstacle* obstacle = object.GetComponent<ShootObstacle>()) {
      Claim(obstacle->ObstacleId, EMapDynamicObjType::Obstacle, name);
      // AreaOf throws on an unknown shape, before the record is added to the map.
      const Shape area = AreaOf(obstacle->Shape, obstacle->size, obstacle->radius, name);
      map.obstacle.push_back(velk::MakeRef<MapDynamicObstacle>(group.Get(), obstacle->enable,
                                                               obstacle->ObstacleId, area,
                                                               obstacle->deleteWithUnit, false));
    }
    if (ShootCollider* collider = object.GetComponent<ShootCollider>()) {
      Claim(collider->ColliderId, EMapDynamicObjType::Collider, name);
      const Shape area = AreaOf(collider->Shape, collider->size, collider->radius, name);
      map.collider.push_back(velk::MakeRef<MapDynamicCollider>(group.Get(), collider->enable,
                                                               collider->ColliderId, area));
    }
    if (ShootEnemy* enemy = object.GetComponent<ShootEnemy>()) {
      Claim(enemy->EnemyId, EMapDynamicObjType::Enemy, name);
      map.units.push_back(velk::MakeRef<MapDynamicUnit>(
          group.Get(), enemy->enable, enemy->EnemyId, enemy->configId, enemy->lv,
          enemy->enemyGroupId, enemy->posList, enemy->bornTimeList, enemy->dropId, enemy->unitScale,
          enemy->hpHeigth, enemy->hpWidth, enemy->lockAttackGroupId, enemy->powerProb,
          enemy->powerNum, enemy->roguelike, enemy->bornStartTime, enemy->bornEndTime,
          enemy->minNum, enemy->maxNum, enemy->interval, enemy->bornNum, enemy->bornInScreenEdge));
    }
  }

  ShootRoot& _root;
  // Shared by all kinds and never cleared, so a reader serves for one Read: a second would find
  // the ids already used.
  std::set<int32_t> _ids;
};

/// What the events may name: the map's objects, unit groups, tasks and events.
class EventReferences {
 public:
  // Gathers the known ids before anything is checked, so an event may name one that stands later
  // in the list, or itself. Spawner ids and unit group ids both come from the units but are kept
  // apart; spawners that share a unit group leave a single entry.
  EventReferences(const MapDynamicScriptObj& map, const MapEventTriggerScirptObj& events) {
    for (const auto& group : map.group)
      _groups.insert(group->id);
    for (const auto& view : map.view)
      _views.insert(view->id);
    for (const auto& obstacle : map.obstacle)
      _obstacles.insert(obstacle->id);
    for (const auto& collider : map.collider)
      _colliders.insert(collider->id);
    for (const auto& unit : map.units) {
      _spawners.insert(unit->id);
      _unitGroups.insert(unit->unitGroupId);
    }
    for (const ShootTaskConfig& task : map.levelInfo.taskConfigList)
      _tasks.insert(task.id);
    for (const MapEventTriggerConfig& trigger : events.triggers)
      _events.insert(trigger.eventId);
  }

  // Goes through the events in order, each trigger before its nodes, and stops at the first
  // unknown id. Nodes are named by their index from zero, as in "event 12 node 0".
  void Check(const MapEventTriggerScirptObj& events) const {
    for (const MapEventTriggerConfig& trigger : events.triggers) {
      const std::string where = fmt::format("event {}", trigger.eventId);
      CheckTrigger(trigger, where);
      for (size_t i = 0; i < trigger.model.nodes.size(); ++i)
        CheckNode(trigger.model.nodes[i], fmt::format("{} node {}", where, i));
    }
  }

 private:
  static void Need(const std::set<int32_t>& known, int32_t id, const char* what,
                   const std::string& where) {
    if (!known.contains(id))
      Fail(fmt::format("{}: names {} {}, which the level lacks", where, what, id));
  }

  void CheckTrigger(const MapEventTriggerConfig& trigger, const std::string& where) const {
    switch (trigger.triggerType) {
      case EMapEventTriggerType::ColliderEnter:
      // Both trigger types read the collider from the ColliderEnter field.
      case EMapEventTriggerType::TriggerHeal:
        Need(_colliders, trigger.ColliderEnter_ColliderId, "collider", where);
        break;
      case EMapEventTriggerType::ColliderExit:
        Need(_colliders, trigger.ColliderExit_ColliderId, "collider", where);
        break;
      case EMapEventTriggerType::EnemyGroupKilled:
        Need(_unitGroups, trigger.EnemyGroupKilled_GroupId, "unit group", where);
        break;
      case EMapEventTriggerType::CompleteTask:
        Need(_tasks, trigger.CompleteTask_TaskId, "task", where);
        break;
      // Trigger types not listed above pass without a lookup. A new type that names an object of
      // the map needs its own case, or a wrong id goes through.
      default:
        break;
    }
  }

  void CheckNode(const MapEventNodeConfig& node, const std::string& where) const {
    using Kind = EMapEventDoType;
    switch (node.doEvent) {
      case Kind::UpdateMapDynamicGroupEnable:
        Need(_groups, node.DynamicEnableGroup_ID, "group", where);
        break;
      // Zero is let through here without a lookup, while UpdateMapDynamicGroupEnable looks up
      // whatever it holds.
      case Kind::ShowBossFeature:
        if (node.DynamicEnableGroup_ID != 0)
          Need(_groups, node.DynamicEnableGroup_ID, "group", where);
        break;
      case Kind::UpdateMapDynamicObstacleEnable:
        Need(_obstacles, node.DynamicEnableObstacle_ID, "obstacle", where);
        break;
      case Kind::UpdateMapDynamicViewEnable:
        Need(_views, node.DynamicEnableView_ID, "view", where);
        break;
      case Kind::PlayDynamicViewAnim:
      case Kind::PlayBakeViewAnim:
        Need(_views, node.DynamicAniView_ID, "view", where);
        break;
      case Kind::UpdateMapDynamicColliderEnable:
        Need(_colliders, node.DynamicEnableCollider_ID, "collider", where);
        break;
      case Kind::UpdateMapDynamicEnemyEnable:
      case Kind::CreateBossEnemy:
        Need(_spawners, node.DynamicEnableEnemy_ID, "spawner", where);
        break;
      // The id is looked up among the map's object groups, not among the unit groups.
      case Kind::DropItem:
        Need(_groups, node.DropGroupId, "group", where);
        break;
      // ObjID has to be a spawner whatever its value, unlike DelObj_ID in the cases further down.
      case Kind::SwitchAI:
        Need(_spawners, node.ObjID, "spawner", where);
        break;
      case Kind::CreateMonsterGroup:
        Need(_unitGroups, node.MonsterGroupID, "unit group", where);
        break;
      case Kind::TriggerEventID:
        Need(_events, node.TriggerEvent_ID, "event", where);
        break;
      case Kind::StartNewTask:
        Need(_tasks, node.TaskID, "task", where);
        break;
      case Kind::UpdateTaskProgress:
        Need(_tasks, node.UpdateTaskProgress_TaskId, "task", where);
        break;
      // These kinds share DelObj_ID. An id of 5003 has to be a spawner of this map, while 42 is
      // passed over. The bounds are fixed numbers here, whereas Claim derives its ranges from the
      // root's scaParm.
      case Kind::DeleteObj:
      case Kind::ChangeObjCamp:
      case Kind::SetObjAnimController:
      case Kind::EnableAI:
      case Kind::CreatEffectById:
        // Ids of the spawners' range name a spawner's unit; others are dialogue ids.
        if (node.DelObj_ID >= 5000 && node.DelObj_ID <= 5999) {
          Need(_spawners, node.DelObj_ID, "spawner", where);
        }
        break;
      default:
        break;
    }
  }

  std::set<int32_t> _groups, _views, _obstacles, _colliders, _spawners, _unitGroups, _tasks,
      _events;
};

/// A wall's footprint on the ground: its box turned into the collider's frame.
struct Footprint {
  velk::Vector3 centre;
  // Undoes the wall's rotation, so that a turned wall can be tested with plain comparisons along
  // its own axes.
  velk::Quaternion inverse;
  float halfX;
  float halfZ;

  // Height is ignored, so a wall blocks the floor above and below it as well, and its edge counts
  // as covered. Take a wall with halfX 1 and halfZ 0.25, turned 90 degrees about the vertical. A
  // point 0.8 along world z from its centre gets a local x of 0.8 in size and a local z of 0, so
  // it is covered; without the turn, 0.8 would exceed halfZ.
  bool Covers(velk::Vector3 point) const {
    const velk::Vector3 local = inverse * (point - centre);
    return std::abs(local.x) <= halfX && std::abs(local.z) <= halfZ;
  }
};

/// The floor less the walls, as cells of `kFloorCell`, baked into a navigation mesh.
velk::Ref<velk::NavMeshData> BakeFloor(velk::SceneObject& colliders) {
  std::vector<velk::BoxCollider*> boxes;
  Collect(colliders.GetTransform(), boxes);
  std::vector<Footprint> walls;
  std::vector<std::pair<velk::Vector3, velk::Vector3>> floors;  // lower and upper corners
  for (velk::BoxCollider* box : boxes) {
    velk::Transform* transform = box->GetTransform();
    const velk::Vector3 scale = transform->GetLossyScale();
    const velk::Vector3 size = box->GetSize();
    // Half the scaled size. The absolute value matters for a mirrored object: a negative half
    // would make Covers fail for every point and swap a floor's lower and upper corners.
    const velk::Vector3 half(std::abs(size.x * scale.x) * 0.5f, std::abs(size.y * scale.y) * 0.5f,
                             std::abs(size.z * scale.z) * 0.5f);
    // The box may sit off its object's origin, so its centre goes through the whole transform and
    // not just the position.
    const velk::Vector3 centre = transform->TransformPoint(box->GetCenter());
    if (IsWall(*box->GetSceneObject())) {
      walls.push_back(
          {centre, velk::Quaternion::Inverse(transform->GetRotation()), half.x, half.z});
    } else {
      // Floors are laid out along the world axes: the corners come from the scaled half sizes, and
      // the rotation is used for walls alone.
      floors.emplace_back(centre - half, centre + half);
    }
  }
  if (floors.empty()) Fail("Colliders: no floor (a box collider that is not a wall)");
  std::vector<velk::Vector3> vertices;
  std::vector<int> triangles;
  // Vertex index by rounded ground position. Neighbouring cells get the same indices for their
  // common corners, which joins their triangles along shared edges instead of leaving them as
  // separate squares.
  std::map<std::pair<int64_t, int64_t>, int> corners;
  const auto corner = [&](float x, float y, float z) {
    // Keys count half cells, so small float errors fall on the same key. With cells of 0.5, x =
    // 1.5 gives 6, and so does 1.5001.
    const auto key = std::make_pair(int64_t(std::lround(x / kFloorCell * 2)),
                                    int64_t(std::lround(z / kFloorCell * 2)));
    if (auto found = corners.find(key); found != corners.end()) return found->second;
    vertices.emplace_back(x, y, z);
    return corners[key] = int(vertices.size() - 1);
  };
  for (const auto& [low, high] : floors) {
    // Only whole cells are laid, starting from the low corner. A floor 10.3 wide gives floor(20.6)
    // = 20 columns, and the last 0.3 on the high side stays out of the mesh.
    const int columns = int(std::floor((high.x - low.x) / kFloorCell));
    const int rows = int(std::floor((high.z - low.z) / kFloorCell));
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const float x0 = low.x + float(column) * kFloorCell;
        const float z0 = low.z + float(row) * kFloorCell;
        // A cell is kept or dropped as a whole by its middle, at the height of the floor's top.
        // The cell from x = 1.0 to 1.5 is tested at 1.25, so a wall that reaches only to 1.2
        // leaves it walkable.
        const velk::Vector3 middle(x0 + kFloorCell * 0.5f, high.y, z0 + kFloorCell * 0.5f);
        if (std::any_of(walls.begin(), walls.end(),
                        [&](const Footprint& wall) { return wall.Covers(middle); })) {
          continue;
        }
        // The corners run round the cell from its low corner, and the two triangles share the
        // diagonal from a to c.
        const int a = corner(x0, high.y, z0);
        const int b = corner(x0, high.y, z0 + kFloorCell);
        const int c = corner(x0 + kFloorCell, high.y, z0 + kFloorCell);
        const int d = corner(x0 + kFloorCell, high.y, z0);
        // Clockwise seen from above.
        triangles.insert(triangles.end(), {a, b, c, a, c, d});
      }
    }
  }
  // Also reached when every floor box is narrower than one cell, since such a box yields no
  // columns or no rows.
  if (triangles.empty()) Fail("Colliders: the walls cover the whole floor");
  return velk::NavMeshData::Bake(vertices, triangles, velk::NavMeshBuildSettings{});
}

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps the bytes as they are, which .glb models need.
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::error_code error;
  // The error code keeps this call from throwing and is not looked at: if the folder could not be
  // made, the stream below fails to open and the check after the write reports it.
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) Fail(path.string() + ": cannot be written");
}

// Parses a data document and insists on its class. Text that does not parse fails with the
// parser's message; a valid document of another class fails with the name of the class that was
// expected. The label `what` serves as the asset's name and opens both messages.
template <class T>
velk::Ref<T> ReadData(std::string_view json, const char* what) {
  std::string error;
  velk::Ref<velk::DataAsset> asset = velk::DataAsset::FromJson(what, json, error);
  if (!asset) Fail(fmt::format("{}: {}", what, error));
  velk::Ref<T> value(asset->ValueAs<T>());
  if (!value) Fail(fmt::format("{}: not a {}", what, velk::ClassOf<T>().fullName));
  return value;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

}  // namespace

ExportedLevel ExportLevel(std::string_view sceneJson, std::string_view eventsJson) {
  std::string error;
  velk::Ref<velk::SceneAsset> scene = velk::SceneAsset::FromJson("authoring", sceneJson, error);
  if (!scene) Fail("the authoring scene: " + error);
  if (!scene->Build()) Fail("the authoring scene does not fit its classes (see the log)");
  // Both lookups search the live scene and not the asset just built, so the active scene must hold
  // no ShootRoot or collider object of its own.
  std::vector<ShootRoot*> roots = velk::SceneObject::FindObjectsOfType<ShootRoot>(true);
  velk::SceneObject* colliders = velk::SceneObject::Find(kCollidersName);
  // What was built goes again however the export ends.
  struct Cleanup {
    // Weak, because an object may already be gone when its turn comes, for instance when
    // destroying an earlier one took it along.
    std::vector<velk::Weak<velk::SceneObject>> objects;
    ~Cleanup() {
      for (const auto& object : objects)
        if (velk::SceneObject* alive = object.Get()) alive->Destroy();
    }
  } cleanup;
  // Registered before the checks below, so that a scene refused for having two roots, or no
  // collider object, is cleared away as well.
  for (ShootRoot* root : roots)
    cleanup.objects.emplace_back(root->GetSceneObject());
  if (colliders) cleanup.objects.emplace_back(colliders);
  if (roots.size() != 1) {
    Fail(fmt::format("the authoring scene holds {} ShootRoot components, not one", roots.size()));
  }
  if (!colliders) Fail(fmt::format("the authoring scene has no \"{}\" object", kCollidersName));

  ExportedLevel level;
  level.map = MapReader(*roots.front()).Read();
  if (std::string why; !level.map->Validate(why)) Fail("the level map: " + why);
  // The events get their own check first and are then compared with the map, which has been
  // validated by that point.
  level.events = ReadData<MapEventTriggerScirptObj>(eventsJson, "the map events");
  if (std::string fault = level.events->Check(); !fault.empty()) Fail("the map events: " + fault);
  EventReferences(*level.map, *level.events).Check(*level.events);
  // The baking and the template both read the live collider object, so they have to happen before
  // cleanup runs at the end of this function.
  level.navMesh = BakeFloor(*colliders);
  level.colliderTemplate = velk::PrefabAsset::ToJson(*colliders);
  return level;
}

// Lower-cases the prefix but not bundlesDir. The prefix "Shoot/Levels/Arena" gives
// shoot/levels/arena_map/arena_map.asset below bundlesDir, and likewise for the others. Folder and
// file share one name, which is the layout that the resolver in ResolveAssetsFrom searches.
LevelFiles FilesOf(const fs::path& bundlesDir, const std::string& prefix) {
  const fs::path base = bundlesDir / Lower(prefix);
  const std::string name = base.filename().string();
  const auto file = [&](const std::string& suffix, const char* extension) {
    return base.parent_path() / (name + suffix) / (name + suffix + extension);
  };
  return {file("_map", ".asset"), file("_events", ".asset"), file("_nav", ".asset"),
          file("_collider", ".prefab")};
}

LevelFiles WriteLevel(const ExportedLevel& level, const fs::path& bundlesDir,
                      const std::string& prefix) {
  LevelFiles files = FilesOf(bundlesDir, prefix);
  // The files are written one after another; when one fails, those before it stay on disk.
  WriteFile(files.map, velk::DataAsset::ToJson(*level.map));
  WriteFile(files.events, velk::DataAsset::ToJson(*level.events));
  WriteFile(files.navMesh, velk::DataAsset::ToJson(*level.navMesh));
  WriteFile(files.colliders, level.colliderTemplate);
  return files;
}

velk::Ref<MapDynamicScriptObj> ReadMapAsset(std::string_view json) {
  auto map = ReadData<MapDynamicScriptObj>(json, "the level map");
  // The same validation as in ExportLevel, so a map edited after its export is held to the same
  // rules.
  if (std::string why; !map->Validate(why)) Fail("the level map: " + why);
  return map;
}

velk::Ref<MapEventTriggerScirptObj> ReadTriggerAsset(std::string_view json) {
  auto events = ReadData<MapEventTriggerScirptObj>(json, "the map events");
  if (std::string fault = events->Check(); !fault.empty()) Fail("the map events: " + fault);
  return events;
}

velk::Ref<velk::NavMeshData> ReadNavMeshAsset(std::string_view json) {
  auto data = ReadData<velk::NavMeshData>(json, "the navigation mesh");
  try {
    // The document only carries the baked bytes; FromBytes decodes them into the mesh data that is
    // returned. Its velk::Error becomes a LevelExportError, so callers meet the same exception as
    // for the other assets.
    return velk::NavMeshData::FromBytes(data->GetBytes());
  } catch (const velk::Error& failure) {
    Fail(std::string("the navigation mesh: ") + failure.what());
  }
}

void ResolveAssetsFrom(const fs::path& bundlesDir) {
  // The folder is captured by value because the resolver goes on being called after this function
  // has returned.
  velk::SetAssetResolver([bundlesDir](std::string_view path) -> velk::Ref<velk::Object> {
    const fs::path folder = bundlesDir / Lower(std::string(path));
    const std::string entry = folder.filename().string();
    std::error_code error;
    // With an error code, a missing folder gives an empty iteration instead of an exception, and
    // the lookup ends in nullptr.
    for (const auto& file : fs::directory_iterator(folder, error)) {
      // Both sides are lower-cased, so Tank.glb answers to the path "props/tank". The first file
      // whose stem matches decides the result, and the standard leaves the order of iteration
      // open.
      if (Lower(file.path().stem().string()) != entry) continue;
      const std::string bytes = ReadFile(file.path());
      const std::string extension = Lower(file.path().extension().string());
      std::string why;
      velk::Ref<velk::Asset> asset;
      if (extension == ".prefab") {
        asset = velk::PrefabAsset::FromJson(std::string(path), bytes, why);
      } else if (extension == ".gltf" || extension == ".glb") {
        asset =
            velk::ModelAsset::FromBytes(std::string(path), std::as_bytes(std::span(bytes)), why);
      }
      // A matching file of another extension leaves both asset and why empty, and is reported as
      // not a template.
      if (!asset)
        Fail(fmt::format("{}: {}", file.path().string(), why.empty() ? "not a template" : why));
      return asset;
    }
    return nullptr;
  });
}

}  // namespace level_export
