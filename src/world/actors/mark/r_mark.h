// The render half of a map mark: a marker model under an empty root object, coloured on its mesh
// renderers and particle systems, grown and tilted as the camera zooms out and hidden below a
// zoom threshold, with a pick collider while the mark is being placed. Its root exists from
// construction, so messages apply as they arrive. Pooled by the mark manager with its model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "world/actors/base/r_actor.h"

namespace velk {
class BoxCollider;
class MaterialPropertyBlock;
class MeshRenderer;
class ParticleSystem;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class LMark;

class RMark : public RActor {
 public:
  static constexpr const char* kModelPath = "models/prefabs/gfx_common_sign";

  RMark();
  ~RMark() override;

  void Start() override;
  void Enable() override;
  void Disable() override;
  void Destroy() override;
  void Tick(float deltaTime) override {}

  void SetMarkColor(velk::Color color);
  /// Grows, tilts, hides or shows the mark for the camera's zoom rate (0 to 1).
  void SetMarkScale(float progress);
  void SetPosition(velk::Vector3 pos);
  void SetParentTransform(velk::Transform* parent);
  void SetTargetName(const std::string& name);
  velk::Vector3 GetWorldPos() const;
  velk::Vector3 GetBandPos() const;
  bool IsMarkCanCast() const;

  bool IsHidden() const { return _isHide; }
  bool ModelLoaded() const { return bool(_trsHeight); }
  velk::Transform* HeightPart() const;
  velk::Color MarkColor() const { return _markColor; }

 protected:
  void WorldTransformPositionChange(velk::Vector3 value) override;
  void LogicTransformPositionChange(velk::Vector3 value) override;
  void OnReceiveMsg(int message, const ActorMsgParams& ps) override;

 private:
  void OnModelLoaded(velk::Object* asset);
  void SetCollider();
  void Repaint();
  void SendVisibility(bool visible, bool withTab, bool withPlacing);

  velk::Weak<LMark> _lMark;
  velk::Ref<Velk::Res::AssetReference> assetRef;
  velk::Weak<velk::BoxCollider> boxCollider;
  bool _isLoaded = false;
  velk::Weak<velk::Transform> _markTrs;
  velk::Weak<velk::Transform> _trsHeight;
  velk::Weak<velk::Transform> _trsBandPoint;
  int _originLayer = 0;
  int _invisableLayer = 0;
  velk::Color _markColor = velk::Color::White();
  float _cacheScaleProgress = -1.0f;
  float _fov1 = 14.0f;
  float _fov2 = 32.0f;
  float _heightScale1 = 1.0f;
  float _heightScale2 = 1.5f;
  float _heightScale3 = 3.0f;
  float _heightScale4 = 15.0f;
  float _rotate1 = -90.0f;
  float _rotate2 = -75.0f;
  float _rotate3 = -60.0f;
  float _rotate4 = -45.0f;
  velk::Vector3 _colliderSize{5.0f, 20.0f, 5.0f};
  velk::Vector3 _colliderPos{0.0f, 10.0f, 0.0f};
  bool _isHide = false;
  std::vector<velk::Weak<velk::MeshRenderer>> _renderers;
  /// The model's particle systems, inactive ones included.
  std::vector<velk::Weak<velk::ParticleSystem>> _particleSystems;
  int _colorPropertyId;
  velk::Ref<velk::MaterialPropertyBlock> _propertyBlock;
};
