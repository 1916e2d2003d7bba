@shader VelkUI/UI-ColorAdjustment
@property _MainTex texture white
@property _Brightness float 1
@property _Saturation float 1
@property _Contrast float 1
@common
#include "velk.glsl"

@pass Adjust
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
uniform float _Brightness;
uniform float _Saturation;
uniform float _Contrast;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  vec4 base = texture(_MainTex, v_UV);
  vec3 color = base.rgb * _Brightness;
  float luminance = dot(color, vec3(0.2125, 0.7154, 0.0721));
  color = mix(vec3(luminance), color, _Saturation);
  color = mix(vec3(0.5), color, _Contrast);
  o_Color = vec4(color, base.a);
}
