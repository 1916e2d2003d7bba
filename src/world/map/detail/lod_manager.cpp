/*
 * Turns the height of the world camera into changes of detail band and resource-change point.
 * `Tick` passes the height to `Evaluate`, which queues the bands and points that the camera
 * reached or passed. Each evaluation then carries out one queued band, running the actions of the
 * band left and of the band entered, while the points wait for an action posted to the main
 * thread. A band change also updates shadows and animated components and is announced to scripts
 * and listeners. A camera dive announces its target band in advance and holds back the bands on
 * the way.
 */
#include "world/map/detail/lod_manager.h"

#include <cmath>
#include <exception>

#include "common/camera/camera_manager.h"
#include "common/camera/camera_messages.h"
#include "common/hooks/world_map_hooks.h"
#include "core/logging/logger.h"
#include "core/threading/loom.h"
#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/scene/transform.h"
#include "render/shadow/shadow_mananger.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/data/map_actor.h"
#include "world/map/decoration/map_tree_actor.h"
#include "world/map/decoration/map_tree_manager.h"
#include "world/map/detail/animate_lod_manager.h"
#include "world/map/detail/lod_adapter_manager.h"

namespace {
// The camera must move this far before anything is evaluated.
constexpr float kMinHeightStep = 0.1f;

// The HUD's fades read the current band through a hook of their own folder, below this one.
[[maybe_unused]] const bool kLodHooksInstalled = [] {
  // Installed while statics are initialised, when there may be no manager yet, so the hook looks
  // it up at each call. During a dive it reports the target band, as `GetCurLod` does.
  WorldMap().currentLodLevel = []() -> int32_t {
    const LodManager* lods = LodManager::TryInstance();
    if (!lods) return -1;
    const LodData* band = lods->GetCurLod();
    return band ? band->Id : lods->GetCurLodID();
  };
  return true;
}();

// Serves the error messages only; a value without a case reads as "unknown".
const char* KindName(GameDefine::LodActorType kind) {
  using Type = GameDefine::LodActorType;
  switch (kind) {
    case Type::None:
      return "None";
    case Type::Castle:
      return "Castle";
    case Type::MyArmy:
      return "MyArmy";
    case Type::OtherArmy:
      return "OtherArmy";
    case Type::Monster:
      return "Monster";
    case Type::Arm:
      return "Arm";
    case Type::ArmScale:
      return "ArmScale";
    case Type::MapTerrain:
      return "MapTerrain";
  }
  return "unknown";
}

const char* BehaviourName(LodChangeBehaviourEnum kind) {
  switch (kind) {
    case LodChangeBehaviourEnum::NONE:
      return "NONE";
    case LodChangeBehaviourEnum::SCALE:
      return "SCALE";
    case LodChangeBehaviourEnum::REPLACE:
      return "REPLACE";
    case LodChangeBehaviourEnum::VISIBLE:
      return "VISIBLE";
  }
  return "unknown";
}

}  // namespace

void LodManager::Start() {
  ModuleManager<LodManager>::Start();
  // The tables come first, because `Tick` returns at once until they are built. The tick that
  // follows picks the starting band without waiting for the next frame.
  InitalLodActions();
  Tick(velk::Time::DeltaTime());
}

void LodManager::InitalLodActions() {
  const MapConfigManager* config = MapConfigManager::TryInstance();
  const MapLod* lod = config ? config->GetMapLod() : nullptr;
  // The map configuration must be loaded before this module starts. Otherwise `_isInit` stays
  // unset and later ticks do nothing.
  if (!lod) {
    Logger::LogError("LodManager construct failed:should load maplod in MapConfigManager firstly");
    return;
  }
  InitalLodActions(*lod, config->GetMapActor());
}

