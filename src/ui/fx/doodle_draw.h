// A finger-painting pad on a raw image: one stroke inside a circle is painted into a pixel buffer
// with a soft glow, composited over a background through the brush material into a render
// texture that the image shows, and the finger's release tells the scripts ("CallLuaWishing").
// After one stroke the pad takes no input until `ResetDoodle`. `UIClickDrag` forwards a control's
// drags to the scripts as numbered events. Components of their UI element; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/material.h"
#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/ui_behaviour.h"

namespace velk {
class Camera;
class RawImage;
}  // namespace velk

namespace Velk::UI {

class VELK_REFLECT DoodleDraw : public velk::UIBehaviour,
                                public velk::PointerDownHandler,
                                public velk::PointerUpHandler,
                                public velk::BeginDragHandler,
                                public velk::DragHandler {
 public:
  VELK_NATIVE static constexpr const char* kCameraName = "UICamera";
  VELK_NATIVE static constexpr const char* kMissingCamera = "UICamera未找到！！！";
  VELK_NATIVE static constexpr const char* kWishFunction = "CallLuaWishing";

  ~DoodleDraw() override;

  void InitializeParameters(velk::RawImage* rawimage, velk::Texture* originalTex,
                            velk::Material* brushMat, int32_t width, int32_t height,
                            float brushSize);
  /// A blank pad over the background again, taking input.
  void ResetDoodle();

  VELK_NATIVE void OnPointerDown(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerUp(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnBeginDrag(velk::PointerEventData& eventData) override {}
  VELK_NATIVE void OnDrag(velk::PointerEventData& eventData) override;

  int32_t GetTextureCoordinateX(float localX) const;
  int32_t GetTextureCoordinateY(float localY) const;
  /// Prepares the line walk of the segment from `start` to `end` (local coordinates).
  void CalculatePositions(velk::Vector2 start, velk::Vector2 end);
  /// Paints the prepared segment and composites the pad.
  void DrawSmooth(velk::Vector2 start, velk::Vector2 end);

  VELK_NATIVE bool HasDrawn() const { return hasDrawn; }
  VELK_NATIVE const std::vector<velk::Color>& Pixels() const { return pixels; }
  VELK_NATIVE velk::RenderTexture* GetRenderTexture() const { return renderTexture.Get(); }
  VELK_NATIVE int32_t BrushRadius() const { return cachedBrushSizeHalf; }

 protected:
  void OnDestroy() override;

 private:
  void MakeDoodleTexture();
  void Upload();
  void Composite();
  void PaintDisc(int32_t cx, int32_t cy, bool inner);
  velk::Color Glow(int32_t x, int32_t y, velk::Color pixel) const;
  float RedAt(int32_t x, int32_t y) const;
  bool Inside(int32_t x, int32_t y) const;
  velk::Vector2 LocalPoint(velk::Vector2 screen) const;

  velk::Ref<velk::Material> brushMaterial;
  float brushSize = 10.0f;
  int32_t targetWidth = 0;
  int32_t targetHeight = 0;
  velk::Weak<velk::RawImage> rawImage;
  velk::Ref<velk::Texture> originalTexture;
  velk::Ref<velk::Texture2D> doodleTexture;
  velk::Ref<velk::RenderTexture> renderTexture;
  bool hasDrawn = false;
  velk::Vector2 lastPosition;
  bool isFirstPoint = true;
  velk::Vector2 firstPoint;
  int32_t cachedBrushSizeHalf = 0;
  float rectWidthCache = 0.0f;
  float rectHeightCache = 0.0f;
  float pivotXCache = 0.0f;
  float pivotYCache = 0.0f;
  int32_t textureWidthCache = 0;
  int32_t textureHeightCache = 0;
  int32_t startXCache = 0;
  int32_t startYCache = 0;
  int32_t endXCache = 0;
  int32_t endYCache = 0;
  int32_t dxCache = 0;
  int32_t dyCache = 0;
  int32_t sxCache = 0;
  int32_t syCache = 0;
  int32_t errCache = 0;
  velk::Color cachedInnerColor;
  velk::Color cachedGlowColor1;
  velk::Color cachedGlowColor2;
  velk::Color cachedColor;
  int32_t cachedLtSoft = 0;
  float cachedLtOuterStrength = 0.0f;
  float cachedLtInnerStrength = 0.0f;
  float cachedRate = 1.0f;
  velk::Ref<velk::Texture> backgroundTextureCache;
  std::vector<velk::Color> pixels;
  velk::Vector2 centerCache;
  float radiusCache = 0.0f;
  velk::Weak<velk::Camera> UICamera;
};

/// Sends the drags of its control to the scripts: 10400 at the start, 10401 for each move and
/// 10402 at the end, with the control's `id` and the pointer's screen position.
class VELK_REFLECT UIClickDrag : public velk::UIBehaviour,
                                 public velk::BeginDragHandler,
                                 public velk::DragHandler,
                                 public velk::EndDragHandler {
 public:
  VELK_NATIVE void OnBeginDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnEndDrag(velk::PointerEventData& eventData) override;

  VELK_FIELD int32_t id = 0;

 private:
  void Send(int32_t eventType, velk::Vector2 position) const;
};

}  // namespace Velk::UI
