@shader Velk/World/WarFog
@queue Transparent
@instancing
@property _FogColor color 0.08 0.1 0.16 0.85
@property _EdgeSoftness float 0.2
@common
#include "velk.glsl"

@pass RangeMask
@cull off
@zwrite off
@ztest always
@blend One One
@vertex
out vec2 v_Local;
void main() {
  // The unit range mesh lies in the ground plane, centred, one unit across its radius.
  v_Local = in_Position.xz;
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform float _EdgeSoftness;
in vec2 v_Local;
out vec4 o_Color;
void main() {
  float r = length(v_Local);
  float visible = 1.0 - smoothstep(1.0 - _EdgeSoftness, 1.0, r);
  o_Color = vec4(visible, 0.0, 0.0, 1.0);
}

@pass FogPlane
@cull off
@zwrite off
@ztest lequal
@offset -1 -1
@blend SrcAlpha OneMinusSrcAlpha
@vertex
void main() { gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position)); }
@fragment
uniform sampler2D _SmallWorldWarFogTexture;
uniform vec4 _FogColor;
out vec4 o_Color;
void main() {
  float visible = clamp(texture(_SmallWorldWarFogTexture, gl_FragCoord.xy / _ScreenParams.xy).r,
                        0.0, 1.0);
  o_Color = vec4(_FogColor.rgb, _FogColor.a * (1.0 - visible));
}
