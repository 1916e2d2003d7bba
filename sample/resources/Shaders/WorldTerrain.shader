@shader Velk/World/Terrain
@queue Geometry
@tags RenderType=Opaque
@keywords _MAIN_LIGHT_SHADOWS _SHADOWS_SOFT _NIGHT_PARAM
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _tex2DArrayIdx float 0
@common
#include "velk.glsl"

// The ground of one map block. Every block shares one mesh; its picture is one quarter of a 2 x 2
// atlas, chosen by the block's place in its 2 x 2 group of blocks (slot 0 bottom left, 1 bottom
// right, 2 top left, 3 top right), so that neighbouring blocks join without seams.

@pass Forward
@tags LightMode=Forward
@cull back
@zwrite on
@vertex
uniform vec4 _Color;
uniform float _tex2DArrayIdx;
out vec3 v_WorldPosition;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
void main() {
  vec4 world = VelkObjectToWorld(in_Position);
  v_WorldPosition = world.xyz;
  v_Normal = VelkObjectToWorldNormal(in_Normal);
  int slot = clamp(int(_tex2DArrayIdx + 0.5), 0, 3);
  v_UV = (in_UV0 + vec2(float(slot % 2), float(slot / 2))) * 0.5;
  v_Color = _Color * in_Color;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform sampler2D _MainTex;
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main() {
  vec3 albedo = texture(_MainTex, v_UV).rgb * v_Color.rgb;
  vec3 normal = normalize(v_Normal);
  float diffuse = max(dot(normal, velk_MainLightPosition.xyz), 0.0);
  float shadow = VelkMainLightShadow(v_WorldPosition);
  vec3 light = VelkAmbient(normal) + velk_MainLightColor.rgb * diffuse * shadow;
  light += VelkAdditionalLights(v_WorldPosition, normal);
  vec3 color = albedo * light;
#ifdef _NIGHT_PARAM
  // Moonlit ground keeps a little of its colour and turns towards blue.
  color = mix(color, vec3(dot(color, vec3(0.3, 0.59, 0.11))) * vec3(0.75, 0.85, 1.25), 0.45);
#endif
  o_Color = vec4(VelkApplyFog(color, v_WorldPosition), 1.0);
}
