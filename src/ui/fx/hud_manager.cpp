#include "ui/fx/hud_manager.h"

#include <algorithm>
#include <cmath>

#include "common/camera/scene_camera_helper.h"
#include "common/hooks/world_facade_hooks.h"
#include "common/hud/hud_portrait.h"
#include "core/events/event_manager.h"
#include "core/events/event_type.h"
#include "core/pool/pool_scope.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/jobs/parallel.h"
#include "engine/lua/lua_ref.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "script/lua_manager.h"
#include "shell/settings/game_settings.h"
#include "ui/fx/pos_in_screen_job.h"
#include "ui/fx/update_hud_screen_pos.h"
#include "ui/kit/safe_area.h"

namespace Velk::UI {
namespace {

constexpr int kFollowPoolIdle = 20;
/// How many turns ahead of its placement the world pass asks for a group, for its entries and
/// for their element lists (the first element itself, one turn ahead).
constexpr size_t kAskGroupAhead = 8;
constexpr size_t kAskEntriesAhead = 5;
constexpr size_t kAskElementsAhead = 3;
constexpr size_t kHomeJobBatch = 64;
/// Where the home pass parks an element that is off screen.
constexpr velk::Vector2 kParkedPosition{-10000.0f, -10000.0f};
constexpr float kDegreesPerRadian = 57.29578f;

float Number(const velk::LuaTable& table, std::string_view key) {
  return static_cast<float>(table.Get(key).ToNumber());
}

std::vector<HudManager::ScaleStruct> ReadBands(const velk::LuaTable& table) {
  std::vector<HudManager::ScaleStruct> bands;
  for (int64_t i = 1; i <= table.Length(); ++i) {
    const velk::LuaTable band = table.Get(i).AsTable();
    bands.push_back({static_cast<int32_t>(band.Get("camera_low").AsInteger()),
                     static_cast<int32_t>(band.Get("camera_high").AsInteger()),
                     Number(band, "scale_init"), Number(band, "scale_end")});
  }
  return bands;
}

}  // namespace

float Float3Extend::CalculateAngle(velk::Vector3 from, velk::Vector3 to) {
  const double d = std::sqrt(double(from.SqrMagnitude()) * double(to.SqrMagnitude()));
  if (d < 1e-15) return 0.0f;
  double ratio = double(velk::Vector3::Dot(from, to)) / d;
  if (std::isnan(ratio)) ratio = 1.0;
  return static_cast<float>(std::acos(std::clamp(ratio, -1.0, 1.0))) * kDegreesPerRadian;
}

HudManager::HudManager() : _followPool(kFollowPoolIdle) {}

void HudManager::Start() {
  if (auto* lua = LuaManager::TryInstance()) {
    auto results = lua->CallLuaFunc("GetHeightScale", {});
    if (results && !results->empty() && results->front().GetKind() == velk::LuaValue::Kind::Table) {
      try {
        scaleArrer = ReadBands(results->front().AsTable());
      } catch (const velk::Error& error) {
        // A malformed band table leaves the scale at 1 rather than half read.
        velk::LogError("GetHeightScale: {}", error.what());
      }
    }
  }
  EventManager::Instance()->AddListener(EEventType::OnCameraLodChange,
                                        MessageListener(this, &HudManager::OnCameraLodChange));
  _listening = true;
}

void HudManager::OnCameraLodChange(IMessage* message) {
  if (const auto* lod = dynamic_cast<const LodChangeMessage*>(message)) GetScale(lod->cameraHeight);
}

void HudManager::SetScaleBands(std::vector<ScaleStruct> bands) { scaleArrer = std::move(bands); }

void HudManager::SetScaleFactory(velk::RectTransform* uiRoot, float x, float y) {
  _scaleFactoryX = x;
  _scaleFactoryY = y;
  safeArenaRect = uiRoot ? uiRoot->GetComponent<SafeArea>() : nullptr;
}

void HudManager::LateUpdate(float deltaTime) {
  if (const SafeArea* safe = safeArenaRect.Get()) {
    lastSafeRect = {safe->LastSafeArea.x, safe->LastSafeArea.y};
  }
  const bool inHome = WorldFacade().IsInHome();
  if (!inHome) {
    TickFollowers(deltaTime);
    return;
  }
  if (!_cityActiveFollowSet.Empty()) PlaceHomeTrackers();
}

void HudManager::TickFollowers(float deltaTime) {
  // A tick may register or drop groups, so the walk goes over the groups live as it starts; a
  // dropped group goes back to the pool and nothing is freed before the frame ends, so plain
  // pointers serve.
  _walk.clear();
  for (const auto& entry : _aliveFollow)
    _walk.push_back(entry.value.Raw());
  _walkView = HudFollowView::Take();
  struct Walking {
    HudManager& hud;
    ~Walking() {
      hud._walking = false;
      hud._walk.clear();
    }
  } walking{*this};
  _walking = true;
  // A walk over many groups waits on memory: each group is asked for some turns before its own,
  // and what it reads, link by link, in the turns after that.
  using Prefetching = UpdateHUDScreenPosGroup::Prefetching;
  const size_t count = _walk.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + kAskGroupAhead < count) {
      const auto* ahead = reinterpret_cast<const char*>(_walk[i + kAskGroupAhead]);
      for (size_t line = 0; line < sizeof(UpdateHUDScreenPosGroup); line += 64)
        __builtin_prefetch(ahead + line);
    }
    if (i + kAskEntriesAhead < count) _walk[i + kAskEntriesAhead]->Prefetch(Prefetching::Entries);
    if (i + kAskElementsAhead < count)
      _walk[i + kAskElementsAhead]->Prefetch(Prefetching::Elements);
    if (i + 1 < count) _walk[i + 1]->Prefetch(Prefetching::FirstElement);
    UpdateHUDScreenPosGroup* group = _walk[i];
    if (!velk::IsNull(group)) group->Tick(deltaTime);
  }
}

