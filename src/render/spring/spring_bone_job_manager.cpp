/*
 * Keeps the registered chains and colliders in flat tables and runs a verlet simulation on them
 * between reading the bones' poses and writing them back. OnEnter and OnExit only queue;
 * BeginFrame serves the queues and resets the bones, and Simulate then goes through ReadPoses,
 * StepCount, the parallel batches and WriteResults. Chain k owns entry k of the head, root, object
 * and chain lists, the particle slots from k * 32 and the collider slots from k * 16, so adding or
 * removing a chain must change all of them together. The Tmp positions in the particle table carry
 * the motion from one frame to the next.
 */
#include "render/spring/spring_bone_job_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/base/clock.h"
#include "engine/jobs/parallel.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

using Head = SpringBoneJob::HeadInfo;
using Particle = SpringBoneJob::Particle;
using ColliderInfo = SpringBoneColliderJob::ColliderInfo;
using velk::Quaternion;
using velk::Vector3;

constexpr int kParticles = SpringBoneJob::kMaxParticles;
constexpr int kColliders = SpringBoneJob::kMaxColliders;
// Caps the catch-up work of a long frame; StepCount drops the time beyond it.
constexpr int kMaxStepsPerFrame = 3;
constexpr int kInitialChains = 200;

// Returns the first match or -1. A dead entry reads as null and would match a null `item`, so
// callers pass a live pointer.
template <class T>
int IndexOf(const std::vector<velk::Weak<T>>& list, const T* item) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].Get() == item) return static_cast<int>(i);
  }
  return -1;
}

/// Removes `count` entries starting at `first`, last first, each by moving the table's last entry
/// into the hole: the table's last block lands in the freed one, in order.
template <class T>
void RemoveBlock(std::vector<T>& table, size_t first, size_t count) {
  // With three blocks of 32 and `first` 0, hole 31 takes entry 95, hole 30 entry 94, and so on
  // down to hole 0 and entry 64. If the block is already the last, its entries are just popped.
  for (size_t i = count; i-- > 0;) {
    size_t hole = first + i;
    if (hole + 1 != table.size()) table[hole] = std::move(table.back());
    table.pop_back();
  }
}

/// What the integration and constraint passes share for one chain.
struct ChainView {
  Head& head;
  // First slot of the chain's block; ParentIndex counts from here, not from the start of the
  // table.
  Particle* particles;
  const int32_t* colliders;
  const std::vector<ColliderInfo>& colliderInfos;
};

float Stiffness(const Head& head, const Particle& p) {
  return 1.0f + std::clamp(head.Weight, 0.0f, 1.0f) * (p.Stiffness - 1.0f);
}

// Distance to the parent in the animated pose. An end point has no transform to read, so its
// length comes from its scaled offset.
float RestLength(const Particle& p, const Particle& parent) {
  if (p.IsEndBone)
    return (parent.WorldRotation * Vector3::Scale(p.ParentScale, p.EndOffset)).Magnitude();
  return (p.WorldPosition - parent.WorldPosition).Magnitude();
}

// Where the particle would sit if the parent kept its animated rotation at its simulated position.
// The parent's Tmp position must therefore be final for this pass.
Vector3 RestPosition(const Particle& p, const Particle& parent) {
  Vector3 local = p.IsEndBone ? p.EndOffset : p.LocalPosition;
  return parent.TmpWorldPosition + parent.WorldRotation * Vector3::Scale(p.ParentScale, local);
}

// Lets the particle stray from `rest` by a limited distance and pulls it back to that limit. Rest
// length 0.5 and stiffness 0.6 allow 0.4, so a particle 0.5 away moves 0.1; stiffness 1 allows
// nothing and snaps it to `rest`.
void LimitStretch(Particle& p, Vector3 rest, float restLength, float stiffness) {
  Vector3 d = rest - p.TmpWorldPosition;
  float length = d.Magnitude();
  float maxLength = restLength * (1.0f - stiffness) * 2.0f;
  if (length > maxLength) p.TmpWorldPosition += d * ((length - maxLength) / length);
}

// Moves the particle along the line to its parent, inwards or outwards, until the bone has its
// rest length. At zero distance there is no direction to move in, so it stays.
void KeepLength(Particle& p, const Particle& parent, float restLength) {
  Vector3 dd = parent.TmpWorldPosition - p.TmpWorldPosition;
  float length = dd.Magnitude();
  if (length > 0.0f) p.TmpWorldPosition += dd * ((length - restLength) / length);
}

