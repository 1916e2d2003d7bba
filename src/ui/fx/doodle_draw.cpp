/*
 * Turns pointer drags into one painted stroke. Screen points become local points, then texels; a
 * drag segment is walked texel by texel, stamping discs into `pixels`, which is uploaded to
 * `doodleTexture` and drawn over the background into `renderTexture`. `InitializeParameters` has
 * to run first, since it caches the sizes, the circle and the brush values that the later steps
 * read. Release, or leaving the circle, sets `hasDrawn`, which blocks input until a reset.
 * `UIClickDrag` shares none of this state.
 */
#include "ui/fx/doodle_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"

namespace Velk::UI {

namespace {

float DistanceSquared(velk::Vector2 a, velk::Vector2 b) { return (a - b).SqrMagnitude(); }

velk::Color Lerp(velk::Color a, velk::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace

DoodleDraw::~DoodleDraw() = default;

void DoodleDraw::InitializeParameters(velk::RawImage* rawimage, velk::Texture* originalTex,
                                      velk::Material* brushMat, int32_t width, int32_t height,
                                      float size) {
  rawImage = rawimage;
  originalTexture = velk::Ref<velk::Texture>(originalTex);
  brushMaterial = velk::Ref<velk::Material>(brushMat);
  targetWidth = std::max(0, width);
  targetHeight = std::max(0, height);
  brushSize = size;
  velk::SceneObject* cameraObject = velk::SceneObject::Find(kCameraName);
  velk::Camera* camera = cameraObject ? cameraObject->GetComponent<velk::Camera>() : nullptr;
  // Without the camera, setup ends before any buffer is made, so after a first call `pixels` is
  // still empty and `OnDrag` does nothing.
  if (!camera || camera->GetSceneObject()->GetName() != kCameraName) {
    velk::LogError("{}", kMissingCamera);
    return;
  }
  UICamera = camera;
  if (!rawimage || !originalTex || targetWidth == 0 || targetHeight == 0) return;
  MakeDoodleTexture();
  renderTexture = velk::MakeRef<velk::RenderTexture>(targetWidth, targetHeight, 0);
  backgroundTextureCache = originalTexture;
  velk::Graphics::Blit(backgroundTextureCache.Get(), renderTexture.Get());
  rawimage->SetTexture(renderTexture.Get());

  // Rounded up, so a size of 11 gives a disc radius of 6.
  cachedBrushSizeHalf = static_cast<int32_t>(std::ceil(brushSize / 2.0f));
  if (velk::Material* brush = brushMaterial.Get()) {
    cachedInnerColor = brush->GetColor("_InnerColor");
    cachedGlowColor1 = brush->GetColor("_GlowColor1");
    cachedGlowColor2 = brush->GetColor("_GlowColor2");
    cachedColor = brush->GetColor("_Color");
    cachedLtSoft = static_cast<int32_t>(brush->GetFloat("_LtSoft"));
    cachedLtOuterStrength = brush->GetFloat("_LtOuterStrength");
    cachedLtInnerStrength = brush->GetFloat("_LtInnerStrength");
  }
  // The inverse side length of the glow window, which `Glow` applies once per axis: a softness of
  // 2 gives 5 texels a side, so 0.2 here and 0.04 for each of the 25 samples.
  cachedRate = 1.0f / static_cast<float>(2 * cachedLtSoft + 1);
  if (auto* rect = dynamic_cast<velk::RectTransform*>(rawimage->GetTransform())) {
    const velk::Rect own = rect->GetRect();
    rectWidthCache = own.width;
    rectHeightCache = own.height;
    pivotXCache = rect->GetPivot().x;
    pivotYCache = rect->GetPivot().y;
  }
  textureWidthCache = doodleTexture->Width();
  textureHeightCache = doodleTexture->Height();
  // The middle and the radius are whole pixels of the texture.
  // NOLINTBEGIN(bugprone-integer-division)
  centerCache = {static_cast<float>(targetWidth / 2), static_cast<float>(targetHeight / 2)};
  // Half the shorter side keeps the circle within the texture: 300 by 201 gives 100.
  radiusCache = static_cast<float>(std::min(targetWidth, targetHeight) / 2);
  // NOLINTEND(bugprone-integer-division)
}

void DoodleDraw::MakeDoodleTexture() {
  doodleTexture = velk::MakeRef<velk::Texture2D>(targetWidth, targetHeight);
  pixels.assign(static_cast<size_t>(targetWidth) * static_cast<size_t>(targetHeight),
                velk::Color(0.0f, 0.0f, 0.0f, 0.0f));
  Upload();
}

void DoodleDraw::Upload() {
  if (!doodleTexture) return;
  doodleTexture->SetPixels(pixels);
  doodleTexture->Apply();
}

void DoodleDraw::ResetDoodle() {
  if (!rawImage || !originalTexture) return;
  backgroundTextureCache = originalTexture;
  if (renderTexture) velk::Graphics::Blit(backgroundTextureCache.Get(), renderTexture.Get());
  hasDrawn = false;
  doodleTexture = velk::MakeRef<velk::Texture2D>(targetWidth, targetHeight);
  // No upload is needed here: the image shows `renderTexture`, just refilled with the background,
  // and `DrawSmooth` uploads the buffer before it composites.
  pixels.assign(static_cast<size_t>(targetWidth) * static_cast<size_t>(targetHeight),
                velk::Color(0.0f, 0.0f, 0.0f, 0.0f));
}

// `Upload` and `Composite` test these handles, so a late call finds them empty and returns.
void DoodleDraw::OnDestroy() {
  renderTexture.Reset();
  doodleTexture.Reset();
  backgroundTextureCache.Reset();
}

// Local x counts from the pivot, so the pivot's share of the width is added before scaling. With a
// width of 200, a pivot of 0.5 and a 400 texel texture, local 50 gives (100 + 50) * 400 / 200 =
// 300. The result is not clamped; `Inside` rejects texels off the texture.
int32_t DoodleDraw::GetTextureCoordinateX(float localX) const {
  if (rectWidthCache == 0.0f) return 0;
  return static_cast<int32_t>((rectWidthCache * pivotXCache + localX) *
                              static_cast<float>(textureWidthCache) / rectWidthCache);
}

int32_t DoodleDraw::GetTextureCoordinateY(float localY) const {
  if (rectHeightCache == 0.0f) return 0;
  return static_cast<int32_t>((rectHeightCache * pivotYCache + localY) *
                              static_cast<float>(textureHeightCache) / rectHeightCache);
}

velk::Vector2 DoodleDraw::LocalPoint(velk::Vector2 screen) const {
  velk::RawImage* image = rawImage.Get();
  return image ? image->ScreenToLocal(screen) : screen;
}

// Nothing is painted yet; the press only sets where the first segment starts and the point that
// `DrawSmooth` weighs its discs against.
void DoodleDraw::OnPointerDown(velk::PointerEventData& eventData) {
  if (hasDrawn) return;
  isFirstPoint = true;
  if (!rawImage) return;
  lastPosition = LocalPoint(eventData.position);
  firstPoint = lastPosition;
}

void DoodleDraw::OnDrag(velk::PointerEventData& eventData) {
  if (hasDrawn || !rawImage || pixels.empty()) return;
  const velk::Vector2 local = LocalPoint(eventData.position);
  const velk::Vector2 texel{static_cast<float>(GetTextureCoordinateX(local.x)),
                            static_cast<float>(GetTextureCoordinateY(local.y))};
  // Leaving the circle ends the stroke at once and drops this segment. Squares are compared to
  // save a root; a point exactly on the radius still counts as inside, as it does in `Inside`.
  if (DistanceSquared(texel, centerCache) > radiusCache * radiusCache) {
    hasDrawn = true;
    isFirstPoint = true;
    return;
  }
  // This has to run before each `DrawSmooth`, which ignores its own arguments, walks from the
  // cached endpoints and uses up `errCache` on the way.
  CalculatePositions(lastPosition, local);
  DrawSmooth(lastPosition, local);
  lastPosition = local;
}

// The scripts are called on release even if the stroke had already ended at the circle's edge.
void DoodleDraw::OnPointerUp(velk::PointerEventData& /*eventData*/) {
  hasDrawn = true;
  isFirstPoint = true;
  LuaManager* lua = LuaManager::TryInstance();
  if (lua) lua->CallLuaFunc(kWishFunction, {});
}

// Sets up a Bresenham line walk in texels. From (2,3) to (7,5) the deltas are 5 and 2, both steps
// are 1 and the error starts at 3. An axis with no distance gets step -1, but the walk never takes
// it.
void DoodleDraw::CalculatePositions(velk::Vector2 start, velk::Vector2 end) {
  startXCache = GetTextureCoordinateX(start.x);
  startYCache = GetTextureCoordinateY(start.y);
  endXCache = GetTextureCoordinateX(end.x);
  endYCache = GetTextureCoordinateY(end.y);
  dxCache = std::abs(endXCache - startXCache);
  dyCache = std::abs(endYCache - startYCache);
  sxCache = startXCache < endXCache ? 1 : -1;
  syCache = startYCache < endYCache ? 1 : -1;
  errCache = dxCache - dyCache;
}

// The bounds are tested along with the circle because `PaintDisc` indexes the buffer with these
// values unchecked.
bool DoodleDraw::Inside(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= textureWidthCache || y >= textureHeightCache) return false;
  const velk::Vector2 at{static_cast<float>(x), static_cast<float>(y)};
  return DistanceSquared(at, centerCache) <= radiusCache * radiusCache;
}

float DoodleDraw::RedAt(int32_t x, int32_t y) const {
  // The neighbourhood walks the buffer by index, as a flat array.
  const int64_t index = static_cast<int64_t>(x) + static_cast<int64_t>(textureWidthCache) * y;
  if (index < 0 || index >= static_cast<int64_t>(pixels.size())) return 0.0f;
  return pixels[static_cast<size_t>(index)].r;
}

// The mean red around the texel sets the alpha of the outer glow and, raised to a power, how far
// the inner colour gives way to the tinted pixel. The texel's own red then chooses: 0 gives only
// the outer glow, 1 only the inner mix.
velk::Color DoodleDraw::Glow(int32_t x, int32_t y, velk::Color pixel) const {
  // The two glow colours blend along the diagonal: in a 400 wide texture, (200,200) gives 0.5. A
  // texture taller than wide can pass 1, hence the clamp.
  const float t = std::clamp(
      static_cast<float>(x + y) * 0.5f / static_cast<float>(std::max(1, textureWidthCache)), 0.0f,
      1.0f);
  const velk::Color glow = Lerp(cachedGlowColor1, cachedGlowColor2, t);
  float sum = 0.0f;
  for (int32_t k = -cachedLtSoft; k <= cachedLtSoft; ++k) {
    for (int32_t l = -cachedLtSoft; l <= cachedLtSoft; ++l)
      sum += RedAt(x + k, y + l);
  }
  const float average = sum * cachedRate * cachedRate;
  const float f = std::clamp(std::pow(average, cachedLtInnerStrength), 0.0f, 1.0f);
  const float u = std::clamp(pixel.r, 0.0f, 1.0f);
  const velk::Color a{glow.r, glow.g, glow.b, cachedLtOuterStrength * average};
  const velk::Color tinted{pixel.r * cachedColor.r, pixel.g * cachedColor.g,
                           pixel.b * cachedColor.b, pixel.a * cachedColor.a};
  const velk::Color b = Lerp(cachedInnerColor, tinted, f);
  return Lerp(a, b, u);
}

void DoodleDraw::PaintDisc(int32_t cx, int32_t cy, bool inner) {
  const int32_t h = cachedBrushSizeHalf;
  for (int32_t i = -h; i <= h; ++i) {
    for (int32_t j = -h; j <= h; ++j) {
      // Cuts the square of offsets to a disc: a radius of 2 keeps 13 of 25 texels, and a radius of
      // 0 paints one.
      if (std::sqrt(static_cast<float>(i * i + j * j)) > static_cast<float>(h)) continue;
      const int32_t x = cx + i;
      const int32_t y = cy + j;
      if (!Inside(x, y)) continue;
      velk::Color& pixel = pixels[static_cast<size_t>(x + y * textureWidthCache)];
      // `Glow` reads the buffer this loop is writing, so texels painted earlier feed into later
      // ones and the loop order affects the picture.
      pixel = inner ? cachedInnerColor : Glow(x, y, pixel);
    }
  }
}

void DoodleDraw::DrawSmooth(velk::Vector2 /*start*/, velk::Vector2 /*end*/) {
  if (pixels.empty()) return;
  // The press point in texture coordinates, to weigh each step against the segment's end.
  const velk::Vector2 first{static_cast<float>(GetTextureCoordinateX(firstPoint.x)),
                            static_cast<float>(GetTextureCoordinateY(firstPoint.y))};
  const velk::Vector2 end{static_cast<float>(endXCache), static_cast<float>(endYCache)};
  int32_t x = startXCache;
  int32_t y = startYCache;
  for (;;) {
    bool inner = true;
    if (isFirstPoint) {
      isFirstPoint = false;
    } else {
      const velk::Vector2 at{static_cast<float>(x), static_cast<float>(y)};
      // Past the first disc, a step is solid only when it is nearer the segment's end than the
      // press point. With the press at x 100 and the end at x 110 on one row, 104 glows and 106 is
      // solid.
      inner = DistanceSquared(at, first) > DistanceSquared(at, end);
    }
    PaintDisc(x, y, inner);
    if (x == endXCache && y == endYCache) break;
    // Both tests use the error from before either step, so x and y can move together. The walk
    // from (2,3) to (7,5) visits (3,3), (4,4), (5,4) and (6,5) in between.
    const int32_t e2 = 2 * errCache;
    if (e2 > -dyCache) {
      errCache -= dyCache;
      x += sxCache;
    }
    if (e2 < dxCache) {
      errCache += dxCache;
      y += syCache;
    }
  }
  Upload();
  Composite();
}

void DoodleDraw::Composite() {
  if (!rawImage || !backgroundTextureCache || !renderTexture) return;
  // The buffer holds the whole stroke, so each composite starts again from the plain background
  // instead of adding to the last result.
  velk::Graphics::Blit(backgroundTextureCache.Get(), renderTexture.Get());
  velk::Material* brush = brushMaterial.Get();
  if (!brush || !doodleTexture) return;
  brush->SetTexture("_MainTex", doodleTexture.Get());
  velk::Graphics::Blit(doodleTexture.Get(), renderTexture.Get(), brush, 0);
}

void UIClickDrag::Send(int32_t eventType, velk::Vector2 position) const {
  // Without an event manager the event is dropped.
  if (LuaEventManager* events = LuaEventManager::TryInstance()) {
    events->SendEventToLua(eventType, velk::LuaValueList{velk::LuaValue(static_cast<int64_t>(id)),
                                                         LuaEventManager::ScriptValue(position)});
  }
}

void UIClickDrag::OnBeginDrag(velk::PointerEventData& eventData) {
  Send(LuaEventKey::UIBeginTouch, eventData.position);
}

void UIClickDrag::OnDrag(velk::PointerEventData& eventData) {
  Send(LuaEventKey::UIDragingTouch, eventData.position);
}

void UIClickDrag::OnEndDrag(velk::PointerEventData& eventData) {
  Send(LuaEventKey::UIReleaseTouch, eventData.position);
}

}  // namespace Velk::UI
