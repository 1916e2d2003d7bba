/*
 * Flattens the bone tree under Root into a fixed-size particle array, in which each entry names
 * its parent by index, and registers it with the manager. The walk is depth first, so a parent
 * always precedes its children. Per-particle parameters need a second pass, because the curves are
 * sampled by position along the longest chain. Disabling puts the bones back into the local pose
 * recorded at setup.
 */
#include "render/spring/spring_bone_job.h"

#include <algorithm>
#include <cmath>

#include "core/logging/logger.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/spring/spring_bone_job_manager.h"

namespace {
constexpr float kMinGravity = 1e-5f;
constexpr float kMinEndOffsetSqr = 1e-10f;

float Distributed(float value, const velk::AnimationCurve& curve, float along) {
  // A curve without keys means no variation along the chain.
  return curve.Length() > 0 ? value * curve.Evaluate(along) : value;
}
}  // namespace

void SpringBoneJob::OnEnable() {
  _particles.assign(kMaxParticles, Particle{});
  particleTransformArr = {};
  headInfo = HeadInfo{};
  ParticleCount = 0;
  SetupParticles();
  // Registered last, once the particles are filled in. Without a Root the job still registers,
  // with no particles.
  SpringBoneJobManager::Instance()->OnEnter(this);
}

void SpringBoneJob::OnDisable() {
  for (int slot = 0; slot < kMaxParticles && slot < static_cast<int>(_particles.size()); ++slot) {
    velk::Transform* bone = particleTransformArr[slot].Get();
    // Unused slots and end points have no bone, so they are skipped.
    if (!bone) continue;
    bone->SetLocalPositionAndRotation(_particles[slot].InitLocalPosition,
                                      _particles[slot].InitLocalRotation);
  }
  if (SpringBoneJobManager* manager = SpringBoneJobManager::TryInstance()) manager->OnExit(this);
}

void SpringBoneJob::OnDestroy() {
  _particles.clear();
  particleTransformArr = {};
}

void SpringBoneJob::SetupParticles() {
  velk::Transform* root = Root.Get();
  velk::Transform* self = GetTransform();
  if (!root || !self) return;
  headInfo.ObjectMove = velk::Vector3::Zero();
  headInfo.ObjectPrevPosition = self->GetPosition();
  headInfo.ObjectScale = std::abs(self->GetLossyScale().x);
  headInfo.Weight = Weight;
  headInfo.Gravity = Gravity;
  headInfo.Force = Force;
  headInfo.LocalGravity = root->InverseTransformDirection(Gravity);
  float gravity = Gravity.Magnitude();
  // Near-zero gravity gets a zero direction instead of a division by almost nothing.
  headInfo.GravityNormalize = gravity > kMinGravity ? Gravity / gravity : velk::Vector3::Zero();
  BoneTotalLength = 0.0f;
  _truncated = false;
  AppendParticles(root, -1, 0.0f);
  // Must follow the walk, since it divides by the final BoneTotalLength.
  ApplyParameters();
  headInfo.particleCount = ParticleCount;
  if (_truncated) {
    Logger::LogWarning("SpringBoneJob " + GetName() + ": the chain under " + root->GetName() +
                       " has more than " + std::to_string(kMaxParticles) +
                       " particles; the rest are left out");
  }
}

bool SpringBoneJob::HasEndPoint() const {
  return EndLength > 0.0f || EndOffset.SqrMagnitude() >= kMinEndOffsetSqr;
}

bool SpringBoneJob::IsExcluded(const velk::Transform* bone) const {
  return std::any_of(Exclusions.begin(), Exclusions.end(),
                     [&](const velk::Weak<velk::Transform>& t) { return t.Get() == bone; });
}

void SpringBoneJob::AppendParticles(velk::Transform* bone, int parentIndex, float length) {
  int index = AppendSlot(bone, parentIndex, length);
  if (index < 0) return;
  // Path length from the root. Bones 0.3 and then 0.2 apart give 0, 0.3 and 0.5, so the middle one
  // samples the curves at 0.6.
  float reached = _particles[index].BoneLength;
  int children = bone->ChildCount();
  for (int i = 0; i < children; ++i) {
    velk::Transform* child = bone->GetChild(i);
    if (IsExcluded(child)) {
      // An excluded child drops out with everything below it; an end point takes its place so that
      // the chain still has a tip.
      if (HasEndPoint()) AppendSlot(nullptr, index, reached);
    } else {
      AppendParticles(child, index, reached);
    }
  }
  if (children == 0 && HasEndPoint()) AppendSlot(nullptr, index, reached);
}

