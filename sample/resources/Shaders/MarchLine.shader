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
// (`_Progress`) is left out, and the whole line fades with `_Alpha`. The preview that a drag draws
// (`_pathLineCompare` 0: no depth test) is drawn over whatever stands on the ground, trees and
// castles included, in a bright colour with an outline, so that it reads against any ground.
@pass Forward
@tags LightMode=Forward
@zwrite off
@cull off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
uniform float _pathLineCompare;
out vec4 v_Color;
out vec2 v_UV;
void main() {
  v_Color = in_Color;
  v_UV = in_UV0;
  vec4 world = VelkObjectToWorld(in_Position);
  world.y += 0.05;
  gl_Position = VelkWorldToClip(world);
  // On the near plane every depth test passes.
  if (_pathLineCompare < 0.5) gl_Position.z = -gl_Position.w;
}
@fragment
uniform float _Progress;
uniform float _Alpha;
uniform float _pathLineCompare;
in vec4 v_Color;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  if (v_UV.x < _Progress) discard;
  float repeat = max(v_Color.a * 4.0, 1.0);
  float dash = fract(v_UV.x * repeat - _Time.y * v_Color.b);
  if (_pathLineCompare < 0.5) {
    float across = abs(v_UV.y - 0.5) * 2.0;
    float body = step(0.2, dash) * (1.0 - smoothstep(0.85, 1.0, across));
    vec3 colour = mix(vec3(1.0, 0.93, 0.45), vec3(0.1, 0.08, 0.05), smoothstep(0.55, 0.7, across));
    o_Color = vec4(colour, body * _Alpha);
    return;
  }
  float edge = smoothstep(0.0, 0.2, v_UV.y) * smoothstep(1.0, 0.8, v_UV.y);
  float alpha = step(0.3, dash) * edge * _Alpha * 0.9;
  o_Color = vec4(v_Color.r, v_Color.g, 0.35, alpha);
}
