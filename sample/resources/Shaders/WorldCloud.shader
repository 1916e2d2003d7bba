@shader Velk/World/Cloud
@queue Transparent
@tags RenderType=Transparent
@keywords _NIGHT_PARAM
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _MainTex_ST vector 1 1 0 0
@property _Alpha float 1
@common
#include "velk.glsl"

// A soft cloud sprite: one shape of the cloud picture (picked by the texture scale and offset),
// faded by its alpha, unlit but tinted by the main light so that clouds dim at night.

@pass Forward
@tags LightMode=Forward
@cull off
@zwrite off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
uniform vec4 _MainTex_ST;
out vec2 v_UV;
out vec4 v_Color;
void main() {
  v_UV = in_UV0 * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Color = in_Color;
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Alpha;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main() {
  vec4 shape = texture(_MainTex, v_UV) * _Color * v_Color;
  vec3 tint = 0.55 + 0.45 * clamp(velk_MainLightColor.rgb, 0.0, 1.0);
#ifdef _NIGHT_PARAM
  tint *= vec3(0.45, 0.5, 0.7);
#endif
  o_Color = vec4(shape.rgb * tint, shape.a * clamp(_Alpha, 0.0, 1.0));
}