// The root is not simulated: it follows the animated bone, and the other particles are dragged
// after it.
void MoveRoot(Particle& p) {
  p.TmpPrevWorldPosition = p.TmpWorldPosition;
  p.TmpWorldPosition = p.WorldPosition;
}

void Integrate(const Head& head, Particle& p) {
  if (p.ParentIndex < 0) {
    MoveRoot(p);
    return;
  }
  // Verlet keeps no velocity; it is the difference of the last two positions and must be taken
  // before the previous one is overwritten.
  Vector3 velocity = p.TmpWorldPosition - p.TmpPrevWorldPosition;
  Vector3 carried = head.ObjectMove * p.Inert;
  // The carried part of the object's move goes into both positions, so it shifts the particle
  // without counting as velocity in the next step.
  p.TmpPrevWorldPosition = p.TmpWorldPosition + carried;
  float damping = p.Damping;
  // Contact found by Constrain adds friction to the following integration once; the flag is then
  // cleared until a new contact. The cap at 1 keeps the velocity factor from turning negative.
  if (p.IsCollide) {
    damping = std::min(p.Damping + p.Friction, 1.0f);
    p.IsCollide = 0;
  }
  p.TmpWorldPosition += velocity * (1.0f - damping) + head.FinalForce + carried;
}

// Pulls one particle towards its rest position, tests it against the colliders and restores the
// bone length. It reads the parent's corrected position, so slots must run parents first, and it
// must not be called for a root, whose ParentIndex is -1.
void Constrain(const ChainView& chain, Particle& p) {
  const Particle& parent = chain.particles[p.ParentIndex];
  float restLength = RestLength(p, parent);
  float stiffness = Stiffness(chain.head, p);
  if (stiffness > 0.0f || p.Elasticity > 0.0f) {
    Vector3 rest = RestPosition(p, parent);
    // Covers a fixed share of the remaining distance per step, so a higher step rate pulls harder
    // over the same time.
    p.TmpWorldPosition += (rest - p.TmpWorldPosition) * p.Elasticity;
    if (stiffness > 0.0f) LimitStretch(p, rest, restLength, stiffness);
  }
  float radius = p.Radius * chain.head.ObjectScale;
  for (int i = 0; i < kColliders; ++i) {
    int entry = chain.colliders[i];
    // Skips empty collider slots, which hold -1.
    if (entry < 0 || entry >= static_cast<int>(chain.colliderInfos.size())) continue;
    const ColliderInfo& collider = chain.colliderInfos[entry];
    if (!collider.Enable) continue;
    if (SpringBoneColliderJob::Collide(p.TmpWorldPosition, radius, collider)) p.IsCollide = 1;
  }
  // Runs last so that the bone length holds whatever the earlier corrections did.
  KeepLength(p, parent, restLength);
}

// Used in a frame without a step. Both positions move with the object, which keeps the stored
// velocity, and only the stiffness limit and the bone length are applied; forces, elasticity and
// colliders wait for a real step.
void Skip(const ChainView& chain, Particle& p) {
  if (p.ParentIndex < 0) {
    MoveRoot(p);
    return;
  }
  p.TmpPrevWorldPosition += chain.head.ObjectMove;
  p.TmpWorldPosition += chain.head.ObjectMove;
  const Particle& parent = chain.particles[p.ParentIndex];
  float restLength = RestLength(p, parent);
  float stiffness = Stiffness(chain.head, p);
  if (stiffness > 0.0f || p.Elasticity > 0.0f) {
    LimitStretch(p, RestPosition(p, parent), restLength, stiffness);
  }
  KeepLength(p, parent, restLength);
}

void TurnToParticles(const ChainView& chain, Particle& p) {
  Particle& parent = chain.particles[p.ParentIndex];
  // One rotation cannot aim at several children, so a branching parent keeps its rotation.
  if (parent.ChildCount <= 1) {
    Vector3 local = p.IsEndBone ? p.EndOffset : p.LocalPosition;
    Vector3 rest = parent.WorldRotation * Vector3::Scale(p.ParentScale, local);
    Quaternion turn =
        Quaternion::FromToRotation(rest, p.TmpWorldPosition - parent.TmpWorldPosition);
    // The turn is in world space, hence on the left. Passing the result on to this particle's
    // rotation lets its own children measure their rest direction from the turned bone.
    parent.WorldRotation = turn * parent.WorldRotation;
    p.WorldRotation = parent.WorldRotation * p.LocalRotation;
  }
  p.WorldPosition = p.TmpWorldPosition;
}

}  // namespace

