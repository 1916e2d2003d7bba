// The second half of the block streaming: the empty-actor event queue, castle blocking of the
// decorations and the blocked-tile queries.
#include <fmt/format.h>

#include <charconv>
#include <utility>
#include <vector>

#include "common/camera/camera_manager.h"
#include "core/logging/logger.h"
#include "core/threading/loom.h"
#include "engine/base/convert.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/data/map_global.h"
#include "world/map/render/r_big_world_map.h"
#include "world/map/streaming/map_manager.h"
#include "world/map/trees/map_actor_block.h"
#include "world/map/trees/map_quad_tree.h"

namespace {

// The whole string has to be one decimal integer that fits 64 bits. Checking that parsing stopped
// at the end refuses "12a", which from_chars alone would accept as 12, and a number out of range
// comes back as an error.
bool ParseInt64(const std::string& text, int64_t& value) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end && !text.empty();
}

/// The script form of one event argument: a table with the record's fields.
velk::LuaValue ToLua(velk::LuaRuntime& env, const EmptyEventParam& param) {
  velk::LuaTable table = env.NewTable();
  table.Set("UserData", velk::LuaValue(param.UserData));
  lua_State* state = env.State();
  // Push leaves the vector on top of the Lua stack, FromStack takes it from index -1, and the Pop
  // brings the stack back to its former height. Without the Pop, each argument of a batch would
  // leave one slot behind.
  velk::LuaConvert<velk::Vector3>::Push(state, param.Position);
  table.Set("Position", velk::LuaValue::FromStack(state, -1));
  velk::lua_detail::Pop(state, 1);
  table.Set("RepeatCount", velk::LuaValue(param.RepeatCount));
  return velk::LuaValue(table);
}

}  // namespace

// Queues are made the first time a priority is asked for, and their send rate is fixed at that
// moment from the level count. The table keeps the reference, so callers must not hold on to the
// raw pointer beyond the queue's life there.
MapManager::EmptyEvtQueue* MapManager::GetEmptyEvtQueue(int32_t priority) {
  if (velk::Ref<EmptyEvtQueue>* found = _emptyPriorityDic.Find(priority)) return found->Get();
  auto queue = velk::MakeRef<EmptyEvtQueue>();
  const int32_t levels = MapConfigManager::Instance()->PriorityLvCount;
  // Without levels every queue sends at the full rate.
  const double share = levels == 0 ? 0.0 : double(priority) / double(levels);
  // With 4 levels, priority 0 gives 1.0, priority 1 gives 0.75 and priority 4 gives 0.
  // ProcessEmptyPriorityQueue multiplies this by the batch size, so a higher number means slower
  // spawns.
  queue->EvtSendPriority = static_cast<float>(1.0 - share);
  EmptyEvtQueue* made = queue.Get();
  _emptyPriorityDic.Set(priority, std::move(queue));
  return made;
}

// Tries to use up one pending event of the opposite kind and returns true if it did, in which case
// the new event must not be queued. An entry is removed when its count reaches zero, so a fully
// cancelled event is not sent to the scripts.
bool MapManager::CounteractEmtpyEvent(velk::OrderedMap<std::string, EmptyEventParam>& events,
                                      const std::string& userData) {
  EmptyEventParam* pending = events.Find(userData);
  if (!pending || pending->RepeatCount <= 0) return false;
  if (--pending->RepeatCount == 0) events.Remove(userData);
  return true;
}

void MapManager::InnerInsertEmptyEvent(velk::OrderedMap<std::string, EmptyEventParam>& events,
                                       const std::string& userData, velk::Vector3 pos) {
  if (EmptyEventParam* pending = events.Find(userData)) {
    // A repeat only raises the count. The entry keeps its place in the queue and the position of
    // the first request; the new position is dropped.
    ++pending->RepeatCount;
    return;
  }
  events.Set(userData, EmptyEventParam{userData, pos, 1});
}

