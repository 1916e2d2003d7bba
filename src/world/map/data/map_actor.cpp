/*
 * Converts each decoration kind's ordered behaviour list to and from typed storage lists, and
 * answers lookups over the catalogue. Saving splits the behaviours by class and records their
 * order in an index list; loading replays that list. InitRunTimeData then fills hash tables from
 * the two authored lists. Some lookups use those tables, others scan the authored lists, so their
 * answers can differ before the tables are built, or for kinds whose stored id is -1.
 */
#include "world/map/data/map_actor.h"

#include <fmt/format.h>

#include "core/logging/logger.h"
#include "engine/base/error.h"

namespace {

// Writes the pair before the element is appended, because the list's size at that moment is the
// index the new element will get.
template <class T>
void AppendKind(std::vector<int32_t>& index, std::vector<velk::Ref<T>>& list,
                LodChangeBehaviourEnum kind, const velk::Ref<LodChangeBehaviour>& behaviour) {
  index.push_back(static_cast<int32_t>(kind));
  index.push_back(static_cast<int32_t>(list.size()));
  list.push_back(velk::Cast<T>(behaviour));
}

// The index comes from stored data, so a negative or too large one gives null and the caller
// decides what to do.
template <class T>
LodChangeBehaviour* ElementAt(const std::vector<velk::Ref<T>>& list, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<size_t>(index)].Get();
}

// The first entry of a key wins; a later one is logged, `message` followed by `loggedKey`, and
// left out.
template <class Map, class Value>
void AddFirst(Map& map, const typename Map::key_type& key, const Value& value, const char* message,
              int32_t loggedKey) {
  if (map.contains(key)) {
    Logger::LogError(fmt::format("{}{}", message, loggedKey));
    return;
  }
  map[key] = value;
}

}  // namespace

// The lists are cleared first so that a repeated save does not append to the previous one.
// Behaviours in the order scale, visible, scale store the pairs (1, 0), (3, 0), (1, 1), which is
// enough to restore that order.
void MapActorInfo::OnBeforeSerialize() {
  _LCScale.clear();
  _LCReplace.clear();
  _LCVisible.clear();
  _LCNone.clear();
  _IndexList.clear();
  for (const auto& behaviour : LCBehaviour) {
    // An empty slot gets no pair, so it is gone after the next load.
    if (!behaviour) continue;
    switch (behaviour->GetLCBEnum()) {
      case LodChangeBehaviourEnum::SCALE:
        AppendKind(_IndexList, _LCScale, LodChangeBehaviourEnum::SCALE, behaviour);
        break;
      case LodChangeBehaviourEnum::REPLACE:
        AppendKind(_IndexList, _LCReplace, LodChangeBehaviourEnum::REPLACE, behaviour);
        break;
      case LodChangeBehaviourEnum::VISIBLE:
        AppendKind(_IndexList, _LCVisible, LodChangeBehaviourEnum::VISIBLE, behaviour);
        break;
      case LodChangeBehaviourEnum::NONE:
        AppendKind(_IndexList, _LCNone, LodChangeBehaviourEnum::NONE, behaviour);
        break;
    }
  }
}

