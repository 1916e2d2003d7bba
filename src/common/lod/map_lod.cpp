/*
 * Indexes the height points by id once; null entries are skipped and a later duplicate id wins.
 */
#include "common/lod/map_lod.h"

void MapLod::InitRunTimeData() {
  if (_isInit) return;
  _isInit = true;
  for (const auto& point : LodResChangeHeight)
    if (point) _lodResDic[point->Id] = point.Get();
}

LodResLodData* MapLod::GetLodResLData(int32_t id) const {
  auto found = _lodResDic.find(id);
  return found == _lodResDic.end() ? nullptr : found->second.Get();
}
