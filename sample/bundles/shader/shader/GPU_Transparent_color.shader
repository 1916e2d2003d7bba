@shader Unlit/GPU_Transparent_color
@queue Transparent
@tags RenderType=Transparent
@property _MainTex texture white
@property _MainTex_ST vector 1 1 0 0
@property _Color color 1 1 1 1
@property _Alpha float 1
@common
#include "velk.glsl"

// The shooting level's placement area: a grid over the ground whose texture repeats once a cell,
// seen through at `_Alpha`, so that the cells where towers may stand show on any ground.
@pass Forward
@tags LightMode=Forward
@zwrite off
@cull off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
uniform vec4 _MainTex_ST;
out vec2 v_UV;
void main() {
  v_UV = in_UV0 * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Alpha;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  vec4 color = texture(_MainTex, v_UV) * _Color;
  o_Color = vec4(color.rgb, color.a * _Alpha);
}
