@shader VelkUI/DynamicImageCopy
@property _CopyTexture texture white
@property _AreaRect vector 0 1 0 1
@common
#include "velk.glsl"

// Writes "_CopyTexture", stretched, into the area "_AreaRect" (left, right, bottom, top as
// fractions of the page) and nothing else: the geometry covers the area only, so the page is
// never read while it is drawn into.
@pass Copy
@cull off
@zwrite off
@ztest always
@vertex
uniform vec4 _AreaRect;
out vec2 v_UV;
void main() {
  v_UV = in_UV0;
  vec2 area = vec2(mix(_AreaRect.x, _AreaRect.y, in_UV0.x), mix(_AreaRect.z, _AreaRect.w, in_UV0.y));
  gl_Position = vec4(area * 2.0 - 1.0, 0.0, 1.0);
}
@fragment
uniform sampler2D _CopyTexture;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  if (v_UV.x > 1.0 || v_UV.y > 1.0) discard;
  o_Color = texture(_CopyTexture, v_UV);
}
