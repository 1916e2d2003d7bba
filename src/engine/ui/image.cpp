/*
 * Turns a sprite or a texture into the mesh of a UI rectangle. The setters store a value only when
 * it differs from the old one and then mark what has to be rebuilt; the vertices follow later,
 * when a rebuild calls `OnPopulateMesh`, which clears the mesh and passes it to the builder for
 * the current type. The builders share the active sprite, its window into the texture and the
 * pixels-per-unit ratio, and add quads or, for radial fills, a fan of triangles. An image without
 * an active sprite falls back to the base class's quad.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gfx/texture.h"
#include "engine/ui/rect_transform.h"

namespace velk {

namespace {

/// Tiled images stop adding tiles past this many vertices; the mesh would not fit its indices.
constexpr int kMaxTiledVertices = 65000;
constexpr float kDegrees = 3.14159265358979f / 180.0f;

/// A vertex at a fraction (u, v) of a rectangle, with the same fraction of a UV window.
UIVertex At(const Rect& r, const Vector4& uv, Vector2 f, Color32 color) {
  return {{r.x + f.x * r.width, r.y + f.y * r.height, 0.0f},
          color,
          {uv.x + f.x * (uv.z - uv.x), uv.y + f.y * (uv.w - uv.y), 0.0f, 0.0f},
          {}};
}

// Corners run bottom left, top left, top right, bottom right, and positions and texture
// coordinates must keep the same order, or the picture is twisted on the quad.
void AddRect(VertexHelper& mesh, Vector2 lo, Vector2 hi, Vector2 uvLo, Vector2 uvHi,
             Color32 color) {
  const UIVertex corners[4] = {
      {{lo.x, lo.y, 0.0f}, color, {uvLo.x, uvLo.y, 0.0f, 0.0f}, {}},
      {{lo.x, hi.y, 0.0f}, color, {uvLo.x, uvHi.y, 0.0f, 0.0f}, {}},
      {{hi.x, hi.y, 0.0f}, color, {uvHi.x, uvHi.y, 0.0f, 0.0f}, {}},
      {{hi.x, lo.y, 0.0f}, color, {uvHi.x, uvLo.y, 0.0f, 0.0f}, {}},
  };
  mesh.AddQuad(corners);
}

/// Where a ray from `c` at `degrees` leaves the unit square.
Vector2 RayToBoundary(Vector2 c, float degrees) {
  // The direction has length 1, so at least one axis passes the test below and `t` ends up finite.
  // The nearer of the two edges the ray heads for is where it leaves.
  const Vector2 d{std::cos(degrees * kDegrees), std::sin(degrees * kDegrees)};
  float t = INFINITY;
  for (int axis = 0; axis < 2; ++axis) {
    // A ray parallel to an axis never meets that axis's edges, and dividing by its tiny component
    // would give a huge or wrong distance.
    if (std::fabs(d[axis]) < 1e-6f) continue;
    const float edge = d[axis] > 0.0f ? 1.0f : 0.0f;
    t = std::min(t, (edge - c[axis]) / d[axis]);
  }
  // Rounding can put a start on the border slightly past it; the ray then stays where it is
  // instead of running backwards.
  return c + d * std::max(t, 0.0f);
}

}  // namespace

void Image::SetSprite(Sprite* sprite) {
  if (sprite == _sprite.Get()) return;
  _sprite = Ref<Sprite>(sprite);
  // Another sprite can bring another texture, mesh and preferred size, so material, vertices and
  // layout are all marked. While an override is set, the new sprite is stored but does not show.
  SetAllDirty();
}

void Image::SetOverrideSprite(Sprite* sprite) {
  if (sprite == _overrideSprite.Get()) return;
  _overrideSprite = Ref<Sprite>(sprite);
  SetAllDirty();
}

Sprite* Image::GetActiveSprite() const {
  return _overrideSprite ? _overrideSprite.Get() : _sprite.Get();
}

void Image::SetType(Type type) {
  if (type == _type) return;
  _type = type;
  SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method) {
  if (method == _fillMethod) return;
  _fillMethod = method;
  // The same number names a different side or corner under each method, so an old origin would not
  // carry over. Callers that want another origin must set it after the method.
  _fillOrigin = 0;
  SetVerticesDirty();
}

void Image::SetFillOrigin(FillOrigin origin) {
  if (origin == _fillOrigin) return;
  _fillOrigin = origin;
  SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
  // Clamping comes before the comparison: setting 1.5 on a full image counts as no change and
  // costs no rebuild.
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount == _fillAmount) return;
  _fillAmount = amount;
  SetVerticesDirty();
}

void Image::SetFillClockwise(bool clockwise) {
  if (clockwise == _fillClockwise) return;
  _fillClockwise = clockwise;
  SetVerticesDirty();
}

void Image::SetFillCenter(bool fill) {
  if (fill == _fillCenter) return;
  _fillCenter = fill;
  SetVerticesDirty();
}

void Image::SetPreserveAspect(bool preserve) {
  if (preserve == _preserveAspect) return;
  _preserveAspect = preserve;
  SetVerticesDirty();
}

void Image::SetPixelsPerUnitMultiplier(float multiplier) {
  // The multiplier ends up in a divisor, so it is kept above zero.
  multiplier = std::max(0.01f, multiplier);
  if (multiplier == _pixelsPerUnitMultiplier) return;
  _pixelsPerUnitMultiplier = multiplier;
  SetVerticesDirty();
}

float Image::GetPixelsPerUnit() const {
  // Canvas units are pixels at a scale of 1; a sprite made for 100 pixels a unit keeps 1:1.
  const Sprite* sprite = GetActiveSprite();
  // A sprite made for 200 pixels a unit gives 2, so 200 of its pixels cover 100 canvas units.
  const float spritePixels = sprite ? sprite->GetPixelsPerUnit() / 100.0f : 1.0f;
  return spritePixels * _pixelsPerUnitMultiplier;
}

Texture* Image::GetMainTexture() const {
  const Sprite* sprite = GetActiveSprite();
  if (sprite && sprite->GetTexture()) return sprite->GetTexture();
  return Graphic::GetMainTexture();
}

void Image::SetNativeSize() {
  const Sprite* sprite = GetActiveSprite();
  RectTransform* rect = GetRectTransform();
  if (!sprite || !rect) return;
  const float ppu = GetPixelsPerUnit();
  // With both anchors at one point the size delta is the size itself; with stretched anchors it
  // would be added to the span between them.
  rect->SetAnchorMax(rect->GetAnchorMin());
  rect->SetSizeDelta({sprite->GetRect().width / ppu, sprite->GetRect().height / ppu});
  SetAllDirty();
}

float Image::PreferredSize(int axis) const {
  const Sprite* sprite = GetActiveSprite();
  if (!sprite) return 0.0f;
  const float ppu = GetPixelsPerUnit();
  // These types can stretch or repeat their middle, so a layout is asked only for room for the two
  // borders on the axis. Borders of 10 and 20 pixels at a ratio of 1 ask for 30.
  if (_type == Type::Sliced || _type == Type::Tiled) {
    const Vector4 border = sprite->GetBorder();
    return (axis == 0 ? border.x + border.z : border.y + border.w) / ppu;
  }
  const Rect r = sprite->GetRect();
  return (axis == 0 ? r.width : r.height) / ppu;
}

Vector4 Image::OuterUV() const {
  const Sprite* sprite = GetActiveSprite();
  const Texture* texture = sprite ? sprite->GetTexture() : nullptr;
  // Without usable texture dimensions the division below has no meaning, so the whole range is
  // taken.
  if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return {0, 0, 1, 1};
  const Rect r = sprite->GetRect();
  const float w = float(texture->Width());
  const float h = float(texture->Height());
  // A sprite may be one part of a larger texture: pixels 64 to 128 of a texture 256 wide become
  // 0.25 to 0.5.
  return {r.XMin() / w, r.YMin() / h, r.XMax() / w, r.YMax() / h};
}

Rect Image::DrawingRect() const {
  Rect r = GetPixelAdjustedRect();
  const Sprite* sprite = GetActiveSprite();
  if (!_preserveAspect || !sprite || sprite->GetRect().height <= 0.0f || r.height <= 0.0f) {
    return r;
  }
  // Fit the sprite's aspect inside the rectangle, centred on the pivot's share of the slack.
  const float spriteAspect = sprite->GetRect().width / sprite->GetRect().height;
  const float rectAspect = r.width / r.height;
  const RectTransform* transform = GetRectTransform();
  const Vector2 pivot = transform ? transform->GetPivot() : Vector2{0.5f, 0.5f};
  // A sprite wider in proportion than the rectangle keeps the full width and loses height,
  // otherwise the reverse. A square sprite in a 200 by 100 rectangle becomes 100 wide, and a pivot
  // of 0.5 moves it right by half of the 100 left over.
  if (spriteAspect > rectAspect) {
    const float height = r.width / spriteAspect;
    r.y += (r.height - height) * pivot.y;
    r.height = height;
  } else {
    const float width = r.height * spriteAspect;
    r.x += (r.width - width) * pivot.x;
    r.width = width;
  }
  return r;
}

void Image::OnPopulateMesh(VertexHelper& mesh) {
  if (!GetActiveSprite()) {
    Graphic::OnPopulateMesh(mesh);
    return;
  }
  mesh.Clear();
  switch (_type) {
    case Type::Simple:
      SimpleMesh(mesh);
      break;
    case Type::Sliced:
      SlicedMesh(mesh);
      break;
    case Type::Tiled:
      TiledMesh(mesh);
      break;
    case Type::Filled:
      FilledMesh(mesh);
      break;
  }
}

void Image::SimpleMesh(VertexHelper& mesh) const {
  const Rect r = DrawingRect();
  const Vector4 uv = OuterUV();
  AddRect(mesh, {r.XMin(), r.YMin()}, {r.XMax(), r.YMax()}, {uv.x, uv.y}, {uv.z, uv.w},
          Color32(_color));
}

void Image::SlicedMesh(VertexHelper& mesh) const {
  const Sprite* sprite = GetActiveSprite();
  const Vector4 border = sprite->GetBorder();
  // With no borders the nine cells would collapse to the middle one, so the image is drawn as a
  // simple one, which also makes it follow the preserved aspect and ignore `_fillCenter`.
  if (border == Vector4{}) {
    SimpleMesh(mesh);
    return;
  }
  const Rect r = GetPixelAdjustedRect();
  const Vector4 uv = OuterUV();
  const Rect spriteRect = sprite->GetRect();
  const float ppu = GetPixelsPerUnit();
  // Borders in canvas units, shrunk together when the rectangle is smaller than both.
  Vector4 edge = border / ppu;
  // Borders of 20 and 40 in a width of 30 are scaled by 0.5 to 10 and 20, so they meet instead of
  // overlapping. The axes scale separately.
  const float scaleX = edge.x + edge.z > r.width && r.width > 0 ? r.width / (edge.x + edge.z) : 1;
  const float scaleY =
      edge.y + edge.w > r.height && r.height > 0 ? r.height / (edge.y + edge.w) : 1;
  edge = {edge.x * scaleX, edge.y * scaleY, edge.z * scaleX, edge.w * scaleY};
  // Texture units per sprite pixel. The texture cuts below use the unscaled `border`, so a shrunk
  // border still shows its whole part of the sprite.
  const float uvW = (uv.z - uv.x) / spriteRect.width;
  const float uvH = (uv.w - uv.y) / spriteRect.height;
  const float xs[4] = {r.XMin(), r.XMin() + edge.x, r.XMax() - edge.z, r.XMax()};
  const float ys[4] = {r.YMin(), r.YMin() + edge.y, r.YMax() - edge.w, r.YMax()};
  const float us[4] = {uv.x, uv.x + border.x * uvW, uv.z - border.z * uvW, uv.z};
  const float vs[4] = {uv.y, uv.y + border.y * uvH, uv.w - border.w * uvH, uv.w};
  const Color32 color(_color);
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 3; ++y) {
      if (!_fillCenter && x == 1 && y == 1) continue;
      // Shrunk or missing borders leave columns or rows without extent; they get no quad.
      if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) continue;
      AddRect(mesh, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]},
              color);
    }
  }
}

void Image::TiledMesh(VertexHelper& mesh) const {
  const Sprite* sprite = GetActiveSprite();
  const Rect r = GetPixelAdjustedRect();
  const Vector4 uv = OuterUV();
  const float ppu = GetPixelsPerUnit();
  const float tileW = sprite->GetRect().width / ppu;
  const float tileH = sprite->GetRect().height / ppu;
  // A tile without size would never move the loops forward.
  if (tileW <= 0.0f || tileH <= 0.0f) return;
  const Color32 color(_color);
  // The last tile on each axis is cut, and so is its window into the sprite.
  for (float y = r.YMin(); y < r.YMax(); y += tileH) {
    const float y2 = std::min(y + tileH, r.YMax());
    // A tile cut to a quarter of its height shows the bottom quarter of the sprite, so the pattern
    // keeps its scale.
    const float v2 = uv.y + (uv.w - uv.y) * (y2 - y) / tileH;
    for (float x = r.XMin(); x < r.XMax(); x += tileW) {
      // Checked before the four vertices are added, so the mesh never passes the limit; rows fill
      // from the bottom, and the tiles still to come are left out.
      if (mesh.VertexCount() + 4 > kMaxTiledVertices) return;
      const float x2 = std::min(x + tileW, r.XMax());
      const float u2 = uv.x + (uv.z - uv.x) * (x2 - x) / tileW;
      AddRect(mesh, {x, y}, {x2, y2}, {uv.x, uv.y}, {u2, v2}, color);
    }
  }
}

void Image::FilledMesh(VertexHelper& mesh) const {
  if (_fillAmount <= 0.0f) return;
  const Rect r = DrawingRect();
  const Vector4 uv = OuterUV();
  const Color32 color(_color);
  const float amount = _fillAmount;
  if (_fillMethod == FillMethod::Horizontal || _fillMethod == FillMethod::Vertical) {
    const int axis = _fillMethod == FillMethod::Horizontal ? 0 : 1;
    Vector2 lo{0, 0};
    Vector2 hi{1, 1};
    // Position and texture window are cut by the same fractions, so the fill uncovers the picture
    // instead of squeezing it. An amount of 0.25 from the far side covers 0.75 to 1.
    if (_fillOrigin == 1) {
      lo[axis] = 1.0f - amount;
    } else {
      hi[axis] = amount;
    }
    const UIVertex corners[4] = {At(r, uv, lo, color), At(r, uv, {lo.x, hi.y}, color),
                                 At(r, uv, hi, color), At(r, uv, {hi.x, lo.y}, color)};
    mesh.AddQuad(corners);
    return;
  }
  // Radial fills: a fan from the centre, an edge's middle or a corner, worked out in the unit
  // square of the rectangle so that the sweep follows its shape.
  Vector2 centre{0.5f, 0.5f};
  float start = 0.0f;
  float range = 360.0f;
  // Keeps the index within the four-entry tables below, whatever origin was set.
  const int origin = _fillOrigin & 3;
  const float sign = _fillClockwise ? 1.0f : -1.0f;
  if (_fillMethod == FillMethod::Radial360) {
    static constexpr float kStart[4] = {-90.0f, 180.0f, 90.0f, 0.0f};
    start = kStart[origin];
  } else if (_fillMethod == FillMethod::Radial180) {
    static constexpr Vector2 kCentre[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    static constexpr float kInward[4] = {90.0f, 0.0f, -90.0f, 180.0f};
    centre = kCentre[origin];
    // The fan opens to both sides of the inward direction, so it starts a quarter turn from it:
    // from the bottom, clockwise, it starts at 180 degrees and ends at 0.
    start = kInward[origin] + 90.0f * sign;
    range = 180.0f;
  } else {
    static constexpr Vector2 kCorner[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    static constexpr float kDiagonal[4] = {45.0f, -45.0f, -135.0f, 135.0f};
    centre = kCorner[origin];
    // The diagonal leads to the opposite corner of the unit square, so half a fill ends exactly
    // there in a rectangle of any shape.
    start = kDiagonal[origin] + 45.0f * sign;
    range = 90.0f;
  }
  const float sweep = range * amount;
  struct Stop {
    float along;
    Vector2 point;
  };
  // The outer points of the fan, ordered by degrees travelled from the start. Corners passed on
  // the way must be among them, or the triangles would cut across the rectangle's corners. A
  // clockwise quarter of a full circle from the top yields (0.5, 1), (1, 1) and (1, 0.5), which
  // makes two triangles.
  std::vector<Stop> stops{{0.0f, RayToBoundary(centre, start)}};
  static constexpr Vector2 kCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (Vector2 corner : kCorners) {
    const Vector2 d = corner - centre;
    // The corner the fan turns on has no direction from itself.
    if (d.SqrMagnitude() < 1e-8f) continue;
    const float angle = std::atan2(d.y, d.x) / kDegrees;
    // `fmod` keeps the sign, so negative results are moved up by a turn: from 90 degrees
    // clockwise, the corner at 135 gives -45 and then 315.
    float along = std::fmod(_fillClockwise ? start - angle : angle - start, 360.0f);
    if (along < 0.0f) along += 360.0f;
    // Corners at the very start or end are left out, since the first and last stops already stand
    // there.
    if (along > 1e-4f && along < sweep - 1e-4f) stops.push_back({along, corner});
  }
  // The start stays first and the end is added after sorting, so only the corners need ordering.
  std::sort(stops.begin() + 1, stops.end(),
            [](const Stop& a, const Stop& b) { return a.along < b.along; });
  stops.push_back({sweep, RayToBoundary(centre, start - sign * sweep)});
  const int hub = mesh.VertexCount();
  mesh.AddVert(At(r, uv, centre, color));
  for (const Stop& stop : stops)
    mesh.AddVert(At(r, uv, stop.point, color));
  for (int i = 0; i + 1 < int(stops.size()); ++i)
    mesh.AddTriangle(hub, hub + 1 + i, hub + 2 + i);
}

void RawImage::SetTexture(Texture* texture) {
  if (texture == _texture.Get()) return;
  _texture = Ref<Texture>(texture);
  // The quad does not depend on the texture, but the material does, as it draws with what
  // `GetMainTexture` returns.
  SetVerticesDirty();
  SetMaterialDirty();
}

void RawImage::SetUVRect(Rect uvRect) {
  if (uvRect == _uvRect) return;
  _uvRect = uvRect;
  SetVerticesDirty();
}

Texture* RawImage::GetMainTexture() const {
  return _texture ? _texture.Get() : Graphic::GetMainTexture();
}

void RawImage::SetNativeSize() {
  RectTransform* rect = GetRectTransform();
  const Texture* texture = _texture.Get();
  if (!rect || !texture) return;
  // As for a sprite, joined anchors make the size delta the real size. A texture 256 wide with
  // half of it shown gives a width of 128.
  rect->SetAnchorMax(rect->GetAnchorMin());
  rect->SetSizeDelta(
      {float(texture->Width()) * _uvRect.width, float(texture->Height()) * _uvRect.height});
}

void RawImage::OnPopulateMesh(VertexHelper& mesh) {
  mesh.Clear();
  const Rect r = GetPixelAdjustedRect();
  // The window goes to the corners unclamped, so coordinates outside 0 to 1 reach the texture as
  // they are.
  AddRect(mesh, {r.XMin(), r.YMin()}, {r.XMax(), r.YMax()}, {_uvRect.XMin(), _uvRect.YMin()},
          {_uvRect.XMax(), _uvRect.YMax()}, Color32(_color));
}

}  // namespace velk
