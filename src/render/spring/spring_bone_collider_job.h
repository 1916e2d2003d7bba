// A sphere or capsule in its object's frame that keeps the particles of the spring-bone chains
// listing it outside (or inside) its shape. It registers a copy of its shape with the scene's
// spring-bone manager, which keeps every collider in one table and refreshes their poses each
// frame.
#pragma once

#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT SpringBoneColliderJob : public velk::Component {
 public:
  /// The capsule's axis in the object's frame.
  enum class VELK_REFLECT Direction : int32_t { X = 0, Y = 1, Z = 2 };
  /// Whether particles are pushed out of the shape or held in it.
  enum class VELK_REFLECT Bound : int32_t { Outside = 0, Inside = 1 };

  /// The copy of the shape that the manager's table holds.
  struct VELK_REFLECT ColliderInfo {
    VELK_FIELD int32_t Index = 0;
    VELK_FIELD bool Enable = false;
    VELK_FIELD SpringBoneColliderJob::Direction Direction = SpringBoneColliderJob::Direction::Y;
    VELK_FIELD velk::Vector3 Center;
    VELK_FIELD SpringBoneColliderJob::Bound Bound = SpringBoneColliderJob::Bound::Outside;
    VELK_FIELD float Radius = 0.0f;
    VELK_FIELD float Height = 0.0f;
    VELK_FIELD velk::Vector3 WorldPosition;
    VELK_FIELD velk::Quaternion WorldRotation = velk::Quaternion::Identity();
    /// The object's world scale when the settings were last copied.
    VELK_FIELD velk::Vector3 LossyScale = velk::Vector3::One();
  };

  VELK_FIELD Direction m_Direction = Direction::Y;
  VELK_FIELD velk::Vector3 m_Center;
  VELK_FIELD Bound m_Bound = Bound::Outside;
  VELK_FIELD float m_Radius = 0.5f;
  /// The capsule's full length, caps included.
  VELK_FIELD float m_Height = 0.0f;
  VELK_FIELD ColliderInfo colliderInfo;

  /// Copies the settings and the object's world pose and scale into `colliderInfo`.
  void SetColliderInfo();
  /// Clamps the radius and height to at least 0, then `SetColliderInfo`.
  void Apply();

  /// Moves `particlePosition` onto the shape's surface when it violates the bound; true when it
  /// moved it.
  VELK_NATIVE static bool Collide(velk::Vector3& particlePosition, float particleRadius,
                                  const ColliderInfo& colliderInfo);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
};
