#include "world/map/detail/lod_manager.h"

#include <cmath>
#include <exception>

#include "core/logging/logger.h"
#include "core/threading/loom.h"
#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/scene/transform.h"
#include "script/lua_event_manager.h"
#include "world/map/config/map_config_manager.h"
#include "world/scene/camera/camera_manager.h"
#include "world/scene/control/scene_camera_controller.h"

namespace {

constexpr int32_t kLodChangeEvent = 9106;
// The camera must move this far before anything is evaluated.
constexpr float kMinHeightStep = 0.1f;

}  // namespace

void LodManager::Start() {
  ModuleManager<LodManager>::Start();
  InitalLodActions();
  Tick(velk::Time::DeltaTime());
}

void LodManager::InitalLodActions() {
  const MapConfigManager* config = MapConfigManager::TryInstance();
  const MapLod* lod = config ? config->GetMapLod() : nullptr;
  if (!lod) {
    Logger::LogError("LodManager construct failed:should load maplod in MapConfigManager firstly");
    return;
  }
  InitalLodActions(*lod);
}

void LodManager::InitalLodActions(const MapLod& lod) {
  // The walk needs a band and a height point to start from.
  if (lod.LodDatas.empty() || lod.LodResChangeHeight.empty()) {
    Logger::LogError("LodManager construct failed: the map data has no bands or no height points");
    return;
  }
  _lodDatas = lod.LodDatas;
  _lodResDatas = lod.LodResChangeHeight;
  // TODO(world/map): the decorations' map-actor actions per band (_lodChangeEvents, _idIdxDic,
  // _runtimeLodChangeDic) and the actor kinds' slots and results (_actorChangeEvent, aRetDic)
  _diveListener = MessageListener(this, &LodManager::OnDiveLod);
  EventManager::Instance()->AddListener(EEventType::CamDiveEvent, _diveListener);
  _lodLoomAction = velk::Delegate<void()>(this, &LodManager::ProcessLodResChangeQueue);
  _isInit = true;
}

void LodManager::Tick(float deltaTime) {
  if (!_isInit || _isIgnoreUpdateMsg) return;
  const CameraManager* cameras = CameraManager::TryInstance();
  velk::Camera* camera = cameras ? cameras->GetBigWorldCamera() : nullptr;
  if (!camera || !cameras->IsMainCameraVisible()) return;
  Evaluate(camera->GetTransform()->GetPosition().y);
}

bool LodManager::PassesBandTest(const LodData& band, float y, float stored) {
  return (band.Min <= y && y <= band.Max) || (band.Min > stored && y > band.Max) ||
         (y < band.Min && band.Max < stored);
}

void LodManager::Evaluate(float y) {
  if (!_isInit) return;
  if (std::fabs(_lastCamHeight - y) >= kMinHeightStep) {
    const int count = static_cast<int>(_lodDatas.size());
    const int s = _lastLodData ? _lastLodData->Id : 0;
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
        if (_lastCamHeight < at && at <= y) _lodResChangeQueue.push_back(_lodResDatas[size_t(i)]);
      }
    } else {
      for (int i = s; i >= 0; --i) {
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
        if (i > 0 && y < at && at <= _lastCamHeight) {
          _lodResChangeQueue.push_back(_lodResDatas[size_t(i - 1)]);
        }
      }
    }
    if (_lastLodData && _lodQueue.size() == 1 && _lodQueue.front()->Id == _lastLodData->Id) {
      _lodQueue.pop_front();
      OnInLod(_lastLodData.Get());
    }
    _lastCamHeight = y;
  }
  if (!_lodQueue.empty()) ProcessLodQueue();
  if (!_lodResChangeQueue.empty()) {
    Loom::QueueOnMainThread([action = _lodLoomAction] { action(); });
  }
}

void LodManager::ProcessLodQueue() {
  if (_lodQueue.empty()) return;
  velk::Ref<LodData> band = std::move(_lodQueue.front());
  _lodQueue.pop_front();
  if (!_isCameraDive && _isLockLodMsg && _diveTargetLod && band->Id == _diveTargetLod->Id) {
    _isLockLodMsg = false;
    _diveTargetLod.Reset();
  }
  if (!_lastLodData) {
    _lastLodData = band;
    _lastLodID = band->Id;
    OnEnterLod(band.Get());
    return;
  }
  if (_lastLodData->Id == band->Id) return;
  velk::Ref<LodData> from = _lastLodData;
  OnChangeLod(from.Get(), band.Get());
}

void LodManager::FlushAllLods() {
  while (!_lodQueue.empty())
    ProcessLodQueue();
}

