/*
 * Runs castles from spawn to deletion. SpawnCastle takes a logic and a render half from the pools,
 * links them and enters both under one uid; Tick then drives the logic halves and Update the
 * render halves. DeleteCastle only hides and queues, and PerformDelete later takes both halves out
 * of the tables and gives them back. Camera events feed the view report and the rescale routine.
 * Castles can come and go through script calls or between frames, so the deletion loops and the
 * routines walk a snapshot of uids and look each one up again.
 */
#include "world/actors/castle/castle_manager.h"

#include <algorithm>
#include <cmath>

#include "common/camera/camera_manager.h"
#include "common/camera/scene_camera_helper.h"
#include "common/input/world_input_hooks.h"
#include "core/events/event_manager.h"
#include "core/utility/game_utility.h"
#include "core/utility/task_manager.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "shell/settings/game_settings.h"
#include "world/actors/building/building_manager.h"
#include "world/actors/building/city_building_builder.h"
#include "world/actors/building/script_values.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/castle/r_castle.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/detail/lod_manager.h"
#include "world/map/streaming/map_manager.h"

using Msg = GameDefine::MapMsg;

namespace {

// These types pass 2 instead of 1 as the offset of CalReplaceScale, which gives them a smaller
// replacement scale at the same zoom.
constexpr int kBigWorldReplaceOffsetTypes[] = {151, 152, 153};
constexpr int32_t kViewDistanceCastleType = 101;
constexpr int64_t kTitleSkippedId = 999;

void SendMsg(LCastle* castle, Msg message, ActorMsgParams ps) {
  castle->SendMessage(static_cast<int>(message), ps);
}

}  // namespace

// Listeners and the pick handler are registered before the script setup, because that part returns
// early when the scripts are not running. The switch level and the view half sizes then stay 0.
CastleManager::CastleManager() {
  CreateRoot();
  velk::SceneObject* pool = velk::SceneObject::Create("UnUserCastlePool");
  // Parked far away and kept across scene loads, so castles that PerformDelete moves here outlive
  // a scene change.
  pool->GetTransform()->SetPosition({99999.0f, 99999.0f, 99999.0f});
  pool->KeepAcrossSceneLoads();
  cacheUnUserPool = pool->GetTransform();
  WorldInput().RegisterCastHandler(this, 1, 0);
  EventManager* events = EventManager::Instance();
  events->AddListener(EEventType::OnCameraLodChange,
                      MessageListener(this, &CastleManager::OnCameraLodChange));
  events->AddListener(EEventType::CameraViewChange,
                      MessageListener(this, &CastleManager::OnCameraViewChange));
  events->AddListener(EEventType::BEFOREUNLOADSCENE,
                      MessageListener(this, &CastleManager::OnBeforeUnloadScene));
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return;
  replaceModelLodLv =
      script_values::Float("GetIntGlobalOption", {velk::LuaValue("lod_city_switch")}, 0.0f);
  auto table = lua->GetLuaGlobalTable<velk::LuaTable>("GlobalConfig");
  if (!table) return;
  velk::LuaValue function = table.Get("GetCastleViewHalfSize");
  if (function.GetKind() != velk::LuaValue::Kind::Function) return;
  velk::LuaFunction halfSize = function.AsFunction();
  // The closure keeps the script function, so a query needs no table lookup; an empty or
  // non-numeric answer becomes 0.
  _getCastleViewHalfSizeHandler =
      GetCastleViewHalfSizeDelegate::Closure(this, [halfSize](int castleType) -> double {
        velk::LuaValueList results = halfSize.CallList(std::vector<velk::LuaValue>{castleType});
        if (results.empty()) return 0.0;
        const velk::LuaValue::Kind kind = results.front().GetKind();
        if (kind != velk::LuaValue::Kind::Integer && kind != velk::LuaValue::Kind::Number) {
          velk::LogError("GlobalConfig.GetCastleViewHalfSize({}) gave no number", castleType);
          return 0.0;
        }
        return results.front().ToNumber();
      });
}

// Does nothing while the root lives. The reference is weak, so after the root object is destroyed
// the call in SpawnCastle makes a new one.
void CastleManager::CreateRoot() {
  if (_rCastleRoot) return;
  _rCastleRoot = velk::SceneObject::Create("RCastle")->GetTransform();
}

velk::Transform* CastleManager::CastleRoot() const { return _rCastleRoot.Get(); }
velk::Transform* CastleManager::UnUserPool() const { return cacheUnUserPool.Get(); }

