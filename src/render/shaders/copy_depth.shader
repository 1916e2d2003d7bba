@shader Hidden/Velk/CopyDepth
@common
#include "velk.glsl"

// Writes the bound depth texture's depth into the current depth target, texel for texel.
@pass CopyDepth
@cull off
@zwrite on
@ztest always
@colormask 0
@vertex
out vec2 v_UV;
void main() {
  v_UV = in_UV0;
  gl_Position = vec4(in_Position.xy, 0.0, 1.0);
}
@fragment
uniform highp sampler2D _CameraDepthAttachment;
// (x scale, x bias, y scale, y bias) of the lookup: flips a target drawn upside down.
uniform vec4 _ScaleBiasRT;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  vec2 uv = vec2(v_UV.x, _ScaleBiasRT.z < 0.0 ? 1.0 - v_UV.y : v_UV.y);
  gl_FragDepth = texture(_CameraDepthAttachment, uv).r;
  o_Color = vec4(0.0);
}
