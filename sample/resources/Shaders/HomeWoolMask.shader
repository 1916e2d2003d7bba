@shader Velk/Home/WoolMask
@queue Geometry
@tags RenderType=Opaque
@property _BrushPos vector 0 0 0 1
@property _BrushSize float 0.3
@property _FeatherSize float 0.1
@common
#include "velk.glsl"

// Paints the shears' stroke into the wool mask: the wool mesh laid out by its texture
// coordinates, bright within the brush around `_BrushPos` (in the wool's own space), soft at the
// edge; strokes add up.
@pass Forward
@tags LightMode=Forward
@zwrite off
@ztest always
@cull off
@blend One One
@vertex
out vec3 v_Local;
void main() {
  v_Local = in_Position;
  gl_Position = vec4(in_UV0 * 2.0 - 1.0, 0.0, 1.0);
}
@fragment
uniform vec4 _BrushPos;
uniform float _BrushSize;
uniform float _FeatherSize;
in vec3 v_Local;
out vec4 o_Color;
void main() {
  float d = distance(v_Local, _BrushPos.xyz);
  float paint = 1.0 - smoothstep(max(_BrushSize - _FeatherSize, 0.0), _BrushSize, d);
  o_Color = vec4(paint, paint, paint, paint);
}
