/*
 * Ties a UI image to a region of a shared atlas page and builds its mesh from that region. A
 * created, enabled image queues its default sprite's texture with `DynamicUpdateMgr`, while a path
 * is requested from the atlas directly; both routes answer through `OnGetImageCallBack`. `texName`
 * links the steps: it keys the queued action, names the atlas use to give back and decides whether
 * an answer is still wanted, so its old value must be dealt with before it changes. The mesh
 * methods then map sprite UVs into the UV rectangle that the answer set.
 */
#include "ui/kit/dynamic_image.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/ordered_map.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/texture.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vertex_helper.h"

namespace GFrame {
namespace {

constexpr float kFillEpsilon = 0.001f;

/// Every woken image, so that an atlas being dropped can reach the images showing it.
velk::OrderedSet<velk::Weak<DynamicImage>>& LiveImages() {
  static velk::OrderedSet<velk::Weak<DynamicImage>> images;
  return images;
}

// The lambda takes `unsigned char` because `std::tolower` is undefined for negative values, which
// bytes of non-ASCII names can be where `char` is signed.
std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

/// Adds a quad from `min` to `max` with the matching UVs.
void AddQuad(velk::VertexHelper& mesh, velk::Vector2 min, velk::Vector2 max, velk::Vector2 uvMin,
             velk::Vector2 uvMax, velk::Color32 color) {
  // Taken before the vertices are added, so the triangles index this quad's own four: a second
  // quad starts at 4 and uses 4, 5, 6 and 6, 7, 4.
  const int start = mesh.VertexCount();
  mesh.AddVert({min.x, min.y, 0.0f}, color, {uvMin.x, uvMin.y, 0.0f, 0.0f});
  mesh.AddVert({min.x, max.y, 0.0f}, color, {uvMin.x, uvMax.y, 0.0f, 0.0f});
  mesh.AddVert({max.x, max.y, 0.0f}, color, {uvMax.x, uvMax.y, 0.0f, 0.0f});
  mesh.AddVert({max.x, min.y, 0.0f}, color, {uvMax.x, uvMin.y, 0.0f, 0.0f});
  mesh.AddTriangle(start, start + 1, start + 2);
  mesh.AddTriangle(start + 2, start + 3, start);
}

}  // namespace

void DynamicImage::OnCreate() {
  velk::RawImage::OnCreate();
  LiveImages().Add(velk::Weak<DynamicImage>(this));
  if (IsEnabled()) OnPreDoImage();
}

void DynamicImage::OnDestroy() {
  LiveImages().Remove(velk::Weak<DynamicImage>(this));
  // The queued closure captures this image, so it is taken off the queue before the image goes.
  // `TryInstance` allows for the queue being gone already.
  if (_action) {
    if (auto* queue = DynamicUpdateMgr::TryInstance()) queue->RemoveAction(texName, _action);
  }
  velk::RawImage::OnDestroy();
}

// Clearing `m_Atlas` lets the next `SetGroup` choose an atlas again, and clearing `texName` keeps
// a later request for the same picture from being skipped as already shown.
void DynamicImage::OnAtlasDropped(DynamicAtlas* atlas) {
  for (const auto& weak : LiveImages().Items()) {
    DynamicImage* image = weak.Get();
    if (!image || image->m_Atlas.Get() != atlas) continue;
    image->m_Atlas = nullptr;
    image->_action = nullptr;
    image->texName.clear();
    image->SetTexture(nullptr);
    image->SetAlphaSign(false);
  }
}

// Without a default sprite nothing is queued and the image waits for a path. The texture object
// itself is renamed to lower case, the same form `SetImage` gives to names taken from paths, so
// both routes use one spelling.
void DynamicImage::OnPreDoImage() {
  if (!defaultSprite) return;
  SetGroup(atlasGroup);
  velk::Texture* texture = defaultSprite->GetTexture();
  if (!texture) return;
  texture->SetName(Lowered(texture->GetName()));
  texName = texture->GetName();
  _action = velk::Delegate<void()>::Closure(this, [this] { SetImage(); });
  DynamicUpdateMgr::Instance()->AddAction(texName, _action);
}

// While the atlas lives, later calls change nothing, whatever group they pass. `m_Group` is set
// along with it because the callback divides by this page edge to get UVs.
void DynamicImage::SetGroup(DynamicAtlasGroup group) {
  if (m_Atlas) return;
  m_Group = static_cast<int32_t>(group);
  m_Atlas = DynamicAtlasMgr::Instance()->GetDynamicAtlas(group);
}

void DynamicImage::SetImage() {
  if (!m_Atlas) SetGroup(atlasGroup);
  velk::Texture* texture = defaultSprite ? defaultSprite->GetTexture() : nullptr;
  m_Atlas->SetTexture(texture, OnCallBackTexRect(this, &DynamicImage::OnGetImageCallBack));
}

void DynamicImage::SetImage(const std::string& path) {
  if (!m_Atlas) SetGroup(atlasGroup);
  if (path.empty() || (!texName.empty() && texName == path)) return;
  // A path without folders names its texture itself.
  const size_t slash = path.rfind('/');
  const std::string name = Lowered(slash == std::string::npos ? path : path.substr(slash + 1));
  DynamicAtlas* atlas = m_Atlas.Get();
  // A texture not yet in the atlas has to be loaded and copied first, so the image is hidden until
  // the answer comes; one already placed causes no such gap.
  if (!atlas->IsUsingTexture(name)) SetAlphaSign(false);
  // Must run while `texName` still holds the old name, since the queue finds the action by it.
  if (auto* queue = DynamicUpdateMgr::TryInstance()) queue->RemoveAction(texName, _action);
  // Set before the request, because the callback drops an answer whose name differs. The path
  // "Icons/Sword" gives "sword".
  texName = name;
  atlas->GetTeture(this, path, texName, OnCallBackTexRect(this, &DynamicImage::OnGetImageCallBack));
}

void DynamicImage::RemoveImage(bool clearRange) {
  if (DynamicAtlas* atlas = m_Atlas.Get(); atlas && !texName.empty()) {
    atlas->RemoveTexture(texName, clearRange);
  }
  // With the name empty, a second call does not give the same use back twice.
  texName.clear();
}

void DynamicImage::OnGetImageCallBack(velk::Texture* tex, velk::Rect rect, std::string name) {
  // An answer can arrive after the image has moved on to another texture; it must not replace the
  // newer picture.
  if (Lowered(name) != Lowered(texName)) return;
  SetAlphaSign(true);
  SetTexture(tex);
  const auto g = static_cast<float>(m_Group);
  // The inset of one texel on each side keeps sampling away from neighbours on the page. A region
  // at x 100, 64 wide, on a 1024 page gives x 101/1024 and width 62/1024.
  SetUVRect({(rect.x + 1.0f) / g, (rect.y + 1.0f) / g, (rect.width - 2.0f) / g,
             (rect.height - 2.0f) / g});
}

// Hides by making alpha negative and keeps its size, so 0.5 becomes -0.5 and returns to 0.5 when
// shown again.
void DynamicImage::SetAlphaSign(bool visible) {
  velk::Color color = GetColor();
  color.a = visible ? std::abs(color.a) : -std::abs(color.a);
  SetColor(color);
}

void DynamicImage::type(Type value) {
  if (m_Type == value) return;
  m_Type = value;
  SetVerticesDirty();
}

void DynamicImage::fillAmount(float value) {
  // Clamped before the comparison, so setting 1.5 on a full bar does not rebuild the mesh.
  value = std::clamp(value, 0.0f, 1.0f);
  if (m_FillAmount == value) return;
  m_FillAmount = value;
  SetVerticesDirty();
}

void DynamicImage::fillMethod(FillMethod value) {
  if (m_FillMethod == value) return;
  m_FillMethod = value;
  // An origin means a different edge under each method, so it goes back to 0; set the method
  // first, then the origin.
  m_FillOrigin = 0;
  SetVerticesDirty();
}

void DynamicImage::fillOrigin(int32_t value) {
  if (m_FillOrigin == value) return;
  m_FillOrigin = value;
  SetVerticesDirty();
}

bool DynamicImage::hasBorder() const {
  if (!defaultSprite) return false;
  const velk::Vector4 b = defaultSprite->GetBorder();
  return b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w > 0.0f;
}

velk::Vector4 DynamicImage::OuterUV() const {
  const velk::Texture* texture = defaultSprite ? defaultSprite->GetTexture() : nullptr;
  if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return {};
  const velk::Rect r = defaultSprite->GetRect();
  const auto w = static_cast<float>(texture->Width());
  const auto h = static_cast<float>(texture->Height());
  return {r.XMin() / w, r.YMin() / h, r.XMax() / w, r.YMax() / h};
}

// Border x, y, z and w are the left, bottom, right and top widths in texels. A sprite filling a
// texture 100 wide, with side borders of 10, gives 0.1 and 0.9 across.
velk::Vector4 DynamicImage::InnerUV() const {
  const velk::Texture* texture = defaultSprite ? defaultSprite->GetTexture() : nullptr;
  if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return {};
  const velk::Rect r = defaultSprite->GetRect();
  const velk::Vector4 b = defaultSprite->GetBorder();
  const auto w = static_cast<float>(texture->Width());
  const auto h = static_cast<float>(texture->Height());
  return {(r.XMin() + b.x) / w, (r.YMin() + b.y) / h, (r.XMax() - b.z) / w, (r.YMax() - b.w) / h};
}

// Scales each border pair by how far pixel adjustment changed the rectangle, then shrinks a pair
// that no longer fits, keeping its proportion: 30 and 10 in a width of 20 become 15 and 5. The
// zero checks avoid dividing by zero.
velk::Vector4 DynamicImage::AdjustedBorder(velk::Vector4 border, velk::Rect rect) const {
  const velk::Rect full = GetRectTransform() ? GetRectTransform()->GetRect() : rect;
  const auto fit = [](float& low, float& high, float size, float fullSize) {
    if (fullSize != 0.0f) {
      low *= size / fullSize;
      high *= size / fullSize;
    }
    if (low + high != 0.0f && size < low + high) {
      const float scale = size / (low + high);
      low *= scale;
      high *= scale;
    }
  };
  fit(border.x, border.z, rect.width, full.width);
  fit(border.y, border.w, rect.height, full.height);
  return border;
}

void DynamicImage::OnPopulateMesh(velk::VertexHelper& mesh) {
  switch (m_Type) {
    case Type::Simple:
      SimpleQuad(mesh);
      return;
    case Type::Sliced:
      // This check also guarantees a default sprite, which `SlicedGrid` dereferences without
      // testing.
      if (hasBorder()) {
        SlicedGrid(mesh);
      } else {
        SimpleQuad(mesh);
      }
      return;
    case Type::Tiled:
      mesh.Clear();
      velk::LogError("Type.Tiled类型自己实现");
      return;
    case Type::Filled:
      FilledQuad(mesh);
      return;
  }
}

void DynamicImage::SimpleQuad(velk::VertexHelper& mesh) const {
  mesh.Clear();
  if (!GetTexture()) return;
  const velk::Rect r = GetPixelAdjustedRect();
  const velk::Rect uv = GetUVRect();
  AddQuad(mesh, {r.XMin(), r.YMin()}, {r.XMax(), r.YMax()}, {uv.XMin(), uv.YMin()},
          {uv.XMax(), uv.YMax()}, velk::Color32(GetColor()));
}

void DynamicImage::SlicedGrid(velk::VertexHelper& mesh) const {
  const velk::Rect uv = GetUVRect();
  const auto map = [&uv](float u, float v) {
    return velk::Vector2{uv.x + std::clamp(u, 0.0f, 1.0f) * uv.width,
                         uv.y + std::clamp(v, 0.0f, 1.0f) * uv.height};
  };
  const velk::Vector4 outer = OuterUV();
  const velk::Vector4 inner = InnerUV();
  const velk::Rect r = GetPixelAdjustedRect();
  const velk::Vector4 b = AdjustedBorder(defaultSprite->GetBorder(), r);
  // The kit's sprites carry no padding.
  const velk::Vector2 positions[4] = {{r.x, r.y},
                                      {r.x + b.x, r.y + b.y},
                                      {r.x + r.width - b.z, r.y + r.height - b.w},
                                      {r.x + r.width, r.y + r.height}};
  const velk::Vector2 uvs[4] = {map(outer.x, outer.y), map(inner.x, inner.y), map(inner.z, inner.w),
                                map(outer.z, outer.w)};
  const velk::Color32 color(GetColor());
  mesh.Clear();
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 3; ++k) {
      // Cell (1, 1) is the middle; leaving it out draws only the frame of eight quads.
      if (!m_FillCenter && c == 1 && k == 1) continue;
      AddQuad(mesh, {positions[c].x, positions[k].y}, {positions[c + 1].x, positions[k + 1].y},
              {uvs[c].x, uvs[k].y}, {uvs[c + 1].x, uvs[k + 1].y}, color);
    }
  }
}

