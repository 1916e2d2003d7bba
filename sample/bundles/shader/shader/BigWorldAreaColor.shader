@shader BigWorldAreaColor
@property _MainTex texture black
@property _MinUV vector 0 0 0 0
@property _MaxUV vector 0 0 0 0
@property _DrawColor color 0 0 0 0
@property _RGBWeights vector 0 0 0 0
@common
#include "velk.glsl"

// The temperature mask's paint pass: the mask comes through unchanged except inside the
// rectangle from _MinUV to _MaxUV, where the channels that _RGBWeights picks take those of
// _DrawColor (a city area's or a furnace's added temperature, repainted whenever it changes) and
// the alpha keeps the stronger of the two.

@pass Paint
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
uniform vec4 _MinUV;
uniform vec4 _MaxUV;
uniform vec4 _DrawColor;
uniform vec4 _RGBWeights;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  vec4 mask = texture(_MainTex, v_UV);
  bool inside = all(greaterThanEqual(v_UV, _MinUV.xy)) && all(lessThanEqual(v_UV, _MaxUV.xy));
  if (inside) {
    mask.rgb = mix(mask.rgb, _DrawColor.rgb, _RGBWeights.rgb);
    mask.a = max(mask.a, _DrawColor.a);
  }
  o_Color = mask;
}
