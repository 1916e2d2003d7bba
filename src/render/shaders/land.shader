@shader Velk/World/Land
@queue Geometry
@tags RenderType=Opaque
@keywords _ENABLE_SCREENSPACE_LAND
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _MainTex_ST vector 1 1 0 0
@common
#include "velk.glsl"

@pass Forward
@tags LightMode=Forward
@vertex
uniform vec4 _MainTex_ST;
out vec3 v_WorldPosition;
out vec3 v_Normal;
out vec2 v_UV;
void main() {
  vec4 world = VelkObjectToWorld(in_Position);
  v_WorldPosition = world.xyz;
  v_Normal = VelkObjectToWorldNormal(in_Normal);
  v_UV = in_UV0 * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform vec4 _Color;
uniform sampler2D _MainTex;
// The land as the last bake saw it, one texel a screen pixel.
uniform sampler2D _BigWorldLandRenderTexture;
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec2 v_UV;
out vec4 o_Color;
void main() {
#ifdef _ENABLE_SCREENSPACE_LAND
  o_Color = vec4(texture(_BigWorldLandRenderTexture, gl_FragCoord.xy / _ScreenParams.xy).rgb, 1.0);
#else
  vec3 normal = normalize(v_Normal);
  vec3 albedo = texture(_MainTex, v_UV).rgb * _Color.rgb;
  float diffuse = max(dot(normal, velk_MainLightPosition.xyz), 0.0);
  vec3 lit = albedo * (VelkAmbient(normal) + velk_MainLightColor.rgb * diffuse *
                                               VelkMainLightShadow(v_WorldPosition));
  lit += albedo * VelkAdditionalLights(v_WorldPosition, normal);
  o_Color = vec4(VelkApplyFog(lit, v_WorldPosition), 1.0);
#endif
}
