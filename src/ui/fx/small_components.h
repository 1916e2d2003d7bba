// Small components that editor-built screens carry: a vertical colour gradient for text, a clip
// player, a 3D-model preview rendered into a texture, a grid that centres its columns, invisible
// hit areas, a panel's title marker, and click and drag reporters that turn pointer events into
// script events. Each is a component of its UI element; main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "assets/system/asset_reference.h"
#include "engine/anim/animation_clip.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/ui/event_data.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/mesh_modifier.h"

namespace velk {
class Animation;
class Camera;
class RawImage;
class RenderTexture;
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::UI {

/// Colours a graphic's mesh from `bottomColor` at its lowest vertex to `topColor` at its highest.
class VELK_REFLECT UFontGradient : public velk::BaseMeshEffect {
 public:
  VELK_NATIVE void ModifyMesh(velk::VertexHelper& mesh) override;

  VELK_FIELD velk::Color32 topColor{255, 255, 255, 255};
  VELK_FIELD velk::Color32 bottomColor{0, 0, 0, 255};
  VELK_FIELD bool useGraphicAlpha = true;
};

/// Plays one animation clip loaded by path on the object's clip player.
class VELK_REFLECT UAnimationPlayer : public velk::Component {
 public:
  ~UAnimationPlayer() override;

  /// Loads and plays the clip; the same path plays again without loading when it has ended.
  void PlayAnimation(const std::string& clipPath);
  void Stop();

 protected:
  void OnDestroy() override;

 private:
  void OnClipLoaded(velk::Object* loaded);
  void Release();
  velk::Animation* Player();

  velk::Ref<Velk::Res::AssetReference> _reference;
  velk::Weak<velk::Animation> _ani;
  velk::Ref<velk::AnimationClip> _clip;
  std::string _curAniPath;
  bool _isDestroy = false;
};

/// Renders models put under `modelRoot` with the object's camera into a texture that a raw image
/// shows. Owns the texture from creation to destruction.
class VELK_REFLECT URenderModel : public velk::Component {
 public:
  VELK_NATIVE static constexpr int kTextureSize = 512;

  /// A copy of `source` under `modelRoot`, posed locally (Euler degrees, uniform scale), shown by
  /// `image`. The caller owns the copy.
  velk::SceneObject* Show3dModelWithRawImage(velk::SceneObject* source, velk::RawImage* image,
                                             velk::Vector3 pos, velk::Vector3 rotation,
                                             float scale);
  velk::RenderTexture* GetRenderTexture() const { return _renderTexture.Get(); }

  VELK_FIELD velk::Weak<velk::Transform> modelRoot;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  velk::Weak<velk::Camera> renderCamera;
  velk::Ref<velk::RenderTexture> _renderTexture;
};

/// A grid whose columns can be centred by its left padding.
class VELK_REFLECT UGridLayoutGroup : public velk::GridLayoutGroup {
 public:
  VELK_NATIVE void SetLayoutHorizontal() override;

  VELK_FIELD bool childCenter = false;
};

/// How an underline is drawn; carried as data for the screens.
struct VELK_REFLECT UnderlineProperty {
  VELK_FIELD velk::Color _color;
  VELK_FIELD velk::Vector3 _position;
  VELK_FIELD float _width = 0.0f;
  VELK_FIELD float _height = 0.0f;
  VELK_FIELD velk::Vector2 _privot;
};

/// A tap on the mini-map.
class VELK_REFLECT MiniMapUIClick : public velk::Component, public velk::PointerClickHandler {
 public:
  VELK_NATIVE void OnPointerClick(velk::PointerEventData& eventData) override;
};

/// Drags across the mini-map: every move in thousandths of a pixel, and the end.
class VELK_REFLECT MiniMapViewControl : public velk::Component,
                                        public velk::DragHandler,
                                        public velk::EndDragHandler {
 public:
  VELK_NATIVE void OnDrag(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnEndDrag(velk::PointerEventData& eventData) override;
};

class VELK_REFLECT UButtonTap : public velk::Component, public velk::PointerClickHandler {
 public:
  VELK_NATIVE void OnPointerClick(velk::PointerEventData& eventData) override;
};

/// An invisible area that takes pointer hits: its mesh is always empty.
class VELK_REFLECT UBtnAreaGraphic : public velk::Graphic {
 protected:
  void OnPopulateMesh(velk::VertexHelper& mesh) override;
};

/// The same, which also never asks for a mesh or material rebuild.
class VELK_REFLECT UEmptyGraph : public velk::Graphic {
 public:
  VELK_NATIVE void SetAllDirty() override {}
  VELK_NATIVE void SetVerticesDirty() override {}
  VELK_NATIVE void SetMaterialDirty() override {}

 protected:
  void OnPopulateMesh(velk::VertexHelper& mesh) override;
};

/// Registers its node as the title bar of the panel it sits in.
class VELK_REFLECT UIPanelTitle : public velk::Component {
 protected:
  void OnCreate() override;
};

}  // namespace Velk::UI