// User data that is not a 64-bit integer is dropped without a message, because the number is what
// selects the priority queue. Event ids other than spawn and delete are dropped as well.
void MapManager::AppendEmptyEvent(int32_t emptyEventId, const std::string& userData,
                                  velk::Vector3 pos) {
  int64_t id = 0;
  if (!ParseInt64(userData, id)) return;
  if (emptyEventId != LuaEventKey::EmptyActorSpwans &&
      emptyEventId != LuaEventKey::EmptyActorDeletes)
    return;
  EmptyEvtQueue* queue =
      GetEmptyEvtQueue(MapConfigManager::Instance()->GetEmptyActorLoadPriority(id));
  const bool spawn = emptyEventId == LuaEventKey::EmptyActorSpwans;
  auto& same = spawn ? queue->EmptySpwanEventDic : queue->EmptyDeleteEventDic;
  auto& opposite = spawn ? queue->EmptyDeleteEventDic : queue->EmptySpwanEventDic;
  // Cancelling first keeps a user data from waiting in both tables of a queue. Spawn, spawn,
  // delete leaves one spawn with a count of 1; a second delete removes it, and a third is queued
  // as a delete.
  if (CounteractEmtpyEvent(opposite, userData)) return;
  InnerInsertEmptyEvent(same, userData, pos);
}

void MapManager::ProcessEmptyPriorityQueue() {
  if (_emptyPriorityDic.Empty()) return;
  _spwanParamsObjList.clear();
  _deleteParamsObjList.clear();
  // Copies up to count entries in queue order and removes them afterwards, since removing inside
  // the loop would change the table being walked. What exceeds the count stays for a later pass.
  auto take = [](velk::OrderedMap<std::string, EmptyEventParam>& events, int32_t count,
                 std::vector<EmptyEventParam>& out) {
    std::vector<std::string> taken;
    for (auto& entry : events) {
      if (int32_t(taken.size()) >= count) break;
      out.push_back(entry.value);
      taken.push_back(entry.key);
    }
    for (const auto& key : taken)
      events.Remove(key);
  };
  for (auto& entry : _emptyPriorityDic) {
    EmptyEvtQueue* queue = entry.value.Get();
    // A share of 0.75 gives floor(0.75 * 20) = 15 spawns. The minimum of 1 keeps a queue whose
    // share rounds down to zero from being stuck for good.
    const int32_t quota =
        std::max(velk::FloorToInt(queue->EvtSendPriority * float(kEmptyEventBatch)), 1);
    take(queue->EmptySpwanEventDic, quota, _spwanParamsObjList);
    // Deletes ignore the queue's share and get the full batch at each priority.
    take(queue->EmptyDeleteEventDic, kEmptyEventBatch, _deleteParamsObjList);
  }
  // A script handler may run a pass of its own while this one sends: the lists sent are this
  // pass's own, and their storage goes back to the scratch lists afterwards.
  std::vector<EmptyEventParam> spawns = std::exchange(_spwanParamsObjList, {});
  std::vector<EmptyEventParam> deletes = std::exchange(_deleteParamsObjList, {});
  // The entries of all queues go out as one spawn event followed by one delete event. They have
  // already left their queues, so whatever a handler appends now waits for another pass.
  if (!spawns.empty()) SendEmptyEvent(LuaEventKey::EmptyActorSpwans, spawns);
  if (!deletes.empty()) SendEmptyEvent(LuaEventKey::EmptyActorDeletes, deletes);
  spawns.clear();
  deletes.clear();
  // A nested pass may already have put its own storage back, so the larger buffer is the one kept.
  if (_spwanParamsObjList.capacity() < spawns.capacity()) _spwanParamsObjList = std::move(spawns);
  if (_deleteParamsObjList.capacity() < deletes.capacity())
    _deleteParamsObjList = std::move(deletes);
}

// Sends one script event with one table argument per record. When there is no Lua environment it
// returns quietly, and the records are not put back in their queues.
void MapManager::SendEmptyEvent(int32_t eventId, const std::vector<EmptyEventParam>& params) {
  LuaManager* lua = LuaManager::TryInstance();
  velk::LuaRuntime* env = lua ? lua->Env() : nullptr;
  if (!env || !lua->LuaEnvExist()) return;
  velk::LuaValueList args;
  args.reserve(params.size());
  for (const auto& param : params)
    args.push_back(ToLua(*env, param));
  LuaEventManager::Instance()->SendEventToLua(eventId, args);
}