SpringBoneJobManager* SpringBoneJobManager::Instance() {
  if (SpringBoneJobManager* live = _instance.Get()) return live;
  if (auto* found = velk::SceneObject::FindObjectOfType<SpringBoneJobManager>()) {
    _instance = velk::Weak<SpringBoneJobManager>(found);
    return found;
  }
  velk::SceneObject* object = velk::SceneObject::Create("SpringBoneJobManager");
  auto* created = object->AddComponent<SpringBoneJobManager>();
  _instance = velk::Weak<SpringBoneJobManager>(created);
  return created;
}

// Claims the instance only if none is live, and reserves room for 200 chains (6400 particle slots,
// 3200 collider slots) to spare early reallocations.
void SpringBoneJobManager::OnCreate() {
  if (!_instance) _instance = velk::Weak<SpringBoneJobManager>(this);
  _headInfos.reserve(kInitialChains);
  _particleInfos.reserve(kInitialChains * kParticles);
  _colliderIndexs.reserve(kInitialChains * kColliders);
  _particleTransforms.reserve(kInitialChains * kParticles);
}

void SpringBoneJobManager::OnDestroy() {
  _springBoneList.clear();
  _colliderList.clear();
  _particleInfos.clear();
  _headInfos.clear();
  _colliderInfos.clear();
  _colliderIndexs.clear();
  _headRootTransforms.clear();
  _objectTransforms.clear();
  _particleTransforms.clear();
  _colliderTransforms.clear();
  _dbDataLen = 0;
  // Another manager may already hold the instance; it must not be cleared then.
  if (_instance.Get() == this) _instance.Reset();
}

// The four queue methods leave the tables alone, so they do not change size between BeginFrame and
// Simulate. The queues hold weak references, and an entry destroyed while waiting is passed over.
void SpringBoneJobManager::OnEnter(SpringBoneJob* bone) {
  if (bone) _boneLoadingQueue.emplace_back(bone);
}
void SpringBoneJobManager::OnExit(SpringBoneJob* bone) {
  if (bone) _boneRemoveQueue.emplace_back(bone);
}
void SpringBoneJobManager::OnEnter(SpringBoneColliderJob* collider) {
  if (collider) _colliderLoadingQueue.emplace_back(collider);
}
void SpringBoneJobManager::OnExit(SpringBoneColliderJob* collider) {
  if (collider) _colliderRemoveQueue.emplace_back(collider);
}

void SpringBoneJobManager::Update() { BeginFrame(); }

void SpringBoneJobManager::LateUpdate() { Simulate(velk::Time::DeltaTime()); }

void SpringBoneJobManager::BeginFrame() {
  // Colliders go first because RegisterChains looks up their table entries.
  RegisterColliders();
  RemoveChains();
  RegisterChains();
  // Bones start every frame from their set-up pose; animation then moves the animated ones.
  for (size_t i = 0; i < _particleTransforms.size(); ++i) {
    velk::Transform* bone = _particleTransforms[i].Get();
    const Particle& p = _particleInfos[i];
    if (!bone || p.IsEndBone) continue;
    bone->SetLocalPositionAndRotation(p.InitLocalPosition, p.InitLocalRotation);
  }
}

int SpringBoneJobManager::ColliderEntryOf(const SpringBoneColliderJob* collider) const {
  return IndexOf(_colliderList, collider);
}

void SpringBoneJobManager::RegisterColliders() {
  for (const auto& weak : _colliderLoadingQueue) {
    SpringBoneColliderJob* collider = weak.Get();
    if (!collider) continue;
    ColliderInfo info = collider->colliderInfo;
    info.Enable = collider->IsActiveAndEnabled();
    int entry = ColliderEntryOf(collider);
    // A new collider gets the next free position, also stored back in the component; a known one
    // has its entry refreshed with its current settings.
    if (entry < 0) {
      info.Index = static_cast<int32_t>(_colliderInfos.size());
      _colliderList.emplace_back(collider);
      _colliderInfos.push_back(info);
      _colliderTransforms.emplace_back(collider->GetTransform());
      collider->colliderInfo = info;
    } else if (info.Index >= 0 && info.Index < static_cast<int32_t>(_colliderInfos.size())) {
      _colliderInfos[info.Index] = info;
    }
  }
  _colliderLoadingQueue.clear();
  for (const auto& weak : _colliderRemoveQueue) {
    SpringBoneColliderJob* collider = weak.Get();
    int entry = collider ? ColliderEntryOf(collider) : -1;
    // The entry is only switched off, not erased, because chains refer to colliders by position.
    if (entry >= 0) _colliderInfos[entry].Enable = collider->IsActiveAndEnabled();
  }
  _colliderRemoveQueue.clear();
}