void LodManager::OnEnterLod(LodData* band) {
  // TODO(world/map): Enter(none) on each map-actor action of the band, handing its result to
  // MapTreeManager::OnProcesssLodAction(kind, LodState::Enter, id, result), then on the band's
  // registered actor-kind actions
}

void LodManager::OnChangeLod(LodData* from, LodData* to) {
  _lastLodData = velk::Ref<LodData>(to);
  _lastLodID = to->Id;
  // TODO(world/map): Leave(to) and Enter(from) of the map-actor actions of both bands through
  // MapTreeManager::OnProcesssLodAction, then of the actor-kind actions into aRetDic
  UpdateLodShadowOp();
  if (!_isLockLodMsg && !_isCameraDive) SendLodChangeEvent(to->Id);
}

void LodManager::OnInLod(LodData* band) {
  // TODO(world/map): InLod() of the band's map-actor actions through
  // MapTreeManager::OnProcesssLodAction(kind, LodState::In, ...) and of its actor-kind actions
}

void LodManager::UpdateLodShadowOp() {
  if (!_lastLodData) return;
  // TODO(render): ShadowMananger::SetLOD(band id), then by ShadowOpVal RenderShadow,
  // EnableShadowLowFrequency, ForceUpdateShadowProxy and UpdatePreivewShadow, then the band's
  // receive-shadow hand-off
  // TODO(world/map): AnimateLodManager::Play() for REALTIME, else Stop()
}

void LodManager::SendLodChangeEvent(int32_t lodId) {
  try {
    if (LuaEventManager* events = LuaEventManager::TryInstance()) {
      events->SendEventToLua(kLodChangeEvent, lodId);
    }
  } catch (const std::exception& error) {
    Logger::LogError(error.what());
  }
  idChangeMessage.lodId = lodId;
  EventManager::Instance()->PostMessage(EEventType::LodChange, &idChangeMessage);
}

void LodManager::ProcessLodResChangeQueue() {
  if (_lodResChangeQueue.empty()) return;
  velk::Ref<LodResLodData> point = std::move(_lodResChangeQueue.front());
  _lodResChangeQueue.pop_front();
  const bool same = _lastLodHPData && _lastLodHPData->Id == point->Id;
  _lastLodHPData = point;
  if (same) return;
  // TODO(world/map): LodAdapterManager::NotifyLodChange(kind Id, point->Id) for each decoration
  // kind that _runtimeLodChangeDic lists under the point
}

LodData* LodManager::GetCurLod() const {
  if (_isCameraDive && _diveTargetLod) return _diveTargetLod.Get();
  return _lastLodData.Get();
}

LodData* LodManager::GetLodDataByHeight(float height) const {
  if (_lodDatas.empty()) return nullptr;
  const float h = std::min(height, _lodDatas.back()->Max - kMinHeightStep);
  LodData* found = nullptr;
  for (const auto& band : _lodDatas) {
    if (band->Min <= h && h < band->Max) found = band.Get();
  }
  return found;
}

void LodManager::StartDive(float targetHeight) {
  if (!_lodQueue.empty()) FlushAllLods();
  _diveTargetLod = velk::Ref<LodData>(GetLodDataByHeight(targetHeight));
  // A target below every band has no band to announce.
  if (_diveTargetLod) SendLodChangeEvent(_diveTargetLod->Id);
}

void LodManager::OnDiveLod(IMessage* message) {
  const auto* dive = dynamic_cast<const LodDiveMsg*>(message);
  if (!dive) return;
  if (!_isCameraDive) {
    _isCameraDive = dive->IsDive;
    if (_isCameraDive) StartDive(dive->TargetPos.y);
    return;
  }
  if (dive->IsDive) {
    StartDive(dive->TargetPos.y);
    return;
  }
  _isCameraDive = false;
  if (dive->IsStop) {
    velk::Ref<LodData> target(GetLodDataByHeight(dive->TargetPos.y));
    if (!target || (_diveTargetLod && target->Id == _diveTargetLod->Id)) return;
    _diveTargetLod = target;
    if (_lastLodData) OnChangeLod(_lastLodData.Get(), target.Get());
    _lastLodData = target;
    _lastLodID = target->Id;
    SendLodChangeEvent(target->Id);
    return;
  }
  if (!_lodQueue.empty()) _isLockLodMsg = true;
}

void LodManager::Destroy() {
  if (EventManager* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::CamDiveEvent, _diveListener);
  }
  _lodQueue.clear();
  _lodResChangeQueue.clear();
  _lodDatas.clear();
  _lodResDatas.clear();
  _lastLodData.Reset();
  _diveTargetLod.Reset();
  _lastCamHeight = 0.0f;
  _isInit = false;
  _isCameraDive = false;
  _isLockLodMsg = false;
  _lodLoomAction = nullptr;
}