void LodManager::InitalLodActions(const MapLod& lod, const MapActor* actors) {
  // The walk needs a band and a height point to start from.
  if (lod.LodDatas.empty() || lod.LodResChangeHeight.empty()) {
    Logger::LogError("LodManager construct failed: the map data has no bands or no height points");
    return;
  }
  // `Evaluate` uses the id of a band or point as its index, so in both lists id and position must
  // agree, counting from 0. The bands must also rise in height, as `GetLodDataByHeight` takes the
  // last one for the top.
  _lodDatas = lod.LodDatas;
  _lodResDatas = lod.LodResChangeHeight;
  _lodChangeEvents.clear();
  // Built afresh on every call: a second build must not list a kind twice under a point.
  _idIdxDic.clear();
  _runtimeLodChangeDic.clear();
  if (actors) {
    for (size_t i = 0; i < actors->MapActorInfos.size(); ++i) {
      MapActorInfo* kind = actors->MapActorInfos[i].Get();
      if (!kind) continue;
      _idIdxDic[kind->Id] = static_cast<int32_t>(i);
      for (const auto& behaviour : kind->LCBehaviour) {
        if (!behaviour) continue;
        velk::Ref<LodChangeAction> action = LodChangeAction::Create(behaviour->GetLCBEnum());
        if (action) {
          action->LCBehaviours = behaviour;
          action->TargetMapActorId = kind->Id;
        }
        // A behaviour of kind NONE adds a null entry, and that entry matters: `IsActorVisible` and
        // `CalLodCurBehavious` use a kind's catalogue index as its position in this list, and
        // `OnChangeLod` pairs the lists of two bands by position.
        _lodChangeEvents[behaviour->LodId].push_back(std::move(action));
      }
      // Turned round from points per kind to kinds per point, so that a crossing finds its kinds
      // in one lookup.
      for (const LodResChangeHP& point : kind->LodResChangeHPDatas)
        _runtimeLodChangeDic[point.Id].push_back(kind->Id);
    }
  }
  _actorChangeEvent.clear();
  for (const auto& band : _lodDatas) {
    // Each band gets an empty slot per actor kind. `RegisterAction` fills the slots and turns down
    // a band that has no entry here.
    auto& slots = _actorChangeEvent[band->Id];
    for (int32_t k = int32_t(GameDefine::LodActorType::Castle);
         k <= int32_t(GameDefine::LodActorType::MapTerrain); ++k) {
      const auto kind = static_cast<GameDefine::LodActorType>(k);
      slots[kind] = nullptr;
      // A result that exists already is kept, so a rebuild does not reset the look of an actor
      // kind.
      if (!aRetDic.contains(kind)) aRetDic[kind] = ActionReslut{true, 1.0f, "", 0};
    }
  }
  // Kept in a member because `Destroy` needs the same listener to remove it.
  _diveListener = MessageListener(this, &LodManager::OnDiveLod);
  EventManager::Instance()->AddListener(EEventType::CamDiveEvent, _diveListener);
  _lodLoomAction = velk::Delegate<void()>(this, &LodManager::LodLoomAction);
  _isInit = true;
}

void LodManager::Tick(float deltaTime) {
  // The ignore flag and the camera checks stop this path only; a direct call to `Evaluate` passes
  // them by. While ticks are held back the last height stays as it was, so the next evaluation
  // treats the whole difference as one move.
  if (!_isInit || _isIgnoreUpdateMsg) return;
  const CameraManager* cameras = CameraManager::TryInstance();
  velk::Camera* camera = cameras ? cameras->GetBigWorldCamera() : nullptr;
  if (!camera || !cameras->IsMainCameraVisible()) return;
  Evaluate(camera->GetTransform()->GetPosition().y);
}

bool LodManager::PassesBandTest(const LodData& band, float y, float stored) {
  // True if the height lies in the band, or if the move jumped right over it, upward or downward.
  // From 5 to 35 with bands 0-10, 10-20, 20-30 and 30-40, the first fails, the next two were
  // jumped over and the last holds the camera, so three bands are queued.
  return (band.Min <= y && y <= band.Max) || (band.Min > stored && y > band.Max) ||
         (y < band.Min && band.Max < stored);
}

