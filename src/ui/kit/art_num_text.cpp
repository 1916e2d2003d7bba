#include "ui/kit/art_num_text.h"

#include <cmath>

#include "engine/ui/rect_transform.h"
#include "engine/ui/vertex_helper.h"
#include "ui/kit/u_image.h"

namespace Velk::UI {
namespace {

constexpr float kNoSnapSqr = 1e-10f;
constexpr int kQuadCorners = 4;

}  // namespace

velk::Material* ArtNumText::GetMaterial() const {
  if (_material) return _material.Get();
  if (velk::Material* kit = UBuiltinMaterial::defaultBuiltinGraphicMaterial()) return kit;
  // Without the content's UI material the text still draws with its font's.
  return velk::TextLabel::GetMaterial();
}

void ArtNumText::FillGlyphs(velk::VertexHelper& mesh, const velk::TextLayoutResult& layout,
                            velk::Rect rect) {
  velk::TextLabel::FillGlyphs(mesh, layout, rect);
  const velk::RectTransform* own = GetRectTransform();
  if (!own) return;
  // The reference corner follows the alignment: right edge for right-aligned text, bottom edge
  // for bottom-aligned text. Snapped text keeps its glyphs where the snapping put them.
  const velk::Rect raw = own->GetRect();
  const bool right = GetAlignment() == velk::TextHorizontalAlignment::Right;
  const bool bottom = GetVerticalAlignment() == velk::TextVerticalAlignment::Bottom;
  const velk::Vector2 corner{right ? raw.XMax() : raw.XMin(), bottom ? raw.YMin() : raw.YMax()};
  const velk::Vector2 snapped{right ? rect.XMax() : rect.XMin(),
                              bottom ? rect.YMin() : rect.YMax()};
  if ((snapped - corner).SqrMagnitude() >= kNoSnapSqr) return;
  const float step = std::trunc(GetLineSpacing());
  std::vector<velk::UIVertex>& vertices = mesh.Vertices();
  for (size_t i = 0; i < vertices.size(); ++i) {
    // NOLINTNEXTLINE(bugprone-integer-division): the index of the vertex's quad
    const auto quad = static_cast<float>(i / kQuadCorners);
    vertices[i].position.x += (quad + 1.0f) * step;
  }
}

}  // namespace Velk::UI