// A castle queued for deletion is still found, because it leaves the table only in PerformDelete.
LCastle* CastleManager::GetLCastle(int64_t uid) const {
  auto* found = const_cast<decltype(_aliveLCastle)&>(_aliveLCastle).Find(uid);
  return found ? found->Get() : nullptr;
}

RCastle* CastleManager::GetRCastle(int64_t uid) const {
  auto* found = const_cast<decltype(_aliveRCastle)&>(_aliveRCastle).Find(uid);
  return found ? found->Get() : nullptr;
}

std::optional<int64_t> CastleManager::TileOwner(int32_t tileId) const {
  auto* found = const_cast<decltype(_tileIdCastle)&>(_tileIdCastle).Find(tileId);
  if (!found) return std::nullopt;
  return *found;
}

// Builds or reuses the pair. A uid that is already live gets its existing castle back and the
// other arguments are ignored. The tables are filled last, so GetLCastle does not know the uid
// while the halves run Start or Enable.
LCastle* CastleManager::SpawnCastle(int64_t uid, int32_t tid, bool isSelf, int32_t castleType,
                                    velk::Transform* parent, float scale, float scaleCollider) {
  if (LCastle* live = GetLCastle(uid)) return live;
  velk::Ref<LCastle> logic;
  const bool madeLogic = _lCastlePool.Spwan(logic);
  // Set before Start or Enable, so that those calls find this castle's values and not the ones a
  // pooled actor kept from its last use.
  logic->SetCastleId(uid);
  logic->SetIsSelf(isSelf);
  logic->SetCastleType(castleType);
  logic->cityScale = scale;
  logic->cityBoxCollider = scaleCollider;
  if (madeLogic) {
    logic->Start();
  } else {
    logic->Enable();
  }
  velk::Ref<RCastle> render;
  const bool madeRender = _rCastlePool.Spwan(castleType, render);
  logic->SetID(tid);
  render->SetLogicActor(logic.Get());
  CreateRoot();
  velk::Transform* home = parent ? parent : _rCastleRoot.Get();
  if (velk::Transform* root = render->GetTarget()) root->SetParent(home, false);
  render->SetParent(home);
  if (madeRender) {
    render->Start();
  } else {
    render->Enable();
  }
  _aliveLCastle.Set(uid, logic);
  _aliveRCastle.Set(uid, render);
  return logic.Get();
}

LCastle* CastleManager::SpawnCastle(int64_t castleId, int32_t tabId, velk::Vector3 pos, bool isSelf,
                                    int32_t castleType, velk::Transform* parent, float scale,
                                    float boxCollider, float visiualRadius) {
  // A deletion still queued for this uid is carried out first. Otherwise the call below would
  // return the old, hidden castle, and the queue would later delete it under the caller.
  if (DeleteCastleInfo* queued = _waitDeteDic.Find(castleId)) {
    const DeleteCastleInfo info = *queued;
    _waitDeteDic.Remove(castleId);
    PerformDelete(info);
  }
  LCastle* castle = SpawnCastle(castleId, tabId, isSelf, castleType, parent, scale, boxCollider);
  castle->SetCurPosition(pos, parent != nullptr);
  // Id 1000 still stops here, without a title message, tile claim or map block; 1001 is the first
  // to go on.
  if (castleId <= kSpecialIdLimit) return castle;
  SendMsg(castle, Msg::TITLE_STATE, {true});
  if (bPlaceFortressModel) SendMsg(castle, Msg::SHOWARENACOLLIDER, {true});
  UpdateCastleBlock(pos, castleId, visiualRadius);
  return castle;
}

// The first castle on a tile keeps the claim; a later one still blocks its ground but is not
// recorded as the owner. A radius of 0 selects the configured one.
void CastleManager::UpdateCastleBlock(velk::Vector3 pos, int64_t castleId, float visiualRadius) {
  const WorldMapMetrics* metrics = GameUtility::TryWorldMapMetrics();
  if (!metrics) {
    velk::LogWarning("CastleManager.UpdateCastleBlock: no world map is loaded");
    return;
  }
  const int32_t tile = GameUtility::GetTileId(pos);
  RCastle* render = GetRCastle(castleId);
  if (render && !_tileIdCastle.Find(tile)) {
    render->TileId = tile;
    _tileIdCastle.Set(tile, castleId);
  }
  const float radius =
      visiualRadius != 0.0f ? visiualRadius : MapConfigManager::Instance()->GetCaslteRadius();
  if (MapManager* map = MapManager::TryInstance()) map->SetActorBlockFlag(tile, radius, true);
  if (render) render->BlockedTiles().push_back({tile, radius});
}

