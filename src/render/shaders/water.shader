@shader Velk/World/Water
@queue Geometry
@tags RenderType=Opaque
@property _Color color 0.1 0.35 0.55 1
@property _FoamColor color 1 1 1 1
@property _RingStrength float 1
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
uniform vec4 _FoamColor;
uniform float _RingStrength;
// The rings' disturbance: a normal in rgb (flat is 0.5, 0.5, 1) and foam in alpha.
uniform sampler2D _WaveRingMap;
// 1 while the camera's frame has a ring map.
uniform float _WaveRingActive;
in vec3 v_WorldPosition;
out vec4 o_Color;
void main() {
  vec4 ring = mix(vec4(0.5, 0.5, 1.0, 0.0),
                  texture(_WaveRingMap, gl_FragCoord.xy / _ScreenParams.xy), _WaveRingActive);
  vec3 normal = normalize(vec3((ring.rg - 0.5) * 2.0 * _RingStrength, 1.0).xzy);
  float diffuse = max(dot(normal, velk_MainLightPosition.xyz), 0.0);
  vec3 lit = _Color.rgb * (VelkAmbient(normal) + velk_MainLightColor.rgb * diffuse);
  lit = mix(lit, _FoamColor.rgb, clamp(ring.a * _RingStrength, 0.0, 1.0));
  o_Color = vec4(VelkApplyFog(lit, v_WorldPosition), 1.0);
}