void SpringBoneJobManager::RemoveChains() {
  // A chain destroyed with its object leaves an empty entry: it goes as a disabled one does.
  for (int i = _dbDataLen - 1; i >= 0; --i) {
    if (!_springBoneList[i]) RemoveChainAt(i);
  }
  for (const auto& weak : _boneRemoveQueue) {
    SpringBoneJob* bone = weak.Get();
    if (!bone) continue;
    int index = IndexOf(_springBoneList, bone);
    // A chain that is active again by now keeps its entry.
    bool removed = index >= 0 && !bone->IsActiveAndEnabled();
    if (removed) RemoveChainAt(index);
    if (index < 0 || removed) {
      bone->_particles.clear();
      bone->particleTransformArr = {};
    }
  }
  _boneRemoveQueue.clear();
}

// Fills the gap with the last chain in every table, so the tables stay dense and aligned; chain
// order is not kept.
void SpringBoneJobManager::RemoveChainAt(int index) {
  const int last = _dbDataLen - 1;
  if (index != last) {
    SpringBoneJob* moved = _springBoneList[last].Get();
    Head head = moved ? moved->headInfo : _headInfos[last];
    head.HeadIndex = index;
    head.jobDataOffset = index * kParticles;
    _headInfos[index] = head;
    _headRootTransforms[index] = _headRootTransforms[last];
    _objectTransforms[index] = _objectTransforms[last];
    _springBoneList[index] = _springBoneList[last];
  }
  _headInfos.pop_back();
  _headRootTransforms.pop_back();
  _objectTransforms.pop_back();
  _springBoneList.pop_back();
  RemoveBlock(_particleInfos, size_t(index) * kParticles, kParticles);
  RemoveBlock(_particleTransforms, size_t(index) * kParticles, kParticles);
  RemoveBlock(_colliderIndexs, size_t(index) * kColliders, kColliders);
  --_dbDataLen;
}

void SpringBoneJobManager::RegisterChains() {
  for (const auto& weak : _boneLoadingQueue) {
    SpringBoneJob* bone = weak.Get();
    if (!bone || !bone->IsActiveAndEnabled() || IndexOf(_springBoneList, bone) >= 0) continue;
    Head head = bone->headInfo;
    head.jobDataOffset = static_cast<int32_t>(_particleInfos.size());
    head.HeadIndex = static_cast<int32_t>(_headInfos.size());
    // Pads the block to its fixed size: a chain of 5 particles gets 27 default slots, which
    // particleCount keeps out of the simulation.
    bone->_particles.resize(kParticles);
    _headInfos.push_back(head);
    _particleInfos.insert(_particleInfos.end(), bone->_particles.begin(), bone->_particles.end());
    _headRootTransforms.emplace_back(bone->Root.Get());
    _objectTransforms.emplace_back(bone->GetTransform());
    _particleTransforms.insert(_particleTransforms.end(), bone->particleTransformArr.begin(),
                               bone->particleTransformArr.end());
    // Always adds 16 entries, with -1 for missing ones, so that the chain's block starts at index
    // * 16.
    for (int i = 0; i < kColliders; ++i) {
      SpringBoneColliderJob* collider =
          i < static_cast<int>(bone->Colliders.size()) ? bone->Colliders[i].Get() : nullptr;
      _colliderIndexs.push_back(collider ? ColliderEntryOf(collider) : -1);
    }
    _springBoneList.emplace_back(bone);
    ++_dbDataLen;
  }
  _boneLoadingQueue.clear();
}

int SpringBoneJobManager::StepCount(float deltaTime) {
  if (m_UpdateRate < 1) return 1;
  const float step = 1.0f / static_cast<float>(m_UpdateRate);
  m_Time += deltaTime;
  int steps = 0;
  while (m_Time >= step) {
    m_Time -= step;
    if (++steps == kMaxStepsPerFrame) {
      m_Time = 0.0f;
      break;
    }
  }
  return steps;
}