// Nothing is released yet. A repeated request is dropped, so the first tempScene value counts. A
// uid without a live castle is queued too, and the scripts still get its deletion event.
void CastleManager::DeleteCastle(int64_t uid, bool tempScene) {
  if (_waitDeteDic.Find(uid)) return;
  _waitDeteDic.Set(uid, {uid, tempScene});
  if (LCastle* castle = GetLCastle(uid)) castle->SetCastleVisible(false);
}

// Empties the queue without the per-tick limit. Scripts told of a deletion may queue more, hence
// the outer loop; they may also respawn a queued uid, which takes it off the queue, hence the
// fresh lookup.
void CastleManager::DeleteCastleImmediate() {
  while (_waitDeteDic.Count() > 0) {
    const std::vector<int64_t> uids = _waitDeteDic.Keys();
    for (int64_t uid : uids) {
      DeleteCastleInfo* queued = _waitDeteDic.Find(uid);
      if (!queued) continue;
      const DeleteCastleInfo info = *queued;
      _waitDeteDic.Remove(uid);
      PerformDelete(info);
    }
  }
}

// Works off up to 6 entries per call: 14 queued castles take three calls, with 6, 6 and 2
// deletions. Entries that have left the queue since the snapshot do not count.
void CastleManager::ProcessDeleteCastle() {
  if (_waitDeteDic.Count() == 0) return;
  const std::vector<int64_t> uids = _waitDeteDic.Keys();
  int performed = 0;
  for (int64_t uid : uids) {
    if (performed >= kDeletionsPerTick) break;
    DeleteCastleInfo* queued = _waitDeteDic.Find(uid);
    if (!queued) continue;
    const DeleteCastleInfo info = *queued;
    // Off the queue before the scripts hear of it, so that a castle they spawn again in answer
    // is not deleted a second time.
    _waitDeteDic.Remove(uid);
    PerformDelete(info);
    ++performed;
  }
}

// The strong references to both halves keep them usable after the tables let go of them. Without a
// live castle only the script event at the end is sent.
void CastleManager::PerformDelete(const DeleteCastleInfo& info) {
  velk::Ref<LCastle> logic(GetLCastle(info.Uid));
  if (logic) {
    velk::Ref<RCastle> render(GetRCastle(info.Uid));
    if (render && render->GetTarget()) {
      render->transAgent().SetPosition({1000.0f, 1000.0f, 1000.0f});
      velk::Transform* root = render->GetTarget();
      root->GetSceneObject()->SetName("UnUsed Castle");
      if (info.IsTempScene) root->SetParent(cacheUnUserPool.Get(), true);
    }
    if (render) {
      // Exactly the blocks this castle set go again, whatever the map's radius is now.
      if (MapManager* map = MapManager::TryInstance()) {
        for (const RCastle::BlockedTile& blocked : render->BlockedTiles())
          map->SetActorBlockFlag(blocked.tile, blocked.radius, false);
      }
      render->BlockedTiles().clear();
    }
    SendMsg(logic.Get(), Msg::TITLE_STATE, {false});
    if (render) {
      render->ClearHandlers();
      render->Disable();
    }
    logic->Disable();
    _aliveLCastle.Remove(info.Uid);
    _aliveRCastle.Remove(info.Uid);
    // Read before the closes: a full pool destroys what it is given back.
    const int32_t castleType = logic->GetCastleType();
    _lCastlePool.Close(logic.Get());
    if (render) {
      if (render->TileId != -1) {
        // Only the recorded owner releases the tile, so another castle's claim on it stays.
        if (const int64_t* owner = _tileIdCastle.Find(render->TileId); owner && *owner == info.Uid)
          _tileIdCastle.Remove(render->TileId);
        render->TileId = -1;
      }
      _rCastlePool.Close(castleType, render.Get());
    }
    GameSettings::RebakeBigWorldLand();
  }
  if (LuaEventManager* events = LuaEventManager::TryInstance())
    events->SendEventToLua(LuaEventKey::CastleDelFromWorld, info.Uid);
}

