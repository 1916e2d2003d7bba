@shader Velk/Home/Dot
@queue Transparent
@tags RenderType=Transparent
@instancing
@property _Color color 1 0.96 0.82 0.9
@common
#include "velk.glsl"

// The dots of a walking route: round, soft-edged marks laid flat just above the ground, whatever
// height the route's points have.
@pass Forward
@tags LightMode=Forward
@zwrite off
@cull off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
out vec2 v_UV;
void main() {
  v_UV = in_UV0;
  vec4 world = VelkObjectToWorld(in_Position);
  world.y = 0.05;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform vec4 _Color;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  float d = length(v_UV - 0.5) * 2.0;
  float dot = 1.0 - smoothstep(0.55, 0.8, d);
  float rim = smoothstep(0.55, 0.8, d) * (1.0 - smoothstep(0.8, 1.0, d));
  float alpha = _Color.a * max(dot, rim * 0.5);
  if (alpha < 0.01) discard;
  o_Color = vec4(mix(vec3(0.35, 0.25, 0.12), _Color.rgb, dot), alpha);
}
