@shader Velk/World/MapArea
@queue Transparent
@tags RenderType=Transparent
@instancing
@property _MainColor color 1 1 1 1
@property _Occupy float 0
@property _BorderWidth float 0.012
@common
#include "velk.glsl"

// One territory area of the big world, seen from high above: a thin pale border around every
// area, and over an occupied one a wash of its owner's colour with a bright border. Each area of
// the instanced draw carries its own colour and occupied value.

@pass Forward
@tags LightMode=Forward
@cull off
@zwrite off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
VELK_INSTANCED(vec4, _MainColor)
VELK_INSTANCED(float, _Occupy)
out vec2 v_UV;
out vec4 v_Color;
out float v_Occupy;
void main() {
  v_UV = in_UV0;
  v_Color = _MainColor;
  v_Occupy = _Occupy;
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform float _BorderWidth;
in vec2 v_UV;
in vec4 v_Color;
in float v_Occupy;
out vec4 o_Color;
void main() {
  vec2 edge = min(v_UV, 1.0 - v_UV);
  float fromEdge = min(edge.x, edge.y);
  float border = 1.0 - smoothstep(_BorderWidth * 0.5, _BorderWidth, fromEdge);
  float occupied = step(0.5, v_Occupy);
  vec3 color = mix(vec3(1.0), v_Color.rgb, occupied);
  float alpha = border * mix(0.3, 0.9, occupied) + (1.0 - border) * 0.28 * occupied;
  o_Color = vec4(color, alpha * v_Color.a);
}
