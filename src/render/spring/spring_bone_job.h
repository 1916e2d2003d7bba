// A dangling part of a model (hair, a cloth strip, a tail): the chain of bone transforms under
// `Root`, plus optional virtual end points, swung by a verlet spring simulation that the scene's
// spring-bone manager runs for every chain on parallel jobs. The chain is set up from its settings
// when the component is enabled; a change takes effect at the next enabling.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/animation_curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class SpringBoneColliderJob;

class VELK_REFLECT SpringBoneJob : public velk::Component {
 public:
  /// Particles of a chain, end points included; a longer hierarchy is cut here.
  static constexpr int kMaxParticles = 32;
  static constexpr int kMaxColliders = 16;

  /// One chain's entry in the manager's head table.
  struct VELK_REFLECT HeadInfo {
    VELK_FIELD int32_t HeadIndex = 0;
    VELK_FIELD velk::Vector4 UpdateRate;
    VELK_FIELD velk::Vector3 ObjectMove;
    VELK_FIELD velk::Vector3 ObjectPrevPosition;
    VELK_FIELD float ObjectScale = 0.0f;
    VELK_FIELD float Weight = 0.0f;
    VELK_FIELD int32_t particleCount = 0;
    VELK_FIELD int32_t jobDataOffset = 0;
    VELK_FIELD int32_t ParticleLoopCount = 0;
    VELK_FIELD velk::Vector3 RootParentBoneWorldPos;
    VELK_FIELD velk::Quaternion RootParentBoneWorldRot{0, 0, 0, 0};
    VELK_FIELD velk::Vector3 Gravity;
    VELK_FIELD velk::Vector3 GravityNormalize;
    VELK_FIELD velk::Vector3 LocalGravity;
    VELK_FIELD velk::Vector3 Force;
    VELK_FIELD velk::Vector3 FinalForce;
  };

  /// One particle slot of a chain.
  struct VELK_REFLECT Particle {
    VELK_FIELD int32_t Index = 0;
    VELK_FIELD int32_t ParentIndex = -1;
    VELK_FIELD float Damping = 0.0f;
    VELK_FIELD float Elasticity = 0.0f;
    VELK_FIELD float Stiffness = 0.0f;
    VELK_FIELD float Inert = 0.0f;
    VELK_FIELD float Friction = 0.0f;
    VELK_FIELD float Radius = 0.0f;
    VELK_FIELD float BoneLength = 0.0f;
    VELK_FIELD uint8_t IsCollide = 0;
    VELK_FIELD velk::Vector3 EndOffset;
    VELK_FIELD velk::Vector3 InitLocalPosition;
    VELK_FIELD velk::Quaternion InitLocalRotation{0, 0, 0, 0};
    VELK_FIELD int32_t ChildCount = 0;
    VELK_FIELD velk::Vector3 LocalPosition;
    VELK_FIELD velk::Quaternion LocalRotation{0, 0, 0, 0};
    VELK_FIELD velk::Vector3 TmpWorldPosition;
    VELK_FIELD velk::Vector3 TmpPrevWorldPosition;
    VELK_FIELD velk::Vector3 ParentScale;
    VELK_FIELD int32_t IsRootParticle = 0;
    VELK_FIELD velk::Vector3 WorldPosition;
    VELK_FIELD velk::Quaternion WorldRotation{0, 0, 0, 0};
    VELK_FIELD uint8_t IsEndBone = 0;
  };

  VELK_FIELD velk::Weak<velk::Transform> Root;
  VELK_FIELD float Damping = 0.1f;
  VELK_FIELD velk::AnimationCurve DampingDistrib;
  VELK_FIELD float Elasticity = 0.1f;
  VELK_FIELD velk::AnimationCurve ElasticityDistrib;
  VELK_FIELD float Stiffness = 0.1f;
  VELK_FIELD velk::AnimationCurve StiffnessDistrib;
  VELK_FIELD float Inert = 0.0f;
  VELK_FIELD velk::AnimationCurve InertDistrib;
  VELK_FIELD float Friction = 0.0f;
  VELK_FIELD velk::AnimationCurve FrictionDistrib;
  VELK_FIELD float Radius = 0.0f;
  VELK_FIELD velk::AnimationCurve RadiusDistrib;
  VELK_FIELD float EndLength = 0.0f;
  VELK_FIELD velk::Vector3 EndOffset;
  VELK_FIELD velk::Vector3 Gravity;
  VELK_FIELD velk::Vector3 Force;
  /// The first 16 are used; missing entries count as none.
  VELK_FIELD std::vector<velk::Weak<SpringBoneColliderJob>> Colliders;
  /// Transforms whose subtrees are left out of the chain.
  VELK_FIELD std::vector<velk::Weak<velk::Transform>> Exclusions;

  /// The chain as set up: one transform per particle slot (none for end points).
  VELK_NATIVE const std::array<velk::Weak<velk::Transform>, kMaxParticles>& ParticleTransforms()
      const {
    return particleTransformArr;
  }
  VELK_NATIVE const std::vector<Particle>& Particles() const { return _particles; }
  VELK_NATIVE const HeadInfo& GetHeadInfo() const { return headInfo; }
  int GetParticleCount() const { return ParticleCount; }
  float GetBoneTotalLength() const { return BoneTotalLength; }
  float GetWeight() const { return Weight; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class SpringBoneJobManager;

  void SetupParticles();
  void AppendParticles(velk::Transform* bone, int parentIndex, float length);
  /// Appends a bone, or an end point hanging from the parent slot when `bone` is null; -1 when
  /// the chain is full.
  int AppendSlot(velk::Transform* bone, int parentIndex, float length);
  bool HasEndPoint() const;
  bool IsExcluded(const velk::Transform* bone) const;
  void ApplyParameters();

  std::array<velk::Weak<velk::Transform>, kMaxParticles> particleTransformArr;
  std::vector<Particle> _particles;
  HeadInfo headInfo;
  int32_t ParticleCount = 0;
  float BoneTotalLength = 0.0f;
  float Weight = 1.0f;
  bool _truncated = false;
};