void LodManager::Evaluate(float y) {
  if (!_isInit) return;
  // Recorded for small moves too, since a scale action falls back on it when there is no camera.
  _evaluatedHeight = y;
  // The last height changes only when a move counts, so slow drift adds up: at 0.04 per call the
  // third call, 0.12 away, is evaluated.
  if (std::fabs(_lastCamHeight - y) >= kMinHeightStep) {
    const int count = static_cast<int>(_lodDatas.size());
    // The walk starts at the current band, or at the first when there is none yet, and goes in the
    // direction of travel, so bands are queued in the order in which the camera meets them.
    const int s = _lastLodData ? _lastLodData->Id : 0;
    // On the first evaluation the first point becomes the current one without any actor being
    // told.
    if (!_lastLodHPData) _lastLodHPData = _lodResDatas.front();
    const int pointCount = static_cast<int>(_lodResDatas.size());
    const int p = _lastLodHPData->Id;
    if (_lastCamHeight < y) {
      for (int i = std::max(s, 0); i < count; ++i) {
        if (PassesBandTest(*_lodDatas[size_t(i)], y, _lastCamHeight)) {
          _lodQueue.push_back(_lodDatas[size_t(i)]);
        }
      }
      for (int i = std::max(p, 0); i < pointCount; ++i) {
        const float at = _lodResDatas[size_t(i)]->HeightPoint;
        // The old height is excluded and the new one included, so a point is not reported again by
        // the next move. From 10 to 20 with points at 10, 15 and 20, the last two are queued.
        if (_lastCamHeight < at && at <= y) _lodResChangeQueue.push_back(_lodResDatas[size_t(i)]);
      }
    } else {
      for (int i = s; i >= 0; --i) {
        // An id beyond the list is logged, and the walk goes on down to the valid indices.
        if (i >= count) {
          Logger::LogError("LodManager.Tick lastLodIndex:" + std::to_string(i) +
                           ", _lodDatas.Count:" + std::to_string(count));
          continue;
        }
        if (PassesBandTest(*_lodDatas[size_t(i)], y, _lastCamHeight)) {
          _lodQueue.push_back(_lodDatas[size_t(i)]);
        }
      }
      for (int i = p; i >= 0; --i) {
        if (i >= pointCount) {
          Logger::LogError("LodManager.Tick lastLodResChangeIndex:" + std::to_string(i) +
                           ", lRLDatas.Count:" + std::to_string(pointCount));
          continue;
        }
        const float at = _lodResDatas[size_t(i)]->HeightPoint;
        // Passing a point downward brings the one below it into force. With points at 0, 10 and
        // 20, a move from 25 to 5 queues the point at 10 and then the one at 0. The first point
        // has none below it.
        if (i > 0 && y < at && at <= _lastCamHeight) {
          _lodResChangeQueue.push_back(_lodResDatas[size_t(i - 1)]);
        }
      }
    }
    // A move within the current band queues just that band. It is taken out again and treated as
    // an update, not as a change.
    if (_lastLodData && _lodQueue.size() == 1 && _lodQueue.front()->Id == _lastLodData->Id) {
      _lodQueue.pop_front();
      OnInLod(_lastLodData.Get());
    }
    _lastCamHeight = y;
  }
  // One band per call, so a jump over several bands is spread over as many evaluations. This
  // stands outside the height test so that the queue goes on draining once the camera rests.
  if (!_lodQueue.empty()) ProcessLodQueue();
  if (!_lodResChangeQueue.empty()) {
    // Posted anew at each evaluation while points are waiting, whether or not the camera moved.
    Loom::QueueOnMainThread([action = _lodLoomAction] { action(); });
  }
}

void LodManager::ProcessLodQueue() {
  if (_lodQueue.empty()) return;
  velk::Ref<LodData> band = std::move(_lodQueue.front());
  _lodQueue.pop_front();
  // After a dive the lock silences the bands still queued. It opens when the target's turn comes,
  // before the change is carried out, so that the target is announced again.
  if (!_isCameraDive && _isLockLodMsg && _diveTargetLod && band->Id == _diveTargetLod->Id) {
    _isLockLodMsg = false;
    _diveTargetLod.Reset();
  }
  // The first band has no predecessor, so its actions are entered without any being left.
  if (!_lastLodData) {
    _lastLodData = band;
    _lastLodID = band->Id;
    OnEnterLod(band.Get());
    return;
  }
  // Band limits are inclusive: at height 10 both 0-10 and 10-20 are queued, and the one already
  // current is dropped here.
  if (_lastLodData->Id == band->Id) return;
  velk::Ref<LodData> from = _lastLodData;
  OnChangeLod(from.Get(), band.Get());
}

void LodManager::FlushAllLods() {
  // Each pass removes one band, so the loop ends, and the actions of the bands in between still
  // run in order.
  while (!_lodQueue.empty())
    ProcessLodQueue();
}

