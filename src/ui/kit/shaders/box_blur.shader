@shader VelkUI/BoxBlur
@property _MainTex texture white
@common
#include "velk.glsl"

@pass Box
@cull off
@zwrite off
@ztest always
@vertex
out vec2 v_UV;
void main() {
  v_UV = in_UV0;
  gl_Position = vec4(in_Position.xy, 0.0, 1.0);
}
@fragment
uniform sampler2D _MainTex;
// Offset of the outer taps, in texels: x for a horizontal pass, y for a vertical one.
uniform vec4 _Radius;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  vec2 step = _Radius.xy * (1.0 / vec2(textureSize(_MainTex, 0)));
  vec4 sum = vec4(0.0);
  for (int i = -2; i <= 2; ++i) sum += texture(_MainTex, v_UV + step * (float(i) * 0.5));
  o_Color = sum / 5.0;
}
