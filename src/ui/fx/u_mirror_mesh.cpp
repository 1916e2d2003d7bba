/*
 * Rewrites a graphic's finished mesh so that a half or a quarter of a symmetric picture fills its
 * rectangle. ModifyMesh unrolls the indexed mesh into a plain list of triangles, hands the list to
 * the routine for the image's type and writes the result back. Simple and sliced images are
 * squeezed toward the rectangle's low side and then share Mirror, which appends the flipped
 * copies; tiled images keep their geometry and change texture coordinates only. The steps edit one
 * list in place, so squeezing has to come before mirroring.
 */
#include "ui/fx/u_mirror_mesh.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Velk::UI::Effects {

namespace {

// Compared with a squared length, so corners closer than about 0.00001 units, the square root of
// 1e-10, count as one point.
constexpr float kCoincident = 1e-10f;

bool Coincide(const velk::UIVertex& a, const velk::UIVertex& b) {
  return (a.position - b.position).SqrMagnitude() < kCoincident;
}

bool Degenerate(const std::vector<velk::UIVertex>& verts, size_t first) {
  const velk::UIVertex& a = verts[first];
  const velk::UIVertex& b = verts[first + 1];
  const velk::UIVertex& c = verts[first + 2];
  return Coincide(a, b) || Coincide(b, c) || Coincide(a, c);
}

/// Squeezes one coordinate of a sliced image: the border stays, the middle halves toward `min`,
/// and a border wider than half the rectangle stops at its centre.
float SqueezeSliced(float value, float min, float size, float border) {
  const float centre = min + size / 2.0f;
  if (border > size / 2.0f && value >= centre) return centre;
  if (value >= border) return (min + value) / 2.0f;
  return value;
}

}  // namespace

void UMirrorMesh::SetMirrorType(MirrorType type) {
  if (type == m_MirrorType) return;
  m_MirrorType = type;
  MarkGraphicDirty();
}

void UMirrorMesh::SetIsReversed(bool reversed) {
  if (reversed == m_IsReversed) return;
  m_IsReversed = reversed;
  MarkGraphicDirty();
}

velk::RectTransform* UMirrorMesh::GetRectTransform() {
  if (!m_RectTransform) m_RectTransform = dynamic_cast<velk::RectTransform*>(GetTransform());
  return m_RectTransform.Get();
}

void UMirrorMesh::SetNativeSize(float textureWidth, float textureHeight) {
  velk::Graphic* graphic = GetGraphic();
  velk::RectTransform* rect = GetRectTransform();
  if (!graphic || !rect) return;
  velk::Vector2 size{textureWidth, textureHeight};
  // For a texture of 100 by 60, a horizontal mirror gives 200 by 60, a vertical one 100 by 120 and
  // a quarter 200 by 120.
  if (m_MirrorType != MirrorType::Vertical) size.x *= 2.0f;
  if (m_MirrorType != MirrorType::Horizontal) size.y *= 2.0f;
  rect->SetSizeDelta(size);
  graphic->SetVerticesDirty();
}

void UMirrorMesh::ApplyGraphicMirrorStyle(int32_t style, velk::SceneObject* target) {
  if (!target) return;
  auto* mirror = target->GetComponent<UMirrorMesh>();
  if (style == 0) {
    if (mirror) mirror->Destroy();
    return;
  }
  // Other numbers leave an existing mirror as it is; without this test the cast below could make a
  // value that Mirror has no case for.
  if (style < 1 || style > 3) return;
  if (!mirror) mirror = target->AddComponent<UMirrorMesh>();
  mirror->SetMirrorType(static_cast<MirrorType>(style - 1));
}

void UMirrorMesh::ModifyMesh(velk::VertexHelper& vh) {
  if (!IsActive()) return;
  // The mesh as a triangle stream: three vertices a triangle.
  Verts verts;
  // Shared corners are written out once per triangle, so a quad of 4 vertices and 6 indices
  // becomes 6 entries, and a triangle can be moved or dropped without touching its neighbours.
  verts.reserve(vh.Indices().size());
  for (uint32_t index : vh.Indices())
    verts.push_back(vh.Vertices()[index]);
  velk::RectTransform* own = GetRectTransform();
  const velk::Rect rect = own ? own->GetRect() : velk::Rect();
  auto* image = dynamic_cast<velk::Image*>(GetGraphic());
  // A graphic that is not an image is handled as a simple picture.
  const velk::Image::Type type = image ? image->GetType() : velk::Image::Type::Simple;
  switch (type) {
    case velk::Image::Type::Simple:
      DrawSimple(verts, rect);
      break;
    case velk::Image::Type::Sliced:
      DrawSliced(verts, rect, *image);
      break;
    case velk::Image::Type::Tiled:
      DrawTiled(verts, rect, *image);
      break;
    case velk::Image::Type::Filled:
      velk::LogError("{}{}", kFilledError, GetName());
      // Leaves before Clear, so a filled image keeps the mesh it came with.
      return;
  }
  vh.Clear();
  for (size_t i = 0; i + 2 < verts.size(); i += 3) {
    const int first = vh.VertexCount();
    vh.AddVert(verts[i]);
    vh.AddVert(verts[i + 1]);
    vh.AddVert(verts[i + 2]);
    vh.AddTriangle(first, first + 1, first + 2);
  }
}