// Registers the actor under its block and, if the camera's preview already covers it, announces it
// at once. The world check comes before the registration, so a refused actor can be placed by a
// later call.
void MapManager::SetManualEmptyActor(const std::string& userData, velk::Vector2 pos) {
  if (_manualActorsFlags.contains(userData)) return;
  if (_curWorldMode == WorldEnum::BigWorld && !GameUtility::TryWorldMapMetrics()) {
    Logger::LogError("MapManager.SetManualEmptyActor: no world is loaded; " + userData +
                     " is not placed");
    return;
  }
  const int32_t block =
      _curWorldMode == WorldEnum::BigWorld ? GameUtility::CalMapId(pos) : _smallWorldMapId;
  // The block is remembered so that DelManualEmptyActor finds the right list even if the world
  // mode has changed in between. Registering before the event is sent also makes a handler's
  // repeated call for the same user data a no-op.
  _manualActorsFlags[userData] = block;
  auto& list = _manualActorsByMap[block];
  if (!list) list = std::make_shared<ManualEmptyActorList>();
  // The ground position's second component becomes the world z, with the height at 0: (5, 8) is
  // stored as (5, 0, 8).
  GameDefine::EmptyActorData data{userData, velk::Vector3(pos.x, 0.0f, pos.y), false};
  CameraManager* cameras = CameraManager::TryInstance();
  if (cameras && cameras->IsInPreviewRect(data.Position)) {
    data.IsShow = true;
    // This spawn bypasses the priority queues and their per-pass limits, and carries a repeat
    // count of 0 where queued events have at least 1.
    SendEmptyEvent(LuaEventKey::EmptyActorSpwans, {EmptyEventParam{userData, data.Position, 0}});
  }
  list->push_back(std::move(data));
}

void MapManager::DelManualEmptyActor(const std::string& userData) {
  auto flag = _manualActorsFlags.find(userData);
  if (flag == _manualActorsFlags.end()) return;
  const int32_t block = flag->second;
  _manualActorsFlags.erase(flag);
  auto list = _manualActorsByMap.find(block);
  if (list == _manualActorsByMap.end() || !list->second) return;
  auto& actors = *list->second;
  for (auto it = actors.begin(); it != actors.end(); ++it) {
    if (it->UserData != userData) continue;
    // The position is copied because erasing the element ends its life, and the delete event still
    // needs it.
    const velk::Vector3 position = it->Position;
    actors.erase(it);
    // The delete goes through the queue, so it reaches the scripts on a later pass, or cancels a
    // spawn of the same user data that is still pending there.
    AppendEmptyEvent(LuaEventKey::EmptyActorDeletes, userData, position);
    return;
  }
}

std::optional<GameDefine::EmptyActorData> MapManager::FindEmptyActorData(
    const std::string& userData) {
  // Blocks are searched in ascending id order and the first match wins.
  for (const auto& [id, render] : _renderMap)
    if (auto data = render->GetEmptyActorData(userData)) return data;
  return std::nullopt;
}

void MapManager::GetMapRectEmptyMapActor(const velk::Rect& viewRect,
                                         velk::Delegate<void(std::vector<std::string>)> callBack) {
  if (!GameUtility::TryWorldMapMetrics()) return;
  const std::vector<int> ids = GameUtility::CalRectOverLapMapIds(viewRect);
  if (ids.empty()) return;
  // The counter starts at the full number of blocks before the first request, so a tree that
  // answers immediately cannot finish the query early. With 3 blocks it runs 3, 2, 1, 0 and the
  // last answer calls back. It is a plain int, so the answers must not arrive on several threads
  // at once.
  auto count = std::make_shared<int>(static_cast<int>(ids.size()));
  auto found = std::make_shared<std::vector<std::string>>();
  const bool big = _curWorldMode == WorldEnum::BigWorld;
  for (int id : ids) {
    // In the big world the rectangle is shifted by the block's origin into block-local
    // coordinates; in a small world it is used as it is.
    velk::Rect local = viewRect;
    if (big) {
      const velk::Vector2 origin = GameUtility::GetMapOrigin2D(id);
      local.x -= origin.x;
      local.y -= origin.y;
    }
    MapConfigManager::Instance()->GetMapQuadTree(
        id, MapConfigManager::QuadTreeCallback::Closure(
                nullptr, [count, found, callBack, local](MapQuadTree* tree) {
                  if (tree) {
                    tree->Deserialize(0);
                    if (!tree->IsMapTreeRootNull()) tree->GetEmptyBodies(local, *found);
                  }
                  // A block without a tree is counted too; otherwise one missing tree would hold
                  // back the callback for good.
                  if (--*count > 0) return;
                  if (callBack) callBack(*found);
                }));
  }
}

