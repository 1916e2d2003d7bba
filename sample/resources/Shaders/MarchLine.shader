@shader Velk/MarchLine
@queue Transparent
@tags RenderType=Transparent
@property _Progress float 0
@property _Alpha float 1
@property _pathLineCompare float 4
@common
#include "velk.glsl"

// The ribbon of a march line. Its vertices carry the line's colour in red and green, how fast its
// dashes run in blue, and in alpha how often the dash pattern repeats along the line; the first
// skin coordinate runs from 0 at the start to 1 at the end. The part of the march already walked
// (`_Progress`) is left out, and the whole line fades with `_Alpha`.
@pass Forward
@tags LightMode=Forward
@zwrite off
@cull off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
out vec4 v_Color;
out vec2 v_UV;
void main() {
  v_Color = in_Color;
  v_UV = in_UV0;
  vec4 world = VelkObjectToWorld(in_Position);
  world.y += 0.05;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform float _Progress;
uniform float _Alpha;
in vec4 v_Color;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  if (v_UV.x < _Progress) discard;
  float repeat = max(v_Color.a * 4.0, 1.0);
  float dash = fract(v_UV.x * repeat - _Time.y * v_Color.b);
  float edge = smoothstep(0.0, 0.2, v_UV.y) * smoothstep(1.0, 0.8, v_UV.y);
  float alpha = step(0.3, dash) * edge * _Alpha * 0.9;
  o_Color = vec4(v_Color.r, v_Color.g, 0.35, alpha);
}