void HudManager::PlaceHomeTrackers() {
  // Borrowed for the pass, so that a steady pass allocates nothing; given back also when an
  // exception passes through.
  std::vector<velk::Weak<UpdateHUDScreenPos>>* borrowed = nullptr;
  ListPoolScope<velk::Weak<UpdateHUDScreenPos>> scope(borrowed);
  std::vector<velk::Weak<UpdateHUDScreenPos>>& trackers = *borrowed;
  trackers.assign(_cityActiveFollowSet.begin(), _cityActiveFollowSet.end());
  const auto count = static_cast<int32_t>(trackers.size());
  const velk::Camera* camera = WorldFacade().CurrentCamera();
  if (!camera) return;
  if (!_cachedWorldPositions || count != _lastElementCount) {
    ReleaseHomeArrays();
    _cachedWorldPositions = std::make_unique<velk::Vector3[]>(size_t(count));
    _cachedResults = std::make_unique<bool[]>(size_t(count));
    _cachedResultPos = std::make_unique<velk::Vector2[]>(size_t(count));
    _cachedResultScale = std::make_unique<float[]>(size_t(count));
    _lastElementCount = count;
  }
  const auto n = size_t(count);
  for (size_t i = 0; i < n; ++i) {
    if (const UpdateHUDScreenPos* tracker = trackers[i].Get()) {
      _cachedWorldPositions[i] = tracker->GetViewWorldPos();
    }
  }
  const velk::Transform* eye = camera->GetTransform();
  PosInScreenJob job;
  job.WorldPositions = {_cachedWorldPositions.get(), n};
  job.Results = {_cachedResults.get(), n};
  job.ResultPos = {_cachedResultPos.get(), n};
  job.ResultScale = {_cachedResultScale.get(), n};
  job.WorldToCameraMatrix = camera->GetWorldToCameraMatrix();
  job.ProjectionMatrix = camera->GetProjectionMatrix();
  job.ScreenWidth = static_cast<float>(GameSettings::GetScreenWidth());
  job.ScreenHeight = static_cast<float>(GameSettings::GetScreenHeight());
  job.ScaleFactoryX = _scaleFactoryX;
  job.ScaleFactoryY = _scaleFactoryY;
  job.CamPos = eye->GetPosition();
  job.CameraRight = eye->GetRight();
  job.CameraUp = eye->GetUp();
  // One base scale for every home tracker: the first one's.
  const UpdateHUDScreenPos* first = trackers.front().Get();
  job.OriginScale = first ? first->originScale : 1.0f;
  // Each execution writes only its own element; its copy of the record is its own too.
  velk::ParallelFor(n, kHomeJobBatch, [&job](size_t i) {
    PosInScreenJob own = job;
    own.Execute(i);
  });
  for (size_t i = 0; i < n; ++i) {
    UpdateHUDScreenPos* tracker = trackers[i].Get();
    if (!tracker) continue;
    if (_cachedResults[i]) {
      const float scale = _cachedResultScale[i];
      tracker->UpdateRTPos(_cachedResultPos[i], {scale, scale, scale});
    } else {
      tracker->UpdateRTPos(kParkedPosition, velk::Vector3{});
    }
  }
}

