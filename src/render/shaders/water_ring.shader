@shader Velk/World/WaterRing
@queue Transparent
@tags RenderType=Transparent
@property _Foam float 1
@property _Width float 0.25
@common
#include "velk.glsl"

@pass Forward
@tags LightMode=Forward
@cull off
@zwrite off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
out vec2 v_Local;
void main() {
  // A ring on a quad or plane whose texture coordinates run 0..1 across it.
  v_Local = in_UV0 * 2.0 - 1.0;
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform float _Foam;
uniform float _Width;
in vec2 v_Local;
out vec4 o_Color;
void main() {
  float r = length(v_Local);
  float band = 1.0 - smoothstep(0.0, _Width, abs(r - (1.0 - _Width)));
  vec2 slope = r > 1e-4 ? v_Local / r * band * 0.5 : vec2(0.0);
  // Alpha carries the foam; the blend leaves the flat clear colour where no ring is.
  o_Color = vec4(vec3(0.5 + slope, 1.0), band * _Foam);
}