// Replaces the whole set instead of adding to it, so an empty list clears it.
void MapManager::FillAllUnExploreActorIds(const std::vector<int32_t>& pointid) {
  _unExploreActorIds.clear();
  _unExploreActorIds.insert(pointid.begin(), pointid.end());
}

void MapManager::RemoveFindExploreActor(int32_t pointId) { _unExploreActorIds.erase(pointId); }

void MapManager::SetActorBlockFlag(int32_t tileId, float radius, bool flag) {
  if (!GameUtility::TryWorldMapMetrics()) {
    Logger::LogError(
        fmt::format("MapManager.SetActorBlockFlag: no world is loaded; tile {} is "
                    "not blocked",
                    tileId));
    return;
  }
  _tempBlockTileIds.clear();
  const float logicSize = MapConfigManager::Instance()->GetLogicSize();
  // A tile size that is not positive has no tiles around: only the tile itself.
  if (logicSize > 0.0f && velk::FloorToInt(radius / logicSize) >= 2)
    GameUtility::GetTileIds(tileId, radius, _tempBlockTileIds);
  _tempBlockTileIds.push_back(tileId);
  for (int32_t tile : _tempBlockTileIds) {
    SetBlockInfo* pending = _waitSetBlockDic.Find(tile);
    if (!pending) {
      _waitSetBlockDic.Set(tile, SetBlockInfo{tile, radius, flag});
    } else if (pending->IsBlock != flag) {
      _waitSetBlockDic.Remove(tile);
    }
  }
  CheckDelayProcessActorBlock();
}

// Keeps at most one pass scheduled however many requests arrive. The queued flag must be false
// again by the time DelayProcessActorBlock makes its closing call here, or the remaining requests
// are not scheduled.
void MapManager::CheckDelayProcessActorBlock() {
  if (_waitSetBlockDic.Empty() || !_delayProcessActorBlockAction || _isActorBlockPassQueued) return;
  _isActorBlockPassQueued = true;
  Loom::QueueOnMainThread(_delayProcessActorBlockAction, kActorBlockDelay);
}

// Applies the oldest requests in batches and schedules another pass for the rest: 45 requests take
// passes of 20, 20 and 5. The batch is copied and removed from the table first, so applying it
// cannot disturb the walk.
void MapManager::DelayProcessActorBlock() {
  if (_waitSetBlockDic.Empty()) return;
  std::vector<SetBlockInfo> batch;
  for (auto& entry : _waitSetBlockDic) {
    if (int32_t(batch.size()) >= kActorBlockBatch) break;
    batch.push_back(entry.value);
  }
  for (const SetBlockInfo& info : batch)
    _waitSetBlockDic.Remove(info.TileId);
  for (const SetBlockInfo& info : batch)
    InnerSetActorBlock(info.TileId, info.Radius, info.IsBlock);
  CheckDelayProcessActorBlock();
}

void MapManager::InnerSetActorBlock(int32_t tileId, float radius, bool flag) {
  // Blocking a held tile or releasing one that is not held stops here. This keeps the counts in
  // _actorBlockFlags paired, one increase for one decrease, however often a request is repeated.
  if (flag == _actorBlockHolder.contains(tileId)) return;
  if (flag) {
    _actorBlockHolder.insert(tileId);
  } else {
    _actorBlockHolder.erase(tileId);
  }
  std::vector<int> blocks;
  if (_curWorldMode == WorldEnum::BigWorld) {
    // The tiles round a tile on the world's last row reach one row past it, whose blocks do not
    // exist: asking for their data would only fail.
    const velk::Vector2 cells = MapConfigManager::Instance()->GetMapCellCount();
    const int blockCount = static_cast<int>(cells.x) * static_cast<int>(cells.y);
    // The blocks to visit are computed from the radius passed in, so a release has to carry the
    // radius of its blocking request to reach the same blocks. With 10 by 10 cells, ids 0 to 99
    // pass the filter.
    for (int block : GameUtility::CalTileIdToMapIds(tileId, radius)) {
      if (block >= 0 && block < blockCount) blocks.push_back(block);
    }
    std::sort(blocks.begin(), blocks.end());
  } else {
    blocks.push_back(_smallWorldMapId);
  }
  // The data may arrive after the manager is gone, so the callback holds a weak reference and
  // gives up if it no longer resolves.
  velk::Weak<MapManager> self(this);
  for (int block : blocks) {
    MapConfigManager::Instance()->GetMapActorBlock(
        block, MapConfigManager::ActorBlockCallback::Closure(nullptr, [self, block, tileId,
                                                                       flag](MapActorBlock* data) {
          MapManager* manager = self.Get();
          if (!manager || !data) return;
          auto tiles = data->ActorBlocksDic.find(tileId);
          if (tiles == data->ActorBlocksDic.end() || !tiles->second) return;
          auto render = manager->_renderMap.find(block);
          // The occupied counts are updated even when the block has no render map or its resources
          // are not ready; only the change to visible decorations is skipped then.
          RBigWorldMap* map = render != manager->_renderMap.end() && render->second->IsResReady()
                                  ? render->second.Get()
                                  : nullptr;
          for (int tile : *tiles->second) {
            if (flag) {
              ++manager->_actorBlockFlags[tile];
            } else if (!manager->ReleaseOccupiedTile(tile)) {
              continue;
            }
            if (map) map->CheckDismissMapActors(tile, flag);
          }
        }));
  }
}

