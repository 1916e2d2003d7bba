@shader Hidden/Velk/LutBuilderHdr
@keywords _TONEMAP_ACES _TONEMAP_NEUTRAL
@property _CurveMaster texture white
@property _CurveRed texture white
@property _CurveGreen texture white
@property _CurveBlue texture white
@property _CurveHueVsHue texture gray
@property _CurveHueVsSat texture gray
@property _CurveLumVsSat texture gray
@property _CurveSatVsSat texture gray
@common
#include "velk.glsl"

@pass Build
@cull off
@zwrite off
@ztest always
@vertex
void main() { gl_Position = vec4(in_Position.xy, 0.0, 1.0); }
@fragment
#include "color_grading.glsl"
out vec4 o_Color;

// The table's input is logarithmic: 0.18 at the middle, twelve stops across (the final pass
// encodes colours the same way before the lookup).
vec3 LutLogToLinear(vec3 x) { return 0.18 * exp2((x - 0.5) * 12.0); }

// A filmic curve fitted to the academy's reference rendering.
vec3 TonemapAces(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

// A gentle shoulder that keeps hues.
vec3 TonemapNeutral(vec3 x) {
  float peak = max(max(x.r, x.g), x.b);
  return x / (1.0 + peak) * (1.0 + peak / 16.0);
}

void main() {
  vec3 graded = max(Grade(LutLogToLinear(LutTexelColor())), 0.0);
#if defined(_TONEMAP_ACES)
  graded = TonemapAces(graded);
#elif defined(_TONEMAP_NEUTRAL)
  graded = clamp(TonemapNeutral(graded), 0.0, 1.0);
#endif
  o_Color = vec4(ApplyCurves(clamp(graded, 0.0, 1.0)), 1.0);
}
