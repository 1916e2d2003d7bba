@shader VelkUI/LineChart
@queue Transparent
@tags RenderType=Transparent
@property _Color color 1 1 1 1
@property _MainTex texture white
@common
#include "velk.glsl"

@pass Default
@cull off
@zwrite off
@ztest always
@blend SrcAlpha OneMinusSrcAlpha
@vertex
uniform vec4 _Color;
out vec2 v_UV;
out vec4 v_Color;
void main() {
  v_UV = in_UV0;
  v_Color = _Color * in_Color;
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main() {
  // Bands carry v from 0 to 1 across their width: soften both edges. Fans sit at v 0.5.
  float across = abs(v_UV.y - 0.5) * 2.0;
  float edge = 1.0 - smoothstep(0.7, 1.0, across);
  o_Color = vec4(v_Color.rgb, v_Color.a * edge);
}
