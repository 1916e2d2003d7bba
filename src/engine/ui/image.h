// A sprite drawn over a rectangle: stretched (simple), nine-sliced with fixed borders, tiled at the
// sprite's size, or filled to a fraction along an axis or around a point (progress bars, cool-down
// wheels). The game's images derive from it and override `OnPopulateMesh`.
#pragma once

#include "engine/base/object.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace velk {

class VELK_REFLECT Image : public MaskableGraphic, public LayoutElementSource {
 public:
  enum class Type : uint8_t { Simple, Sliced, Tiled, Filled };
  enum class FillMethod : uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  /// Where a fill starts: for horizontal fills Left 0, Right 1; vertical Bottom 0, Top 1; radial
  /// fills Bottom 0, Left 1, Top 2, Right 3 (for 90-degree fills the corners bottom left, top
  /// left, top right, bottom right).
  using FillOrigin = int;

  Sprite* GetSprite() const { return _sprite.Get(); }
  void SetSprite(Sprite* sprite);
  /// Shown instead of the sprite while set (sprite-swap transitions use it).
  Sprite* GetOverrideSprite() const { return _overrideSprite.Get(); }
  void SetOverrideSprite(Sprite* sprite) override;
  /// The sprite that draws: the override, else the sprite.
  Sprite* GetActiveSprite() const;

  Type GetType() const { return _type; }
  void SetType(Type type);
  FillMethod GetFillMethod() const { return _fillMethod; }
  void SetFillMethod(FillMethod method);
  FillOrigin GetFillOrigin() const { return _fillOrigin; }
  void SetFillOrigin(FillOrigin origin);
  /// Clamped to [0, 1].
  float GetFillAmount() const { return _fillAmount; }
  void SetFillAmount(float amount);
  bool GetFillClockwise() const { return _fillClockwise; }
  void SetFillClockwise(bool clockwise);
  bool GetFillCenter() const { return _fillCenter; }
  void SetFillCenter(bool fill);
  bool GetPreserveAspect() const { return _preserveAspect; }
  void SetPreserveAspect(bool preserve);
  /// Scales the sprite's pixels per unit for slicing and tiling.
  float GetPixelsPerUnitMultiplier() const { return _pixelsPerUnitMultiplier; }
  void SetPixelsPerUnitMultiplier(float multiplier);
  /// Sprite pixels per canvas unit.
  float GetPixelsPerUnit() const;

  Texture* GetMainTexture() const override;
  /// The rectangle takes the sprite's size in canvas units.
  void SetNativeSize() override;

  /// A layout asks for the sprite's size; sliced and tiled images for their borders at least.
  float GetMinWidth() const override { return 0.0f; }
  float GetPreferredWidth() const override { return PreferredSize(0); }
  float GetMinHeight() const override { return 0.0f; }
  float GetPreferredHeight() const override { return PreferredSize(1); }

 protected:
  void OnPopulateMesh(VertexHelper& mesh) override;

  VELK_FIELD Ref<Sprite> _sprite;
  Ref<Sprite> _overrideSprite;
  VELK_FIELD Type _type = Type::Simple;
  VELK_FIELD FillMethod _fillMethod = FillMethod::Radial360;
  VELK_FIELD int _fillOrigin = 0;
  VELK_FIELD float _fillAmount = 1.0f;
  VELK_FIELD bool _fillClockwise = true;
  VELK_FIELD bool _fillCenter = true;
  VELK_FIELD bool _preserveAspect = false;
  VELK_FIELD float _pixelsPerUnitMultiplier = 1.0f;

 private:
  /// The sprite's texture coordinates: left, bottom, right, top; the whole texture without one.
  Vector4 OuterUV() const;
  float PreferredSize(int axis) const;
  Rect DrawingRect() const;
  void SimpleMesh(VertexHelper& mesh) const;
  void SlicedMesh(VertexHelper& mesh) const;
  void TiledMesh(VertexHelper& mesh) const;
  void FilledMesh(VertexHelper& mesh) const;
};

/// A texture drawn over a rectangle, with a movable window into it (`uvRect`).
class VELK_REFLECT RawImage : public MaskableGraphic {
 public:
  Texture* GetTexture() const { return _texture.Get(); }
  void SetTexture(Texture* texture);
  /// The part of the texture shown, in texture coordinates; values above 1 repeat it.
  Rect GetUVRect() const { return _uvRect; }
  void SetUVRect(Rect uvRect);

  Texture* GetMainTexture() const override;
  /// The rectangle takes the texture's size in pixels times the shown part.
  void SetNativeSize() override;

 protected:
  void OnPopulateMesh(VertexHelper& mesh) override;

  VELK_FIELD Ref<Texture> _texture;
  VELK_FIELD Rect _uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace velk
