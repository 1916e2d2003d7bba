/*
 * Groups looping particle systems by a hash of their registered name and has one merged system
 * draw each group. The merged copy is made when a batch reaches two members and removed when it
 * falls below two. While merging is allowed, Tick checks the batch's transforms, shows the buffer
 * found in the worker's output, refills it with current particles and pushes it back, so one
 * buffer per batch circles between the two sides. The worker is given the address of _placements,
 * so it must be stopped before those collections are cleared.
 */
#include "battle/effects/batch/particle_batch_manager.h"

#include "common/camera/camera_manager.h"
#include "core/logging/logger.h"
#include "engine/gfx/camera.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"

namespace {

// Compared with squared lengths, so scales count as equal when they differ by less than 0.00001.
constexpr float kSameScaleSqr = 1e-10f;
// The dot product of two unit quaternions is the cosine of half the angle between them, so this
// limit allows about 0.16 degrees. Callers take the absolute value because q and -q are the same
// rotation.
constexpr float kSameRotationDot = 0.999999f;
constexpr const char* kHiddenLayer = "InVisableLayer";

bool IsWalkable(const velk::ParticleSystem& system) {
  velk::SceneObject* object = system.GetSceneObject();
  if (!object || !object->IsActiveInHierarchy()) return false;
  const int hidden = velk::Layers::NameToLayer(kHiddenLayer);
  return hidden < 0 || object->GetLayer() != hidden;
}

bool InView(velk::Vector3 position) {
  CameraManager* cameras = CameraManager::TryInstance();
  // Without a camera manager nothing counts as in view.
  return cameras && cameras->IsInViewRect(position);
}

}  // namespace

ParticleBatchManager::~ParticleBatchManager() { _worker.Stop(); }

int32_t ParticleBatchManager::KeyOf(const std::string& psName) {
  // FNV-1a: the same name gives the same key in every run.
  uint32_t hash = 2166136261u;
  for (unsigned char c : psName) {
    hash ^= c;
    hash *= 16777619u;
  }
  // The product wraps at 32 bits and the cast can make the key negative: "a" hashes to 0xE40C292C,
  // which becomes -468965076.
  return static_cast<int32_t>(hash);
}

void ParticleBatchManager::Start() {
  _isStart = true;
  Init();
  ModuleManager::Start();
}

void ParticleBatchManager::Init() {
  // Both Start and the first accepted registration come through here, in either order, so a
  // repeated call must do nothing.
  if (_isInit) return;
  Logger::Log("ParticleBatchManager.Start");
  if (LuaManager* scripts = LuaManager::TryInstance()) {
    _availableHeight = float(scripts->CallLuaIntFunc("GlobalConfig.GetBigWorldCityHeight", {}));
    IsUseParticleBatch = scripts->CallLuaBoolFunc("GlobalConfig.IsParticleBatchAvailable", {});
  }
  velk::SceneObject* root = velk::SceneObject::Create("ParticleBatchRoot");
  // The merged systems hang under this root and would otherwise be lost with the scene.
  root->KeepAcrossSceneLoads();
  _root = velk::Weak<velk::SceneObject>(root);
  _worker.Start(&_placements);
  _isInit = true;
}

bool ParticleBatchManager::CheckBatch(velk::ParticleSystem* system,
                                      velk::ParticleSystemRenderer* renderer) {
  // Only endless effects qualify. Custom simulation space is refused, as CalParticleInMainThread
  // converts positions only from a member's local space.
  return system && renderer && system->GetLoop() &&
         system->GetSimulationSpace() != velk::ParticleSystemSimulationSpace::Custom &&
         renderer->GetRenderMode() != velk::ParticleSystemRenderMode::Mesh;
}

BatchPSData* ParticleBatchManager::GetBatch(int32_t key) {
  auto found = _batchPs.find(key);
  return found == _batchPs.end() ? nullptr : found->second.get();
}

