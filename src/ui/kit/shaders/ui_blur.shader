@shader VelkUI/Blur
@property _MainTex texture white
@common
#include "velk.glsl"

// A separable Gaussian; "_Radius" is the offset of the outer taps in texels.
@pass Gaussian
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
uniform vec4 _Radius;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  const float weights[3] = float[3](0.4026, 0.2442, 0.0545);
  vec2 step = _Radius.xy * (1.0 / vec2(textureSize(_MainTex, 0))) * 0.5;
  vec4 sum = texture(_MainTex, v_UV) * weights[0];
  for (int i = 1; i < 3; ++i) {
    sum += texture(_MainTex, v_UV + step * float(i)) * weights[i];
    sum += texture(_MainTex, v_UV - step * float(i)) * weights[i];
  }
  o_Color = sum;
}
