@shader Velk/Home/Water
@queue Geometry
@tags RenderType=Opaque
@property _Color color 0.22 0.56 0.72 1
@property _Deep color 0.10 0.34 0.55 1
@common
#include "velk.glsl"

// The sea round the home island: a calm surface, lighter near the island, with slow ripples.
@pass Forward
@tags LightMode=Forward
@vertex
out vec3 v_WorldPosition;
void main() {
  vec4 world = VelkObjectToWorld(in_Position);
  v_WorldPosition = world.xyz;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform vec4 _Color;
uniform vec4 _Deep;
in vec3 v_WorldPosition;
out vec4 o_Color;
void main() {
  vec2 p = v_WorldPosition.xz;
  float shore = clamp(length(p - vec2(12.0, 12.0)) / 40.0, 0.0, 1.0);
  float ripple = sin(p.x * 0.9 + _Time.y * 0.8) * sin(p.y * 0.7 - _Time.y * 0.6);
  vec3 colour = mix(_Color.rgb, _Deep.rgb, shore) * (1.0 + 0.06 * ripple);
  o_Color = vec4(colour, 1.0);
}