// With two holders the count is 2: the first release leaves 1 and returns false, the second
// reaches 0 and returns true. The entry must be erased at zero because IsTileOccupied tests for
// presence, not for the count.
bool MapManager::ReleaseOccupiedTile(int32_t tile) {
  auto held = _actorBlockFlags.find(tile);
  if (held == _actorBlockFlags.end()) return false;
  if (--held->second > 0) return false;
  _actorBlockFlags.erase(held);
  return true;
}

bool MapManager::IsPosInBlock(velk::Vector2 worldPos) const {
  MapConfigManager* config = MapConfigManager::Instance();
  const float logicSize = config->GetLogicSize();
  if (!(logicSize > 0.0f)) return false;
  // Tile ids run row by row. With a tile size of 3 and 100 tiles per row, position (7, 4) is
  // column 2, row 1, so tile 102.
  const int tile =
      velk::FloorToInt(worldPos.x / logicSize) +
      velk::FloorToInt(config->GetWorldSize().x) * velk::FloorToInt(worldPos.y / logicSize);
  return config->IsBlock(tile);
}

bool MapManager::IsOverLayBlock(const velk::Rect& rect) const {
  MapConfigManager* config = MapConfigManager::Instance();
  const float logicSize = config->GetLogicSize();
  const MapGlobal* bitmap = config->GetMapGlobal();
  // Without a bitmap no tile is blocked; without a tile size there are no tiles.
  if (!bitmap || !(logicSize > 0.0f)) return false;
  const int perRow = velk::FloorToInt(config->GetWorldSize().x);
  const int maxTile = config->GetMaxTileId();
  // Both edges are inclusive: with a tile size of 3, an XMax of exactly 6 still takes in column 2.
  // Truncation goes toward zero, so an edge less than one tile below zero counts as column or row
  // 0.
  const int columnMin = velk::TruncToInt(rect.XMin() / logicSize);
  const int columnMax = velk::TruncToInt(rect.XMax() / logicSize);
  const int rowMin = velk::TruncToInt(rect.YMin() / logicSize);
  const int rowMax = velk::TruncToInt(rect.YMax() / logicSize);
  for (int64_t row = rowMin; row <= rowMax; ++row) {
    // A row's tiles are one run of ids; ids outside the world answer blocked, so a run that
    // leaves it ends the walk without visiting every tile of a huge rectangle.
    const int64_t first = int64_t(columnMin) + row * perRow;
    const int64_t last = int64_t(columnMax) + row * perRow;
    if (first < 0 || last > maxTile) return true;
    for (int64_t tile = first; tile <= last; ++tile)
      if (bitmap->IsBlock(int32_t(tile))) return true;
  }
  return false;
}

// Tests the square around the circle, so a blocked tile touched only by a corner counts too.
// Centre (10, 10) with radius 2 checks 8 to 12 on both axes.
bool MapManager::IsInBlock(velk::Vector2 worldCenter, float radius) const {
  return IsOverLayBlock(
      velk::Rect(worldCenter.x - radius, worldCenter.y - radius, 2.0f * radius, 2.0f * radius));
}
