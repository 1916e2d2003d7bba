// The endless land: a field of 5 x 5 blocks on the world's ground, the player's own and others',
// each carrying at most one legion. It spawns and recycles the blocks, keeps the selected one,
// reports selection changes to the scripts and maps a hit on a block to its logic half. A module
// singleton made on first use; the world facade reaches it through the world's hooks.
#pragma once

#include <cstdint>
#include <vector>

#include "common/input/event_cast_handler.h"
#include "core/framework/manager_base.h"
#include "core/pool/pool_base.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "script/lua_event_key.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

class LActor;
class LEndlessLandBlock;
class REndlessLandBlock;

class VELK_REFLECT EndlessLandManager : public ModuleManager<EndlessLandManager>,
                                        public IEventCastHandler {
 public:
  /// The script event of a selection change.
  VELK_NATIVE static constexpr int kSelectEvent = LuaEventKey::OnSelectEndlessBlockLegion;
  /// Idle blocks each pool keeps.
  VELK_NATIVE static constexpr int kPoolIdle = 20;

  ~EndlessLandManager() override;

  void Start() override;
  /// The live block of `uid` unchanged, or a pooled pair placed at `pos` and registered.
  LEndlessLandBlock* SpawnEndlessBlock(int32_t uid, int32_t posIndex, velk::Vector3 pos,
                                       bool isSelf);
  /// Nothing for a uid that names no live block.
  void DeleteEndlessBlock(int32_t uid);
  void SetLegionByUid(int32_t uid, int64_t legionUid);
  /// Refreshes every live render block when the state changes.
  void SetLegionNumMax(bool max);
  /// Some live block of the player's own holds the point (bounds inclusive, height ignored).
  bool CheckPointInBounds(velk::Vector3 point) const;
  /// Deselects the previous block and selects `uid`, reporting the change to the scripts.
  void ChangeBlockSelect(int32_t uid);
  void ExchangeBlockLegion(int32_t uid1, int32_t uid2);
  /// Every live block, or only the others' when `onlyHideEnemy` is set.
  void SetBlockVisible(bool visible, bool onlyHideEnemy);
  /// At least one block is live.
  bool CheckInEndless() const;
  /// Clears the selection and every block's legion and state, without redrawing.
  void ResetAllBlocks();

  /// The live blocks of `uid`, or null.
  LEndlessLandBlock* GetLBlock(int32_t uid) const;
  REndlessLandBlock* GetRBlock(int32_t uid) const;
  VELK_NATIVE int32_t CurSelectBlockUid() const { return _curSelectBlockUid; }

  VELK_NATIVE bool OnCast(velk::SceneObject* castObj, LActor*& outActor) const override;
  /// Blocks never join the list of multiple hits: `index` is -1 and the answer false.
  VELK_NATIVE bool OnCastArrar(const std::vector<velk::SceneObject*>& castObj,
                               std::vector<LActor*>& outActorList, int& index,
                               velk::Vector3 worldPos, bool bRayCastAll) const override;

  /// The player's legion count is at its maximum.
  bool LegionMax = false;

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<EndlessLandManager>;
  EndlessLandManager();

  ObjectPoolManager<REndlessLandBlock> _rBlockPool{kPoolIdle};
  ObjectPoolManager<LEndlessLandBlock> _lBlockPool{kPoolIdle};
  velk::OrderedMap<int32_t, velk::Ref<REndlessLandBlock>> _aliveRBlocks;
  velk::OrderedMap<int32_t, velk::Ref<LEndlessLandBlock>> _aliveLBlocks;
  velk::Weak<velk::Transform> _root;
  int32_t _curSelectBlockUid = 0;
};
