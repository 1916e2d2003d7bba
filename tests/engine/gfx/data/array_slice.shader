@shader Test/ArraySlice
@property _tex2DArrayIdx float 0
@common
#include "velk.glsl"
@pass Forward
@tags LightMode=Forward
@vertex
out vec2 v_UV;
void main() {
  v_UV = in_UV0;
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform highp sampler2DArray _MainTexArray;
uniform float _tex2DArrayIdx;
in vec2 v_UV;
out vec4 o_Color;
void main() { o_Color = texture(_MainTexArray, vec3(v_UV, _tex2DArrayIdx)); }
