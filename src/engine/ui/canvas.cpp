#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace velk {

namespace {

/// The world-space bounds of a rectangle.
Rect WorldRect(const RectTransform& rect) {
  const auto corners = rect.WorldCorners();
  Vector2 lo{corners[0].x, corners[0].y};
  Vector2 hi = lo;
  for (const Vector3& corner : corners) {
    lo = Vector2::Min(lo, {corner.x, corner.y});
    hi = Vector2::Max(hi, {corner.x, corner.y});
  }
  return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

std::vector<Weak<RectMask2D>>& EnabledMasks() {
  static std::vector<Weak<RectMask2D>> masks;
  return masks;
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float xMin = std::max(a.XMin(), b.XMin());
  const float yMin = std::max(a.YMin(), b.YMin());
  const float xMax = std::max(xMin, std::min(a.XMax(), b.XMax()));
  const float yMax = std::max(yMin, std::min(a.YMax(), b.YMax()));
  return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

}  // namespace

/// Adds a canvas to the list that the frame hooks update and draw (canvas_renderer.cpp).
void RegisterCanvas(Canvas& canvas);

void Canvas::SetScaleFactor(float factor) {
  factor = std::max(factor, 1e-4f);
  if (factor == _scaleFactor) return;
  _scaleFactor = factor;
  Fit();
}

void Canvas::SetScreenSize(Vector2 pixels) {
  if (pixels == _screenSize) return;
  _screenSize = pixels;
  // A scaler's scale follows the screen in the same frame: the frame hook sets the size just
  // before layout and drawing, after the scaler's update, and the canvas's first frame (or the
  // first after a resize) would be drawn at the scale of the size before.
  if (auto* scaler = GetComponent<CanvasScaler>()) scaler->Handle();
  Fit();
}

void Canvas::OnEnable() {
  UIBehaviour::OnEnable();
  RegisterCanvas(*this);
  Fit();
}

void Canvas::SetRenderMode(RenderMode mode) {
  if (mode == _renderMode) return;
  _renderMode = mode;
  Fit();
}

void Canvas::Fit() {
  RectTransform* rect = GetRectTransform();
  // A world-space canvas keeps the place and size it was given.
  if (!rect || _renderMode == RenderMode::WorldSpace) return;
  rect->SetAnchorMin({0.5f, 0.5f});
  rect->SetAnchorMax({0.5f, 0.5f});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetSizeDelta(_screenSize / _scaleFactor);
  rect->SetLocalScale({_scaleFactor, _scaleFactor, 1.0f});
  rect->SetLocalPosition({_screenSize.x * 0.5f, _screenSize.y * 0.5f, 0.0f});
}

void CanvasScaler::SetScaleMode(ScaleMode mode) {
  _scaleMode = mode;
  Handle();
}

void CanvasScaler::SetScaleFactor(float factor) {
  _scaleFactor = std::max(factor, 0.01f);
  Handle();
}

void CanvasScaler::SetReferenceResolution(Vector2 resolution) {
  _referenceResolution = {std::max(resolution.x, 1e-5f), std::max(resolution.y, 1e-5f)};
  Handle();
}

void CanvasScaler::SetScreenMatchMode(ScreenMatchMode mode) {
  _screenMatchMode = mode;
  Handle();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
  _matchWidthOrHeight = std::clamp(match, 0.0f, 1.0f);
  Handle();
}

float CanvasScaler::ScaleFor(Vector2 pixels) const {
  if (_scaleMode == ScaleMode::ConstantPixelSize) return _scaleFactor;
  const float widthScale = pixels.x / _referenceResolution.x;
  const float heightScale = pixels.y / _referenceResolution.y;
  switch (_screenMatchMode) {
    case ScreenMatchMode::MatchWidthOrHeight: {
      // Blending in log space treats a doubling and a halving alike.
      const float logWidth = std::log2(widthScale);
      const float logHeight = std::log2(heightScale);
      return std::exp2(Lerp(logWidth, logHeight, _matchWidthOrHeight));
    }
    case ScreenMatchMode::Expand:
      return std::min(widthScale, heightScale);
    case ScreenMatchMode::Shrink:
      return std::max(widthScale, heightScale);
  }
  return 1.0f;
}

void CanvasScaler::Handle() {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !IsActive()) return;
  canvas->SetScaleFactor(ScaleFor(canvas->GetScreenSize()));
}

void CanvasScaler::OnEnable() {
  UIBehaviour::OnEnable();
  Handle();
}

void CanvasScaler::Update() { Handle(); }

void RectMask2D::PerformClipping() {
  const SceneObject* object = GetSceneObject();
  RectTransform* own = GetRectTransform();
  if (!object || !own) return;
  // Masks above narrow the clip: the graphics see the overlap of them all.
  Rect clip = WorldRect(*own);
  for (Transform* at = own->GetParent(); at; at = at->GetParent()) {
    SceneObject* above = at->GetSceneObject();
    auto* mask = above ? above->GetComponent<RectMask2D>() : nullptr;
    auto* rect = RectTransform::Of(at);
    if (mask && mask->IsActive() && rect) clip = Intersect(clip, WorldRect(*rect));
  }
  ClipBelow(*own, clip);
}

void RectMask2D::ClipBelow(Transform& at, const Rect& clip) {
  // A walk without lists: masks run every frame and must not allocate.
  SceneObject* object = at.GetSceneObject();
  if (!object || !object->IsActiveInHierarchy()) return;
  if (auto* graphic = object->GetComponent<MaskableGraphic>(); graphic && graphic->GetMaskable()) {
    graphic->SetClipRect(clip, true);
    graphic->Cull(clip, true);
  }
  const int children = at.ChildCount();
  for (int i = 0; i < children; ++i) {
    Transform* child = at.GetChild(i);
    // A nearer mask below this one clips its own graphics (there is none when this is the only
    // mask).
    if (_enabledCount > 1) {
      const SceneObject* below = child->GetSceneObject();
      auto* nested = below ? below->GetComponent<RectMask2D>() : nullptr;
      if (nested && nested != this && nested->IsActive()) continue;
    }
    ClipBelow(*child, clip);
  }
}

void RectMask2D::LateUpdate() { PerformClipping(); }

void RectMask2D::PerformAllClipping() {
  auto& masks = EnabledMasks();
  // Clipping may enable or disable masks (through the graphics' callbacks): walk by index.
  for (size_t i = 0; i < masks.size(); ++i) {
    if (RectMask2D* mask = masks[i].Get(); mask && mask->IsActive()) mask->PerformClipping();
  }
}

void RectMask2D::OnEnable() {
  ++_enabledCount;
  EnabledMasks().emplace_back(this);
  UIBehaviour::OnEnable();
}

void RectMask2D::OnDisable() {
  --_enabledCount;
  std::erase_if(EnabledMasks(),
                [this](const Weak<RectMask2D>& m) { return !m || m.Get() == this; });
  if (const SceneObject* object = GetSceneObject()) {
    for (MaskableGraphic* graphic : object->GetComponentsInChildren<MaskableGraphic>()) {
      graphic->SetClipRect({}, false);
      graphic->Cull({}, false);
    }
  }
  UIBehaviour::OnDisable();
}

}  // namespace velk
