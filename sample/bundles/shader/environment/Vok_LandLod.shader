@shader Vok/Environment/Vok_LandLod
@queue Geometry
@tags RenderType=Opaque
@keywords _NIGHT_PARAM
@property _Color color 1 1 1 1
@property _MainTex texture white
@common
#include "velk.glsl"

// The far land: one quad under the whole world, showing the world's baked ground picture. It lies
// a little below the blocks' own ground, which covers it wherever blocks are loaded.

@pass Forward
@tags LightMode=Forward
@cull back
@zwrite on
@vertex
uniform vec4 _Color;
out vec3 v_WorldPosition;
out vec2 v_UV;
void main() {
  vec4 world = VelkObjectToWorld(in_Position);
  v_WorldPosition = world.xyz;
  v_UV = in_UV0;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec3 v_WorldPosition;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  vec3 albedo = texture(_MainTex, v_UV).rgb * _Color.rgb;
  float diffuse = max(velk_MainLightPosition.y, 0.0);
  vec3 color = albedo * (VelkAmbient(vec3(0.0, 1.0, 0.0)) + velk_MainLightColor.rgb * diffuse);
#ifdef _NIGHT_PARAM
  color = mix(color, vec3(dot(color, vec3(0.3, 0.59, 0.11))) * vec3(0.75, 0.85, 1.25), 0.45);
#endif
  o_Color = vec4(VelkApplyFog(color, v_WorldPosition), 1.0);
}
