@shader Hidden/Velk/LutBuilderLdr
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
void main() {
  vec3 graded = clamp(Grade(LutTexelColor()), 0.0, 1.0);
  o_Color = vec4(ApplyCurves(graded), 1.0);
}
