// Places the home's shadow proxy camera: an orthographic camera, re-placed whenever the home's
// main camera moves or turns, that frames the ground between the main camera's bottom and top view
// edges, through which the mixed directional shadow renders the main light's shadow. A
// scene-component singleton, bound for the scripts; the world's home camera reaches it through the
// world's hooks.
#pragma once

#include <cstdint>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT HomeShadowMananger : public MonoSingleton<HomeShadowMananger> {
 public:
  /// The name of the proxy camera's scene object.
  static constexpr const char* kProxyCameraName = "HomeShadowProxyCamera";

  using MonoSingleton<HomeShadowMananger>::Init;

  /// Finds the proxy camera, sets up the home's shadows for `mainCamera` and shows them.
  void Init(velk::Camera* mainCamera);
  /// Places the proxy camera for `mainCam` and sets the shadow distance.
  void CalculateMainCameraShadow(velk::Camera* mainCam);
  /// Takes effect at the next placement.
  void ForceSetShadowDistance(float distance);
  /// Lifts only a force of exactly this distance, and places at once.
  void UnForceSetShadowDistance(float distance);
  void SetCullingMask(int32_t mask);
  /// Back to the proxy camera's mask found at set-up.
  void SetCullingDefautMask();
  /// Enables or disables the proxy camera and the main light's shadows.
  void SetShadowCameraVisible(bool visible);

  /// The proxy camera's feature bit (mixed directional shadow) and the main camera's bits (that
  /// and colour grading).
  static constexpr int32_t kProxyFeatureBits = 0x2;
  static constexpr int32_t kMainFeatureBits = 0x2 | 0x4;
  static constexpr float kProxyFarAtSetUp = 500.0f;
  static constexpr float kProxyNear = 0.003f;
  /// The proxy's width over its height.
  static constexpr float kProxyAspect = 0.45f;
  VELK_NATIVE velk::Camera* ProxyCamera() const { return _proxyCamera.Get(); }
  /// Placements so far, for the home's frame budget.
  VELK_NATIVE int PlacementCount() const { return _placements; }

 protected:
  /// Re-places the proxy when the main camera moved or turned since the last placement.
  void LateUpdate() override;

 private:
  velk::Weak<velk::Camera> _proxyCamera;
  int32_t _originMask = 0;
  bool _init = false;
  velk::Vector3 _lastMainCamPos;
  velk::Vector3 _lastMainCamForward;
  velk::Weak<velk::Camera> _mainCam;
  bool _bForceSetShadowDistance = false;
  float _forceShadowDistance = 0.0f;
  int _placements = 0;
};