void LodManager::OnEnterLod(LodData* band) {
  for (const auto& action : _lodChangeEvents[band->Id]) {
    if (!action) continue;
    action->Enter(nullptr);
    // Follows `Enter`, because it hands on the result which that call has just computed.
    HandToDecorations(*action, LodState::Enter);
  }
  for (const auto& [kind, action] : _actorChangeEvent[band->Id]) {
    if (action) action->Enter(nullptr);
  }
}

void LodManager::OnChangeLod(LodData* from, LodData* to) {
  // Set before any action runs: a scale action asks `GetCurLod` for the limits it measures
  // against, and on entering these must be the new band's.
  _lastLodData = velk::Ref<LodData>(to);
  _lastLodID = to->Id;
  const auto& left = _lodChangeEvents[from->Id];
  // Carries each result from the band left to the same position in the band entered. An empty
  // entry marks a position without an action; its successor then keeps its own last result.
  aRet.assign(left.size(), std::nullopt);
  for (size_t i = 0; i < left.size(); ++i) {
    if (!left[i]) continue;
    left[i]->Leave(to);
    aRet[i] = left[i]->ActionRet;
    HandToDecorations(*left[i], LodState::Leave);
  }
  const auto& entered = _lodChangeEvents[to->Id];
  for (size_t i = 0; i < entered.size(); ++i) {
    if (!entered[i]) continue;
    // Passed on before `Enter`, which may set only some of the fields: a visibility action changes
    // the flag and keeps the scale and model it was given.
    if (i < aRet.size() && aRet[i]) entered[i]->PassRet(*aRet[i]);
    entered[i]->Enter(from);
    HandToDecorations(*entered[i], LodState::Enter);
  }
  aRet.clear();
  for (const auto& [kind, action] : _actorChangeEvent[from->Id]) {
    if (!action) continue;
    action->Leave(to);
    UpdateRunTimeActionRet(kind, action->ActionRet);
  }
  for (const auto& [kind, action] : _actorChangeEvent[to->Id]) {
    if (!action) continue;
    // Actor kinds take the former result from `aRetDic`, where it is kept by kind and so outlasts
    // bands in which the kind has no action.
    action->PassRet(aRetDic[kind]);
    action->Enter(from);
    UpdateRunTimeActionRet(kind, action->ActionRet);
  }
  UpdateLodShadowOp();
  // Bands crossed during a dive, or while its queue drains, are not announced; `StartDive` has
  // named the target already.
  if (!_isLockLodMsg && !_isCameraDive) SendLodChangeEvent(to->Id);
}

void LodManager::OnInLod(LodData* band) {
  for (const auto& action : _lodChangeEvents[band->Id]) {
    if (!action) continue;
    // The visible and replace actions inherit an empty `InLod`, so their last result is handed on
    // unchanged.
    action->InLod();
    HandToDecorations(*action, LodState::In);
  }
  for (const auto& [kind, action] : _actorChangeEvent[band->Id]) {
    if (!action) continue;
    action->InLod();
    UpdateRunTimeActionRet(kind, action->ActionRet);
  }
}

void LodManager::UpdateRunTimeActionRet(GameDefine::LodActorType kind, const ActionReslut& result) {
  ActionReslut& current = aRetDic[kind];
  current.IsVisible = result.IsVisible;
  current.ReplaceTargetName = result.ReplaceTargetName;
  current.Scale = result.Scale;
}

void LodManager::RegisterAction(int32_t lodId, GameDefine::LodActorType lodActorType,
                                velk::Ref<LodChangeAction> action) {
  // The bands must have been built by `InitalLodActions`; a registration for an unknown band is
  // dropped without a message.
  auto band = _actorChangeEvent.find(lodId);
  if (band == _actorChangeEvent.end()) return;
  velk::Ref<LodChangeAction>& slot = band->second[lodActorType];
  // The first action registered for a slot stays; a second one is logged and dropped.
  if (slot) {
    Logger::LogError("RegisterActionActor failed: already register lodId:" + std::to_string(lodId) +
                     ", lodActorType:" + KindName(lodActorType) +
                     ", lcAction:" + BehaviourName(action->LCBehaviours->GetLCBEnum()));
    return;
  }
  // The scale and replace actions compare this id with the next band's to tell whether the camera
  // goes up or down.
  action->LCBehaviours->LodId = lodId;
  // The table, though empty, marks the action as one for an actor kind. Without it
  // `RegisterActionActor` would refuse callbacks and a replace action would look its name up in
  // the catalogue.
  action->RuningOtherTargets.emplace();
  slot = std::move(action);
}

