// The decoration catalogue of a world: the decoration kinds (model, detail-level behaviours,
// preload weight) and the empty-actor kinds, with lookup tables built once after loading. One
// asset per world, owned by the asset system and kept loaded by the map configuration; the tables
// live as long as the asset object.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/content/json_fields.h"
#include "engine/reflect/macros.h"
#include "world/map/data/lod_change_behaviour.h"

namespace velk {
class PrefabAsset;
}  // namespace velk

/// Resource detail levels of a decoration model.
enum class VELK_REFLECT LodResChangeLODLV : int32_t {
  Defualt = 0,
  LODLV1 = 1,
  LODLV2 = 2,
};

/// Ids of special decoration kinds.
enum class VELK_REFLECT MapSpecialActorType : int32_t {
  WATER = 3000,
  MAX = 3001,
};

/// The resource detail level that a decoration takes at one height point.
struct VELK_REFLECT LodResChangeHP {
  /// The id of a height point of the detail bands' height-point list.
  VELK_FIELD int32_t Id = 0;
  VELK_FIELD LodResChangeLODLV LodLv = LodResChangeLODLV::Defualt;
};

/// One decoration kind. Its behaviours are kept as one ordered list at run time and stored as one
/// list per behaviour kind with an index list that restores the order.
class VELK_REFLECT MapActorInfo : public velk::Object, public velk::SerializationCallbacks {
 public:
  /// Splits `LCBehaviour` into the stored lists.
  VELK_NATIVE void OnBeforeSerialize() override;
  /// Rebuilds `LCBehaviour` from the stored lists and drops them.
  VELK_NATIVE void OnAfterDeserialize() override;

  /// Kind name: the key of the name lookups and the decoration actor's type name.
  VELK_FIELD std::string ATypeName;
  VELK_FIELD std::string _layerName;
  /// Model asset name of the decoration.
  VELK_FIELD std::string PrefabName;
  /// The kind's detail-level behaviours, in order (run time; stored through the lists below).
  std::vector<velk::Ref<LodChangeBehaviour>> LCBehaviour;
  VELK_FIELD std::vector<velk::Ref<LodChangeScale>> _LCScale;
  VELK_FIELD std::vector<velk::Ref<LodChangeReplace>> _LCReplace;
  VELK_FIELD std::vector<velk::Ref<LodChangeVisible>> _LCVisible;
  VELK_FIELD std::vector<velk::Ref<LodChangeBehaviour>> _LCNone;
  /// Pairs (kind, index in that kind's list), one per behaviour in `LCBehaviour` order.
  VELK_FIELD std::vector<int32_t> _IndexList;
  /// Decoration id; for -1 the kind's position in the catalogue serves.
  VELK_FIELD int32_t Id = -1;
  /// An animated decoration that wanders.
  VELK_FIELD bool IsAnimActor = false;
  VELK_FIELD bool IsFogHide = false;
  /// Belongs, with every decoration that has bounds, to the group that blocks hide together.
  VELK_FIELD bool IsBlockActor = false;
  /// Instances are made in advance when the world is entered.
  VELK_FIELD bool IsNeedPreload = false;
  VELK_FIELD float PreloadWeight = 0.0f;
  VELK_FIELD int64_t PlantedCount = 0;
  /// The resource detail level at each height point.
  VELK_FIELD std::vector<LodResChangeHP> LodResChangeHPDatas;
  /// Authoring only.
  VELK_FIELD velk::Weak<velk::PrefabAsset> _prefab;
};

/// One empty-actor kind: a placement that draws nothing and is handed to the scripts.
class VELK_REFLECT MapEmptyActor : public velk::Object {
 public:
  VELK_FIELD std::string Name;
  /// For -1 the kind's position in the catalogue serves.
  VELK_FIELD int32_t Id = -1;
  VELK_FIELD std::string UserData;
  VELK_FIELD int32_t Size = 0;
};

/// An empty-actor kind with the model that the authoring tools show for it.
class VELK_REFLECT DemoActor : public MapEmptyActor {
 public:
  VELK_FIELD velk::Weak<velk::PrefabAsset> Prefab;
};

class VELK_REFLECT MapActor : public velk::Object {
 public:
  using LodResTable = std::unordered_map<int32_t, LodResChangeLODLV>;

  /// Builds the lookup tables and the preload count; logs duplicate ids and names (the first
  /// entry wins).
  void InitRunTimeData();

  MapActorInfo* GetMapActorInfoById(int32_t id) const;
  MapActorInfo* GetMapActorInfo(const std::string& name) const;
  /// The decoration's table from height-point id to resource detail level, or null.
  VELK_NATIVE const LodResTable* GetMapActorLodResLv(int32_t id) const;
  /// Whether the empty-actor table (`isEmpty`) or the decoration table holds the id.
  bool IsExist(int32_t id, bool isEmpty) const;
  /// Some kind has the same model name.
  bool IsContainSameActor(const MapActorInfo* info) const;
  int32_t GetMapActorIndex(const std::string& name) const;
  int32_t GetMapActorIndexByPrefabName(const std::string& prefabName) const;
  /// The kind at that position; throws for a position outside the list.
  MapActorInfo* GetMapActorInfoByIndex(int32_t index) const;
  /// The model name at that position; empty when the position is outside the list.
  std::string GetMapActorPrefabName(int32_t index) const;
  MapEmptyActor* GetEmptyMapActorById(int32_t id) const;
  int32_t GetEmptyActorIndex(const std::string& name) const;
  MapEmptyActor* GetEmptyMapActorByIndex(int32_t index) const;

  VELK_FIELD std::vector<velk::Ref<MapActorInfo>> MapActorInfos;
  VELK_FIELD std::vector<velk::Ref<MapEmptyActor>> MapEmptyActors;
  /// Radius within which an animated decoration wanders, in world units.
  VELK_FIELD float AnimMoveRadius = 4.0f;
  /// Kinds with `IsNeedPreload`, counted by `InitRunTimeData`.
  int32_t PreloadActorCount = 0;

  // Run-time tables built by `InitRunTimeData`; not stored.
  VELK_NATIVE std::unordered_map<int32_t, velk::Ref<MapActorInfo>> RunTimeDic;
  VELK_NATIVE std::unordered_map<std::string, velk::Ref<MapActorInfo>> RunTimeNameDic;
  VELK_NATIVE std::unordered_map<int32_t, velk::Ref<MapEmptyActor>> RunTimeEmptyDic;
  VELK_NATIVE std::unordered_map<std::string, velk::Ref<MapEmptyActor>> RunTimeEmptyNameDic;

 private:
  std::unordered_map<int32_t, LodResTable> _lodResLvDic;
};
