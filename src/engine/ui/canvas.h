// The root of a UI tree on the screen: its rectangle covers the screen in canvas units and its
// scale turns those into pixels. A canvas scaler picks the scale, either a constant factor or one
// that follows the screen's size against a reference resolution. Rectangle masks clip the
// maskable graphics below them to their own rectangle.
#pragma once

#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/ui_behaviour.h"

namespace velk {

class VELK_REFLECT Canvas : public UIBehaviour {
 public:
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

 private:
  /// Places and scales the canvas rectangle over the screen.
  void Fit();

  VELK_FIELD float _scaleFactor = 1.0f;
  VELK_FIELD int _sortingOrder = 0;
  Vector2 _screenSize{1280.0f, 720.0f};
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
  /// Applies the clip to the graphics below; the canvas update runs it every frame.
  void PerformClipping();

 protected:
  void OnDisable() override;
  void LateUpdate() override;
};

}  // namespace velk
