@shader Velk/UI
@queue Transparent
@tags RenderType=Transparent
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _ZTest float 8
@common
#include "velk.glsl"

@pass Default
@cull off
@zwrite off
@ztest [_ZTest]
@blend SrcAlpha OneMinusSrcAlpha
@vertex
uniform vec4 _Color;
out vec2 v_UV;
out vec4 v_Color;
// A second UV set of (2, 2) marks a graphic drawn in grey (a disabled control).
out float v_Grey;
void main() {
  v_UV = in_UV0;
  v_Color = _Color * in_Color;
  v_Grey = in_UV1.x > 1.5 && in_UV1.y > 1.5 ? 1.0 : 0.0;
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform sampler2D _MainTex;
in vec2 v_UV;
in vec4 v_Color;
in float v_Grey;
out vec4 o_Color;
void main() {
  vec4 color = texture(_MainTex, v_UV) * v_Color;
  float luma = dot(color.rgb, vec3(0.299, 0.587, 0.114));
  o_Color = vec4(mix(color.rgb, vec3(luma), v_Grey), color.a);
}