void LodManager::InitScaleAction(int32_t lodId, GameDefine::LodActorType lodActorType, float min,
                                 float max) {
  // The record has no band id yet; `RegisterAction` sets it.
  auto record = velk::MakeRef<LodChangeScale>();
  record->Min = min;
  record->Max = max;
  auto action = velk::MakeRef<LodChangeActionScale>();
  action->LCBehaviours = record;
  RegisterAction(lodId, lodActorType, std::move(action));
}

void LodManager::InitReplaceAction(int32_t lodId, GameDefine::LodActorType lodActorType,
                                   const std::string& name) {
  auto record = velk::MakeRef<LodChangeReplace>();
  record->ActorName = name;
  auto action = velk::MakeRef<LodChangeActionReplace>();
  action->LCBehaviours = record;
  RegisterAction(lodId, lodActorType, std::move(action));
}

LodChangeAction* LodManager::GetRegisterAction(int32_t lodId,
                                               GameDefine::LodActorType lodActorType) {
  auto band = _actorChangeEvent.find(lodId);
  if (band == _actorChangeEvent.end()) return nullptr;
  auto slot = band->second.find(lodActorType);
  if (slot == band->second.end()) {
    Logger::LogError("GetRegisterAction failed lodId:" + std::to_string(lodId) +
                     ", lodActorType:" + KindName(lodActorType));
    return nullptr;
  }
  // Null for a slot that exists but has no action, which is not logged here.
  return slot->second.Get();
}

int32_t LodManager::RegisterActionActor(int32_t lodId, GameDefine::LodActorType lodActorType,
                                        LodActionCallback callBack) {
  LodChangeAction* action = GetRegisterAction(lodId, lodActorType);
  if (!action || !action->RuningOtherTargets) {
    Logger::LogError("RegisterActionActor failed lodId:" + std::to_string(lodId) +
                     ", lodActorType:" + KindName(lodActorType));
    return 0;
  }
  // After `Destroy` the keys start over at INT32_MIN, so valid keys can be negative. Callers must
  // test for 0, the value returned on failure, and not for the sign.
  const int32_t key = _globalId;
  // The keys would wrap around only after four billion registrations.
  if (_globalId < INT32_MAX) ++_globalId;
  if (!action->RuningOtherTargets->emplace(key, callBack).second) {
    Logger::LogError("LodManager.RegisterActionActor sameKey:" + std::to_string(key));
    return 0;
  }
  // The new callback gets the kind's present result at once, marked NONE, so an actor that joins
  // in the middle of a band need not wait for the next change.
  if (callBack) callBack(LodChangeBehaviourEnum::NONE, aRetDic[lodActorType]);
  return key;
}

void LodManager::UnregisterActionActor(int32_t lodId, GameDefine::LodActorType lodActorType,
                                       int32_t guid) {
  LodChangeAction* action = GetRegisterAction(lodId, lodActorType);
  // An unknown key does nothing. A delivery under way walks a copy of the table, so a callback
  // erased meanwhile may still be called in that round.
  if (action && action->RuningOtherTargets) action->RuningOtherTargets->erase(guid);
}

bool LodManager::IsActorVisible(int32_t mapActorIdx) const {
  // Judged by the band last carried out, not by a dive's target; before the first band nothing
  // counts as visible.
  if (mapActorIdx < 0 || !_lastLodData) return false;
  auto list = _lodChangeEvents.find(_lastLodData->Id);
  // The argument is a kind's id, which this table turns into the position in the band's list.
  auto index = _idIdxDic.find(mapActorIdx);
  if (list == _lodChangeEvents.end() || index == _idIdxDic.end()) return false;
  if (index->second < 0 || size_t(index->second) >= list->second.size()) return true;
  const auto& action = list->second[size_t(index->second)];
  // A kind that does nothing in the band keeps its own look: shown.
  return !action || action->ActionRet.IsVisible;
}