void MapActorInfo::OnAfterDeserialize() {
  LCBehaviour.clear();
  // Steps by whole pairs; the bound i + 1 makes a stray last number without a partner be ignored.
  for (size_t i = 0; i + 1 < _IndexList.size(); i += 2) {
    const int32_t index = _IndexList[i + 1];
    LodChangeBehaviour* element = nullptr;
    switch (static_cast<LodChangeBehaviourEnum>(_IndexList[i])) {
      case LodChangeBehaviourEnum::NONE:
        element = ElementAt(_LCNone, index);
        break;
      case LodChangeBehaviourEnum::SCALE:
        element = ElementAt(_LCScale, index);
        break;
      case LodChangeBehaviourEnum::REPLACE:
        element = ElementAt(_LCReplace, index);
        break;
      case LodChangeBehaviourEnum::VISIBLE:
        element = ElementAt(_LCVisible, index);
        break;
      default:
        // Continues the for loop, so a pair of unknown kind is dropped without a log, unlike a bad
        // index below.
        continue;
    }
    // An index outside its list names nothing; the pair is left out.
    if (!element) {
      Logger::LogError(
          fmt::format("MapActorInfo {}: behaviour pair ({}, {}) names no stored behaviour",
                      ATypeName, _IndexList[i], index));
      continue;
    }
    // The run-time list takes its own reference here, before the typed lists are cleared at the
    // end and drop theirs.
    LCBehaviour.push_back(velk::Ref<LodChangeBehaviour>(element));
  }
  _IndexList.clear();
  _LCScale.clear();
  _LCReplace.clear();
  _LCVisible.clear();
  _LCNone.clear();
}

// Clearing every table and the count first lets this run again after the authored lists change.
// The entries hold references to the same records as the lists, so an edit to a record shows in
// both, but a changed id or name needs a rebuild.
void MapActor::InitRunTimeData() {
  RunTimeDic.clear();
  RunTimeNameDic.clear();
  RunTimeEmptyDic.clear();
  RunTimeEmptyNameDic.clear();
  _lodResLvDic.clear();
  PreloadActorCount = 0;
  for (size_t i = 0; i < MapActorInfos.size(); ++i) {
    const velk::Ref<MapActorInfo>& info = MapActorInfos[i];
    if (!info) continue;
    // Counted before the duplicate checks, so a kind that loses its id or name to an earlier one
    // still counts.
    if (info->IsNeedPreload) ++PreloadActorCount;
    // A kind with id -1 at position 5 gets key 5. If an earlier kind already took key 5, this one
    // is logged and stays out of the id table, yet it can still enter the name table.
    const int32_t key = info->Id == -1 ? static_cast<int32_t>(i) : info->Id;
    AddFirst(RunTimeDic, key, info, "MapActor.InitRunTimeData RunTimeDic already contains:", key);
    AddFirst(RunTimeNameDic, info->ATypeName, info,
             "MapActor.InitRunTimeData RunTimeNameDic already contains:", key);
    // Height-point tables are keyed by the stored id, not by the position key above; the first
    // kind with an id supplies its table.
    if (_lodResLvDic.contains(info->Id)) continue;
    // The table is made even when the kind has no height points, so a lookup then finds an empty
    // table rather than null.
    LodResTable& table = _lodResLvDic[info->Id];
    for (size_t p = 0; p < info->LodResChangeHPDatas.size(); ++p) {
      LodResChangeHP& point = info->LodResChangeHPDatas[p];
      if (!table.contains(point.Id)) {
        table[point.Id] = point.LodLv;
        continue;
      }
      // A repeated height-point id is replaced in the record itself by the point's list position.
      // With ids 0, 0 the second point becomes 1; if that is taken too, the point is logged and
      // left out of the table.
      point.Id = static_cast<int32_t>(p);
      if (table.contains(point.Id)) {
        Logger::LogError(
            fmt::format("MapActor:{} has two same lodHeightPoints, to modity it", info->Id));
        continue;
      }
      table[point.Id] = point.LodLv;
    }
  }
  for (size_t i = 0; i < MapEmptyActors.size(); ++i) {
    const velk::Ref<MapEmptyActor>& empty = MapEmptyActors[i];
    if (!empty) continue;
    const int32_t key = empty->Id == -1 ? static_cast<int32_t>(i) : empty->Id;
    AddFirst(RunTimeEmptyDic, key, empty,
             "MapActor.InitRunTimeData RunTimeEmptyDic already contains:", key);
    AddFirst(RunTimeEmptyNameDic, empty->Name, empty,
             "MapActor.InitRunTimeData RunTimeEmptyNameDic already contains:", key);
  }
}

