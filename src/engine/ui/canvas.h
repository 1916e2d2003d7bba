// The root of a UI tree on the screen: its rectangle covers the screen in canvas units and its
// scale turns those into pixels. A canvas scaler picks the scale, either a constant factor or one
// that follows the screen's size against a reference resolution. Rectangle masks clip the
// maskable graphics below them to their own rectangle.
//
// A root canvas draws everything below it: it gathers the graphics in hierarchy order, merges
// those that share a material and a texture into few meshes (reordering graphics that do not
// overlap), clips them to their masks on the CPU, and draws after the cameras (screen-space
// overlay), into its camera's picture on a plane in front of it (screen-space camera), or as a
// rectangle in the scene that every camera whose culling mask takes its layer draws (world
// space; its transform and size are its own, and its camera turns pointer positions into rays).
// A canvas whose graphics, places and order did not change keeps its meshes and allocates
// nothing.
#pragma once

#include <memory>

#include "engine/base/object.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/ui_behaviour.h"

namespace velk {

class Camera;
class Transform;
struct CanvasBatches;

enum class VELK_REFLECT RenderMode : uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class VELK_REFLECT Canvas : public UIBehaviour {
 public:
  Canvas();
  ~Canvas() override;

  RenderMode GetRenderMode() const { return _renderMode; }
  void SetRenderMode(RenderMode mode);
  /// The camera of a screen-space camera canvas (without one it draws as an overlay), or the
  /// event camera of a world-space canvas (without one the main camera).
  Camera* GetWorldCamera() const;
  void SetWorldCamera(Camera* camera);
  /// How far in front of its camera a screen-space camera canvas lies, in world units.
  float GetPlaneDistance() const { return _planeDistance; }
  void SetPlaneDistance(float distance) { _planeDistance = distance; }
  /// No canvas above this one: it draws its own graphics and those of nested canvases.
  bool IsRootCanvas() const;

  /// Gathers the graphics and rebuilds the batches when anything drawn changed; true when it
  /// rebuilt.
  bool UpdateBatches();
  /// Draws the batches into the current target (the camera's, for a camera canvas).
  void Render();
  int BatchCount() const;
  /// How often the batches were rebuilt; an unchanged canvas keeps its count.
  int BatchRebuildCount() const;
  /// Graphics in the last batches (culled and empty ones are left out).
  int BatchedGraphicCount() const;
  /// Screen pixels to world space on the camera's plane (identity for an overlay, and for a
  /// world-space canvas, whose graphics are in world space already).
  Matrix4x4 CanvasToWorld() const;
  /// The point of a world-space canvas's plane under a screen point, in world space, seen by its
  /// camera; false for other canvases, without a camera, or when the ray misses the plane.
  bool ScreenToWorldPlane(Vector2 screenPoint, const Transform& plane, Vector3& world) const;

  /// Lays out, rebuilds and batches every canvas now.
  static void ForceUpdateCanvases();
  /// Hooks the canvas update and drawing on the renderer's frame: the update runs when the frame
  /// starts drawing, camera canvases draw after their camera, overlays after every camera.
  static void InstallFrameHook();
  /// Draws the overlay canvases (and camera canvases without a camera), by sorting order.
  static void RenderOverlays();
  /// Draws the canvases of one camera.
  static void RenderForCamera(Camera& camera);

  /// Screen pixels per canvas unit.
  float GetScaleFactor() const { return _scaleFactor; }
  void SetScaleFactor(float factor);
  /// Canvases with a higher order draw (and take pointer events) in front.
  int GetSortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { _sortingOrder = order; }
  /// The screen in pixels, as the window reports it; the canvas rectangle covers it from the
  /// bottom left origin.
  Vector2 GetScreenSize() const { return _screenSize; }
  void SetScreenSize(Vector2 pixels);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  /// Places and scales the canvas rectangle over the screen.
  void Fit();

  VELK_FIELD float _scaleFactor = 1.0f;
  VELK_FIELD int _sortingOrder = 0;
  VELK_FIELD RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
  VELK_FIELD float _planeDistance = 100.0f;
  Weak<Camera> _worldCamera;
  Vector2 _screenSize{1280.0f, 720.0f};
  std::unique_ptr<CanvasBatches> _batches;
};

class VELK_REFLECT CanvasScaler : public UIBehaviour {
 public:
  enum class ScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };
  /// How a screen whose aspect differs from the reference is matched.
  enum class ScreenMatchMode : uint8_t { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode GetScaleMode() const { return _scaleMode; }
  void SetScaleMode(ScaleMode mode);
  float GetScaleFactor() const { return _scaleFactor; }
  void SetScaleFactor(float factor);
  Vector2 GetReferenceResolution() const { return _referenceResolution; }
  void SetReferenceResolution(Vector2 resolution);
  ScreenMatchMode GetScreenMatchMode() const { return _screenMatchMode; }
  void SetScreenMatchMode(ScreenMatchMode mode);
  /// 0 matches the width, 1 the height, between blends them logarithmically.
  float GetMatchWidthOrHeight() const { return _matchWidthOrHeight; }
  void SetMatchWidthOrHeight(float match);

  /// The canvas scale for a screen of `pixels`.
  float ScaleFor(Vector2 pixels) const;
  /// Applies the scale to the canvas on the same object.
  void Handle();

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  VELK_FIELD ScaleMode _scaleMode = ScaleMode::ConstantPixelSize;
  VELK_FIELD float _scaleFactor = 1.0f;
  VELK_FIELD Vector2 _referenceResolution{800.0f, 600.0f};
  VELK_FIELD ScreenMatchMode _screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  VELK_FIELD float _matchWidthOrHeight = 0.0f;
};

/// Clips every maskable graphic below to this rectangle, nested masks to their overlap, and
/// culls those wholly outside.
class VELK_REFLECT RectMask2D : public UIBehaviour {
 public:
  /// Applies the clip to the graphics below.
  void PerformClipping();
  /// Clips below every enabled mask. The canvas update runs it between layout and the graphics'
  /// rebuild, so a mask that layout moved clips at its new place in the same frame.
  static void PerformAllClipping();
  /// Masks enabled on active objects, process-wide.
  static int EnabledCount() { return _enabledCount; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  /// Frames that draw nothing (and pointer rays between draws) still see current clips.
  void LateUpdate() override;

 private:
  void ClipBelow(Transform& at, const Rect& clip);
  static inline int _enabledCount = 0;
};

}  // namespace velk
