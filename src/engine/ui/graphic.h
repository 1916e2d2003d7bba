// The base of everything the UI draws: a coloured mesh over its rectangle, with a material and a
// texture. A graphic rebuilds its mesh only when marked dirty, lets the mesh modifiers on its
// object change the result, and answers the event system's raycasts. `MaskableGraphic` adds
// clipping by rectangle masks. Owned by its scene object; the canvas above batches what it builds.
#pragma once

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/vertex_helper.h"

namespace velk {

class Canvas;
class Material;
class Sprite;
class Texture;

class VELK_REFLECT Graphic : public UIBehaviour, public CanvasElement {
 public:
  Graphic();
  ~Graphic() override;

  Color GetColor() const { return _color; }
  virtual void SetColor(Color color);
  bool GetRaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool target) { _raycastTarget = target; }
  /// Extra space around the rectangle that raycasts count: left, bottom, right, top (negative
  /// values widen it).
  Vector4 GetRaycastPadding() const { return _raycastPadding; }
  void SetRaycastPadding(Vector4 padding) { _raycastPadding = padding; }

  /// The set material, or the shared default UI material.
  virtual Material* GetMaterial() const;
  virtual void SetMaterial(Material* material);
  /// What the canvas draws with: the material as the mask hooks changed it.
  Material* GetMaterialForRendering();
  /// The texture the mesh samples; white by default.
  virtual Texture* GetMainTexture() const;
  static Material* DefaultGraphicMaterial();

  /// Marks mesh, material and layout for the next canvas update.
  virtual void SetAllDirty();
  virtual void SetVerticesDirty();
  virtual void SetMaterialDirty();
  virtual void SetLayoutDirty();
  bool IsVerticesDirty() const { return _verticesDirty; }
  bool IsMaterialDirty() const { return _materialDirty; }
  /// Called after the vertices were marked dirty.
  VELK_NATIVE MulticastDelegate<void()>& DirtyVerticesCallback() { return _onDirtyVertices; }

  /// The mesh of the last rebuild, after the modifiers.
  VELK_NATIVE const VertexHelper& Mesh() const { return _mesh; }
  /// How often the mesh was rebuilt; an unchanged graphic keeps its count.
  int MeshRebuildCount() const { return _meshRebuilds; }
  /// Rises whenever what the canvas draws of the graphic changes (mesh, material, tint); the
  /// canvas rebuilds its batches only when a version, a place or the set of graphics moved.
  VELK_NATIVE uint32_t BatchVersion() const { return _batchVersion; }
  /// The topmost canvas above the graphic (the one that draws it), or null.
  Canvas* GetCanvas() const;

  /// True when `screenPoint` falls on the graphic: inside its padded rectangle and, for
  /// subclasses, on its visible parts. The canvas is drawn in screen pixels.
  virtual bool Raycast(Vector2 screenPoint) const;
  /// Local point of a screen point on the rectangle's plane.
  Vector2 ScreenToLocal(Vector2 screenPoint) const;

  /// The tint that controls fade in (white by default); the canvas multiplies it into the
  /// graphic's colour when it draws, so tints never overwrite `GetColor`.
  Color GetTint() const { return _tint; }
  /// Fades the tint towards `target` over `duration` seconds (at once for 0).
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha,
                      bool useRgb = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  /// Sizes the rectangle to the texture's natural size, where the graphic has one.
  virtual void SetNativeSize() {}
  /// Shown in place of the graphic's own sprite by sprite-swap transitions (null: its own).
  /// Graphics without a sprite ignore it.
  virtual void SetOverrideSprite(Sprite* sprite) {}

  VELK_NATIVE void Rebuild(CanvasUpdate stage) override;
  VELK_NATIVE Component* ElementComponent() override { return this; }

 protected:
  /// Fills the mesh; the default is one quad over the rectangle in the graphic's colour.
  virtual void OnPopulateMesh(VertexHelper& mesh);
  /// Builds the mesh and runs the modifiers.
  virtual void UpdateGeometry();
  virtual void UpdateMaterial();
  /// The mask hook: what a mask makes of the material.
  virtual Material* GetModifiedMaterial(Material* base) { return base; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnRectTransformDimensionsChange() override;

  /// The rectangle with the pixel adjustment applied: the area the default mesh covers.
  Rect GetPixelAdjustedRect() const;

  VELK_FIELD Color _color{1.0f, 1.0f, 1.0f, 1.0f};
  VELK_FIELD bool _raycastTarget = true;
  VELK_FIELD Vector4 _raycastPadding;
  Ref<Material> _material;

 private:
  struct Fade {
    Color from;
    Color to;
    float duration = 0.0f;
    float elapsed = 0.0f;
    bool ignoreTimeScale = false;
    bool active = false;
  };

  VertexHelper _mesh;
  MulticastDelegate<void()> _onDirtyVertices;
  void SetTint(Color tint);

  Fade _fade;
  Color _tint{1.0f, 1.0f, 1.0f, 1.0f};
  int _meshRebuilds = 0;
  uint32_t _batchVersion = 0;
  bool _verticesDirty = true;
  bool _materialDirty = true;
};

/// A graphic that rectangle masks above it clip, and that a stencil mask can hide.
class VELK_REFLECT MaskableGraphic : public Graphic {
 public:
  bool GetMaskable() const { return _maskable; }
  void SetMaskable(bool maskable);
  /// Set by the rectangle mask above: the graphic draws only inside `clipRect` (canvas space).
  virtual void SetClipRect(Rect clipRect, bool validRect);
  /// Hides the graphic entirely when it lies outside every mask.
  virtual void Cull(Rect clipRect, bool validRect);
  bool IsClipped() const { return _clipValid; }
  Rect GetClipRect() const { return _clipRect; }
  bool IsCulled() const { return _culled; }
  bool Raycast(Vector2 screenPoint) const override;

 private:
  VELK_FIELD bool _maskable = true;
  Rect _clipRect;
  bool _clipValid = false;
  bool _culled = false;
};

}  // namespace velk