// Once the id table has entries it alone decides. Before that, the scan compares stored ids, so a
// kind with id -1 is not found by its position.
MapActorInfo* MapActor::GetMapActorInfoById(int32_t id) const {
  if (!RunTimeDic.empty()) {
    auto found = RunTimeDic.find(id);
    return found == RunTimeDic.end() ? nullptr : found->second.Get();
  }
  for (const auto& info : MapActorInfos)
    if (info && info->Id == id) return info.Get();
  return nullptr;
}

// A missing name is logged only when the name table is in use; the scan before that returns null
// quietly.
MapActorInfo* MapActor::GetMapActorInfo(const std::string& name) const {
  if (RunTimeNameDic.empty()) {
    for (const auto& info : MapActorInfos)
      if (info && info->ATypeName == name) return info.Get();
    return nullptr;
  }
  auto found = RunTimeNameDic.find(name);
  if (found == RunTimeNameDic.end()) {
    Logger::LogError("MapActor.GetMapActorInfo failed:" + name);
    return nullptr;
  }
  return found->second.Get();
}

// The pointer leads into the table itself, so it must not be kept across another InitRunTimeData,
// which clears it.
const MapActor::LodResTable* MapActor::GetMapActorLodResLv(int32_t id) const {
  auto found = _lodResLvDic.find(id);
  return found == _lodResLvDic.end() ? nullptr : &found->second;
}

// Reads only the run-time tables, so every id is absent until InitRunTimeData has run.
bool MapActor::IsExist(int32_t id, bool isEmpty) const {
  return isEmpty ? RunTimeEmptyDic.contains(id) : RunTimeDic.contains(id);
}

bool MapActor::IsContainSameActor(const MapActorInfo* info) const {
  if (!info) return false;
  for (const auto& other : MapActorInfos)
    if (other && other->PrefabName == info->PrefabName) return true;
  return false;
}

int32_t MapActor::GetMapActorIndex(const std::string& name) const {
  for (size_t i = 0; i < MapActorInfos.size(); ++i)
    if (MapActorInfos[i] && MapActorInfos[i]->ATypeName == name) return static_cast<int32_t>(i);
  return -1;
}

int32_t MapActor::GetMapActorIndexByPrefabName(const std::string& prefabName) const {
  for (size_t i = 0; i < MapActorInfos.size(); ++i)
    if (MapActorInfos[i] && MapActorInfos[i]->PrefabName == prefabName)
      return static_cast<int32_t>(i);
  return -1;
}

MapActorInfo* MapActor::GetMapActorInfoByIndex(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= MapActorInfos.size())
    throw velk::IndexError(fmt::format("MapActor.GetMapActorInfoByIndex: no kind at {}", index));
  // A valid position may still hold an empty slot, so the result can be null even though a bad
  // position throws.
  return MapActorInfos[static_cast<size_t>(index)].Get();
}

std::string MapActor::GetMapActorPrefabName(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= MapActorInfos.size()) return {};
  const MapActorInfo* info = MapActorInfos[static_cast<size_t>(index)].Get();
  return info ? info->PrefabName : std::string();
}

// Compares stored ids only; a kind whose id is -1 is not found here by its position, though the
// run-time table has it under that key.
MapEmptyActor* MapActor::GetEmptyMapActorById(int32_t id) const {
  for (const auto& empty : MapEmptyActors)
    if (empty && empty->Id == id) return empty.Get();
  return nullptr;
}

int32_t MapActor::GetEmptyActorIndex(const std::string& name) const {
  for (size_t i = 0; i < MapEmptyActors.size(); ++i)
    if (MapEmptyActors[i] && MapEmptyActors[i]->Name == name) return static_cast<int32_t>(i);
  return -1;
}

MapEmptyActor* MapActor::GetEmptyMapActorByIndex(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= MapEmptyActors.size()) return nullptr;
  return MapEmptyActors[static_cast<size_t>(index)].Get();
}
