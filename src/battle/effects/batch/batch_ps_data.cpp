/*
 * Holds the members of one batch and switches drawing between them and a merged system. Refresh
 * sizes the merged system and the read buffer after membership changes. GetBatchDatas then gathers
 * the members' particles into a CalData, and UpdateBatch later writes such a buffer into the
 * merged system. The _isValidate flag decides which side draws: the members' renderers are enabled
 * exactly when the merged object is switched off.
 */
#include "battle/effects/batch/batch_ps_data.h"

#include <span>

#include "battle/effects/batch/particle_batch_worker.h"
#include "core/logging/logger.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/map/config/map_config_manager.h"

namespace {

constexpr const char* kHiddenLayer = "InVisableLayer";

bool IsHidden(const velk::ParticleSystem& system) {
  velk::SceneObject* object = system.GetSceneObject();
  if (!object || !object->IsActiveInHierarchy()) return true;
  const int hidden = velk::Layers::NameToLayer(kHiddenLayer);
  // NameToLayer gives a negative number for an unknown layer name; then only the active state
  // decides.
  return hidden >= 0 && object->GetLayer() == hidden;
}

}  // namespace

int32_t BatchPSData::KeyOf(const velk::ParticleSystem* system) {
  const velk::SceneObject* object = system ? system->GetSceneObject() : nullptr;
  // A missing system or object gives key 0.
  return object ? static_cast<int32_t>(object->InstanceId()) : 0;
}

bool BatchPSData::IsBatchAble(velk::ParticleSystem* system,
                              velk::ParticleSystemRenderer* renderer) {
  if (!system || !renderer || PSS.Contains(KeyOf(system))) return false;
  // The first candidate of an empty batch sets the terms for later ones. If it has 100 particles
  // at most, a system with 50 is refused, because the merged capacity is computed as one capacity
  // times the member count.
  if (PSS.Empty()) {
    _maxPsCount = system->GetMaxParticles();
    _psrMode = renderer->GetRenderMode();
  }
  return system->GetMaxParticles() == _maxPsCount && renderer->GetRenderMode() == _psrMode;
}

void BatchPSData::AppendPs(velk::ParticleSystem* system, velk::ParticleSystemRenderer* renderer) {
  PSS.TryAdd(KeyOf(system), ParticleData{velk::Weak<velk::ParticleSystem>(system),
                                         velk::Weak<velk::ParticleSystemRenderer>(renderer)});
}

bool BatchPSData::RemovePs(velk::ParticleSystem* system) {
  const int32_t key = KeyOf(system);
  const ParticleData* member = PSS.Find(key);
  if (!member) return false;
  // Copied because removing the entry ends the life of what member points to, while the renderer
  // is still needed below.
  const ParticleData data = *member;
  PSS.Remove(key);
  if (velk::ParticleSystemRenderer* renderer = data.Psr.Get()) renderer->SetEnabled(true);
  if (velk::ParticleSystem* merged = BatchPs.Get()) {
    // Gives back the member's share: three members of 100 make 300, and removing one leaves 200.
    // This keeps the capacity equal to the member count times the read buffer, which GetBatchDatas
    // checks.
    merged->SetMaxParticles(std::max(0, merged->GetMaxParticles() - system->GetMaxParticles()));
  }
  // A key of -1 makes UpdateTranDataChange choose another member for the merged system to stand
  // on.
  if (key == BatchStandPsKey) BatchStandPsKey = -1;
  return true;
}

void BatchPSData::Refresh() {
  int capacity = 0;
  for (const auto& entry : PSS) {
    velk::ParticleSystem* system = entry.value.Ps.Get();
    if (velk::ParticleSystemRenderer* renderer = entry.value.Psr.Get()) {
      // Also covers a member that joins while merging is on; otherwise it would be drawn twice.
      renderer->SetEnabled(!_isValidate);
    }
    if (!system) continue;
    _originPSCullingMode = system->GetCullingMode();
    // Hidden members must keep simulating for the merged system to show them.
    system->SetCullingMode(velk::ParticleSystemCullingMode::AlwaysSimulate);
    capacity = system->GetMaxParticles();
  }
  velk::ParticleSystem* merged = BatchPs.Get();
  if (!merged) return;
  merged->SetMaxParticles(capacity * int(PSS.Count()));
  // Holds the particles of one member at a time, so one member's capacity is enough. Clear empties
  // it, which lets the next merge size it anew.
  if (_particles.empty()) _particles.resize(size_t(std::max(capacity, 0)));
  merged->GetSceneObject()->SetActive(_isValidate);
}

int32_t BatchPSData::GetBatchDatas(CalData& buffer) {
  velk::ParticleSystem* merged = BatchPs.Get();
  if (!merged) return 0;
  const auto capacity = size_t(std::max(merged->GetMaxParticles(), 0));
  if (buffer.PsDatas.size() != capacity) {
    buffer.PsDatas.resize(capacity);
    // Runs parallel to PsDatas: entry i is the key of the member that particle i came from, which
    // is later used to look up that member's placement.
    buffer.PSHashCode.resize(capacity);
  }
  // A mismatch is only reported; the copy below stays within the buffer whatever the sizes.
  if (capacity != PSS.Count() * _particles.size()) {
    Logger::LogError("GetBatchDatas:" + merged->GetSceneObject()->GetName() +
                     " _particles.Length:" + std::to_string(_particles.size()) + ", PSS.Count:" +
                     std::to_string(PSS.Count()) + ", totalMaxCount:" + std::to_string(capacity));
  }
  size_t n = 0;
  for (const auto& entry : PSS) {
    velk::ParticleSystem* system = entry.value.Ps.Get();
    if (!system || IsHidden(*system)) continue;
    const int read = system->GetParticles(std::span<velk::Particle>(_particles));
    // A member whose capacity grew after it joined cannot overfill the buffer.
    const size_t room = capacity - n;
    // With a capacity of 200 and 150 particles already copied, a member that reads 100 adds only
    // 50.
    const size_t take = std::min(size_t(std::max(read, 0)), room);
    std::copy_n(_particles.begin(), take, buffer.PsDatas.begin() + std::ptrdiff_t(n));
    std::fill_n(buffer.PSHashCode.begin() + std::ptrdiff_t(n), take, entry.key);
    n += take;
  }
  // UpdateBatch ignores an empty buffer, so the last particles must be removed here or they would
  // stay on screen.
  if (n == 0) {
    merged->Clear();
    merged->Stop();
  }
  return int32_t(n);
}

