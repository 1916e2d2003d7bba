// A pickup of the shooting game: an energy orb, experience, a healing or buff item dropped by a
// unit or a map event. It lies where it fell, becomes attractable after a moment and flies to the
// main player once it comes within the pickup range, where it hands its item to the roguelike
// manager. Pooled by the power manager under its model path.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"
#include "world/actors/base/actor.h"

namespace velk {
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class VELK_REFLECT ShootPower : public Actor {
 public:
  ShootPower();
  ~ShootPower() override;

  void Start() override;
  void Enable() override;
  void Disable() override;
  /// Idempotent: a second call does nothing.
  void Destroy() override;

  void SetData(velk::Transform* root, velk::Vector3 origin, velk::Vector3 drop,
               const Velk::ShootingGame::ShootItem& item);
  void DoUpdate(float dt);
  void StartPickUp();
  VELK_PROPERTY bool GetIsFlying() const { return _bStartMove; }
  VELK_PROPERTY bool GetCanFollow() const { return _bFollow; }
  VELK_PROPERTY velk::Transform* GetModel() const;

  std::string modelPath;
  Velk::ShootingGame::ShootItem shootItem;

 private:
  void LoadModel();
  void OnModelLoaded(uint32_t stamp, velk::Object* loaded);
  void UpdateAppearance();
  void DoDropMove();
  void CancelPending();

  bool _bDrop = false;
  bool _bFollow = false;
  velk::Weak<velk::Transform> _root;
  velk::Weak<velk::Transform> _transform;
  float _smoothTime = 0.2f;
  velk::Vector3 _velocity;
  velk::Vector3 _dropPos;
  velk::Vector3 _originPos;
  velk::Ref<Velk::Res::AssetReference> _modelRef;
  float _scale = 1.0f;
  /// Game time at which the appearance began; negative while none runs.
  float _appearTime = -1.0f;
  /// The model's load answers only for the life that asked for it.
  uint32_t _loadStamp = 0;
  float _startMoveTime = 0.0f;
  float _startVelocity = 0.0f;
  float _acceleratedVelocity = 3.0f;
  bool _bStartMove = false;
  bool _destroyed = false;
};
