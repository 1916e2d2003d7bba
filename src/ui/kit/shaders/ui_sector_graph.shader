@shader VelkUI/SectorGraph
@queue Transparent
@tags RenderType=Transparent
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _scale float 1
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
uniform float _scale;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main() {
  vec4 color = texture(_MainTex, v_UV) * v_Color;
  // Rings from the sector's corner keep their width on screen however far the sector is
  // scaled: the weight scales the image, and `_scale` (its inverse) the rings' spacing.
  float rings = fract(length(v_UV) * 6.0 / max(_scale, 1e-4));
  float shade = mix(0.82, 1.0, smoothstep(0.0, 0.12, rings) * smoothstep(1.0, 0.88, rings));
  o_Color = vec4(color.rgb * shade, color.a);
}
