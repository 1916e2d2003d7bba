@shader Test/ShowScene
@queue Transparent
@common
#include "velk.glsl"
@pass Forward
@tags LightMode=Forward
@zwrite off
@ztest always
@vertex
void main() { gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position)); }
@fragment
uniform sampler2D _CameraOpaqueTexture;
uniform sampler2D _CameraDepthTexture;
out vec4 o_Color;
// Red from the opaque copy; green where the depth copy holds something nearer than the far plane.
void main() {
  vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
  float red = texture(_CameraOpaqueTexture, uv).r;
  float near = texture(_CameraDepthTexture, uv).r < 0.999 ? 1.0 : 0.0;
  o_Color = vec4(red, near, 1.0, 1.0);
}
