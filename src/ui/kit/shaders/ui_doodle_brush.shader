@shader VelkUI/DoodleBrush
@property _MainTex texture black
@property _Color color 1 1 1 1
@property _InnerColor color 1 1 1 1
@property _GlowColor1 color 1 0.8 0.3 1
@property _GlowColor2 color 0.4 0.7 1 1
@property _LtSoft float 2
@property _LtOuterStrength float 1
@property _LtInnerStrength float 1
@common
#include "velk.glsl"

// The paint buffer over the background already in the target: its colours already carry the
// glow, so the pass lays them on by their own alpha.
@pass Composite
@cull off
@zwrite off
@ztest always
@blend SrcAlpha OneMinusSrcAlpha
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
void main() {
  vec4 paint = texture(_MainTex, v_UV);
  o_Color = vec4(paint.rgb, clamp(paint.a, 0.0, 1.0));
}
