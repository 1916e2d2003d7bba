#include "ui/kit/u_graph_drawer.h"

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
  const int first = vh.VertexCount();
  const velk::Vector4 uv{0.5f, 0.5f, 0.5f, 0.0f};
  vh.AddVert(p1, color, uv);
  vh.AddVert(p2, color2, uv);
  vh.AddVert(p3, color3, uv);
  vh.AddTriangle(first, first + 1, first + 2);
}
