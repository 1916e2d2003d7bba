@shader Velk/Sprite
@queue Transparent
@tags RenderType=Transparent
@property _Color color 1 1 1 1
@property _MainTex texture white
@common
#include "velk.glsl"

@pass Forward
@tags LightMode=Forward
@cull off
@zwrite off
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
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV) * v_Color; }
