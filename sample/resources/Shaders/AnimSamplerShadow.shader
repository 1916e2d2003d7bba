@shader Velk/AnimSampler/AnimSamplerShadow
@queue Transparent
@tags RenderType=Transparent
@instancing
@property _AnimTex texture black
@property _AnimBoundsMin vector 0 0 0 0
@property _AnimBoundsSize vector 1 1 1 0
@property _ShadowColor color 0 0 0 1
@property _ShadowFalloff float 0.1
@property _GroundHeight float 0
@property _OffsetSeconds float 0
@property _StartFrame float 0
@property _EndFrame float 0
@property _FrameCount float 1
@property _Speed float 1
@property _AlphaScale float 1
@common
#include "velk.glsl"

@pass Forward
@tags LightMode=Forward
@zwrite off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
// Projected shadows of instanced baked soldiers: each vertex of the played frame is pushed along
// the main light onto the ground plane and fades with its height above it.
VELK_INSTANCED(float, _OffsetSeconds)
VELK_INSTANCED(float, _StartFrame)
VELK_INSTANCED(float, _FrameCount)
VELK_INSTANCED(float, _Speed)
VELK_INSTANCED(float, _AlphaScale)
uniform highp sampler2D _AnimTex;
uniform vec4 _AnimBoundsMin;
uniform vec4 _AnimBoundsSize;
uniform float _GroundHeight;
uniform float _ShadowFalloff;
out float v_Fade;
void main() {
  // The frames layout of the baked model's own shader: high bytes, low bytes, normals.
  int rows = textureSize(_AnimTex, 0).y / 3;
  float count = max(_FrameCount, 1.0);
  float played = floor(max(_Time.y + _OffsetSeconds, 0.0) * 30.0 * _Speed);
  int frame = clamp(int(_StartFrame + mod(played, count)), 0, max(rows - 1, 0));
  vec3 high = texelFetch(_AnimTex, ivec2(gl_VertexID, frame), 0).xyz;
  vec3 low = texelFetch(_AnimTex, ivec2(gl_VertexID, frame + rows), 0).xyz;
  vec3 fraction = (floor(high * 255.0 + 0.5) * 256.0 + floor(low * 255.0 + 0.5)) / 65535.0;
  vec3 position = _AnimBoundsMin.xyz + fraction * _AnimBoundsSize.xyz;
  vec4 world = VelkObjectToWorld(position);
  vec3 light = normalize(velk_MainLightPosition.xyz);
  float height = world.y - _GroundHeight;
  vec3 ground = world.xyz - light * (height / max(light.y, 0.05));
  ground.y = _GroundHeight + 0.01;
  v_Fade = clamp(1.0 - height * _ShadowFalloff, 0.0, 1.0) * _AlphaScale;
  gl_Position = VelkWorldToClip(vec4(ground, 1.0));
}
@fragment
uniform vec4 _ShadowColor;
in float v_Fade;
out vec4 o_Color;
void main() { o_Color = vec4(_ShadowColor.rgb, _ShadowColor.a * v_Fade); }