int64_t ParticleBatchManager::RegisterParticle(const std::string& psName,
                                               velk::ParticleSystem* system) {
  // A result of -1 means refusal. Another value is the number of batches constructed so far, and
  // it is returned even when the system was already a member or did not match the batch.
  if (!CheckBatchAble() || !system) return -1;
  Init();
  velk::ParticleSystemRenderer* renderer = system->GetRenderer();
  if (!CheckBatch(system, renderer)) return -1;
  const int32_t key = KeyOf(psName);
  const int32_t member = BatchPSData::KeyOf(system);
  std::unique_ptr<BatchPSData>& slot = _batchPs[key];
  if (!slot) slot = std::make_unique<BatchPSData>();
  BatchPSData& batch = *slot;
  const int64_t result = BatchPSData::ID();
  if (batch.IsBatchAble(system, renderer)) {
    batch.AppendPs(system, renderer);
    velk::Transform* node = system->GetTransform();
    _placements._allPsTranData.TryAdd(
        member, PSTransformData{node->GetLocalToWorldMatrix(), node->GetRotation()});
  }
  // A single system gains nothing from merging and goes on drawing itself.
  if (batch.PSS.Count() < 2) return result;
  if (!batch.BatchPs) MakeMergedSystem(key, batch, system);
  // Runs after the merged system exists, because Refresh also sets its capacity and active state.
  batch.Refresh();
  return result;
}

void ParticleBatchManager::MakeMergedSystem(int32_t key, BatchPSData& batch,
                                            velk::ParticleSystem* system) {
  velk::SceneObject* root = _root.Get();
  velk::SceneObject* copy = velk::SceneObject::Instantiate(*system->GetSceneObject(),
                                                           root ? root->GetTransform() : nullptr);
  copy->SetActive(true);
  auto* merged = copy->GetComponent<velk::ParticleSystem>();
  auto* renderer = copy->GetComponent<velk::ParticleSystemRenderer>();
  batch.BatchPs = velk::Weak<velk::ParticleSystem>(merged);
  batch.BatchPsr = velk::Weak<velk::ParticleSystemRenderer>(renderer);
  velk::Transform* source = system->GetTransform();
  velk::Transform* node = copy->GetTransform();
  node->SetPosition(source->GetPosition());
  // The merged node takes the member's world scale as its local scale; UpdateTranDataChange
  // compares the same two values.
  node->SetLocalScale(source->GetLossyScale());
  node->SetRotation(source->GetRotation());
  copy->SetLayer(velk::Layers::kDefault);
  // Its particles are written by UpdateBatch, so it must not start playing by itself.
  if (merged) merged->SetPlayOnAwake(false);
  batch.BatchStandPsKey = BatchPSData::KeyOf(system);
  _placements._batchWtLMatrix.TryAdd(key, node->GetWorldToLocalMatrix());
  // Puts a first buffer into circulation. Tick only refills buffers it finds in the output, so
  // without this one the batch would never be processed.
  if (!_worker.Output().Contains(key)) {
    auto buffer = std::make_shared<CalData>();
    buffer->Key = key;
    buffer->IsMeshPs =
        batch.IsMeshPS() ||
        (renderer && renderer->GetRenderMode() == velk::ParticleSystemRenderMode::Stretch);
    buffer->IsSimulateLocal =
        merged && merged->GetSimulationSpace() == velk::ParticleSystemSimulationSpace::Local;
    _worker.Output().Set(key, std::move(buffer));
  }
}

void ParticleBatchManager::UnRegisterParticle(const std::string& psName,
                                              velk::ParticleSystem* system) {
  if (CheckBatchAble()) UnRegisterParticle(KeyOf(psName), system);
}

void ParticleBatchManager::UnRegisterParticle(int32_t key, velk::ParticleSystem* system) {
  BatchPSData* batch = GetBatch(key);
  // RemovePs returns false for a system that is no member, which leaves the placements and the
  // batch untouched.
  if (!batch || !system || !batch->RemovePs(system)) return;
  _placements._allPsTranData.Take(BatchPSData::KeyOf(system));
  if (batch->PSS.Count() >= 2) return;
  // The merged object goes, but the batch stays in _batchPs with its last member, ready for the
  // next registration under this name.
  batch->Clear();
  _placements._batchWtLMatrix.Take(key);
}

void ParticleBatchManager::SetBatchValidate(int32_t key, bool isValidate) {
  if (BatchPSData* batch = GetBatch(key)) batch->SetValidate(isValidate);
}

void ParticleBatchManager::SetValidate(bool isValidate) {
  // Since an unchanged value ends here, a batch that UpdateTranDataChange switched off by itself
  // is not switched on again by each tick.
  if (isValidate == _isValidate) return;
  _isValidate = isValidate;
  for (auto& [key, batch] : _batchPs)
    batch->SetValidate(isValidate);
}

