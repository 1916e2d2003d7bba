@shader Velk/AnimSampler/AnimSampler
@queue Geometry
@tags RenderType=Opaque
@keywords _UPDOWN_ANIM_ON _ALPHATEST_ON
@instancing
@property _MainTex texture white
@property _AnimTex texture black
@property _AnimBoundsMin vector 0 0 0 0
@property _AnimBoundsSize vector 1 1 1 0
@property _Color color 1 1 1 1
@property _BeginTime float 0
@property _StartFrame float 0
@property _FrameCount float 1
@property _Speed float 1
@property _AlphaScale float 1
@property _Fresnel float 0
@property _FresnelColor color 1 1 1 1
@property _FresnelPower float 0
@property _GlobalDarknessEnabled float 1
@property _GlobalDarkness float 1
@property _Cutoff float 0.5
@property _SrcBlend float 1
@property _DstBlend float 0
@property _ZWrite float 1
@property _Cull float 2
@common
#include "velk.glsl"

// Baked vertex animation: _AnimTex is three blocks of one row per frame. Texel (v, f) of the first
// block holds the high bytes of vertex v's position in frame f, the second block its low bytes,
// both as 16-bit fractions of the baked bounds, and the third its normal. Clips run at 30 frames a
// second from their begin time. A split model plays two lanes: vertices whose second UV is above
// 0.5 form the upper lane, which also turns by the joint rotation (its first column: cos, 0, -sin).
const float kBakedFps = 30.0;

uniform vec4 _AnimBoundsMin;
uniform vec4 _AnimBoundsSize;

int BakedFrameRows(highp sampler2D frames) { return textureSize(frames, 0).y / 3; }

vec3 BakedPosition(highp sampler2D frames, int vertex, int frame, int rows) {
  vec3 high = texelFetch(frames, ivec2(vertex, frame), 0).xyz;
  vec3 low = texelFetch(frames, ivec2(vertex, frame + rows), 0).xyz;
  vec3 fraction = (floor(high * 255.0 + 0.5) * 256.0 + floor(low * 255.0 + 0.5)) / 65535.0;
  return _AnimBoundsMin.xyz + fraction * _AnimBoundsSize.xyz;
}

vec3 BakedNormal(highp sampler2D frames, int vertex, int frame, int rows) {
  return texelFetch(frames, ivec2(vertex, frame + rows * 2), 0).xyz * 2.0 - 1.0;
}

int BakedFrame(float beginTime, float startFrame, float frameCount, float speed) {
  float count = max(frameCount, 1.0);
  float played = floor(max(_Time.y - beginTime, 0.0) * kBakedFps * speed);
  return int(startFrame + mod(played, count));
}

// Vertex `vertex`'s object-space pose in `frame`; an upper lane also turns by the joint rotation.
void BakedPose(highp sampler2D frames, int vertex, int frame, bool upper, vec4 joint,
               out vec3 position, out vec3 normal) {
  int rows = BakedFrameRows(frames);
  frame = clamp(frame, 0, max(rows - 1, 0));
  position = BakedPosition(frames, vertex, frame, rows);
  normal = BakedNormal(frames, vertex, frame, rows);
  if (upper) {
    mat3 turn = mat3(joint.x, 0.0, joint.z, 0.0, 1.0, 0.0, -joint.z, 0.0, joint.x);
    position = turn * position;
    normal = turn * normal;
  }
}

// This vertex's pose in the frame its clip has reached, from the pass's instanced clip values.
#ifdef _UPDOWN_ANIM_ON
#define BAKED_VERTEX_POSE(position, normal)                                               \
  {                                                                                       \
    bool upper = in_UV1.x > 0.5;                                                          \
    int frame = upper ? BakedFrame(_UpdownBeginParam2.x, _UpdownBeginParam1.x,            \
                                   _UpdownBeginParam1.z, _UpdownBeginParam2.z)            \
                      : BakedFrame(_UpdownBeginParam2.y, _UpdownBeginParam1.y,            \
                                   _UpdownBeginParam1.w, _UpdownBeginParam2.w);           \
    BakedPose(_AnimTex, gl_VertexID, frame, upper, _JointMatrix, position, normal);       \
  }
#else
#define BAKED_VERTEX_POSE(position, normal)                                               \
  BakedPose(_AnimTex, gl_VertexID, BakedFrame(_BeginTime, _StartFrame, _FrameCount, _Speed), \
            false, vec4(1.0, 0.0, 0.0, 0.0), position, normal)