void HudManager::ReleaseHomeArrays() {
  _cachedWorldPositions.reset();
  _cachedResults.reset();
  _cachedResultPos.reset();
  _cachedResultScale.reset();
}

void HudManager::AddUpdateHUDScreenPos(UpdateHUDScreenPos* tracker) {
  if (velk::IsNull(tracker)) return;
  _cityActiveFollowSet.Add(velk::Weak<UpdateHUDScreenPos>(tracker));
}

void HudManager::RemoveUpdateHUDScreenPos(UpdateHUDScreenPos* tracker) {
  if (_cityActiveFollowSet.Remove(velk::Weak<UpdateHUDScreenPos>(tracker))) return;
  if (headID >= 1) velk::LogWarning("[HudManager][RemoveUpdateHUDScreenPos] ");
}

UpdateHUDScreenPosGroup* HudManager::GetHUDFollow() {
  velk::Ref<UpdateHUDScreenPosGroup> group;
  _followPool.Spwan(group);
  group->Index = findIndex++;
  return group.Get();
}

void HudManager::RegisterHUDFollow(UpdateHUDScreenPosGroup* group) {
  if (velk::IsNull(group)) return;
  if (_aliveFollow.Contains(group->Index)) {
    velk::LogError("已经注册 id={}", group->Index);
    return;
  }
  _aliveFollow.Add(group->Index, velk::Ref<UpdateHUDScreenPosGroup>(group));
}

void HudManager::UnRegisterHUDFollow(int64_t index) {
  velk::Ref<UpdateHUDScreenPosGroup>* found = _aliveFollow.Find(index);
  if (!found) return;
  velk::Ref<UpdateHUDScreenPosGroup> group = *found;
  _aliveFollow.Remove(index);
  // Back to the pool, emptied, so that a map that shows and hides groups all day reuses them
  // rather than keeping every group it ever took.
  group->Clear();
  if (group->IsInUse()) _followPool.Close(group.Get());
}

void HudManager::GetScale(float cameraHeight) {
  if (!scaleArrer || cameraHeight == _lastCameraHeight) return;
  _lastCameraHeight = cameraHeight;
  for (const ScaleStruct& band : *scaleArrer) {
    if (!(float(band.camera_low) < cameraHeight && cameraHeight < float(band.camera_high))) {
      continue;
    }
    const float span = static_cast<float>(band.camera_high - band.camera_low);
    const float t = std::clamp((cameraHeight - float(band.camera_low)) / span, 0.0f, 1.0f);
    hudScale = band.scale_init + (band.scale_end - band.scale_init) * t;
  }
}

void HudManager::ResignAnim(IHudPortrait* portrait, int32_t& avoidLevel) {
  // A portrait is a component; the HUD files it by the component's life.
  auto* component = dynamic_cast<velk::Component*>(portrait);
  if (velk::IsNull(component)) return;
  const auto key = static_cast<int32_t>(component->InstanceId());
  aliveFightObj.TryAdd(key, velk::Weak<velk::Component>(component));
  if (avoidLevel < 0) avoidLevel = ++headID;
}

void HudManager::UnResignAnim(int32_t key) { aliveFightObj.Remove(key); }

bool HudManager::CheckMove(const IHudPortrait* portrait, velk::Vector3 position) const {
  for (const auto& entry : aliveFightObj.Values()) {
    const auto* other = dynamic_cast<const IHudPortrait*>(entry.Get());
    if (!other || other == portrait) continue;
    if (other->IsCheckToMove(position, portrait->GetAvoidLevel())) return true;
  }
  return false;
}

void HudManager::Destroy() {
  if (_listening) {
    if (auto* events = EventManager::TryInstance()) {
      events->RemoveListener(static_cast<int32_t>(EEventType::OnCameraLodChange),
                             MessageListener(this, &HudManager::OnCameraLodChange));
    }
    _listening = false;
  }
  ReleaseHomeArrays();
  _lastElementCount = -1;
  scaleArrer.reset();
  _followPool.Destroy();
  _aliveFollow.Clear();
  aliveFightObj.Clear();
  headID = 0;
}

}  // namespace Velk::UI