// Pending requests are replaced by one for each live castle with the temp-scene flag set, so their
// roots move to the unused pool. A pending uid that has no live castle is dropped without its
// script event.
void CastleManager::ClearAllCastle() {
  _waitDeteDic.Clear();
  for (int64_t uid : LiveUids())
    _waitDeteDic.Set(uid, {uid, true});
  // Performed now: the pools go next, and queued deletions of destroyed castles would leave the
  // tables pointing at them.
  DeleteCastleImmediate();
  _tileIdCastle.Clear();
  ClearCachePool();
}

void CastleManager::ClearCachePool() {
  _lCastlePool.Destroy();
  _rCastlePool.Destroy();
}

// Zero also stands for a missing castle or one without a root, so a caller cannot tell these from
// a castle at the origin.
velk::Vector3 CastleManager::GetCastleWorldPos(int64_t uid) const {
  RCastle* render = GetRCastle(uid);
  if (!GetLCastle(uid) || !render || !render->GetTarget()) return velk::Vector3::Zero();
  return render->transAgent().GetPosition();
}

float CastleManager::GetCastleViewHalfSize(int32_t castleType) const {
  if (!_getCastleViewHalfSizeHandler) return 0.0f;
  return float(_getCastleViewHalfSizeHandler(castleType));
}

bool CastleManager::IsCastleInGameViewPort(int64_t uid) const {
  for (const auto& entry : _aliveLCastle) {
    if (entry.key == uid && entry.value) return entry.value->IsCastleInViewPort();
  }
  return false;
}

bool CastleManager::IsCastleInViewPort(int64_t castleUid) const {
  LCastle* castle = GetLCastle(castleUid);
  return castle && castle->IsCastleInViewPort();
}

bool CastleManager::GameViewPortContainsCastle() const {
  const CameraManager* cameras = CameraManager::TryInstance();
  if (!cameras) return false;
  const ViewPort port = cameras->GetCurViewPort();
  for (const auto& entry : _aliveLCastle)
    if (entry.value && port.Contain(entry.value->GetCurPosition())) return true;
  return false;
}

// Squared distance from the ground at the screen centre to the nearest castle of type 101, in view
// or not; -1 when there is none. A castle 3 away on x and 4 on z gives 25.
float CastleManager::MinsqrDistanceInViewPort() const {
  const velk::Vector3 centre = GameUtility::GetScreenCenterToTerrainPos();
  float best = -1.0f;
  for (const auto& entry : _aliveLCastle) {
    LCastle* castle = entry.value.Get();
    if (!castle || castle->GetCastleType() != kViewDistanceCastleType) continue;
    const float d = (castle->GetCurPosition() - centre).SqrMagnitude();
    if (best < 0.0f || d < best) best = d;
  }
  return best;
}

// The scale grows over a span of 0.7 above the building manager's replace level. At or below that
// level t is 0 and the scale 0.7. Halfway, t is 0.5 and offset 1 gives 3.0 / 1.5 = 2.0, offset 2
// gives 3.0 / 2.0 = 1.5. From t = 1 on it stays at 2.65 or about 1.77.
float CastleManager::CalReplaceScale(float fov, float fixOffset) const {
  const BuildingManager* buildings = BuildingManager::TryInstance();
  const float lod = buildings ? buildings->replaceModelLOD : 0.0f;
  const float t = std::clamp((fov - lod) / 0.7f, 0.0f, 1.0f);
  return (4.6f * t + 0.7f) / (t * fixOffset + 1.0f);
}

float CastleManager::GetCurCastleReplaceScale(int32_t castleType) const {
  const bool offsetTwo =
      std::find(std::begin(kBigWorldReplaceOffsetTypes), std::end(kBigWorldReplaceOffsetTypes),
                castleType) != std::end(kBigWorldReplaceOffsetTypes);
  return CalReplaceScale(curCameraFov, offsetTwo ? 2.0f : 1.0f);
}

void CastleManager::SetBuildingHit(int64_t uid) {
  LCastle* castle = GetLCastle(uid);
  CityBuildingBuilder* builder = castle ? castle->GetCityBuilder() : nullptr;
  LCityBuilding* main = builder ? builder->GetmainBuilding() : nullptr;
  if (main) main->OnBuildingHit(true, 0.1f, false);
}

// Only the root object of a render castle matches; a hit on one of its children gives false.
bool CastleManager::OnCast(velk::SceneObject* hit, LActor*& logicActor) const {
  logicActor = nullptr;
  if (!hit) return false;
  for (const auto& entry : _aliveRCastle) {
    RCastle* render = entry.value.Get();
    velk::Transform* root = render ? render->GetTarget() : nullptr;
    if (!root) continue;
    if (root->GetSceneObject() == hit) {
      logicActor = render->Logic();
      return logicActor != nullptr;
    }
  }
  return false;
}