bool ParticleBatchManager::MergingAllowed() const {
  const CameraManager* cameras = CameraManager::TryInstance();
  if (!cameras || !cameras->IsMainCameraVisible() || !IsUseParticleBatch) return false;
  const velk::Camera* camera = cameras->GetBigWorldCamera();
  // The limit itself still allows merging: with a height of 50, a camera at y 50 merges and one at
  // 50.1 does not.
  return camera && camera->GetTransform()->GetPosition().y <= _availableHeight;
}

void ParticleBatchManager::Tick(float deltaTime) {
  ModuleManager::Tick(deltaTime);
  if (!_isInit) return;
  if (!MergingAllowed()) {
    SetValidate(false);
    return;
  }
  SetValidate(true);
  if (_worker.Output().Size() == 0) return;
  for (auto& [key, slot] : _batchPs) {
    BatchPSData& batch = *slot;
    if (batch.PSS.Count() < 2) {
      // The batch no longer merges, so its buffer leaves circulation; MakeMergedSystem adds a new
      // one if the batch grows again.
      _worker.Output().Take(key);
      continue;
    }
    // Comes before the buffer is taken, because it may rework that same buffer in the output, and
    // before the IsValidate test, because it can switch the batch on or off.
    UpdateTranDataChange(key, batch);
    if (!batch.IsValidate()) continue;
    std::optional<CalDataPtr> taken = _worker.Output().Take(key);
    // No buffer in the output means this batch has no result to show yet; the merged system keeps
    // its present particles.
    if (!taken) continue;
    CalDataPtr buffer = std::move(*taken);
    // The finished contents must be shown before GetBatchDatas overwrites them, so what is drawn
    // was collected in an earlier tick.
    batch.UpdateBatch(*buffer);
    batch.SetBatchRenderVisible(true);
    buffer->Key = key;
    const int32_t n = batch.GetBatchDatas(*buffer);
    if (n > 0) {
      buffer->AliveCount = n;
      _worker.Push(std::move(buffer));
    } else {
      buffer->AliveCount = 0;
      // With no live particles there is nothing to compute, so the buffer goes straight back to
      // the output, where the next tick finds it.
      _worker.Output().Set(key, std::move(buffer));
    }
    _worker.Wake();
  }
}

// Makes the merged node follow its members and decides whether the batch may merge now. One node
// can carry only one scale and rotation, so the visible members must agree on both. The node's
// position comes from one member, the stand, named by BatchStandPsKey.
bool ParticleBatchManager::UpdateTranDataChange(int32_t key, BatchPSData& batch) {
  _tempSet.clear();
  if (batch.PSS.Count() < 2) return true;
  velk::ParticleSystem* merged = batch.BatchPs.Get();
  if (!merged) return true;
  velk::Transform* mergedNode = merged->GetTransform();
  const CameraManager* cameras = CameraManager::TryInstance();
  // A new stand is wanted when the merged node has left the view or when none is chosen.
  bool needStand = cameras && cameras->IsMainCameraVisible() && !InView(mergedNode->GetPosition())
                       ? true
                       : batch.BatchStandPsKey == -1;
  bool standChanged = false;
  bool scaleChanged = false;
  bool rotationChanged = false;
  bool broken = false;
  bool haveReference = false;
  velk::Vector3 refScale;
  velk::Quaternion refRotation = velk::Quaternion::Identity();
  for (const auto& entry : batch.PSS) {
    velk::ParticleSystem* system = entry.value.Ps.Get();
    if (!system || !IsWalkable(*system)) continue;
    velk::Transform* node = system->GetTransform();
    const velk::Vector3 scale = node->GetLossyScale();
    const velk::Quaternion rotation = node->GetRotation();
    // The first visible member sets the scale and rotation the others are compared with.
    if (!haveReference) {
      refScale = scale;
      refRotation = rotation;
      haveReference = true;
    }
    // The first member found in view becomes the stand, and clearing needStand keeps later ones
    // from replacing it.
    if (needStand && InView(node->GetPosition())) {
      mergedNode->SetPosition(node->GetPosition());
      if (entry.key == -1) {
        Logger::LogError("ParticleBathManager.UpdateTranDataChange find key = 1 :" +
                         system->GetSceneObject()->GetName());
      }
      batch.BatchStandPsKey = entry.key;
      needStand = false;
      standChanged = true;
    }
    // A scale of (1, 1, 1.1) against (1, 1, 1) gives a squared difference of 0.01, far above the
    // limit, so the batch cannot merge.
    if ((scale - refScale).SqrMagnitude() >= kSameScaleSqr ||
        std::abs(velk::Quaternion::Dot(rotation, refRotation)) <= kSameRotationDot) {
      broken = true;
      break;
    }
    if ((mergedNode->GetLocalScale() - scale).SqrMagnitude() >= kSameScaleSqr) {
      mergedNode->SetLocalScale(scale);
      scaleChanged = true;
    }
    if (std::abs(velk::Quaternion::Dot(mergedNode->GetRotation(), rotation)) <= kSameRotationDot) {
      mergedNode->SetRotation(rotation);
      rotationChanged = true;
    }
    // Only members that already have a record are refreshed. The bound systems from AppendBoundPs
    // are members without one and do not gain one here.
    if (std::optional<PSTransformData> record = _placements._allPsTranData.Take(entry.key)) {
      record->LocalToWorldMaxtrix = node->GetLocalToWorldMatrix();
      if (batch.IsMeshPS()) record->TranformRotation = rotation;
      _placements._allPsTranData.Set(entry.key, *record);
    }
  }
  bool changed = false;
  if (standChanged || scaleChanged || rotationChanged) {
    const ParticleData* stand = batch.PSS.Find(batch.BatchStandPsKey);
    if (velk::ParticleSystem* standSystem = stand ? stand->Ps.Get() : nullptr) {
      mergedNode->SetPosition(standSystem->GetTransform()->GetPosition());
      // Taken after the node has its final position, scale and rotation, since
      // CalParticleInMainThread reads this matrix back.
      _placements._batchWtLMatrix.Set(key, mergedNode->GetWorldToLocalMatrix());
      CalParticleInMainThread(key, batch);
    }
    changed = true;
  }
  // The members then draw themselves. Tick calls this method for switched-off batches too, so
  // merging resumes once they agree again and a stand exists.
  if (broken || batch.BatchStandPsKey == -1) {
    _tempSet.insert(key);
    for (int32_t off : _tempSet)
      SetBatchValidate(off, false);
  } else {
    SetBatchValidate(key, true);
  }
  return changed;
}

