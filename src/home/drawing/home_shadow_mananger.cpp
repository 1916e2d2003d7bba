/*
 * Keeps the shadow proxy camera fitted to the ground that the main camera sees. Init connects both
 * cameras with the shadow feature; after that LateUpdate compares the main camera's position and
 * direction with the last ones and, on a change, has CalculateMainCameraShadow place the proxy
 * again. A forced shadow distance replaces that placement until the same value is handed to
 * UnForceSetShadowDistance.
 */
#include "home/drawing/home_shadow_mananger.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/error.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/feature/k_color_grading_lut_feature.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"

namespace {

using Velk::Rendering::KColorGradingLutFeature;
using Velk::Rendering::KMixDirectionShadowFeatureRender;

// Compared with a squared length, so it stands for a change of 0.00001 in position or direction.
constexpr float kMovedSq = 1e-10f;
constexpr float kShortest = 0.00001f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

/// The angle in radians between two directions; 0 when either has (next to) no length.
float AngleBetween(velk::Vector3 a, velk::Vector3 b) {
  const float la = a.Magnitude();
  const float lb = b.Magnitude();
  if (la <= kShortest || lb <= kShortest) return 0.0f;
  // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
  // NaN.
  const float cosine = std::clamp(velk::Vector3::Dot(a, b) / (la * lb), -1.0f, 1.0f);
  return std::acos(cosine);
}

bool Moved(velk::Vector3 now, velk::Vector3 before) {
  return (now - before).SqrMagnitude() >= kMovedSq;
}

}  // namespace

void HomeShadowMananger::Init(velk::Camera* mainCamera) {
  // A camera's forward is never the zero vector, so clearing these makes the next LateUpdate place
  // the proxy even if the camera stands still.
  _lastMainCamPos = velk::Vector3();
  _lastMainCamForward = velk::Vector3();
  _mainCam = mainCamera;
  if (!_proxyCamera) {
    if (velk::SceneObject* object = velk::SceneObject::Find(kProxyCameraName))
      _proxyCamera = object->GetComponent<velk::Camera>();
  }
  auto* shadows = KMixDirectionShadowFeatureRender::K_Params();
  if (velk::Camera* proxy = _proxyCamera.Get()) {
    proxy->SetFarClipPlane(kProxyFarAtSetUp);
    if (mainCamera) {
      velk::CameraRenderSettings& main = mainCamera->Settings();
      main.shadowProxy = false;
      main.renderShadows = true;
      // The main camera takes the shadow that the proxy renders.
      main.useExternalShadow = true;
      main.featureMask |= kMainFeatureBits;
    }
    // Read again at each Init, so a mask set through SetCullingMask before a second Init becomes
    // the new default.
    _originMask = int32_t(proxy->GetCullingMask());
    shadows->mainCamera = mainCamera;
    shadows->shadowCamera = proxy;
    proxy->Settings().featureMask |= kProxyFeatureBits;
  }
  KColorGradingLutFeature::K_Params()->immediately = true;
  shadows->supportsMainLightShadows = true;
  SetShadowCameraVisible(true);
  _init = true;
}

void HomeShadowMananger::SetShadowCameraVisible(bool visible) {
  if (velk::Camera* proxy = _proxyCamera.Get()) proxy->SetEnabled(visible);
  KMixDirectionShadowFeatureRender::K_Params()->supportsMainLightShadows = visible;
}

void HomeShadowMananger::LateUpdate() {
  velk::Camera* main = _mainCam.Get();
  if (!main || !_proxyCamera) return;
  const velk::Transform* transform = main->GetTransform();
  const velk::Vector3 position = transform->GetPosition();
  const velk::Vector3 forward = transform->GetForward();
  if (!Moved(position, _lastMainCamPos) && !Moved(forward, _lastMainCamForward)) return;
  CalculateMainCameraShadow(main);
  // Recorded even if a forced distance kept the proxy where it was; UnForceSetShadowDistance
  // therefore places it itself and does not wait for the next movement.
  _lastMainCamPos = position;
  _lastMainCamForward = forward;
  KMixDirectionShadowFeatureRender::K_Params()->immediately = true;
}

