/*
 * Switches one block between its baked-terrain levels without a gap. `UpdateVtTable` only picks
 * the level and remembers the one before it; `SetStaticQuadMode` then loads the pick, and
 * `OnQuadLoaded` places it and clears the old one. The level can change again while a load runs,
 * so the completion compares its own table with the current one before it acts.
 */
#include "world/map/vt/map_vt_table.h"

#include "core/defines/game_define.h"
#include "core/utility/game_utility.h"
#include "engine/math/quaternion.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/map/vt/vt_table.h"

void MapVTTable::UpdateVtTable(int32_t lodId) {
  if (VTTables.empty() || lodId < VTTables.front()->LodId) return;
  VTTable* chosen = nullptr;
  // With levels 3, 5 and 8, band 6 picks 5; band 9 is past every pair and falls to the last level
  // below.
  for (size_t i = 0; i + 1 < VTTables.size(); ++i) {
    if (VTTables[i]->LodId <= lodId && lodId < VTTables[i + 1]->LodId) {
      chosen = VTTables[i].Get();
      break;
    }
  }
  if (!chosen && lodId >= VTTables.back()->LodId) chosen = VTTables.back().Get();
  // Picking the same level again must not make it its own predecessor.
  if (!chosen || chosen == _curVtTable.Get()) return;
  _lastVtTable = _curVtTable;
  _curVtTable = velk::Ref<VTTable>(chosen);
}

void MapVTTable::SetStaticQuadMode(QuadCallback callback) {
  _isDestroy = false;
  velk::Ref<VTTable> cur = _curVtTable;
  velk::Ref<VTTable> last = _lastVtTable;
  if (!cur) return;
  velk::Weak<MapVTTable> self(this);
  // The closure holds both tables, so they stay alive and still name this request if the level
  // changes meanwhile; the record itself is held weakly.
  cur->LoadAllPages(VTTable::LoadedCallback::Closure(nullptr, [self, cur, last, callback](int32_t) {
    if (MapVTTable* record = self.Get()) record->OnQuadLoaded(cur, last, callback);
  }));
}

void MapVTTable::OnQuadLoaded(velk::Ref<VTTable> cur, velk::Ref<VTTable> last,
                              QuadCallback callback) {
  if (_isDestroy) {
    if (last && last != _curVtTable) last->Clear();
    if (cur) cur->Clear();
    callback(MapId);
    return;
  }
  bool skip = false;
  if (cur->GetTileTran()) {
    if (cur == _curVtTable) {
      InitTerrain(cur->GetTileTran());
      if (velk::Transform* terrain = TerrainTran.Get()) {
        const velk::Vector3 center = GameUtility::GetMapCenter(MapId);
        terrain->SetPosition({center.x, GameDefine::StaticVTTerrainHeight, center.z});
      }
    } else {
      // A newer level was picked during the load, so this model is dropped without a callback.
      cur->Clear();
      skip = true;
    }
  }
  // Cleared only after the new quad is in place, and spared when it has become the current level
  // again, as in 5 to 8 to 5.
  if (last && last != _curVtTable) last->Clear();
  if (!skip) callback(MapId);
}

void MapVTTable::InitTerrain(velk::Transform* tran) {
  if (tran == TerrainTran.Get()) return;
  TerrainTran = tran;
  if (!tran) return;
  tran->SetLocalScale({1.0f, 1.0f, 1.0f});
  tran->SetLocalRotation(velk::Quaternion::Euler(0.0f, 180.0f, 0.0f));
  tran->GetSceneObject()->SetLayer(velk::Layers::NameToLayer("TerrianLayer"));
}

void MapVTTable::ClearTerrain() {
  TerrainTran.Reset();
  if (_curVtTable) _curVtTable->Clear();
  if (_lastVtTable) _lastVtTable->Clear();
  _curVtTable.Reset();
  _lastVtTable.Reset();
}

void MapVTTable::Destroy() {
  // Marked first: a load that the clearing below cuts short reports as a destroyed record.
  MapId = -1;
  _isDestroy = true;
  ClearTerrain();
  for (auto& table : VTTables)
    table->Destroy();
  VTTables.clear();
}