// The index means different things in the two modes. For hits of a tree, castle A and castle B,
// the single mode returns A with index 1, its place in hits; with rayCastAll both castles are
// listed and the index is 0. The list is appended to, not cleared, so it must come in empty for
// the final test to be right.
bool CastleManager::OnCastArrar(const std::vector<velk::SceneObject*>& hits,
                                std::vector<LActor*>& outList, int& index, velk::Vector3 worldPos,
                                bool rayCastAll) const {
  for (size_t i = 0; i < hits.size(); ++i) {
    LActor* logic = nullptr;
    if (!hits[i] || !OnCast(hits[i], logic)) continue;
    outList.push_back(logic);
    if (!rayCastAll) {
      index = int(i);
      return true;
    }
  }
  if (outList.empty()) {
    index = -1;
    return false;
  }
  index = 0;
  return true;
}

void CastleManager::Tick(float deltaTime) {
  ModuleManager<CastleManager>::Tick(deltaTime);
  for (const velk::Ref<LCastle>& castle : _aliveLCastle.Values())
    if (castle) castle->Tick(deltaTime);
  // After the castle ticks, so a deletion requested during one of them can be carried out in the
  // same tick.
  ProcessDeleteCastle();
  if (_lastCheckDeadlineTime >= CHECK_DEADLINE_DELTIME) {
    // Checked about every 10 seconds against a time 60 seconds back: at game time 300 the deadline
    // is 240.
    const float deadLine = velk::Time::GameTime() - MAX_TREEACTOR_LIFE_TIME;
    _lCastlePool.CheckDeadLineElement(deadLine);
    _rCastlePool.CheckDeadLineElement(deadLine);
    _lastCheckDeadlineTime = 0.0f;
  } else {
    _lastCheckDeadlineTime += velk::Time::DeltaTime();
  }
}

void CastleManager::Update() {
  ModuleManager<CastleManager>::Update();
  for (const velk::Ref<RCastle>& render : _aliveRCastle.Values())
    if (render) render->Update();
}

void CastleManager::OnBeforeUnloadScene(IMessage* message) { ProcessDeleteCastle(); }

void CastleManager::OnCameraViewChange(IMessage* message) { ReportViewChange(); }

// Compares each castle's view port test with its showing flag and sends the scripts the
// differences in one list, where 0 separates the two groups: entering uids go in front, leaving
// ones behind. If 7 and then 8 enter while 5 leaves, the list is 8, 7, 0, 5. Showing flags are not
// changed here.
void CastleManager::ReportViewChange() {
  const CameraManager* cameras = CameraManager::TryInstance();
  const CamEnum mode = cameras ? cameras->GetCurCameraEnum() : CamEnum::NONE;
  if (mode != CamEnum::BIGWORLD && mode != CamEnum::SmallWorld) return;
  const int frame = velk::Time::FrameCount();
  if (frame == _lastViewChangeTime) return;
  LuaManager* lua = LuaManager::TryInstance();
  castleViewChange.clear();
  castleViewChange.push_back(0);
  bool added = false;
  for (const auto& entry : _aliveLCastle) {
    LCastle* castle = entry.value.Get();
    if (!castle || castle->bPlacing || castle->bTransfer) continue;
    const bool inView = castle->IsCastleInViewPort();
    if (inView && !castle->GetisShowing()) {
      castleViewChange.push_front(entry.key);
      added = true;
    } else if (castle->GetisShowing() && !inView) {
      castleViewChange.push_back(entry.key);
      added = true;
    }
  }
  if (added && lua && lua->LuaEnvExist()) {
    velk::LuaTable table = lua->CreateNewLuaTable();
    velk::LuaTable states = lua->CreateNewLuaTable();
    int64_t i = 1;
    for (int64_t uid : castleViewChange)
      states.Set(i++, velk::LuaValue(uid));
    table.Set("states", velk::LuaValue(states));
    if (LuaEventManager* events = LuaEventManager::TryInstance())
      events->SendEventToLua(LuaEventKey::CASTLEVISIBLE, velk::LuaValueList{velk::LuaValue(table)});
  }
  // Stored even when nothing differed, so a view event and a detail-level event in one frame cost
  // a single scan.
  _lastViewChangeTime = frame;
}

