// Sprites: a rectangle of a texture with a pivot, drawn as a quad in the XY plane of its object.
#pragma once

#include <string>

#include "engine/gfx/renderer.h"
#include "engine/gfx/texture.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"

namespace velk {

class VELK_REFLECT Sprite : public Object {
 public:
  /// `rect` in pixels of the texture; `pivot` normalised within it (0.5, 0.5 is the centre).
  Sprite(Texture* texture, Rect rect, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
  static Ref<Sprite> Create(Texture* texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                            float pixelsPerUnit = 100.0f) {
    return MakeRef<Sprite>(texture, rect, pivot, pixelsPerUnit);
  }

  Texture* GetTexture() const { return _texture.Get(); }
  Rect GetRect() const { return _rect; }
  Vector2 GetPivot() const { return _pivot; }
  float GetPixelsPerUnit() const { return _pixelsPerUnit; }
  /// Size in world units.
  Vector2 Size() const { return {_rect.width / _pixelsPerUnit, _rect.height / _pixelsPerUnit}; }
  /// Pixels at the left, bottom, right and top that a sliced UI image keeps unstretched.
  Vector4 GetBorder() const { return _border; }
  void SetBorder(Vector4 border) { _border = border; }
  /// The name it was packed or loaded under (an atlas's sprites carry theirs); empty when it
  /// has none.
  const std::string& GetName() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

 private:
  std::string _name;
  Ref<Texture> _texture;
  Rect _rect;
  Vector2 _pivot;
  float _pixelsPerUnit;
  Vector4 _border;
};

class VELK_REFLECT SpriteRenderer : public Renderer {
 public:
  SpriteRenderer();

  Sprite* GetSprite() const { return _sprite.Get(); }
  void SetSprite(Sprite* sprite);
  Color GetColor() const { return _color; }
  void SetColor(Color color);
  bool GetFlipX() const { return _flipX; }
  void SetFlipX(bool flip);
  bool GetFlipY() const { return _flipY; }
  void SetFlipY(bool flip);

  VELK_NATIVE Mesh* GetDrawMesh() override;

 private:
  void Rebuild();
  Ref<Sprite> _sprite;
  Ref<Mesh> _mesh;
  Color _color = Color::White();
  bool _flipX = false;
  bool _flipY = false;
  bool _dirty = true;
};

}  // namespace velk
