@shader Shoot/AimPreview
@queue Transparent
@tags RenderType=Transparent
@property _Color color 1 1 1 1
@property _BaseColor color 1 1 1 1
@common
#include "velk.glsl"

// The aiming previews of the shooting level's skill buttons: a flat shape seen through, in the
// product of `_Color` (the material's colour; the tower footprint's green where it may stand, red
// where not) and `_BaseColor` (the ground circle's cyan on open ground, red behind a wall), drawn
// over the ground it lies on.
@pass Forward
@tags LightMode=Forward
@zwrite off
@cull off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
void main() {
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform vec4 _Color;
uniform vec4 _BaseColor;
out vec4 o_Color;
void main() {
  vec4 color = _Color * _BaseColor;
  o_Color = vec4(color.rgb, color.a * 0.75);
}
