@shader Hidden/Velk/Blit
@property _MainTex texture white
@common
#include "velk.glsl"

@pass Copy
@cull off
@zwrite off
@ztest always
@vertex
out vec2 v_UV;
void main() {
  v_UV = in_UV0;
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform sampler2D _MainTex;
in vec2 v_UV;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV); }
