/*
 * Draws a sprite as a four-vertex quad that is rebuilt lazily. Setters only mark the renderer
 * dirty, and the next request for the draw mesh regenerates geometry, UVs, colors and the texture
 * override together.
 */
#include "engine/gfx/sprite_renderer.h"

#include "engine/base/error.h"

namespace velk {

Sprite::Sprite(Texture* texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : _texture(texture), _rect(rect), _pivot(pivot), _pixelsPerUnit(pixelsPerUnit) {
  // The negated test also rejects NaN, which `<= 0` would let through.
  if (!(pixelsPerUnit > 0.0f)) throw ArgumentError("pixels per unit must be above 0");
}

SpriteRenderer::SpriteRenderer() : _mesh(MakeRef<Mesh>()) {
  static Ref<Material> material;
  // Created by the first renderer and shared by later ones, so per-sprite data must stay out of
  // it.
  if (!material) material = MakeRef<Material>(Shader::Find("Velk/Sprite"));
  SetSharedMaterial(material.Get());
  SetShadowCastingMode(ShadowCastingMode::Off);
}

void SpriteRenderer::SetSprite(Sprite* sprite) {
  _sprite = Ref<Sprite>(sprite);
  _dirty = true;
}

void SpriteRenderer::SetColor(Color color) {
  _color = color;
  _dirty = true;
}

void SpriteRenderer::SetFlipX(bool flip) {
  _flipX = flip;
  _dirty = true;
}

void SpriteRenderer::SetFlipY(bool flip) {
  _flipY = flip;
  _dirty = true;
}

void SpriteRenderer::Rebuild() {
  // Cleared before the early return, so a renderer without a sprite does not rebuild on every
  // request.
  _dirty = false;
  _mesh->Clear();
  Sprite* sprite = _sprite.Get();
  if (!sprite) return;
  Vector2 size = sprite->Size();
  Vector2 pivot = sprite->GetPivot();
  float x0 = -pivot.x * size.x;
  float y0 = -pivot.y * size.y;
  float x1 = x0 + size.x;
  float y1 = y0 + size.y;
  // Swapping after the pivot offset mirrors the image in place: width 4 with pivot 0.25 spans -1
  // to 3 either way.
  if (_flipX) std::swap(x0, x1);
  if (_flipY) std::swap(y0, y1);
  Texture* texture = sprite->GetTexture();
  float tw = texture ? static_cast<float>(texture->Width()) : 1.0f;
  float th = texture ? static_cast<float>(texture->Height()) : 1.0f;
  Rect r = sprite->GetRect();
  // The rect is in texels: x 32 and width 64 in a 128-wide texture give 0.25 to 0.75.
  float u0 = r.x / tw;
  float v0 = r.y / th;
  float u1 = (r.x + r.width) / tw;
  float v1 = (r.y + r.height) / th;
  const Vector3 vertices[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  const Vector2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  const Color colors[4] = {_color, _color, _color, _color};
  const int indices[6] = {0, 2, 1, 0, 3, 2};
  _mesh->SetVertices(vertices);
  _mesh->SetUVs(0, uvs);
  _mesh->SetColors(colors);
  _mesh->SetTriangles(indices);
  auto block = MakeRef<MaterialPropertyBlock>();
  // Fetched first so that other overrides survive the texture change.
  GetPropertyBlock(*block);
  block->SetTexture("_MainTex", texture);
  SetPropertyBlock(block.Get());
}

Mesh* SpriteRenderer::GetDrawMesh() {
  if (_dirty) Rebuild();
  return _mesh->VertexCount() > 0 ? _mesh.Get() : nullptr;
}

}  // namespace velk
