/*
 * Turns corners, bands and sectors into vertices and triangle indices added to the caller's
 * `VertexHelper`, with no state kept between calls. Discs go through `DrawSector`, which emits its
 * fan through the triangle overloads. New indices start after the vertices already there, so
 * several shapes can share one mesh.
 */
#include "ui/kit/u_graph_drawer.h"

#include <cmath>
#include <numbers>

velk::UIVertex UGraphDrawer::GetUIVertex(velk::Vector2 point, velk::Color color0) {
  velk::UIVertex vertex;
  vertex.position = {point.x, point.y, 0.0f};
  vertex.color = velk::Color32(color0);
  return vertex;
}

void UGraphDrawer::DrawQuad(velk::VertexHelper& vh, velk::Vector2 first, velk::Vector2 second,
                            velk::Vector2 third, velk::Vector2 four, velk::Color color0) {
  const velk::UIVertex corners[4] = {GetUIVertex(first, color0), GetUIVertex(second, color0),
                                     GetUIVertex(third, color0), GetUIVertex(four, color0)};
  vh.AddQuad(corners);
}

void UGraphDrawer::DrawTriangle(velk::VertexHelper& vh, velk::Vector3 p1, velk::Vector3 p2,
                                velk::Vector3 p3, velk::Color32 color) {
  DrawTriangle(vh, p1, p2, p3, color, color, color);
}

void UGraphDrawer::DrawTriangle(velk::VertexHelper& vh, velk::Vector3 p1, velk::Vector3 p2,
                                velk::Vector3 p3, velk::Color32 color, velk::Color32 color2,
                                velk::Color32 color3) {
  // Indices count from the start of the whole mesh, so the count is read before adding: with 4
  // vertices already there, the triangle is 4, 5, 6.
  const int first = vh.VertexCount();
  const velk::Vector4 uv{0.5f, 0.5f, 0.5f, 0.0f};
  vh.AddVert(p1, color, uv);
  vh.AddVert(p2, color2, uv);
  vh.AddVert(p3, color3, uv);
  vh.AddTriangle(first, first + 1, first + 2);
}

void UGraphDrawer::DrawQuad(velk::VertexHelper& vh, int32_t lineIndex, velk::Vector2 startPos,
                            velk::Vector2 endPos, velk::Color color0, float uv, float lineWidth) {
  const velk::Vector2 along = endPos - startPos;
  const float length = along.Magnitude();
  if (length <= 0.0f) return;
  // From (0, 0) to (10, 0) with a width of 2, `half` is 1 and `side` is (0, 1), giving corners (0,
  // 1), (10, 1), (10, -1) and (0, -1). For a band going left the second form flips the sign, so v
  // = 1 stays on the upper edge.
  const float half = lineWidth * 0.5f;
  // The band's normal, always pointing up.
  const velk::Vector2 side = along.x > 0.0f ? velk::Vector2(-along.y, along.x) * (half / length)
                                            : velk::Vector2(along.y, -along.x) * (half / length);
  // With `uv` 0.25, band 3 spans u from 0.75 to 1, so neighbouring bands meet at the same u.
  const float u0 = static_cast<float>(lineIndex) * uv;
  const float u1 = static_cast<float>(lineIndex + 1) * uv;
  velk::UIVertex corners[4] = {
      GetUIVertex(startPos + side, color0), GetUIVertex(endPos + side, color0),
      GetUIVertex(endPos - side, color0), GetUIVertex(startPos - side, color0)};
  corners[0].uv0 = {u0, 1.0f, 0.0f, 0.0f};
  corners[1].uv0 = {u1, 1.0f, 0.0f, 0.0f};
  corners[2].uv0 = {u1, 0.0f, 0.0f, 0.0f};
  corners[3].uv0 = {u0, 0.0f, 0.0f, 0.0f};
  const int first = vh.VertexCount();
  for (const velk::UIVertex& corner : corners)
    vh.AddVert(corner);
  vh.AddTriangle(first, first + 1, first + 2);
  vh.AddTriangle(first + 2, first + 3, first);
}

void UGraphDrawer::DrawCricle(velk::VertexHelper& vh, velk::Vector3 p, float radius,
                              velk::Color color, float smoothness) {
  DrawSector(vh, p, radius, color, 0.0f, 360.0f, smoothness);
}

void UGraphDrawer::DrawSector(velk::VertexHelper& vh, velk::Vector3 p, float radius,
                              velk::Color color, float startDegree, float toDegree,
                              float smoothness) {
  constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
  const float step = smoothness < 0.0f ? 2.0f : smoothness;
  // Takes the full circle's arc whatever sector is asked for: radius 10 and step 2 give 62.8 / 2,
  // cut to 31 steps, and a 90 degree sector gets the same 31, only narrower.
  const float quotient = radius * 2.0f * std::numbers::pi_v<float> / step;
  // A zero step or a negative radius ends here; the first gives infinity or NaN, which must not be
  // cast to int.
  if (!std::isfinite(quotient) || quotient < 0.0f) return;
  const int count = static_cast<int>(quotient);
  // A fan too small for one triangle has no step to take.
  if (count == 0) return;
  const float start = startDegree * kDegToRad;
  const float angleStep = (toDegree - startDegree) * kDegToRad / static_cast<float>(count);
  const velk::Color32 color32(color);
  // Starts on the first rim point, so the pass with i = 0 adds a triangle of no area; 31 steps
  // therefore add 32 triangles.
  velk::Vector3 previous{p.x + radius * std::cos(start), p.y + radius * std::sin(start), 0.0f};
  for (int i = 0; i <= count; ++i) {
    const float angle = start + static_cast<float>(i) * angleStep;
    const velk::Vector3 current{p.x + radius * std::cos(angle), p.y + radius * std::sin(angle),
                                0.0f};
    DrawTriangle(vh, p, previous, current, color32);
    previous = current;
  }
}
