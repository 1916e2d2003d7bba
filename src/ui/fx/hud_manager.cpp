#include "ui/fx/hud_manager.h"

#include <algorithm>
#include <cmath>

#include "battle/modelskill/role_head_anim.h"
#include "core/events/event_manager.h"
#include "core/events/event_type.h"
#include "engine/base/log.h"
#include "engine/lua/lua_ref.h"
#include "script/lua_manager.h"
#include "world/scene/camera/scene_camera_helper.h"
#include "world/scene/facade/big_world_manager.h"

namespace Velk::UI {
namespace {

constexpr int kFollowPoolIdle = 20;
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
  // TODO(ui/kit): safeArenaRect = the SafeArea component of uiRoot
}

void HudManager::LateUpdate(float deltaTime) {
  // TODO(ui/kit): when safeArenaRect is known, lastSafeRect = its LastSafeArea's lower-left corner
  const auto* world = BigWorldManager::TryInstance();
  const bool inHome = world && world->GetIsInHome();
  if (!inHome) {
    // A tick may register or drop groups: walk a copy.
    for (const auto& group : _aliveFollow.Values()) {
      if (group) group->Tick(deltaTime);
    }
    return;
  }
  // TODO(ui/fx): the home pass over the UpdateHUDScreenPos trackers of the home set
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

void HudManager::ResignAnim(RoleHeadAnim* portrait, int32_t& avoidLevel) {
  if (velk::IsNull(portrait)) return;
  const auto key = static_cast<int32_t>(portrait->InstanceId());
  aliveFightObj.TryAdd(key, velk::Weak<RoleHeadAnim>(portrait));
  if (avoidLevel < 0) avoidLevel = ++headID;
}

void HudManager::UnResignAnim(int32_t key) { aliveFightObj.Remove(key); }

bool HudManager::CheckMove(const RoleHeadAnim* portrait, velk::Vector3 position) const {
  for (const auto& entry : aliveFightObj.Values()) {
    const RoleHeadAnim* other = entry.Get();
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
  scaleArrer.reset();
  _followPool.Destroy();
  _aliveFollow.Clear();
  aliveFightObj.Clear();
  headID = 0;
}

}  // namespace Velk::UI