void UMirrorMesh::DrawSimple(Verts& verts, const velk::Rect& rect) const {
  const size_t count = verts.size();
  SimpleScale(verts, rect, count);
  Mirror(verts, rect, count);
}

void UMirrorMesh::SimpleScale(Verts& verts, const velk::Rect& rect, size_t count) const {
  const bool squeezeX = m_MirrorType != MirrorType::Vertical;
  const bool squeezeY = m_MirrorType != MirrorType::Horizontal;
  for (size_t i = 0; i < count; ++i) {
    velk::Vector3& p = verts[i].position;
    // Moves each point halfway to the left edge: with rect.x = -50 and a width of 100, the right
    // edge at 50 lands on the centre, 0, and the left edge stays at -50.
    if (squeezeX) p.x = (rect.x + p.x) / 2.0f;
    if (squeezeY) p.y = (rect.y + p.y) / 2.0f;
  }
}

void UMirrorMesh::Mirror(Verts& verts, const velk::Rect& rect, size_t count) const {
  switch (m_MirrorType) {
    case MirrorType::Horizontal:
      verts.reserve(count * 2);
      MirrorVerts(verts, rect, count, true, true);
      break;
    case MirrorType::Vertical:
      verts.reserve(count * 2);
      MirrorVerts(verts, rect, count, false, true);
      break;
    case MirrorType::Quarter:
      verts.reserve(count * 4);
      MirrorVerts(verts, rect, count, true, false);
      // The second pass copies both halves made so far, hence count * 2 and four times the source
      // in total. Neither pass allows reversing, so m_IsReversed has no effect on a quarter
      // mirror.
      MirrorVerts(verts, rect, count * 2, false, false);
      break;
  }
}

void UMirrorMesh::MirrorVerts(Verts& verts, const velk::Rect& rect, size_t count, bool horizontal,
                              bool canReverse) const {
  const float cx = rect.x + rect.width / 2.0f;
  const float cy = rect.y + rect.height / 2.0f;
  // Reversed mode flips both axes, which is a half turn about the centre. That keeps the winding,
  // so the vertices are read forwards; a flip on one axis needs the backward read.
  const bool turn = canReverse && m_IsReversed;
  for (size_t k = 0; k < count; ++k) {
    // Reading backwards keeps the copied triangles facing the same way once mirrored.
    velk::UIVertex copy = verts[turn ? k : count - 1 - k];
    if (turn || horizontal) copy.position.x = 2.0f * cx - copy.position.x;
    if (turn || !horizontal) copy.position.y = 2.0f * cy - copy.position.y;
    verts.push_back(copy);
  }
}

velk::Vector4 UMirrorMesh::GetAdjustedBorders(velk::Vector4 border, const velk::Rect& rect) {
  const float horizontal = border.x + border.z;
  if (horizontal != 0.0f && horizontal > rect.width) {
    // Both borders shrink by the same factor, which keeps their ratio: 30 and 50 in a width of 40
    // give 0.5, so 15 and 25.
    const float fit = rect.width / horizontal;
    border.x *= fit;
    border.z *= fit;
  }
  const float vertical = border.y + border.w;
  if (vertical != 0.0f && vertical > rect.height) {
    const float fit = rect.height / vertical;
    border.y *= fit;
    border.w *= fit;
  }
  return border;
}

void UMirrorMesh::SlicedScale(Verts& verts, const velk::Rect& rect, velk::Vector4 border) const {
  const bool squeezeX = m_MirrorType != MirrorType::Vertical;
  const bool squeezeY = m_MirrorType != MirrorType::Horizontal;
  for (velk::UIVertex& vertex : verts) {
    velk::Vector3& p = vertex.position;
    if (squeezeX) p.x = SqueezeSliced(p.x, rect.x, rect.width, border.x);
    if (squeezeY) p.y = SqueezeSliced(p.y, rect.y, rect.height, border.y);
  }
}

