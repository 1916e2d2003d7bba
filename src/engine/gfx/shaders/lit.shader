@shader Velk/Lit
@queue Geometry
@tags RenderType=Opaque
@keywords _MAIN_LIGHT_SHADOWS _SHADOWS_SOFT _RECEIVE_SHADOWS_OFF _ALPHATEST_ON LIGHTMAP_ON
@instancing
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _MainTex_ST vector 1 1 0 0
@property _AlphaScale float 1
@property _Cutoff float 0.5
@property _SrcBlend float 1
@property _DstBlend float 0
@property _ZWrite float 1
@property _Cull float 2
@property _GlobalDarknessEnabled float 1
@common
#include "velk.glsl"

@pass Forward
@tags LightMode=Forward
@cull [_Cull]
@zwrite [_ZWrite]
@blend [_SrcBlend] [_DstBlend]
@vertex
VELK_INSTANCED(vec4, _Color)
VELK_INSTANCED(float, _AlphaScale)
VELK_INSTANCED(vec4, velk_LightmapST)
uniform vec4 _MainTex_ST;
out vec3 v_WorldPosition;
out vec3 v_Normal;
out vec2 v_UV;
out vec2 v_LightmapUV;
out vec4 v_Color;
void main() {
  v_LightmapUV = in_UV1 * velk_LightmapST.xy + velk_LightmapST.zw;
  vec4 world = VelkObjectToWorld(in_Position);
  v_WorldPosition = world.xyz;
  v_Normal = VelkObjectToWorldNormal(in_Normal);
  v_UV = in_UV0 * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Color = _Color * in_Color * vec4(1.0, 1.0, 1.0, _AlphaScale);
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform sampler2D _MainTex;
uniform sampler2D velk_Lightmap;
uniform float _Cutoff;
uniform float _GlobalDarkness;
uniform float _GlobalDarknessEnabled;
const float kDarknessStrength = 0.7;
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec2 v_UV;
in vec2 v_LightmapUV;
in vec4 v_Color;
out vec4 o_Color;
void main() {
  vec4 albedo = texture(_MainTex, v_UV) * v_Color;
#ifdef _ALPHATEST_ON
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 normal = normalize(v_Normal);
  float diffuse = max(dot(normal, velk_MainLightPosition.xyz), 0.0);
  float shadow = VelkMainLightShadow(v_WorldPosition);
#ifdef LIGHTMAP_ON
  // Baked light holds the scene's light; the main light is not added again.
  vec3 light = texture(velk_Lightmap, v_LightmapUV).rgb;
#else
  vec3 light = VelkAmbient(normal) + velk_MainLightColor.rgb * diffuse * shadow;
#endif
  light += VelkAdditionalLights(v_WorldPosition, normal);
  // A scene may dim what is lit (the global `_GlobalDarkness`, 0 for none); a material with
  // `_GlobalDarknessEnabled` 0 keeps its look.
  light *= 1.0 - kDarknessStrength * _GlobalDarkness * _GlobalDarknessEnabled;
  o_Color = vec4(VelkApplyFog(albedo.rgb * light, v_WorldPosition), albedo.a);
}

@pass ShadowCaster
@tags LightMode=ShadowCaster
@cull [_Cull]
@zwrite on
@colormask 0
@vertex
// (depth bias, normal bias) in world units; the light direction points towards the light.
uniform vec4 _ShadowBias;
uniform vec4 _LightDirection;
#ifdef _ALPHATEST_ON
// A cut-out surface casts only where it is drawn: the same alpha as the forward pass.
VELK_INSTANCED(vec4, _Color)
VELK_INSTANCED(float, _AlphaScale)
uniform vec4 _MainTex_ST;
out vec2 v_UV;
out float v_Alpha;
#endif
void main() {
  vec4 world = VelkObjectToWorld(in_Position);
  vec3 normal = VelkObjectToWorldNormal(in_Normal);
  float facing = 1.0 - clamp(dot(normal, _LightDirection.xyz), 0.0, 1.0);
  world.xyz -= _LightDirection.xyz * _ShadowBias.x + normal * (_ShadowBias.y * facing);
#ifdef _ALPHATEST_ON
  v_UV = in_UV0 * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Alpha = _Color.a * in_Color.a * _AlphaScale;
#endif
  gl_Position = VelkWorldToClip(world);
}
@fragment
#ifdef _ALPHATEST_ON
uniform sampler2D _MainTex;
uniform float _Cutoff;
in vec2 v_UV;
in float v_Alpha;
#endif
out vec4 o_Color;
void main() {
#ifdef _ALPHATEST_ON
  if (texture(_MainTex, v_UV).a * v_Alpha < _Cutoff) discard;
#endif
  o_Color = vec4(0.0);
}