void ParticleBatchManager::CalParticleInMainThread(int32_t key, BatchPSData& batch) {
  std::optional<CalDataPtr> taken = _worker.Output().Take(key);
  if (!taken) return;
  CalDataPtr buffer = std::move(*taken);
  if (buffer->IsSimulateLocal) {
    const velk::Matrix4x4 toBatch = _placements.GetWTLMatrix4X4(key);
    if (toBatch == velk::Matrix4x4::Zero()) return;
    const auto alive = size_t(std::max(buffer->AliveCount, 0));
    const size_t length = std::min(buffer->PsDatas.size(), buffer->PSHashCode.size());
    // AliveCount is checked against the shorter of the two arrays, as both are indexed by i.
    for (size_t i = 0; i < alive; ++i) {
      if (i >= length) {
        velk::ParticleSystem* merged = batch.BatchPs.Get();
        Logger::LogError((merged ? merged->GetSceneObject()->GetName() : std::string()) +
                         "i >= pDatas.Length");
        break;
      }
      std::optional<PSTransformData> placement =
          _placements._allPsTranData.Get(buffer->PSHashCode[i]);
      if (!placement) continue;
      velk::Particle& particle = buffer->PsDatas[i];
      // Goes from the member's local space to world space and then into the merged node's space.
      // With a member at (10, 0, 0), the merged node at (4, 0, 0) and no rotation or scaling, (1,
      // 0, 0) becomes (11, 0, 0) and then (7, 0, 0).
      particle.position =
          toBatch.MultiplyPoint(placement->LocalToWorldMaxtrix.MultiplyPoint(particle.position));
    }
  }
  _worker.Output().Set(key, std::move(buffer));
}

void ParticleBatchManager::Destroy() {
  Logger::Log("ParticleBatchManager.Destroy");
  if (_isInit) {
    // The worker goes before the collections it reads.
    _worker.Stop();
    for (auto& [key, batch] : _batchPs)
      batch->Destroy();
    _batchPs.clear();
    _tempList.clear();
    _worker.Output().Clear();
    _placements._batchWtLMatrix.Clear();
    _placements._allPsTranData.Clear();
    _tempSet.clear();
    if (velk::SceneObject* root = _root.Get()) root->Destroy();
    _root.Reset();
    // Lets a later Start or registration build the root and start the worker again.
    _isInit = false;
    _isValidate = false;
  }
  ModuleManager::Destroy();
}
