@shader VelkUI/PowerSlider
@queue Transparent
@tags RenderType=Transparent
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _UV vector 0 0 1 1
@property _Progress float 1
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
uniform sampler2D _MainTex;
uniform vec4 _UV;
uniform float _Progress;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main() {
  vec4 color = texture(_MainTex, v_UV) * v_Color;
  // Across the bar's own part of the atlas: filled up to the progress, a dim track beyond.
  float along = (v_UV.x - _UV.x) / max(_UV.z, 1e-5);
  float filled = step(along, clamp(_Progress, 0.0, 1.0));
  float luma = dot(color.rgb, vec3(0.299, 0.587, 0.114));
  vec3 track = vec3(luma * 0.35);
  o_Color = vec4(mix(track, color.rgb, filled), color.a * mix(0.6, 1.0, filled));
}
