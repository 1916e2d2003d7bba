// Queries against the colliders of every loaded scene: rays, swept boxes and overlaps. There is no
// simulation; colliders are where their transforms are at the moment of the query.
#pragma once

#include <limits>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/physics/collider.h"
#include "engine/reflect/macros.h"

namespace velk {

class SceneObject;
class Transform;

/// One place where a query met a collider.
struct VELK_REFLECT RaycastHit {
  Weak<Collider> collider;
  Vector3 point;
  /// The surface normal at the point, of unit length.
  Vector3 normal;
  /// Along the ray (or the sweep) from its origin to the point.
  float distance = 0.0f;

  Collider* GetCollider() const { return collider.Get(); }
  /// Null once the collider is gone.
  SceneObject* GetSceneObject() const;
  Transform* GetTransform() const;
};

class VELK_REFLECT Physics {
 public:
  static constexpr int kIgnoreRaycastLayer = 2;
  /// Every layer but the one that rays ignore.
  static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
  static constexpr int kAllLayers = -1;
  /// As far as any collider lies; infinity serves as well.
  static constexpr float kUnlimited = std::numeric_limits<float>::max();

  /// The nearest hit along the ray within `maxDistance` (unlimited by default) on the layers of
  /// `layerMask`. A ray of zero direction hits nothing.
  static bool Raycast(const Ray& ray, VELK_OUT RaycastHit& hit, float maxDistance = kUnlimited,
                      int layerMask = kDefaultRaycastLayers, bool hitTriggers = true);
  static bool Raycast(const Ray& ray, float maxDistance = kUnlimited,
                      int layerMask = kDefaultRaycastLayers, bool hitTriggers = true);
  /// One hit per collider that the ray meets (its nearest point), in no particular order.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kUnlimited,
                                            int layerMask = kDefaultRaycastLayers,
                                            bool hitTriggers = true);

  /// A box of `halfExtents` around `center`, turned by `orientation`, swept along `direction`:
  /// one hit per collider that it meets on the way, in no particular order. Colliders that
  /// overlap the box where it starts are not reported.
  static std::vector<RaycastHit> BoxCastAll(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                            Quaternion orientation = Quaternion::Identity(),
                                            float maxDistance = kUnlimited,
                                            int layerMask = kDefaultRaycastLayers,
                                            bool hitTriggers = true);
  /// The nearest hit of the same sweep.
  static bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction,
                      VELK_OUT RaycastHit& hit, Quaternion orientation = Quaternion::Identity(),
                      float maxDistance = kUnlimited, int layerMask = kDefaultRaycastLayers,
                      bool hitTriggers = true);

  /// The colliders that touch or overlap the box, or the sphere.
  static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                           Quaternion orientation = Quaternion::Identity(),
                                           int layerMask = kAllLayers, bool hitTriggers = true);
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius,
                                              int layerMask = kAllLayers, bool hitTriggers = true);

  /// Brings every collider up to date with its transform and shape. Each query does this first;
  /// callers need it only to read `Collider::GetBounds` of many colliders at once.
  static void SyncTransforms();
};

}  // namespace velk
