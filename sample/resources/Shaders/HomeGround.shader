@shader Velk/Home/Ground
@queue Geometry
@tags RenderType=Opaque
@keywords _MAIN_LIGHT_SHADOWS _SHADOWS_SOFT
@instancing
@property _Color color 0.27 0.45 0.17 1
@property _ColorB color 0.33 0.51 0.19 1
@common
#include "velk.glsl"

// The home island's ground tiles: a flat quad a tile, lit from above, in two greens that vary
// from tile to tile, with a faint seam where tiles meet.
@pass Forward
@tags LightMode=Forward
@vertex
out vec3 v_WorldPosition;
out vec3 v_Tile;
out vec2 v_Local;
void main() {
  vec4 world = VelkObjectToWorld(in_Position);
  v_WorldPosition = world.xyz;
  v_Tile = (VELK_OBJECT_TO_WORLD * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
  v_Local = in_Position.xz;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform vec4 _Color;
uniform vec4 _ColorB;
in vec3 v_WorldPosition;
in vec3 v_Tile;
in vec2 v_Local;
out vec4 o_Color;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
  float tile = Hash(floor(v_Tile.xz + 0.5));
  float speck = Hash(floor(v_WorldPosition.xz * 3.0));
  vec3 albedo = mix(_Color.rgb, _ColorB.rgb, 0.25 + 0.5 * tile) * (0.96 + 0.06 * speck);
  vec2 edge = abs(v_Local) * 2.0;
  albedo *= 1.0 - 0.06 * smoothstep(0.92, 1.0, max(edge.x, edge.y));
  vec3 normal = vec3(0.0, 1.0, 0.0);
  float diffuse = max(dot(normal, velk_MainLightPosition.xyz), 0.0);
  float shadow = VelkMainLightShadow(v_WorldPosition);
  vec3 light = VelkAmbient(normal) + velk_MainLightColor.rgb * diffuse * shadow;
  o_Color = vec4(albedo * light, 1.0);
}
