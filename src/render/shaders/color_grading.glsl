// The grading that colour tables are baked with: every texel of a strip of N slices of N x N is
// one input colour, graded in the order white balance, colour filter, contrast, channel mixer,
// lift-gamma-gain, split toning, shadows-midtones-highlights, hue and saturation; then the value
// curves.

// (N, 0.5 / (N * N), 0.5 / N, N / (N - 1))
uniform vec4 _Lut_Params;
uniform vec4 _ColorBalance;
uniform vec4 _ColorFilter;
uniform vec4 _ChannelMixerRed;
uniform vec4 _ChannelMixerGreen;
uniform vec4 _ChannelMixerBlue;
// (hue shift in turns, saturation factor, contrast factor, 0)
uniform vec4 _HueSatCon;
uniform vec4 _Lift;
uniform vec4 _Gamma;
uniform vec4 _Gain;
uniform vec4 _Shadows;
uniform vec4 _Midtones;
uniform vec4 _Highlights;
uniform vec4 _ShaHiLimits;
// Tint colours; the balance (-1 to 1) rides in the shadows' w.
uniform vec4 _SplitShadows;
uniform vec4 _SplitHighlights;
uniform sampler2D _CurveMaster;
uniform sampler2D _CurveRed;
uniform sampler2D _CurveGreen;
uniform sampler2D _CurveBlue;
uniform sampler2D _CurveHueVsHue;
uniform sampler2D _CurveHueVsSat;
uniform sampler2D _CurveLumVsSat;
uniform sampler2D _CurveSatVsSat;

// The input colour of this texel, each channel in [0, 1].
vec3 LutTexelColor() {
  float n = _Lut_Params.x;
  vec2 texel = floor(gl_FragCoord.xy);
  float slice = floor(texel.x / n);
  return vec3(texel.x - slice * n, texel.y, slice) / (n - 1.0);
}

float GradingLuma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

float Curve(sampler2D curve, float x) { return texture(curve, vec2(clamp(x, 0.0, 1.0), 0.5)).r; }

vec3 RgbToHsv(vec3 c) {
  vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
  vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y);
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-5)), d / (q.x + 1e-5), q.x);
}

vec3 HsvToRgb(vec3 c) {
  vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
  return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

vec3 WhiteBalance(vec3 c) {
  const mat3 rgbToLms = mat3(0.3904, 0.0708, 0.0231, 0.5499, 0.9632, 0.1280, 0.0089, 0.0014, 0.9362);
  vec3 lms = rgbToLms * c;
  return inverse(rgbToLms) * (lms * _ColorBalance.xyz);
}

vec3 Grade(vec3 c) {
  c = WhiteBalance(c);
  c *= _ColorFilter.rgb;
  c = (c - 0.5) * _HueSatCon.z + 0.5;
  c = vec3(dot(c, _ChannelMixerRed.xyz), dot(c, _ChannelMixerGreen.xyz),
           dot(c, _ChannelMixerBlue.xyz));
  c = max(c, 0.0);
  c = c * _Gain.rgb + _Lift.rgb * (1.0 - clamp(c, 0.0, 1.0));
  c = pow(max(c, 0.0), _Gamma.rgb);

  float luma = clamp(GradingLuma(c), 0.0, 1.0);
  float balance = _SplitShadows.w;
  float toward = clamp(luma - balance * 0.5, 0.0, 1.0);
  c = mix(c * 2.0 * _SplitShadows.rgb, c * 2.0 * _SplitHighlights.rgb, toward);

  luma = clamp(GradingLuma(c), 0.0, 1.0);
  float shadowWeight = 1.0 - smoothstep(_ShaHiLimits.x, _ShaHiLimits.y, luma);
  float highlightWeight = smoothstep(_ShaHiLimits.z, _ShaHiLimits.w, luma);
  float midWeight = max(1.0 - shadowWeight - highlightWeight, 0.0);
  c *= _Shadows.rgb * shadowWeight + _Midtones.rgb * midWeight + _Highlights.rgb * highlightWeight;

  vec3 hsv = RgbToHsv(max(c, 0.0));
  float hue = hsv.x + _HueSatCon.x;
  hue += (Curve(_CurveHueVsHue, hsv.x) - 0.5);
  float saturation = hsv.y * _HueSatCon.y;
  saturation *= 2.0 * Curve(_CurveHueVsSat, hsv.x);
  saturation *= 2.0 * Curve(_CurveSatVsSat, hsv.y);
  saturation *= 2.0 * Curve(_CurveLumVsSat, GradingLuma(c));
  return HsvToRgb(vec3(fract(hue), clamp(saturation, 0.0, 1.0), hsv.z));
}

// The value curves, on a graded colour within [0, 1].
vec3 ApplyCurves(vec3 c) {
  c = vec3(Curve(_CurveMaster, c.r), Curve(_CurveMaster, c.g), Curve(_CurveMaster, c.b));
  return vec3(Curve(_CurveRed, c.r), Curve(_CurveGreen, c.g), Curve(_CurveBlue, c.b));
}
