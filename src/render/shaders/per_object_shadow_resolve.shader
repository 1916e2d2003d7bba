@shader Hidden/Velk/PerObjectShadowResolve
@instancing
@property _ShadowColor color 0 0 0 0.5
@property _ShadowBias float 0.01
@common
#include "velk.glsl"

// Drawn over each slice's light box: every covered pixel of the scene is looked up in its slice
// of the per-object shadow atlas and darkened towards the shadow colour where a caster lies
// between it and the light. Into the screen-space shadow map it writes below the cleared white.
@pass Resolve
@cull front
@zwrite off
@ztest always
@blend SrcAlpha OneMinusSrcAlpha
@vertex
VELK_INSTANCED(mat4, _WorldToUVMatrix)
VELK_INSTANCED(vec4, _SliceUVOffsetExtend)
flat out mat4 v_WorldToUV;
flat out vec4 v_Slice;
flat out mat4 v_ClipToWorld;
void main() {
  v_WorldToUV = _WorldToUVMatrix;
  v_Slice = _SliceUVOffsetExtend;
  v_ClipToWorld = inverse(velk_MatrixVP);
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _PerObjectShadowAtlas;
uniform vec4 _PerObjectShadowAtlasTexelSize;
uniform vec4 _ShadowColor;
uniform float _ShadowBias;
flat in mat4 v_WorldToUV;
flat in vec4 v_Slice;
flat in mat4 v_ClipToWorld;
out vec4 o_Color;

// 1 where the atlas holds a caster nearer the light than `depth`; cleared texels hold none.
float Occluded(vec2 uv, float depth) {
  float caster = texture(_PerObjectShadowAtlas, uv).r;
  return caster < 1.0 && caster < depth - _ShadowBias ? 1.0 : 0.0;
}

void main() {
  vec2 screen = gl_FragCoord.xy / _ScreenParams.xy;
  float sceneDepth = texture(_CameraDepthTexture, screen).r;
  if (sceneDepth >= 1.0) discard;
  vec4 world = v_ClipToWorld * vec4(screen * 2.0 - 1.0, sceneDepth * 2.0 - 1.0, 1.0);
  world /= world.w;
  vec4 atlas = v_WorldToUV * vec4(world.xyz, 1.0);
  vec2 texel = _PerObjectShadowAtlasTexelSize.xy;
  // Lookups stay inside the slice: its neighbours belong to other objects.
  vec2 lo = v_Slice.xy + texel;
  vec2 hi = v_Slice.xy + v_Slice.zw - texel;
  if (any(lessThan(atlas.xy, lo)) || any(greaterThan(atlas.xy, hi))) discard;
  float depth = atlas.z * 0.5 + 0.5;
  vec2 half_ = texel * 0.5;
  float shadow = 0.25 * (Occluded(clamp(atlas.xy + vec2(-half_.x, -half_.y), lo, hi), depth) +
                         Occluded(clamp(atlas.xy + vec2(half_.x, -half_.y), lo, hi), depth) +
                         Occluded(clamp(atlas.xy + vec2(-half_.x, half_.y), lo, hi), depth) +
                         Occluded(clamp(atlas.xy + vec2(half_.x, half_.y), lo, hi), depth));
  if (shadow <= 0.0) discard;
  o_Color = vec4(_ShadowColor.rgb, _ShadowColor.a * shadow);
}
