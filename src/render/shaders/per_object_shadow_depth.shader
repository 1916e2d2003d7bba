@shader Hidden/Velk/PerObjectShadowDepth
@common
#include "velk.glsl"

// A caster's depth in its slice of the per-object shadow atlas, under the slice's light view.
@pass Depth
@cull off
@zwrite on
@colormask 0
@vertex
void main() {
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
out vec4 o_Color;
void main() {
  o_Color = vec4(0.0);
}