void HomeShadowMananger::CalculateMainCameraShadow(velk::Camera* cam) {
  if (!cam) return;
  if (!_init) Init(cam);
  velk::RenderPipelineAsset* pipeline = velk::GraphicsSettings::Active();
  if (!pipeline) return;
  if (_bForceSetShadowDistance) {
    pipeline->shadowDistance = _forceShadowDistance;
    return;
  }
  velk::Camera* proxy = _proxyCamera.Get();
  if (!proxy) return;
  ++_placements;

  const velk::Transform* transform = cam->GetTransform();
  const velk::Vector3 p = transform->GetPosition();
  const float h = p.y;
  const velk::Vector3 f = transform->GetForward().Normalized();
  // The top and bottom centre rays lie half the field of view off the forward axis, so a distance
  // s along either covers a depth of s * k.
  const float k = std::cos(cam->GetFieldOfView() * kDegToRad / 2.0f);
  const velk::Vector3 t = cam->ViewportPointToRay({0.5f, 1.0f, 0.0f}).direction;
  const velk::Vector3 b = cam->ViewportPointToRay({0.5f, 0.0f, 0.0f}).direction;

  // A level or rising top ray never meets the ground: it reaches the far plane.
  const float sb = h / std::abs(b.y);
  // The ground is the plane y = 0. From a height of 10, with a field of view of 60 degrees and a
  // pitch of 60 degrees down, the bottom ray falls straight down (sb = 10) and the top ray has y =
  // -0.5 (st = 20, if the far plane allows it).
  const velk::Vector3 bottom = p + b * sb;
  const float topGround = t.y != 0.0f ? h / std::abs(t.y) : std::numeric_limits<float>::infinity();
  const float st = std::min(cam->GetFarClipPlane(), topGround);
  const velk::Vector3 top = p + t * st;

  const velk::Vector3 middle = (bottom + top) / 2.0f;
  const velk::Vector3 nearPoint = p + f * (sb * k);
  const velk::Vector3 v = middle - nearPoint;
  const float e = AngleBetween(f, v);
  velk::Transform* proxyTransform = proxy->GetTransform();
  // Moves back from the middle along the view direction to the depth of the bottom edge, so the
  // proxy's range starts there. In the example the middle is 12.99 deep and the bottom edge 8.66,
  // a step back of 4.33.
  proxyTransform->SetPosition(middle - f * (v.Magnitude() * std::cos(e)));
  proxyTransform->SetRotation(velk::Quaternion::LookRotation(f));

  const float depth = st * k - sb * k - kProxyNear;
  proxy->SetFarClipPlane(depth);
  proxy->SetNearClipPlane(kProxyNear);

  const velk::Vector3 w = top - bottom;
  const float a = AngleBetween(f, w);
  proxy->SetAspect(kProxyAspect);
  // The part of the bottom-to-top line that is perpendicular to the view, halved because an
  // orthographic size is half the height. In the example 17.32 * sin(60 degrees) / 2 = 7.5.
  proxy->SetOrthographicSize(w.Magnitude() * std::sin(a) / 2.0f);
  pipeline->shadowDistance = depth;
}

void HomeShadowMananger::ForceSetShadowDistance(float distance) {
  _bForceSetShadowDistance = true;
  _forceShadowDistance = distance;
}

void HomeShadowMananger::UnForceSetShadowDistance(float distance) {
  // Only the caller that set the force can lift it.
  if (!_bForceSetShadowDistance || distance != _forceShadowDistance) return;
  _bForceSetShadowDistance = false;
  CalculateMainCameraShadow(_mainCam.Get());
}

void HomeShadowMananger::SetCullingMask(int32_t mask) {
  velk::Camera* proxy = _proxyCamera.Get();
  if (!proxy) throw velk::StateError("HomeShadowMananger.SetCullingMask: there is no proxy camera");
  // The cast keeps the bit pattern, so -1 from the scripts selects all 32 layers.
  proxy->SetCullingMask(uint32_t(mask));
}

void HomeShadowMananger::SetCullingDefautMask() {
  if (velk::Camera* proxy = _proxyCamera.Get()) proxy->SetCullingMask(uint32_t(_originMask));
}