void SpringBoneJobManager::ReadPoses() {
  for (int k = 0; k < _dbDataLen; ++k) {
    Head& head = _headInfos[k];
    if (velk::Transform* object = _objectTransforms[k].Get()) {
      Vector3 position = object->GetPosition();
      head.ObjectMove = position - head.ObjectPrevPosition;
      head.ObjectPrevPosition = position;
    }
    if (velk::Transform* root = _headRootTransforms[k].Get()) {
      Vector3 local = root->GetLocalToWorldMatrix().MultiplyVector(head.LocalGravity);
      // Takes away the gravity the root's current pose already accounts for. With Gravity and
      // `local` both (0, -1, 0), `along` is 1 and only Force is left; with `local` sideways or
      // opposed it is 0 and gravity acts in full.
      float along = std::max(Vector3::Dot(local, head.GravityNormalize), 0.0f);
      head.FinalForce =
          (head.Gravity - head.GravityNormalize * along + head.Force) * head.ObjectScale;
    }
  }
  // A destroyed collider collides no more.
  for (size_t i = 0; i < _colliderInfos.size(); ++i) {
    velk::Transform* transform = _colliderTransforms[i].Get();
    if (!_colliderList[i] || !transform) {
      _colliderInfos[i].Enable = false;
      continue;
    }
    _colliderInfos[i].WorldPosition = transform->GetPosition();
    _colliderInfos[i].WorldRotation = transform->GetRotation();
  }
  for (int k = 0; k < _dbDataLen; ++k) {
    const int count = _headInfos[k].particleCount;
    for (int slot = 0; slot < count; ++slot) {
      size_t i = size_t(k) * kParticles + slot;
      Particle& p = _particleInfos[i];
      velk::Transform* bone = _particleTransforms[i].Get();
      if (p.IsEndBone || !bone) continue;
      // Refreshes the animated pose only; the Tmp positions stay, as they are the simulation's
      // state.
      p.WorldPosition = bone->GetPosition();
      p.WorldRotation = bone->GetRotation();
      p.LocalPosition = bone->GetLocalPosition();
      p.LocalRotation = bone->GetLocalRotation();
    }
  }
}

void SpringBoneJobManager::Simulate(float deltaTime) {
  _lastSteps = 0;
  if (_dbDataLen == 0) return;
  ReadPoses();
  const int steps = StepCount(deltaTime);
  _lastSteps = steps;
  // One batch is one chain: its slots run in order on one worker, parents before children.
  velk::ParallelForBatches(size_t(_dbDataLen) * kParticles, kParticles, [&](size_t begin, size_t) {
    const size_t chainIndex = begin / kParticles;
    ChainView chain{_headInfos[chainIndex], &_particleInfos[begin],
                    &_colliderIndexs[chainIndex * kColliders], _colliderInfos};
    const int count = std::min(chain.head.particleCount, kParticles);
    if (steps == 0) {
      for (int slot = 0; slot < count; ++slot)
        Skip(chain, chain.particles[slot]);
    }
    for (int step = 0; step < steps; ++step) {
      for (int slot = 0; slot < count; ++slot)
        Integrate(chain.head, chain.particles[slot]);
      for (int slot = 1; slot < count; ++slot)
        Constrain(chain, chain.particles[slot]);
    }
    // Runs once, after all steps, because it overwrites the animated pose that the constraints
    // take as rest.
    for (int slot = 1; slot < count; ++slot)
      TurnToParticles(chain, chain.particles[slot]);
  });
  WriteResults();
}

void SpringBoneJobManager::WriteResults() {
  for (int k = 0; k < _dbDataLen; ++k) {
    const int count = _headInfos[k].particleCount;
    // Goes parents first: moving or turning a bone also moves its children, whose own world
    // positions are then written after it.
    for (int slot = 0; slot < kParticles; ++slot) {
      size_t i = size_t(k) * kParticles + slot;
      velk::Transform* bone = _particleTransforms[i].Get();
      if (!bone) continue;
      const Particle& p = _particleInfos[i];
      if (slot != 0 && !p.IsEndBone) bone->SetPosition(p.WorldPosition);
      // The last slot and branching bones are not turned here; they keep their local rotation and
      // follow their parent.
      if (slot < count - 1 && p.ChildCount <= 1) bone->SetRotation(p.WorldRotation);
    }
  }
}