int SpringBoneJob::AppendSlot(velk::Transform* bone, int parentIndex, float length) {
  if (ParticleCount >= kMaxParticles) {
    // Only flagged here, so a large tree logs one warning after the walk instead of one for each
    // bone left out.
    _truncated = true;
    return -1;
  }
  const int index = ParticleCount;
  Particle& p = _particles[index];
  p = Particle{};
  p.Index = index;
  p.ParentIndex = parentIndex;
  velk::Vector3 position;
  if (bone) {
    p.InitLocalPosition = bone->GetLocalPosition();
    p.InitLocalRotation = bone->GetLocalRotation();
    p.LocalPosition = p.InitLocalPosition;
    p.LocalRotation = p.InitLocalRotation;
    p.WorldPosition = bone->GetPosition();
    p.WorldRotation = bone->GetRotation();
    p.ChildCount = bone->ChildCount();
    velk::Transform* parent = bone->GetParent();
    p.ParentScale = parent ? parent->GetLossyScale() : velk::Vector3::Zero();
    p.IsRootParticle = parentIndex == -1 ? 1 : 0;
    position = p.WorldPosition;
  } else {
    // End points are added only under a particle that has a bone, and nothing is ever attached to
    // them, so this slot holds a real transform.
    velk::Transform* hung = particleTransformArr[parentIndex].Get();
    velk::Transform* above = hung->GetParent();
    if (EndLength > 0.0f) {
      // Extends the last segment in its own direction; EndLength is a multiple of that segment,
      // not a distance. With unrotated, unscaled bones at y = 2 and y = 1 and EndLength 0.5, the
      // offset is (0, -0.5, 0) and the tip sits at y = 0.5.
      p.EndOffset =
          above ? hung->InverseTransformPoint(hung->GetPosition() * 2.0f - above->GetPosition()) *
                      EndLength
                : velk::Vector3(EndLength, 0, 0);
    } else {
      // EndOffset is given in this component's frame and is converted to the frame of the bone it
      // hangs from.
      p.EndOffset = hung->InverseTransformPoint(GetTransform()->TransformDirection(EndOffset) +
                                                hung->GetPosition());
    }
    position = hung->TransformPoint(p.EndOffset);
    p.ParentScale = hung->GetLossyScale();
    p.IsEndBone = 1;
  }
  p.TmpWorldPosition = position;
  // Both positions start equal, so the particle begins with no movement between them.
  p.TmpPrevWorldPosition = position;
  if (parentIndex >= 0) {
    velk::Transform* parent = particleTransformArr[parentIndex].Get();
    if (parent) length += (position - parent->GetPosition()).Magnitude();
    // The root keeps length 0 because it has no parent particle.
    p.BoneLength = length;
    BoneTotalLength = std::max(BoneTotalLength, length);
  }
  particleTransformArr[index] = velk::Weak<velk::Transform>(bone);
  ++ParticleCount;
  return index;
}

void SpringBoneJob::ApplyParameters() {
  for (int i = 0; i < ParticleCount; ++i) {
    Particle& p = _particles[i];
    // The curves apply only along a chain of some length.
    auto scaled = [&](float value, const velk::AnimationCurve& curve) {
      // A chain without length, such as a lone root, uses the plain values, which also avoids
      // dividing by zero.
      if (BoneTotalLength <= 0.0f) return value;
      return Distributed(value, curve, p.BoneLength / BoneTotalLength);
    };
    p.Damping = scaled(Damping, DampingDistrib);
    p.Elasticity = scaled(Elasticity, ElasticityDistrib);
    p.Stiffness = scaled(Stiffness, StiffnessDistrib);
    p.Inert = scaled(Inert, InertDistrib);
    p.Friction = scaled(Friction, FrictionDistrib);
    p.Radius = scaled(Radius, RadiusDistrib);
    // Clamped after the curves, which can leave the range: damping 0.8 times a curve value of 1.5
    // gives 1.2 and is stored as 1. The radius has only a lower limit.
    p.Damping = std::clamp(p.Damping, 0.0f, 1.0f);
    p.Elasticity = std::clamp(p.Elasticity, 0.0f, 1.0f);
    p.Stiffness = std::clamp(p.Stiffness, 0.0f, 1.0f);
    p.Inert = std::clamp(p.Inert, 0.0f, 1.0f);
    p.Friction = std::clamp(p.Friction, 0.0f, 1.0f);
    p.Radius = std::max(p.Radius, 0.0f);
  }
}
