@shader Hidden/Velk/ScreenSpaceFog
@property _FogColor color 0.62 0.7 0.78 1
@property _FogStart float 30
@property _FogEnd float 150
@property _FogHeightFalloff float 0
@common
#include "velk.glsl"

@pass Fog
@cull off
@zwrite off
@ztest always
@blend SrcAlpha OneMinusSrcAlpha
@vertex
out vec2 v_UV;
void main() {
  v_UV = in_UV0;
  gl_Position = vec4(in_Position.xy, 0.0, 1.0);
}
@fragment
uniform highp sampler2D _CameraDepthTexture;
uniform vec4 _FogColor;
uniform float _FogStart;
uniform float _FogEnd;
// (near, far) of the camera drawn.
uniform vec4 _FogDepthRange;
in vec2 v_UV;
out vec4 o_Color;

// The distance along the view of the depth buffer's value.
float EyeDepth(float depth) {
  float n = _FogDepthRange.x;
  float f = _FogDepthRange.y;
  float z = depth * 2.0 - 1.0;
  return 2.0 * n * f / (f + n - z * (f - n));
}

void main() {
  float distance = EyeDepth(texture(_CameraDepthTexture, v_UV).r);
  float amount = clamp((distance - _FogStart) / max(_FogEnd - _FogStart, 1e-4), 0.0, 1.0);
  o_Color = vec4(_FogColor.rgb, _FogColor.a * amount);
}
