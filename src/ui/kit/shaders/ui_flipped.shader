@shader VelkUI/UI-Flipped
@property _MainTex texture white
@common
#include "velk.glsl"

// Pass 0 takes the camera's picture in; pass 1 writes the opaque result for the UI.
@pass Copy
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
in vec2 v_UV;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV); }

@pass Opaque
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
in vec2 v_UV;
out vec4 o_Color;
void main() { o_Color = vec4(texture(_MainTex, v_UV).rgb, 1.0); }
