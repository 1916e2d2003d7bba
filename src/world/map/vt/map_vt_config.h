// The virtual-texture levels of the world map's baked terrain, one configuration asset per world,
// and the record of every loaded block made from them. Owned by the asset system and kept loaded
// by the map configuration; not reachable from the scripts.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

class MapVTTable;
class VTTable;

class VELK_REFLECT MapVTConfig : public velk::Object {
 public:
  MapVTConfig();
  ~MapVTConfig() override;

  /// Indexes the levels by detail band (a duplicate is logged; the first stays) and sets `MaxLod`.
  VELK_NATIVE void Init();
  /// The block's record, made on first call with a copy of every level.
  VELK_NATIVE MapVTTable* LoadVtTables(int32_t mapId);
  /// Forgets and destroys the block's record, when there is one.
  VELK_NATIVE void DestroyVtTables(int32_t mapId);
  /// The block's record; logged and null when there is none.
  VELK_NATIVE MapVTTable* GetVtTable(int32_t mapId) const;
  VELK_NATIVE VTTable* GetVTTableByLodId(int32_t lodId) const;
  /// The level below the one whose span holds `lodId`; null with fewer than two levels.
  VELK_NATIVE VTTable* FindLowerValidateVTTable(int32_t lodId) const;
  /// Forgets every block record without destroying it.
  VELK_NATIVE void ClearRuntimeDatas();

  /// The levels, in ascending `LodId`.
  VELK_FIELD std::vector<velk::Ref<VTTable>> VTTables;
  /// `LodId` of the last level.
  VELK_NATIVE int32_t MaxLod = 0;

 private:
  std::unordered_map<int32_t, velk::Ref<MapVTTable>> _runtimeVTTables;
  std::unordered_map<int32_t, velk::Weak<VTTable>> _lodVTtable;
};
