// Mesh building for the chart graphics: quads and triangles added to a UI mesh.
#pragma once

#include <cstdint>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/ui/vertex_helper.h"

class VELK_REFLECT UGraphDrawer {
 public:
  /// A vertex at `point` with the colour in bytes and nothing else.
  static velk::UIVertex GetUIVertex(velk::Vector2 point, velk::Color color0);
  /// Four corners, clockwise from the bottom left, as one quad.
  VELK_NATIVE static void DrawQuad(velk::VertexHelper& vh, velk::Vector2 first,
                                   velk::Vector2 second, velk::Vector2 third, velk::Vector2 four,
                                   velk::Color color0);
  /// A band `lineWidth` wide from `startPos` to `endPos`; u runs along a series of bands (the
  /// `lineIndex`-th spans `uv`), v across. A band of no length has no direction: not drawn.
  VELK_NATIVE static void DrawQuad(velk::VertexHelper& vh, int32_t lineIndex,
                                   velk::Vector2 startPos, velk::Vector2 endPos, velk::Color color0,
                                   float uv, float lineWidth);
  /// A full disc: `DrawSector` from 0 to 360 degrees.
  VELK_NATIVE static void DrawCricle(velk::VertexHelper& vh, velk::Vector3 p, float radius,
                                     velk::Color color, float smoothness);
  /// A fan around `p` from `startDegree` to `toDegree` (counter-clockwise positive), one triangle
  /// per `smoothness` units of a full circle's arc, plus an empty first one.
  VELK_NATIVE static void DrawSector(velk::VertexHelper& vh, velk::Vector3 p, float radius,
                                     velk::Color color, float startDegree, float toDegree,
                                     float smoothness);
  VELK_NATIVE static void DrawTriangle(velk::VertexHelper& vh, velk::Vector3 p1, velk::Vector3 p2,
                                       velk::Vector3 p3, velk::Color32 color);
  VELK_NATIVE static void DrawTriangle(velk::VertexHelper& vh, velk::Vector3 p1, velk::Vector3 p2,
                                       velk::Vector3 p3, velk::Color32 color, velk::Color32 color2,
                                       velk::Color32 color3);
};