// Cuts the quad and its UVs by the same share, so the picture is cropped rather than squeezed. At
// 0.25, a horizontal bar from 0 to 200 covers 0 to 50 from the left, or 150 to 200 from the right.
void DynamicImage::FilledQuad(velk::VertexHelper& mesh) const {
  mesh.Clear();
  if (m_FillAmount < kFillEpsilon) return;
  const velk::Rect r = GetPixelAdjustedRect();
  velk::Vector4 v{r.XMin(), r.YMin(), r.XMax(), r.YMax()};
  velk::Vector4 o = OuterUV();
  // Origin 1 is the right or top edge; any other value fills from the left or bottom.
  const bool fromFar = m_FillOrigin == 1;
  if (m_FillMethod == FillMethod::Horizontal) {
    const float fill = (o.z - o.x) * m_FillAmount;
    if (fromFar) {
      v.x = v.z - (v.z - v.x) * m_FillAmount;
      o.x = o.z - fill;
    } else {
      v.z = v.x + (v.z - v.x) * m_FillAmount;
      o.z = o.x + fill;
    }
  } else {
    const float fill = (o.w - o.y) * m_FillAmount;
    if (fromFar) {
      v.y = v.w - (v.w - v.y) * m_FillAmount;
      o.y = o.w - fill;
    } else {
      v.w = v.y + (v.w - v.y) * m_FillAmount;
      o.w = o.y + fill;
    }
  }
  const velk::Rect uv = GetUVRect();
  const auto map = [&uv](float u, float t) {
    return velk::Vector2{uv.x + std::clamp(u, 0.0f, 1.0f) * uv.width,
                         uv.y + std::clamp(t, 0.0f, 1.0f) * uv.height};
  };
  AddQuad(mesh, {v.x, v.y}, {v.z, v.w}, map(o.x, o.y), map(o.z, o.w), velk::Color32(GetColor()));
}

}  // namespace GFrame