void CastleManager::OnCameraLodChange(IMessage* message) {
  ReportViewChange();
  // Stored before the routine is created, because the routine derives its scales from this value.
  if (auto* lod = dynamic_cast<LodChangeMessage*>(message)) curCameraFov = lod->CurFovVal;
  const LodManager* lods = LodManager::TryInstance();
  const LodData* level = lods ? lods->GetCurLod() : nullptr;
  if (!level) return;
  const float levelId = float(level->Id);
  // With a switch level of 4, detail levels 4 and up rescale the models, while level 3 only
  // changes the state.
  if (replaceModelLodLv <= levelId) {
    citylodStates = LodChangeStates::LeScaleReplaceModel;
    TaskManager::CreateTask(RescaleRoutine());
  } else {
    citylodStates = LodChangeStates::LeReplaceModel;
  }
}

// Spreads the work over frames: 12 castles that qualify are done as 5, 5 and 2. Skipped castles do
// not count. The manager may be gone after a yield, so it is reached through the weak reference on
// each pass.
velk::Routine CastleManager::RescaleRoutine() {
  const std::vector<int64_t> uids = LiveUids();
  velk::Weak<CastleManager> self(this);
  int rescaled = 0;
  for (int64_t uid : uids) {
    CastleManager* manager = self.Get();
    if (!manager) co_return;
    LCastle* castle = manager->GetLCastle(uid);
    if (!castle || !castle->GetisShowing() || !castle->bShowReplaceModel) continue;
    castle->SetReplaceModelScale(manager->GetCurCastleReplaceScale(castle->GetCastleType()));
    if (++rescaled % kCastlesPerFrame == 0) co_yield velk::NextFrame{};
  }
}

velk::Ref<Task> CastleManager::EnterCastlePlaceModel(bool enter) {
  return TaskManager::CreateTask(PlaceModelRoutine(enter));
}

// The flag is set before the uids are taken, so a castle spawned while this waits between frames
// gets its arena message from SpawnCastle instead. Entering reaches only showing castles, five a
// frame; leaving reaches all listed ones without a pause, so none keeps its arena into a later
// frame.
velk::Routine CastleManager::PlaceModelRoutine(bool enter) {
  bPlaceFortressModel = enter;
  const std::vector<int64_t> uids = LiveUids();
  velk::Weak<CastleManager> self(this);
  int sent = 0;
  for (int64_t uid : uids) {
    CastleManager* manager = self.Get();
    if (!manager) co_return;
    LCastle* castle = manager->GetLCastle(uid);
    if (!castle) continue;
    if (enter && !castle->GetisShowing()) continue;
    SendMsg(castle, Msg::SHOWARENACOLLIDER, {enter});
    if (enter && ++sent % kCastlesPerFrame == 0) co_yield velk::NextFrame{};
  }
}

velk::Ref<Task> CastleManager::RefreshCastleTitle() {
  return TaskManager::CreateTask(TitleRoutine());
}

velk::Routine CastleManager::TitleRoutine() {
  const std::vector<int64_t> uids = LiveUids();
  velk::Weak<CastleManager> self(this);
  int sent = 0;
  for (int64_t uid : uids) {
    // Left out before the lookup, so this id uses up none of the frame's five messages.
    if (uid == kTitleSkippedId) continue;
    CastleManager* manager = self.Get();
    if (!manager) co_return;
    LCastle* castle = manager->GetLCastle(uid);
    if (!castle) continue;
    SendMsg(castle, Msg::TITLE_STATE, {true});
    if (++sent % kCastlesPerFrame == 0) co_yield velk::NextFrame{};
  }
}

// Listeners go first, so no event arrives during the teardown. The two root objects go last,
// because ClearAllCastle still moves castles under the unused pool.
void CastleManager::Destroy() {
  EventManager* events = EventManager::TryInstance();
  if (events) {
    events->RemoveListener(EEventType::OnCameraLodChange,
                           MessageListener(this, &CastleManager::OnCameraLodChange));
    events->RemoveListener(EEventType::CameraViewChange,
                           MessageListener(this, &CastleManager::OnCameraViewChange));
    events->RemoveListener(EEventType::BEFOREUNLOADSCENE,
                           MessageListener(this, &CastleManager::OnBeforeUnloadScene));
  }
  ClearAllCastle();
  castleViewChange.clear();
  if (velk::Transform* root = _rCastleRoot.Get()) root->GetSceneObject()->Destroy();
  if (velk::Transform* pool = cacheUnUserPool.Get()) pool->GetSceneObject()->Destroy();
  ModuleManager<CastleManager>::Destroy();
}
