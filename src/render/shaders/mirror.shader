@shader Velk/World/Mirror
@queue Geometry
@tags RenderType=Opaque
@property _Color color 0.2 0.3 0.4 1
@property _Reflectivity float 0.8
@property _ReflectionMap texture black
@common
#include "velk.glsl"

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
uniform float _Reflectivity;
// What the mirrored camera saw, one texel for every two screen pixels by default.
uniform sampler2D _ReflectionMap;
in vec3 v_WorldPosition;
out vec4 o_Color;
void main() {
  vec3 reflected = texture(_ReflectionMap, gl_FragCoord.xy / _ScreenParams.xy).rgb;
  vec3 color = mix(_Color.rgb, reflected, _Reflectivity);
  o_Color = vec4(VelkApplyFog(color, v_WorldPosition), 1.0);
}
