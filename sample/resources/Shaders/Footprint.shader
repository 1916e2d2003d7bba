@shader Velk/Footprint
@queue Transparent
@tags RenderType=Transparent
@instancing
@property _Color color 0.22 0.16 0.1 0.55
@property _AlphaScale float 1
@common
#include "velk.glsl"

// One boot print on a flat quad: the sole towards the quad's far edge, the heel towards its near
// edge, soft at the rim. Each print fades with its own alpha (`_AlphaScale`, one per instance).
@pass Forward
@tags LightMode=Forward
@zwrite off
@cull off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
VELK_INSTANCED(float, _AlphaScale)
out vec2 v_UV;
out float v_Alpha;
void main() {
  v_UV = in_UV0;
  v_Alpha = _AlphaScale;
  vec4 world = VelkObjectToWorld(in_Position);
  world.y += 0.02;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform vec4 _Color;
in vec2 v_UV;
in float v_Alpha;
out vec4 o_Color;
float Blob(vec2 uv, vec2 centre, vec2 radius) {
  vec2 d = (uv - centre) / radius;
  return 1.0 - smoothstep(0.7, 1.0, dot(d, d));
}
void main() {
  float print = max(Blob(v_UV, vec2(0.5, 0.66), vec2(0.2, 0.26)),
                    Blob(v_UV, vec2(0.5, 0.24), vec2(0.15, 0.14)));
  float alpha = _Color.a * print * v_Alpha;
  if (alpha < 0.01) discard;
  o_Color = vec4(_Color.rgb, alpha);
}
