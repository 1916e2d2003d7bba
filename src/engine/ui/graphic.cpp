/*
 * Keeps the mesh, material and tint of a drawable UI element and decides whether a screen point
 * hits it. Setters only mark what changed and register the graphic with CanvasUpdateRegistry;
 * Rebuild then does the work once, in the PreRender stage. Tint changes skip the rebuild and only
 * raise _batchVersion, which also goes up with each new mesh or material. MaskableGraphic adds a
 * clip rectangle that limits both drawing and hits.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/base/clock.h"
#include "engine/gfx/material.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/math/matrix4x4.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/rect_transform.h"

namespace velk {

namespace {

// Shader names are matched exactly.
constexpr const char* kDefaultShader = "Velk/UI";

}  // namespace

Graphic::Graphic() = default;

Graphic::~Graphic() = default;

Material* Graphic::DefaultGraphicMaterial() {
  static Ref<Material> material;
  // One material is shared by all graphics without their own. If the shader is not found, nothing
  // is stored, so the next call looks again; callers get null until then.
  if (!material) {
    Shader* shader = Shader::Find(kDefaultShader);
    if (!shader) return nullptr;
    material = MakeRef<Material>(shader);
  }
  return material.Get();
}

void Graphic::SetColor(Color color) {
  if (color == _color) return;
  _color = color;
  // The color is written into the vertices by OnPopulateMesh, so a change needs a new mesh, unlike
  // SetTint.
  SetVerticesDirty();
}

Material* Graphic::GetMaterial() const {
  return _material ? _material.Get() : DefaultGraphicMaterial();
}

void Graphic::SetMaterial(Material* material) {
  if (material == _material.Get()) return;
  _material = Ref<Material>(material);
  SetMaterialDirty();
}

Material* Graphic::GetMaterialForRendering() { return GetModifiedMaterial(GetMaterial()); }

Texture* Graphic::GetMainTexture() const { return Texture::White(); }

void Graphic::SetAllDirty() {
  SetLayoutDirty();
  SetVerticesDirty();
  SetMaterialDirty();
}

void Graphic::SetVerticesDirty() {
  // The flag is set even while inactive, but registering waits: OnEnable marks everything dirty
  // again.
  _verticesDirty = true;
  if (IsActive()) CanvasUpdateRegistry::RegisterForGraphicRebuild(*this);
  _onDirtyVertices();
}

void Graphic::SetMaterialDirty() {
  _materialDirty = true;
  if (IsActive()) CanvasUpdateRegistry::RegisterForGraphicRebuild(*this);
}

void Graphic::SetLayoutDirty() {
  // Keeps no flag, so a request made while inactive is dropped; SetAllDirty in OnEnable makes up
  // for it.
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform());
}

void Graphic::Rebuild(CanvasUpdate stage) {
  if (stage != CanvasUpdate::PreRender) return;
  // The two flags are separate, so a material change alone leaves the mesh as it is.
  if (_verticesDirty) {
    UpdateGeometry();
    _verticesDirty = false;
  }
  if (_materialDirty) {
    UpdateMaterial();
    _materialDirty = false;
  }
}

Rect Graphic::GetPixelAdjustedRect() const {
  const RectTransform* rect = GetRectTransform();
  return rect ? rect->GetRect() : Rect{};
}

void Graphic::OnPopulateMesh(VertexHelper& mesh) {
  // The same _mesh is passed in on each rebuild; without this the quads would pile up.
  mesh.Clear();
  const Rect r = GetPixelAdjustedRect();
  const Color32 color(_color);
  // Bottom left, top left, top right, bottom right, with texture coordinates from (0, 0) to (1, 1)
  // in step.
  const UIVertex corners[4] = {
      {{r.XMin(), r.YMin(), 0.0f}, color, {0.0f, 0.0f, 0.0f, 0.0f}, {}},
      {{r.XMin(), r.YMax(), 0.0f}, color, {0.0f, 1.0f, 0.0f, 0.0f}, {}},
      {{r.XMax(), r.YMax(), 0.0f}, color, {1.0f, 1.0f, 0.0f, 0.0f}, {}},
      {{r.XMax(), r.YMin(), 0.0f}, color, {1.0f, 0.0f, 0.0f, 0.0f}, {}},
  };
  mesh.AddQuad(corners);
}

void Graphic::UpdateGeometry() {
  OnPopulateMesh(_mesh);
  if (SceneObject* object = GetSceneObject()) {
    // Modifiers run in component order, each on the result of the one before. MeshModifier is cast
    // to Component to learn whether it is enabled; one that is no component is skipped.
    for (MeshModifier* modifier : object->GetComponents<MeshModifier>()) {
      auto* component = dynamic_cast<Component*>(modifier);
      if (component && component->IsActiveAndEnabled()) modifier->ModifyMesh(_mesh);
    }
  }
  ++_meshRebuilds;
  ++_batchVersion;
}

void Graphic::UpdateMaterial() { ++_batchVersion; }

Canvas* Graphic::GetCanvas() const {
  Canvas* top = nullptr;
  // The walk does not stop at the first canvas, so a graphic in a nested canvas gets the outermost
  // one.
  for (const Transform* at = GetTransform(); at; at = at->GetParent()) {
    const SceneObject* object = at->GetSceneObject();
    if (Canvas* canvas = object ? object->GetComponent<Canvas>() : nullptr) top = canvas;
  }
  return top;
}

void Graphic::OnEnable() {
  UIBehaviour::OnEnable();
  SetAllDirty();
}

void Graphic::OnDisable() {
  // Leaves the registry first, so that a disabled graphic is not rebuilt. OnDestroy does the same.
  CanvasUpdateRegistry::Unregister(*this);
  UIBehaviour::OnDisable();
}

void Graphic::OnDestroy() {
  CanvasUpdateRegistry::Unregister(*this);
  UIBehaviour::OnDestroy();
}

void Graphic::OnRectTransformDimensionsChange() { SetVerticesDirty(); }

Vector2 Graphic::ScreenToLocal(Vector2 screenPoint) const {
  const Transform* transform = GetTransform();
  if (!transform) return screenPoint;
  // Outside world space, screen pixels are used directly as world coordinates at z = 0.
  Vector3 point{screenPoint.x, screenPoint.y, 0.0f};
  // A world-space canvas is seen through its camera: the point is where the ray meets the plane.
  if (const Canvas* canvas = GetCanvas();
      canvas && canvas->GetRenderMode() == RenderMode::WorldSpace) {
    // With no point on the plane, the result lies so far out that Raycast's rectangle test fails.
    if (!canvas->ScreenToWorldPlane(screenPoint, *transform, point)) return {1e30f, 1e30f};
  }
  const Vector3 local = transform->InverseTransformPoint(point);
  return {local.x, local.y};
}

bool Graphic::Raycast(Vector2 screenPoint) const {
  if (!IsActive() || !_raycastTarget) return false;
  const RectTransform* rect = GetRectTransform();
  if (!rect) return false;
  const Rect r = rect->GetRect();
  const Vector2 p = ScreenToLocal(screenPoint);
  // Padding is left, bottom, right, top, and shrinks the area when positive. A rectangle from 0 to
  // 100 with x = 10 and z = 20 takes hits from 10 to 80, edges included; negative values enlarge
  // it.
  return p.x >= r.XMin() + _raycastPadding.x && p.x <= r.XMax() - _raycastPadding.z &&
         p.y >= r.YMin() + _raycastPadding.y && p.y <= r.YMax() - _raycastPadding.w;
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha,
                             bool useRgb) {
  if (!useRgb && !useAlpha) return;
  Color goal = target;
  // Channels that do not take part keep their current tint: fading only alpha to 0.5 from (1, 0,
  // 0, 1) aims at (1, 0, 0, 0.5).
  if (!useRgb) goal = {_tint.r, _tint.g, _tint.b, target.a};
  if (!useAlpha) goal.a = _tint.a;
  // Applies the goal at once and stops a running fade. It also keeps a zero duration away from the
  // division in Update.
  if (duration <= 0.0f) {
    _fade.active = false;
    SetTint(goal);
    return;
  }
  // Starts from the current tint, so a fade that replaces another goes on without a jump.
  _fade = {_tint, goal, duration, 0.0f, ignoreTimeScale, true};
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  CrossFadeColor({1.0f, 1.0f, 1.0f, alpha}, duration, ignoreTimeScale, true, false);
}

void Graphic::SetTint(Color tint) {
  if (tint == _tint) return;
  _tint = tint;
  ++_batchVersion;
}

void Graphic::Update() {
  if (!_fade.active) return;
  _fade.elapsed += _fade.ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime();
  // With a duration of 0.5, 0.1 seconds elapsed gives 0.2. The cap at 1 makes a late frame end at
  // the goal and not past it.
  const float t = std::min(_fade.elapsed / _fade.duration, 1.0f);
  if (t >= 1.0f) _fade.active = false;
  SetTint(Color::Lerp(_fade.from, _fade.to, t));
}

void MaskableGraphic::SetMaskable(bool maskable) {
  if (maskable == _maskable) return;
  _maskable = maskable;
  SetMaterialDirty();
}

void MaskableGraphic::SetClipRect(Rect clipRect, bool validRect) {
  if (validRect == _clipValid && clipRect == _clipRect) return;
  _clipRect = clipRect;
  _clipValid = validRect;
  SetMaterialDirty();
}

void MaskableGraphic::Cull(Rect clipRect, bool validRect) {
  bool culled = false;
  if (validRect) {
    const RectTransform* rect = GetRectTransform();
    if (rect) {
      const auto corners = rect->WorldCorners();
      // Corners 0 and 2 are opposite, which is enough for the bounds of an unrotated rectangle.
      const Rect bounds = Rect::MinMaxRect(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
      culled = !bounds.Overlaps(clipRect);
    }
  }
  // Without a valid clip rectangle or a RectTransform the graphic counts as visible. The mesh is
  // marked dirty only when visibility flips, not on each call.
  if (culled == _culled) return;
  _culled = culled;
  SetVerticesDirty();
}

bool MaskableGraphic::Raycast(Vector2 screenPoint) const {
  // Parts cut off by the clip take no hits, even inside the graphic's own rectangle. A graphic
  // that is not maskable ignores the clip.
  if (_maskable && _clipValid && !_clipRect.Contains(screenPoint)) return false;
  return Graphic::Raycast(screenPoint);
}

}  // namespace velk
