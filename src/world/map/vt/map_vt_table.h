// The virtual-texture record of one loaded block: one copy of every configured level, the level
// of the current detail band, and the baked-terrain quad placed over the block. The previous
// level's quad stays shown until the current one is in place. Made and owned by the configuration
// asset while the block is loaded.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class Transform;
}  // namespace velk

class VTTable;

class VELK_REFLECT MapVTTable : public velk::Object {
 public:
  using QuadCallback = velk::Delegate<void(int32_t)>;

  /// Picks the level of the detail band; below the first level nothing changes.
  void UpdateVtTable(int32_t lodId);
  VELK_PROPERTY VTTable* GetCurVtTable() const { return _curVtTable.Get(); }
  /// Loads the current level's model and places it over the block, then drops the previous
  /// level's; `callback` gets the block id (-1 once the record is destroyed).
  void SetStaticQuadMode(QuadCallback callback);
  /// Adopts a model as the shown quad.
  void InitTerrain(velk::Transform* tran);
  /// Drops the current and previous models.
  void ClearTerrain();
  void Destroy();

  VELK_NATIVE VTTable* LastVtTable() const { return _lastVtTable.Get(); }

  VELK_FIELD int32_t MapId = -1;
  VELK_FIELD std::vector<velk::Ref<VTTable>> VTTables;
  VELK_FIELD velk::Weak<velk::Transform> TerrainTran;
  VELK_FIELD velk::Weak<velk::Transform> Parent;

 private:
  void OnQuadLoaded(velk::Ref<VTTable> cur, velk::Ref<VTTable> last, QuadCallback callback);

  bool _isDestroy = false;
  velk::Ref<VTTable> _curVtTable;
  velk::Ref<VTTable> _lastVtTable;
};
