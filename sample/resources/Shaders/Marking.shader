@shader Velk/Marking
@queue Transparent
@tags RenderType=Transparent
@property _BaseMap texture white
@property _LowColor color 0.03 0.04 0.1 0.55
@property _HighColor color 1 0.8 0.25 0.16
@common
#include "velk.glsl"

// A flat marking over the map: its one-channel picture tells the areas apart, dark for the
// ordinary ground and a warm wash for the high-level area.

@pass Forward
@tags LightMode=Forward
@cull off
@zwrite off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
out vec3 v_WorldPosition;
void main() {
  vec4 world = VelkObjectToWorld(in_Position);
  v_WorldPosition = world.xyz;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform sampler2D _BaseMap;
uniform vec4 _LowColor;
uniform vec4 _HighColor;
in vec3 v_WorldPosition;
out vec4 o_Color;
void main() {
  float high = texture(_BaseMap, vec2(0.5)).r;
  o_Color = mix(_LowColor, _HighColor, high);
}
