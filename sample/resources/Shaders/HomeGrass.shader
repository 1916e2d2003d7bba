@shader Velk/Home/Grass
@queue Geometry
@tags RenderType=Opaque
@keywords _MAIN_LIGHT_SHADOWS _SHADOWS_SOFT
@property _BaseColor color 0.12 0.27 0.08 1
@property _TipColor color 0.46 0.64 0.22 1
@common
#include "velk.glsl"

// Tufts of grass drawn from the culling kernel's list: each instance is a ground point (x, z).
// A tuft turns, grows and leans by a hash of its point and sways in the wind; on ground that no
// tile covers (the home's tile mask) it shrinks away, so unlocked tiles sprout grass.
@pass Forward
@tags LightMode=Forward
@cull off
@vertex
layout(std430, binding = 0) readonly buffer posVisibleBuffer { vec2 blades[]; };
uniform sampler2D _HomeTerrainMask;
// (mask width, mask depth, tile width, tile depth) in world units; the mask starts a tile before
// the home's origin.
uniform vec4 _HomeTileSize;
out vec3 v_WorldPosition;
out float v_Height;
out float v_Shade;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
  vec2 at = blades[gl_InstanceID];
  float h = Hash(at);
  vec2 maskUV = (at + _HomeTileSize.zw) / max(_HomeTileSize.xy, vec2(0.001));
  float open = 1.0 - step(0.5, texture(_HomeTerrainMask, maskUV).r);
  float size = (0.75 + 0.6 * h) * open;
  float turn = h * 6.2831;
  vec3 p = in_Position * size;
  p.xz = mat2(cos(turn), -sin(turn), sin(turn), cos(turn)) * p.xz;
  float wind = sin(_Time.y * 1.6 + at.x * 0.55 + at.y * 0.35) + 0.4 * sin(_Time.y * 3.1 + at.x);
  p.x += wind * 0.07 * in_Position.y;
  p.z += wind * 0.03 * in_Position.y;
  vec3 world = vec3(at.x, 0.0, at.y) + p;
  v_WorldPosition = world;
  v_Height = clamp(in_Position.y / 0.45, 0.0, 1.0);
  v_Shade = 0.85 + 0.3 * Hash(at.yx);
  gl_Position = VelkWorldToClip(vec4(world, 1.0));
}
@fragment
uniform vec4 _BaseColor;
uniform vec4 _TipColor;
in vec3 v_WorldPosition;
in float v_Height;
in float v_Shade;
out vec4 o_Color;
void main() {
  vec3 albedo = mix(_BaseColor.rgb, _TipColor.rgb, v_Height) * v_Shade;
  vec3 normal = vec3(0.0, 1.0, 0.0);
  float diffuse = max(dot(normal, velk_MainLightPosition.xyz), 0.0);
  float shadow = VelkMainLightShadow(v_WorldPosition);
  vec3 light = VelkAmbient(normal) + velk_MainLightColor.rgb * diffuse * mix(0.6, 1.0, shadow);
  o_Color = vec4(albedo * light, 1.0);
}
