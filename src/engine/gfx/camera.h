// A camera component: projection (perspective or orthographic), culling mask, depth order,
// viewport, clearing, target texture, base/overlay stacking, per-camera pipeline settings and
// world/screen conversions. Every enabled camera on an active object is listed; the pipeline
// draws base cameras in depth order, each followed by its overlay stack.
#pragma once

#include <vector>

#include "engine/gfx/command_buffer.h"
#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {

enum class CameraClearFlags : uint8_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class CameraRenderType : uint8_t { Base = 0, Overlay = 1 };
enum class AntialiasingMode : uint8_t { None = 0, FastApproximate = 1, SubpixelMorphological = 2 };
enum class AntialiasingQuality : uint8_t { Low = 0, Medium = 1, High = 2 };

/// Where a camera's command buffers run within its frame.
enum class CameraEvent : uint8_t {
  BeforeRendering,
  AfterShadows,
  BeforeForwardOpaque,
  AfterForwardOpaque,
  BeforeSkybox,
  AfterSkybox,
  BeforeForwardAlpha,
  AfterForwardAlpha,
  BeforeImageEffects,
  AfterImageEffects,
  AfterEverything,
};

/// The per-camera settings the pipeline and its features read (copied into the frame data each
/// frame).
struct VELK_REFLECT CameraRenderSettings {
  VELK_FIELD CameraRenderType renderType = CameraRenderType::Base;
  /// Bits that tell features whether they work for this camera.
  VELK_FIELD int featureMask = 0;
  VELK_FIELD bool useColorGradingFeature = false;
  VELK_FIELD bool useExternalShadow = false;
  VELK_FIELD bool shadowProxy = false;
  VELK_FIELD bool renderShadows = true;
  VELK_FIELD bool renderPostProcessing = false;
  VELK_FIELD bool requiresDepthTexture = false;
  VELK_FIELD bool requiresColorTexture = false;
  VELK_FIELD AntialiasingMode antialiasing = AntialiasingMode::None;
  VELK_FIELD AntialiasingQuality antialiasingQuality = AntialiasingQuality::High;
  /// Per-camera render scale, used when `useRenderScale` is on; `forceRenderScale` ignores the
  /// pipeline's own scale.
  VELK_FIELD bool useRenderScale = false;
  VELK_FIELD bool forceRenderScale = false;
  VELK_FIELD float renderScale = 1.0f;
  /// Which volumes affect the camera.
  VELK_FIELD uint32_t volumeLayerMask = 1;
};

class VELK_REFLECT Camera : public Component {
 public:
  Camera();

  float GetFieldOfView() const { return _fieldOfView; }
  void SetFieldOfView(float degrees);
  /// Width over height: the target's unless set (`ResetAspect` goes back to it).
  float GetAspect() const;
  void SetAspect(float aspect);
  void ResetAspect() { _aspect = 0.0f; }
  float GetNearClipPlane() const { return _near; }
  void SetNearClipPlane(float distance) { _near = distance; }
  float GetFarClipPlane() const { return _far; }
  void SetFarClipPlane(float distance) { _far = distance; }
  bool GetOrthographic() const { return _orthographic; }
  void SetOrthographic(bool orthographic) { _orthographic = orthographic; }
  float GetOrthographicSize() const { return _orthographicSize; }
  void SetOrthographicSize(float size) { _orthographicSize = size; }

  uint32_t GetCullingMask() const { return _cullingMask; }
  void SetCullingMask(uint32_t mask) { _cullingMask = mask; }
  float GetDepth() const { return _depth; }
  void SetDepth(float depth) { _depth = depth; }
  /// The viewport in the target, normalised (0..1, origin bottom left).
  Rect GetRect() const { return _rect; }
  void SetRect(Rect rect) { _rect = rect; }
  /// The viewport in pixels of the target.
  Rect GetPixelRect() const;
  int PixelWidth() const;
  int PixelHeight() const;
  CameraClearFlags GetClearFlags() const { return _clearFlags; }
  void SetClearFlags(CameraClearFlags flags) { _clearFlags = flags; }
  Color GetBackgroundColor() const { return _background; }
  void SetBackgroundColor(Color color) { _background = color; }
  RenderTexture* GetTargetTexture() const { return _target.Get(); }
  void SetTargetTexture(RenderTexture* texture) { _target = Ref<RenderTexture>(texture); }

