@shader Test/CellQuad
@common
#include "velk.glsl"
@pass Forward
@tags LightMode=Forward
@cull off
@vertex
layout(std430, binding = 0) readonly buffer cells { uvec2 cellList[]; };
uniform vec4 gridSize;
void main() {
  uvec2 cell = cellList[gl_InstanceID];
  vec2 size = 2.0 / gridSize.xy;
  vec2 corner = vec2(cell) * size - 1.0;
  gl_Position = vec4(corner + (in_Position.xy + 0.5) * size, 0.0, 1.0);
}
@fragment
out vec4 o_Color;
void main() { o_Color = vec4(1.0, 1.0, 0.0, 1.0); }
