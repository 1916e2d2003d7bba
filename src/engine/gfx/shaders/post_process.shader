@shader Hidden/Velk/PostProcess
@property _MainTex texture white
@property _BloomTex texture black
@property _InternalLut texture white
@common
#include "velk.glsl"

@pass BloomPrefilter
@cull off
@zwrite off
@ztest always
@vertex
out vec2 v_UV;
void main() {
  v_UV = in_UV0;
  gl_Position = vec4(in_Position.xy, 0.0, 1.0);
}
@fragment
uniform sampler2D _MainTex;
// (threshold, intensity, scatter, 0)
uniform vec4 _BloomParams;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  vec3 color = texture(_MainTex, v_UV).rgb;
  float brightness = max(color.r, max(color.g, color.b));
  float keep = max(brightness - _BloomParams.x, 0.0) / max(brightness, 1e-4);
  o_Color = vec4(color * keep, 1.0);
}

@pass BloomBlur
@cull off
@zwrite off
@ztest always
@vertex
out vec2 v_UV;
void main() {
  v_UV = in_UV0;
  gl_Position = vec4(in_Position.xy, 0.0, 1.0);
}
@fragment
uniform sampler2D _MainTex;
uniform vec4 _BlurDirection;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  const float weights[5] = float[5](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
  vec3 sum = texture(_MainTex, v_UV).rgb * weights[0];
  for (int i = 1; i < 5; ++i) {
    vec2 offset = _BlurDirection.xy * float(i);
    sum += texture(_MainTex, v_UV + offset).rgb * weights[i];
    sum += texture(_MainTex, v_UV - offset).rgb * weights[i];
  }
  o_Color = vec4(sum, 1.0);
}

@pass Final
@cull off
@zwrite off
@ztest always
@vertex
out vec2 v_UV;
void main() {
  v_UV = in_UV0;
  gl_Position = vec4(in_Position.xy, 0.0, 1.0);
}
@fragment
uniform sampler2D _MainTex;
uniform sampler2D _BloomTex;
uniform vec4 _BloomParams;
uniform vec4 _BloomTint;
// (exposure multiplier, contrast, saturation, hue shift in degrees)
uniform vec4 _ColorGrading;
uniform vec4 _ColorFilter;
uniform sampler2D _InternalLut;
// (1 / width, 1 / height, slices - 1, 0 off / 1 on / 2 on with logarithmic input)
uniform vec4 _Lut_Params;
in vec2 v_UV;
out vec4 o_Color;

// The input encoding of float tables: 0.18 at the middle, twelve stops across.
vec3 LinearToLutLog(vec3 color) {
  return clamp(log2(max(color, vec3(1e-5)) / 0.18) / 12.0 + 0.5, 0.0, 1.0);
}

vec3 ApplyLut(vec3 color) {
  color = _Lut_Params.w > 1.5 ? LinearToLutLog(color) : clamp(color, 0.0, 1.0);
  float last = _Lut_Params.z;
  float slice = color.b * last;
  float first = floor(slice);
  vec2 texel = _Lut_Params.xy;
  vec2 uv = vec2((color.r * last + 0.5) * texel.x, (color.g * last + 0.5) * texel.y);
  vec2 a = uv + vec2(first * (last + 1.0) * texel.x, 0.0);
  vec2 b = a + vec2((last + 1.0) * texel.x, 0.0);
  return mix(texture(_InternalLut, a).rgb, texture(_InternalLut, b).rgb, slice - first);
}

vec3 ShiftHue(vec3 color, float degrees) {
  const vec3 k = vec3(0.57735);
  float angle = radians(degrees);
  float c = cos(angle);
  return color * c + cross(k, color) * sin(angle) + k * dot(k, color) * (1.0 - c);
}

void main() {
  vec4 source = texture(_MainTex, v_UV);
  vec3 color = source.rgb + texture(_BloomTex, v_UV).rgb * _BloomParams.y * _BloomTint.rgb;
  color *= _ColorGrading.x;
  color = (color - 0.5) * _ColorGrading.y + 0.5;
  color *= _ColorFilter.rgb;
  if (_ColorGrading.w != 0.0) color = ShiftHue(color, _ColorGrading.w);
  float luma = dot(color, vec3(0.2126, 0.7152, 0.0722));
  color = mix(vec3(luma), color, _ColorGrading.z);
  color = max(color, 0.0);
  if (_Lut_Params.w > 0.5) color = ApplyLut(color);
  o_Color = vec4(color, source.a);
}

@pass MotionBlur
@cull off
@zwrite off
@ztest always
@vertex
out vec2 v_UV;
void main() {
  v_UV = in_UV0;
  gl_Position = vec4(in_Position.xy, 0.0, 1.0);
}
@fragment
uniform sampler2D _MainTex;
uniform sampler2D _DepthTex;
uniform mat4 _InverseViewProjection;
uniform mat4 _PreviousViewProjection;
// (intensity, longest smear as a fraction of the screen, 0, 0)
uniform vec4 _MotionBlurParams;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  // Where this pixel's point stood on the screen last frame.
  float depth = texture(_DepthTex, v_UV).r;
  vec4 world = _InverseViewProjection * vec4(v_UV * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
  world /= world.w;
  vec4 before = _PreviousViewProjection * world;
  vec2 previousUV = before.xy / max(abs(before.w), 1e-5) * sign(before.w) * 0.5 + 0.5;
  vec2 velocity = (v_UV - previousUV) * _MotionBlurParams.x;
  float speed = length(velocity);
  if (speed > _MotionBlurParams.y) velocity *= _MotionBlurParams.y / speed;
  const int kSamples = 8;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < kSamples; ++i) {
    float t = float(i) / float(kSamples - 1) - 0.5;
    sum += texture(_MainTex, v_UV - velocity * t);
  }
  o_Color = sum / float(kSamples);
}
