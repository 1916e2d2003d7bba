@shader Velk/World/Fur
@queue Geometry
@tags RenderType=Opaque
@property _Color color 1 1 1 1
@property _TipColor color 1 1 1 1
@property _FurLength float 0.3
@property _FurDensity float 60
@common
#include "velk.glsl"

@pass Forward
@tags LightMode=Forward
@vertex
out vec3 v_Normal;
void main() {
  v_Normal = VelkObjectToWorldNormal(in_Normal);
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform vec4 _Color;
in vec3 v_Normal;
out vec4 o_Color;
void main() {
  vec3 normal = normalize(v_Normal);
  float diffuse = max(dot(normal, velk_MainLightPosition.xyz), 0.0);
  o_Color = vec4(_Color.rgb * (VelkAmbient(normal) + velk_MainLightColor.rgb * diffuse), 1.0);
}

@pass FurShell
@tags LightMode=FurRendererBase
@zwrite on
@blend SrcAlpha OneMinusSrcAlpha
@vertex
// 0 at the skin, up to just below 1 at the outermost shell.
uniform float _FurStep;
uniform float _FurLength;
out vec3 v_Normal;
out vec2 v_UV;
void main() {
  vec3 normal = VelkObjectToWorldNormal(in_Normal);
  vec4 world = VelkObjectToWorld(in_Position);
  world.xyz += normal * _FurLength * _FurStep;
  v_Normal = normal;
  v_UV = in_UV0;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform float _FurStep;
uniform float _FurDensity;
uniform vec4 _Color;
uniform vec4 _TipColor;
in vec3 v_Normal;
in vec2 v_UV;
out vec4 o_Color;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
void main() {
  // Each strand is a cell of the texture coordinates; strands thin out toward their tips.
  float strand = Hash(floor(v_UV * _FurDensity));
  if (strand < _FurStep) discard;
  vec3 normal = normalize(v_Normal);
  float diffuse = max(dot(normal, velk_MainLightPosition.xyz), 0.0);
  vec3 albedo = mix(_Color.rgb, _TipColor.rgb, _FurStep);
  o_Color = vec4(albedo * (VelkAmbient(normal) + velk_MainLightColor.rgb * diffuse),
                 1.0 - _FurStep * 0.5);
}
