@shader Velk/Home/Wool
@queue Geometry
@tags RenderType=Opaque
@keywords _MAIN_LIGHT_SHADOWS _SHADOWS_SOFT
@property _Color color 0.95 0.93 0.86 1
@property _MaskTex texture black
@common
#include "velk.glsl"

// A sheep's fleece: fluffy white, cut away wherever the wool mask (painted by the shears) is
// bright, so the sheep's body shows through.
@pass Forward
@tags LightMode=Forward
@vertex
out vec3 v_WorldPosition;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
void main() {
  vec4 world = VelkObjectToWorld(in_Position);
  v_WorldPosition = world.xyz;
  v_Normal = VelkObjectToWorldNormal(in_Normal);
  v_UV = in_UV0;
  v_Color = in_Color;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform vec4 _Color;
uniform sampler2D _MaskTex;
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main() {
  if (texture(_MaskTex, v_UV).r > 0.5) discard;
  vec3 normal = normalize(v_Normal);
  float diffuse = max(dot(normal, velk_MainLightPosition.xyz), 0.0);
  float shadow = VelkMainLightShadow(v_WorldPosition);
  vec3 light = VelkAmbient(normal) + velk_MainLightColor.rgb * diffuse * shadow;
  o_Color = vec4(_Color.rgb * v_Color.rgb * light, 1.0);
}

@pass ShadowCaster
@tags LightMode=ShadowCaster
@zwrite on
@colormask 0
@vertex
void main() { gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position)); }
@fragment
void main() {}