void LodManager::HandToDecorations(const LodChangeAction& action, LodState state) {
  MapTreeManager* decorations = MapTreeManager::TryInstance();
  if (!decorations || !action.LCBehaviours) return;
  decorations->OnProcesssLodAction(action.LCBehaviours->GetLCBEnum(), state,
                                   action.TargetMapActorId, action.ActionRet);
}

void LodManager::CalLodCurBehavious(MapTreeActor* mTActor) {
  if (!mTActor || mTActor->MapActorId < 0) return;
  // Brings one decoration in line with the current band by reading the result last computed for
  // its kind; no action is run. During a dive this is the target band.
  const LodData* band = GetCurLod();
  if (!band) return;
  auto list = _lodChangeEvents.find(band->Id);
  if (list == _lodChangeEvents.end()) return;
  auto index = _idIdxDic.find(mTActor->MapActorId);
  if (index == _idIdxDic.end()) {
    Logger::LogError("LodManager.CalLodCurBehavious error: _idIdxDic not find mapActorIdx" +
                     std::to_string(mTActor->MapActorId));
    return;
  }
  ActionReslut neutral;
  // Points at the stored result, so the correction of the scale below also reaches later readers
  // of that action. A kind without an action gets the neutral one: scale 1 and its own model.
  ActionReslut* result = &neutral;
  const size_t at = size_t(std::max(index->second, 0));
  if (index->second >= 0 && at < list->second.size() && list->second[at]) {
    result = &list->second[at]->ActionRet;
  }
  // A zero scale would make the decoration vanish for good.
  if (result->Scale == 0.0f || !std::isfinite(result->Scale)) result->Scale = 1.0f;
  const float scale = result->Scale;
  mTActor->SetRootScale(velk::Vector3(scale, scale, scale));
  mTActor->ReplaceTarget(result->ReplaceTargetName, result->ReplaceMapActorId);
  mTActor->LodUpdateVisible(true);
}

void LodManager::UpdateLodShadowOp() {
  if (!_lastLodData) return;
  // The shadow module ends before the detail levels when a scene is left; without it only the
  // animated level follows the band.
  if (ShadowMananger* shadows = ShadowMananger::TryInstance()) {
    shadows->SetLOD(_lastLodData->Id);
    // VISIBLE and CLOSE do not touch the low-frequency setting here; UPDATE turns it on and
    // REALTIME turns it off.
    switch (_lastLodData->ShadowOpVal) {
      case ShadowOp::VISIBLE:
        shadows->RenderShadow(true);
        break;
      case ShadowOp::CLOSE:
        shadows->RenderShadow(false);
        break;
      case ShadowOp::UPDATE:
        shadows->EnableShadowLowFrequency(true);
        shadows->ForceUpdateShadowProxy(true);
        shadows->RenderShadow(true);
        shadows->UpdatePreivewShadow(nullptr);
        break;
      case ShadowOp::REALTIME:
        shadows->EnableShadowLowFrequency(false);
        shadows->RenderShadow(true);
        break;
    }
    shadows->DisablePipelineReceiveShadows(_lastLodData.Get());
  }
  // Runs at each band change, so a move between two real-time bands calls `Play` again.
  if (_lastLodData->ShadowOpVal == ShadowOp::REALTIME) {
    Velk::AnimateLOD::AnimateLodManager::Instance()->Play();
  } else {
    Velk::AnimateLOD::AnimateLodManager::Instance()->Stop();
  }
}

void LodManager::SendLodChangeEvent(int32_t lodId) {
  // Scripts are told first. A standard exception from them is logged and goes no further, so the
  // listeners below still get the message.
  try {
    if (LuaEventManager* events = LuaEventManager::TryInstance()) {
      events->SendEventToLua(LuaEventKey::LODCHANGE, lodId);
    }
  } catch (const std::exception& error) {
    Logger::LogError(error.what());
  }
  idChangeMessage.lodId = lodId;
  // The message object is reused for the next announcement, so a listener must copy the id and not
  // keep the pointer.
  EventManager::Instance()->PostMessage(EEventType::LodChange, &idChangeMessage);
}

