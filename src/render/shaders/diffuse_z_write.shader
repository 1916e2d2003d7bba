@shader Transparent/DiffuseZWrite
@queue Transparent
@tags RenderType=Transparent
@property _Color color 1 1 1 0.5
@property _MainTex texture white
@common
#include "velk.glsl"

@pass DepthAndColor
@tags LightMode=Forward
@zwrite on
@blend SrcAlpha OneMinusSrcAlpha
@vertex
out vec3 v_WorldPosition;
out vec3 v_Normal;
out vec2 v_UV;
void main() {
  vec4 world = VelkObjectToWorld(in_Position);
  v_WorldPosition = world.xyz;
  v_Normal = VelkObjectToWorldNormal(in_Normal);
  v_UV = in_UV0;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  vec4 albedo = texture(_MainTex, v_UV) * _Color;
  vec3 normal = normalize(v_Normal);
  float diffuse = max(dot(normal, velk_MainLightPosition.xyz), 0.0);
  vec3 lit = albedo.rgb * (VelkAmbient(normal) + velk_MainLightColor.rgb * diffuse);
  o_Color = vec4(VelkApplyFog(lit, v_WorldPosition), albedo.a);
}
