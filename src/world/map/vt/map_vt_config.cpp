/*
 * Turns the configured levels into one runtime record per map block and finds levels by detail
 * band. `Init` fills the band index, which the lookup by exact band needs; the block records work
 * without it and are kept by block id until they are destroyed or forgotten. Each record gets its
 * own tables, so loading one block leaves the configured levels untouched.
 */
#include "world/map/vt/map_vt_config.h"

#include <fmt/format.h>

#include "core/logging/logger.h"
#include "world/map/vt/map_vt_table.h"
#include "world/map/vt/vt_table.h"

MapVTConfig::MapVTConfig() = default;
MapVTConfig::~MapVTConfig() = default;

void MapVTConfig::Init() {
  _lodVTtable.clear();
  for (const auto& level : VTTables) {
    if (!level) continue;
    if (_lodVTtable.contains(level->LodId)) {
      Logger::LogError("Find same lod VTtable");
      continue;
    }
    _lodVTtable[level->LodId] = level.Get();
  }
  // Relies on the ascending order of the list; an empty list or a null last entry gives 0.
  MaxLod = VTTables.empty() || !VTTables.back() ? 0 : VTTables.back()->LodId;
}

MapVTTable* MapVTConfig::LoadVtTables(int32_t mapId) {
  if (auto found = _runtimeVTTables.find(mapId); found != _runtimeVTTables.end())
    return found->second.Get();
  auto record = velk::MakeRef<MapVTTable>();
  record->MapId = mapId;
  for (size_t i = 0; i < VTTables.size(); ++i) {
    const VTTable* level = VTTables[i].Get();
    if (!level) continue;
    auto table = velk::MakeRef<VTTable>();
    // The index in the configured list, so a null entry leaves a gap: with entry 1 of 3 null, the
    // record holds mip levels 0 and 2.
    table->MipMapLevel = static_cast<int32_t>(i);
    table->LodId = level->LodId;
    table->PageResolution = level->PageResolution;
    table->TableSize = level->TableSize;
    record->VTTables.push_back(table);
    table->LoadTable(mapId);
  }
  MapVTTable* made = record.Get();
  _runtimeVTTables[mapId] = std::move(record);
  return made;
}

void MapVTConfig::DestroyVtTables(int32_t mapId) {
  auto found = _runtimeVTTables.find(mapId);
  if (found == _runtimeVTTables.end()) return;
  // Taken out of the map first, so the record outlives the erase and can no longer be found while
  // it is being destroyed.
  velk::Ref<MapVTTable> record = std::move(found->second);
  _runtimeVTTables.erase(found);
  record->Destroy();
}

MapVTTable* MapVTConfig::GetVtTable(int32_t mapId) const {
  auto found = _runtimeVTTables.find(mapId);
  if (found == _runtimeVTTables.end()) {
    Logger::LogError(fmt::format("MapVtConfig.GetVtTable getVTTable failed：{}", mapId));
    return nullptr;
  }
  return found->second.Get();
}

VTTable* MapVTConfig::GetVTTableByLodId(int32_t lodId) const {
  auto found = _lodVTtable.find(lodId);
  return found == _lodVTtable.end() ? nullptr : found->second.Get();
}

VTTable* MapVTConfig::FindLowerValidateVTTable(int32_t lodId) const {
  // Spans are half-open: with levels 3, 5 and 8, band 6 gives level 5, while 2 and 8 give null.
  for (size_t i = VTTables.size(); i-- > 1;) {
    const VTTable* lower = VTTables[i - 1].Get();
    const VTTable* upper = VTTables[i].Get();
    if (lower && upper && lower->LodId <= lodId && lodId < upper->LodId)
      return VTTables[i - 1].Get();
  }
  return nullptr;
}

void MapVTConfig::ClearRuntimeDatas() { _runtimeVTTables.clear(); }