#endif

@pass Forward
@tags LightMode=Forward
@cull [_Cull]
@zwrite [_ZWrite]
@blend [_SrcBlend] [_DstBlend]
@vertex
#ifdef _UPDOWN_ANIM_ON
VELK_INSTANCED(vec4, _UpdownBeginParam1)
VELK_INSTANCED(vec4, _UpdownBeginParam2)
VELK_INSTANCED(vec4, _Speed)
VELK_INSTANCED(vec4, _JointMatrix)
#else
VELK_INSTANCED(float, _BeginTime)
VELK_INSTANCED(float, _StartFrame)
VELK_INSTANCED(float, _FrameCount)
VELK_INSTANCED(float, _Speed)
#endif
VELK_INSTANCED(float, _AlphaScale)
VELK_INSTANCED(float, _Fresnel)
VELK_INSTANCED(vec4, _FresnelColor)
VELK_INSTANCED(float, _FresnelPower)
VELK_INSTANCED(float, _GlobalDarknessEnabled)
uniform highp sampler2D _AnimTex;
uniform float _GlobalDarkness;
uniform vec4 _Color;
out vec3 v_WorldPosition;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
out vec4 v_Fresnel;
void main() {
  vec3 position;
  vec3 normal;
  BAKED_VERTEX_POSE(position, normal);
  vec4 world = VelkObjectToWorld(position);
  v_WorldPosition = world.xyz;
  v_Normal = VelkObjectToWorldNormal(normal);
  v_UV = in_UV0;
  float darkness = mix(1.0, _GlobalDarkness, _GlobalDarknessEnabled);
  v_Color = _Color * vec4(darkness, darkness, darkness, _AlphaScale);
  v_Fresnel = vec4(_FresnelColor.rgb, _Fresnel > 0.5 ? max(_FresnelPower, 0.01) : 0.0);
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform sampler2D _MainTex;
uniform float _Cutoff;
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
in vec4 v_Fresnel;
out vec4 o_Color;
void main() {
  vec4 color = texture(_MainTex, v_UV) * v_Color;
#ifdef _ALPHATEST_ON
  if (color.a < _Cutoff) discard;
#endif
  vec3 normal = normalize(v_Normal);
  vec3 light = normalize(velk_MainLightPosition.xyz);
  float diffuse = max(dot(normal, light), 0.0);
  vec3 lit = color.rgb * (velk_AmbientSky.rgb + velk_MainLightColor.rgb * diffuse);
  if (v_Fresnel.w > 0.0) {
    vec3 view = normalize(velk_CameraPosition.xyz - v_WorldPosition);
    float rim = pow(1.0 - max(dot(normal, view), 0.0), v_Fresnel.w);
    lit += v_Fresnel.rgb * rim;
  }
  o_Color = vec4(VelkApplyFog(lit, v_WorldPosition), color.a);
}

// The soldiers' shadows: the same pose drawn into the shadow map, pushed off the surface by the
// caster bias.
@pass ShadowCaster
@tags LightMode=ShadowCaster
@cull [_Cull]
@zwrite on
@colormask 0
@vertex
#ifdef _UPDOWN_ANIM_ON
VELK_INSTANCED(vec4, _UpdownBeginParam1)
VELK_INSTANCED(vec4, _UpdownBeginParam2)
VELK_INSTANCED(vec4, _Speed)
VELK_INSTANCED(vec4, _JointMatrix)
#else
VELK_INSTANCED(float, _BeginTime)
VELK_INSTANCED(float, _StartFrame)
VELK_INSTANCED(float, _FrameCount)
VELK_INSTANCED(float, _Speed)
#endif
uniform highp sampler2D _AnimTex;
// (depth bias, normal bias) in world units; the light direction points towards the light.
uniform vec4 _ShadowBias;
uniform vec4 _LightDirection;
void main() {
  vec3 position;
  vec3 normal;
  BAKED_VERTEX_POSE(position, normal);
  vec4 world = VelkObjectToWorld(position);
  vec3 worldNormal = VelkObjectToWorldNormal(normal);
  float facing = 1.0 - clamp(dot(worldNormal, _LightDirection.xyz), 0.0, 1.0);
  world.xyz -= _LightDirection.xyz * _ShadowBias.x + worldNormal * (_ShadowBias.y * facing);
  gl_Position = VelkWorldToClip(world);
}
@fragment
out vec4 o_Color;
void main() { o_Color = vec4(0.0); }