void BatchPSData::UpdateBatch(const CalData& buffer) {
  velk::ParticleSystem* merged = BatchPs.Get();
  if (!merged) {
    Logger::LogError("[BugTest]UpdateBatch BatchPs is null , pss.count:" +
                     std::to_string(PSS.Count()));
    return;
  }
  if (buffer.AliveCount <= 0) return;
  merged->Clear();
  // AliveCount comes with the buffer, so it is capped at the number of particles the buffer really
  // holds.
  const auto count = std::min(size_t(buffer.AliveCount), buffer.PsDatas.size());
  merged->SetParticles(std::span<const velk::Particle>(buffer.PsDatas.data(), count));
}

void BatchPSData::SetBatchRenderVisible(bool visible) {
  if (velk::ParticleSystemRenderer* renderer = BatchPsr.Get()) renderer->SetEnabled(visible);
}

void BatchPSData::ClearAllParticle() {
  if (velk::ParticleSystem* merged = BatchPs.Get()) merged->Clear();
}

void BatchPSData::SetValidate(bool isValidate) {
  // Callers repeat the same value every tick; only a change touches the renderers and the merged
  // object.
  if (isValidate == _isValidate) return;
  _isValidate = isValidate;
  for (const auto& entry : PSS)
    if (velk::ParticleSystemRenderer* renderer = entry.value.Psr.Get()) {
      renderer->SetEnabled(!isValidate);
    }
  if (velk::ParticleSystem* merged = BatchPs.Get()) merged->GetSceneObject()->SetActive(isValidate);
}

void BatchPSData::RecoveryPsSetting(const ParticleData& data) {
  if (velk::ParticleSystem* system = data.Ps.Get()) {
    system->SetPlayOnAwake(true);
    system->SetCullingMode(_originPSCullingMode);
  }
  if (velk::ParticleSystemRenderer* renderer = data.Psr.Get()) renderer->SetEnabled(true);
}

void BatchPSData::RecoveryPsSettings() {
  for (const auto& entry : PSS)
    RecoveryPsSetting(entry.value);
}

void BatchPSData::Clear() {
  // PSS stays filled, so a remaining member is still registered and merging can begin again when
  // another joins. Destroy also drops the members.
  RecoveryPsSettings();
  _particles.clear();
  if (velk::ParticleSystem* merged = BatchPs.Get()) merged->GetSceneObject()->Destroy();
  BatchPs.Reset();
  BatchPsr.Reset();
  BatchStandPsKey = -1;
  _isValidate = false;
}

void BatchPSData::Destroy() {
  Clear();
  PSS.Clear();
}

bool BatchPSData::IsMeshPS() const {
  const velk::ParticleSystemRenderer* renderer = BatchPsr.Get();
  // A Stretch renderer on the merged system counts as mesh too; callers use the answer to decide
  // whether member rotations must be kept up to date.
  return _psrMode == velk::ParticleSystemRenderMode::Mesh ||
         (renderer && renderer->GetRenderMode() == velk::ParticleSystemRenderMode::Stretch);
}

void BatchPSData::AppendBoundPs(velk::ParticleSystem*& leftBottom,
                                velk::ParticleSystem*& rightTop) {
  leftBottom = nullptr;
  rightTop = nullptr;
  velk::ParticleSystem* merged = BatchPs.Get();
  // Both results stay null when merging is off, there is no merged system, or the bound systems
  // were already added.
  if (!_isValidate || !merged || PSS.Contains(kRightTopKey) || PSS.Contains(kLeftBottomKey)) return;
  velk::Transform* parent = merged->GetTransform()->GetParent();
  const MapConfigManager* map = MapConfigManager::TryInstance();
  const velk::Vector2 size = map ? map->GetClientFogWorldRealSize() : velk::Vector2{};
  auto copy = [&](velk::Vector3 position, int32_t key) {
    velk::SceneObject* object = velk::SceneObject::Instantiate(*merged->GetSceneObject(), parent);
    velk::Transform* node = object->GetTransform();
    node->SetPosition(position);
    node->SetLocalScale(velk::Vector3::One());
    node->SetRotation(velk::Quaternion::Identity());
    auto* system = object->GetComponent<velk::ParticleSystem>();
    PSS.TryAdd(key, ParticleData{velk::Weak<velk::ParticleSystem>(system),
                                 velk::Weak<velk::ParticleSystemRenderer>(
                                     object->GetComponent<velk::ParticleSystemRenderer>())});
    return system;
  };
  leftBottom = copy(velk::Vector3::Zero(), kLeftBottomKey);
  // The map's two-dimensional size lies on the ground plane, so its y becomes z: a size of 400 by
  // 300 puts this copy at (400, 0, 300).
  rightTop = copy({size.x, 0.0f, size.y}, kRightTopKey);
}