// Triangle order is not preserved: of four triangles with the second degenerate, the fourth moves
// into second place and three remain.
void UMirrorMesh::SliceExcludeVerts(std::vector<velk::UIVertex>& verts) {
  // Vertices that make no full triangle are cut off, so live stays a multiple of three.
  size_t live = verts.size() - verts.size() % 3;
  size_t at = 0;
  while (at < live) {
    if (!Degenerate(verts, at)) {
      at += 3;
      continue;
    }
    // The last live triangle takes its place, and the place is tested again.
    if (at + 3 < live) {
      for (size_t k = 0; k < 3; ++k)
        verts[at + k] = verts[live - 3 + k];
    }
    live -= 3;
  }
  verts.resize(live);
}

void UMirrorMesh::DrawSliced(Verts& verts, const velk::Rect& rect, const velk::Image& image) const {
  velk::Sprite* sprite = image.GetSprite();
  const velk::Vector4 spriteBorder = sprite ? sprite->GetBorder() : velk::Vector4();
  if (spriteBorder.SqrMagnitude() <= 0.0f) {
    DrawSimple(verts, rect);
    return;
  }
  const float perUnit = image.GetPixelsPerUnit();
  const velk::Vector4 border =
      GetAdjustedBorders(perUnit > 0.0f ? spriteBorder / perUnit : spriteBorder, rect);
  SlicedScale(verts, rect, border);
  // Squeezing can press vertices onto the same spot. The flattened triangles go before Mirror so
  // that they are not copied, and Mirror must get the size left after that.
  SliceExcludeVerts(verts);
  Mirror(verts, rect, verts.size());
}

void UMirrorMesh::DrawTiled(Verts& verts, const velk::Rect& rect, const velk::Image& image) const {
  velk::Sprite* sprite = image.GetSprite();
  velk::Texture* texture = sprite ? sprite->GetTexture() : nullptr;
  // Without a texture nothing is flipped, and ModifyMesh writes the triangles back unchanged.
  if (!texture || verts.size() < 3) return;
  const float perUnit = image.GetPixelsPerUnit();
  const velk::Rect spriteRect = sprite->GetRect();
  const float tileWidth = perUnit > 0.0f ? spriteRect.width / perUnit : spriteRect.width;
  const float tileHeight = perUnit > 0.0f ? spriteRect.height / perUnit : spriteRect.height;
  const velk::Vector4 border = sprite->GetBorder();
  const float w = static_cast<float>(texture->Width());
  const float h = static_cast<float>(texture->Height());
  const float uMin = (spriteRect.x + border.x) / w;
  const float vMin = (spriteRect.y + border.y) / h;
  const float uMax = (spriteRect.x + spriteRect.width - border.z) / w;
  const float vMax = (spriteRect.y + spriteRect.height - border.w) / h;
  const bool flipColumns = m_MirrorType != MirrorType::Vertical;
  const bool flipRows = m_MirrorType != MirrorType::Horizontal;
  for (size_t i = 0; i + 2 < verts.size(); i += 3) {
    velk::Vector2 low{verts[i].position.x, verts[i].position.y};
    velk::Vector2 high = low;
    for (size_t k = 1; k < 3; ++k) {
      low.x = std::min(low.x, verts[i + k].position.x);
      low.y = std::min(low.y, verts[i + k].position.y);
      high.x = std::max(high.x, verts[i + k].position.x);
      high.y = std::max(high.y, verts[i + k].position.y);
    }
    // Both triangles of a tile's quad span the same box, so this centre puts them in the same tile
    // and they flip together.
    const velk::Vector2 centre = (low + high) * 0.5f;
    // The remainder keeps the column's sign: columns left of the rectangle never flip.
    const bool flipU = flipColumns && tileWidth > 0.0f &&
                       static_cast<int>(std::floor((centre.x - rect.x) / tileWidth)) % 2 == 1;
    // Rows count from 0 at the bottom edge and odd ones flip: with rect.y = 0 and tiles 100 high,
    // a centre at 150 is in row 1 and flips, one at 250 is in row 2 and does not.
    const bool flipV = flipRows && tileHeight > 0.0f &&
                       static_cast<int>(std::floor((centre.y - rect.y) / tileHeight)) % 2 == 1;
    if (!flipU && !flipV) continue;
    for (size_t k = 0; k < 3; ++k) {
      velk::Vector4& uv = verts[i + k].uv0;
      // Swaps the ends of the range: between 0.25 and 0.75, a u of 0.3 becomes 0.7.
      if (flipU) uv.x = uMin + uMax - uv.x;
      if (flipV) uv.y = vMin + vMax - uv.y;
      uv.z = 0.0f;
      uv.w = 0.0f;
    }
  }
}

}  // namespace Velk::UI::Effects
