@shader Velk/World/Water
@queue Transparent
@tags RenderType=Transparent
@keywords _NIGHT_PARAM
@instancing
@property _Color color 0.2 0.45 0.65 0.85
@property _MainTex texture white
@common
#include "velk.glsl"

// Still water in flat facets: the surface colour deepens away from the shore (the vertex colour's
// alpha is the depth), and slow ripples of light run across it.

@pass Forward
@tags LightMode=Forward
@cull back
@zwrite off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
VELK_INSTANCED(vec4, _Color)
out vec3 v_WorldPosition;
out vec4 v_Color;
void main() {
  vec4 world = VelkObjectToWorld(in_Position);
  v_WorldPosition = world.xyz;
  v_Color = _Color * in_Color;
  gl_Position = VelkWorldToClip(world);
}
@fragment
in vec3 v_WorldPosition;
in vec4 v_Color;
out vec4 o_Color;
void main() {
  vec2 p = v_WorldPosition.xz;
  float t = _Time.y;
  float ripple = sin(p.x * 0.9 + p.y * 0.3 + t * 0.8) * sin(p.y * 0.8 - p.x * 0.2 - t * 0.6) +
                 0.5 * sin((p.x - p.y) * 1.7 + t * 1.3);
  float sparkle = 0.5 * smoothstep(1.05, 1.45, ripple);
  vec3 light = VelkAmbient(vec3(0.0, 1.0, 0.0)) +
               velk_MainLightColor.rgb * max(velk_MainLightPosition.y, 0.0);
  vec3 color = v_Color.rgb * light + sparkle * 0.25 * velk_MainLightColor.rgb;
#ifdef _NIGHT_PARAM
  color = mix(color, vec3(0.05, 0.1, 0.22) + sparkle * 0.15, 0.5);
#endif
  o_Color = vec4(VelkApplyFog(color, v_WorldPosition), v_Color.a);
}