  CameraRenderSettings& Settings() { return _settings; }
  const CameraRenderSettings& Settings() const { return _settings; }
  CameraRenderType GetRenderType() const { return _settings.renderType; }
  void SetRenderType(CameraRenderType type) { _settings.renderType = type; }
  /// Overlay cameras drawn after this base camera, in order, into its target.
  const std::vector<Weak<Camera>>& GetStack() const { return _stack; }
  void AddToStack(Camera* overlay);
  void RemoveFromStack(Camera* overlay);
  void ClearStack() { _stack.clear(); }

  Matrix4x4 GetProjectionMatrix() const;
  /// The projection for a given aspect (an overlay drawn into its base camera's target).
  Matrix4x4 GetProjectionMatrix(float aspect) const;
  /// A projection set by hand, kept until `ResetProjectionMatrix`.
  void SetProjectionMatrix(const Matrix4x4& projection);
  void ResetProjectionMatrix() { _customProjection = false; }
  /// World to camera space (which looks down -z): from the transform, or set by hand.
  Matrix4x4 GetWorldToCameraMatrix() const;
  /// A view set by hand (a mirrored one, say), kept until `ResetWorldToCameraMatrix`.
  void SetWorldToCameraMatrix(const Matrix4x4& view);
  void ResetWorldToCameraMatrix() { _customView = false; }
  Matrix4x4 GetCameraToWorldMatrix() const;
  /// The projection as the GPU takes it; the same here for the screen and for textures.
  static Matrix4x4 GpuProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture);

  /// Screen points are pixels from the bottom left with z the distance along the view.
  Vector3 WorldToScreenPoint(Vector3 position) const;
  Vector3 ScreenToWorldPoint(Vector3 position) const;
  Vector3 WorldToViewportPoint(Vector3 position) const;
  /// The viewport x and y of a point in camera space (`GetWorldToCameraMatrix()` applied) under
  /// a projection: what `WorldToViewportPoint` does after the view, for a caller that maps many
  /// points against matrices it took once.
  VELK_NATIVE static Vector2 CameraToViewportPoint(const Matrix4x4& projection, Vector4 view) {
    const Vector4 clip = projection * view;
    const float w = clip.w != 0.0f ? clip.w : 1e-20f;
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f};
  }
  Vector3 ViewportToWorldPoint(Vector3 position) const;
  Vector3 ScreenToViewportPoint(Vector3 position) const;
  Vector3 ViewportToScreenPoint(Vector3 position) const;
  Ray ScreenPointToRay(Vector3 position) const;
  Ray ViewportPointToRay(Vector3 position) const;

  void AddCommandBuffer(CameraEvent event, CommandBuffer* buffer);
  void RemoveCommandBuffer(CameraEvent event, CommandBuffer* buffer);
  void RemoveCommandBuffers(CameraEvent event);
  void RemoveAllCommandBuffers() { _buffers.clear(); }
  VELK_NATIVE std::vector<CommandBuffer*> GetCommandBuffers(CameraEvent event) const;

  /// Draws this camera (and its stack) now, outside the frame.
  void Render();

  /// The first enabled camera whose object is tagged "MainCamera", or null.
  static Camera* Main();
  /// Every enabled camera on an active object.
  static std::vector<Camera*> AllCameras();
  /// The same into `out` (emptied first), which a caller reuses from frame to frame.
  VELK_NATIVE static void CollectAllCameras(std::vector<Camera*>& out);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int TargetWidth() const;
  int TargetHeight() const;

  VELK_FIELD float _fieldOfView = 60.0f;
  VELK_FIELD float _aspect = 0.0f;
  VELK_FIELD float _near = 0.3f;
  VELK_FIELD float _far = 1000.0f;
  VELK_FIELD bool _orthographic = false;
  VELK_FIELD float _orthographicSize = 5.0f;
  VELK_FIELD uint32_t _cullingMask = 0xFFFFFFFFu;
  VELK_FIELD float _depth = 0.0f;
  VELK_FIELD Rect _rect{0, 0, 1, 1};
  VELK_FIELD CameraClearFlags _clearFlags = CameraClearFlags::Skybox;
  VELK_FIELD Color _background{0.19f, 0.3f, 0.47f, 0.0f};
  VELK_FIELD Ref<RenderTexture> _target;
  VELK_FIELD CameraRenderSettings _settings;
  std::vector<Weak<Camera>> _stack;
  bool _customProjection = false;
  Matrix4x4 _projection;
  bool _customView = false;
  Matrix4x4 _view;
  std::vector<std::pair<CameraEvent, Ref<CommandBuffer>>> _buffers;
};

}  // namespace velk
