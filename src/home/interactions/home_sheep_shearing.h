// Shearing a sheep by dragging a finger over its wool. Each touch that hits the wool paints a
// soft brush stroke into a wool-mask texture, which the wool's shader uses to cut the wool away;
// the share of wool vertices the brush has reached is the progress. The scripts hear of every
// stroke (event 10308). Lives on the sheep; owns its mask target, mask material and collider.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/material.h"
#include "engine/gfx/texture.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Camera;
class MeshCollider;
class MeshFilter;
class ScriptableRenderContext;
class Transform;
}  // namespace velk

class VELK_REFLECT HomeSheepShearing : public velk::Component {
 public:
  static constexpr float kRayLength = 1000.0f;

  /// Sets the shearing up once: a `tSize` square mask, a brush of the shader `shader`, and the
  /// wool object named `meshName` below this one. Later calls do nothing.
  void Init(int32_t tSize, const std::string& meshName, const std::string& shader, float brushSize,
            float featherSize);
  /// Reached wool vertices over all of them, 0 to 1.
  float GetProgress() const { return _progress; }

  VELK_NATIVE velk::RenderTexture* MaskTexture() const { return _maskTex.Get(); }
  VELK_NATIVE bool IsRepaintPending() const { return _isNeedRender; }
  /// Repaints of the mask so far.
  VELK_NATIVE int RepaintCount() const { return _repaints; }

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Stroke(velk::Vector3 worldPoint, velk::Vector3 normal);
  void Repaint(velk::ScriptableRenderContext* context, velk::Camera* camera);
  void Unsubscribe();

  int _cutTex = 0;
  int _brushPos = 0;
  velk::Ref<velk::RenderTexture> _maskTex;
  velk::Ref<velk::Material> _woolMaskMat;
  velk::Weak<velk::MeshCollider> _collider;
  velk::Weak<velk::Transform> _trsCollider;
  velk::Weak<velk::MeshFilter> _filter;
  bool _isNeedRender = false;
  velk::Weak<velk::Camera> _mainCam;
  velk::Ref<velk::MaterialPropertyBlock> _block;
  std::vector<velk::Vector3> _listPos;
  std::unordered_set<int> _hashIndex;
  float _progress = 0.0f;
  int _layer = 0;
  float _brushSizeSq = 0.069f;
  bool _subscribed = false;
  int _repaints = 0;
};