void LodManager::ProcessLodResChangeQueue() {
  if (_lodResChangeQueue.empty()) return;
  velk::Ref<LodResLodData> point = std::move(_lodResChangeQueue.front());
  _lodResChangeQueue.pop_front();
  // The first evaluation makes the first point current and may queue it as well; such a repeat
  // needs no switch.
  const bool same = _lastLodHPData && _lastLodHPData->Id == point->Id;
  _lastLodHPData = point;
  if (same) return;
  auto kinds = _runtimeLodChangeDic.find(point->Id);
  // A point that no kind lists still becomes the current one here, but the adapter manager is not
  // told of it.
  if (kinds == _runtimeLodChangeDic.end()) return;
  for (int32_t kind : kinds->second)
    LodAdapterManager::Instance()->NotifyLodChange(kind, point->Id);
}

LodData* LodManager::GetCurLod() const {
  // In a dive the target counts as the current band while the camera is still passing others.
  if (_isCameraDive && _diveTargetLod) return _diveTargetLod.Get();
  return _lastLodData.Get();
}

LodData* LodManager::GetLodDataByHeight(float height) const {
  if (_lodDatas.empty()) return nullptr;
  // Heights above the top band are drawn down into it: with an upper limit of 100, a height of 250
  // is looked up as 99.9. A height below the lowest band finds none and gives null.
  const float h = std::min(height, _lodDatas.back()->Max - kMinHeightStep);
  LodData* found = nullptr;
  for (const auto& band : _lodDatas) {
    // The upper limit is excluded here, unlike in `PassesBandTest`, so a height on a shared limit
    // belongs to the upper band.
    if (band->Min <= h && h < band->Max) found = band.Get();
  }
  return found;
}

void LodManager::StartDive(float targetHeight) {
  // Changes left over from before are completed first. `OnDiveLod` has set the dive flag by then,
  // so they are not announced.
  if (!_lodQueue.empty()) FlushAllLods();
  _diveTargetLod = velk::Ref<LodData>(GetLodDataByHeight(targetHeight));
  // A target below every band has no band to announce.
  if (_diveTargetLod) SendLodChangeEvent(_diveTargetLod->Id);
}

void LodManager::OnDiveLod(IMessage* message) {
  const auto* dive = dynamic_cast<const LodDiveMsg*>(message);
  if (!dive) return;
  if (!_isCameraDive) {
    // A message that ends a dive has no effect when none is running.
    _isCameraDive = dive->IsDive;
    if (_isCameraDive) StartDive(dive->TargetPos.y);
    return;
  }
  // A further start during a dive gives it a new target.
  if (dive->IsDive) {
    StartDive(dive->TargetPos.y);
    return;
  }
  _isCameraDive = false;
  if (dive->IsStop) {
    velk::Ref<LodData> target(GetLodDataByHeight(dive->TargetPos.y));
    // Stopping in the band that was announced needs no correction, and a height below every band
    // gives nothing to change to.
    if (!target || (_diveTargetLod && target->Id == _diveTargetLod->Id)) return;
    _diveTargetLod = target;
    if (_lastLodData) OnChangeLod(_lastLodData.Get(), target.Get());
    _lastLodData = target;
    _lastLodID = target->Id;
    SendLodChangeEvent(target->Id);
    return;
  }
  // The dive ran its course with bands still queued; the lock keeps them silent until
  // `ProcessLodQueue` reaches the target.
  if (!_lodQueue.empty()) _isLockLodMsg = true;
}

void LodManager::Destroy() {
  // The event manager may have ended already.
  if (EventManager* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::CamDiveEvent, _diveListener);
  }
  _lodChangeEvents.clear();
  _actorChangeEvent.clear();
  aRet.clear();
  aRetDic.clear();
  _idIdxDic.clear();
  _runtimeLodChangeDic.clear();
  _globalId = INT32_MIN;
  _lodQueue.clear();
  _lodResChangeQueue.clear();
  _lodDatas.clear();
  _lodResDatas.clear();
  _lastLodData.Reset();
  _lastLodID = 0;
  _lastLodHPData.Reset();
  _diveTargetLod.Reset();
  // The next evaluation after a restart measures from height 0 and, with no current band, walks up
  // from the first one.
  _lastCamHeight = 0.0f;
  // Stops `Tick` and `Evaluate` until the tables are built again.
  _isInit = false;
  _isCameraDive = false;
  _isLockLodMsg = false;
  _lodLoomAction = nullptr;
}
