/*
 * Bakes a camera's grading volumes into a lookup table texture and hands that table to the frame
 * being drawn. The feature queues its pass for each qualifying camera frame, but the pass redraws
 * the table only on request or when the old one has gone back to the pool. A bake turns the volume
 * settings into shader constants and eight curve textures, then fills the table with one
 * full-screen draw. The request flag sits in a parameter object shared by the whole process, so
 * code that holds no feature, like the camera hook installed here, can ask for a new table.
 */
#include "render/feature/k_color_grading_lut_feature.h"

#include <algorithm>
#include <cmath>

#include "common/camera/camera_render_hooks.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/device.h"
#include "engine/gfx/pipeline/grading_volumes.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/texture.h"
#include "render/feature/k_render_featrue_manager.h"
#include "render/feature/pass_material.h"

namespace Velk::Rendering {
namespace {

/// The shader constants of the table, turned into ids once.
struct ShaderConstants {
  int lutParams = velk::PropertyToID("_Lut_Params");
  int colorBalance = velk::PropertyToID("_ColorBalance");
  int colorFilter = velk::PropertyToID("_ColorFilter");
  int channelMixerRed = velk::PropertyToID("_ChannelMixerRed");
  int channelMixerGreen = velk::PropertyToID("_ChannelMixerGreen");
  int channelMixerBlue = velk::PropertyToID("_ChannelMixerBlue");
  int hueSatCon = velk::PropertyToID("_HueSatCon");
  int lift = velk::PropertyToID("_Lift");
  int gamma = velk::PropertyToID("_Gamma");
  int gain = velk::PropertyToID("_Gain");
  int shadows = velk::PropertyToID("_Shadows");
  int midtones = velk::PropertyToID("_Midtones");
  int highlights = velk::PropertyToID("_Highlights");
  int shaHiLimits = velk::PropertyToID("_ShaHiLimits");
  int splitShadows = velk::PropertyToID("_SplitShadows");
  int splitHighlights = velk::PropertyToID("_SplitHighlights");
  // In the same order as `sources` in `BakeCurves`: only the index pairs a constant with its
  // texture.
  std::array<int, 8> curves = {
      velk::PropertyToID("_CurveMaster"),   velk::PropertyToID("_CurveRed"),
      velk::PropertyToID("_CurveGreen"),    velk::PropertyToID("_CurveBlue"),
      velk::PropertyToID("_CurveHueVsHue"), velk::PropertyToID("_CurveHueVsSat"),
      velk::PropertyToID("_CurveLumVsSat"), velk::PropertyToID("_CurveSatVsSat")};
};

// The ids are looked up on the first call rather than during static initialisation.
const ShaderConstants& Constants() {
  static const ShaderConstants constants;
  return constants;
}

constexpr int kCurveTexels = 128;
// Keeps the division in `Tint` finite for a black trackball.
constexpr float kMinLuma = 1e-4f;

// The Rec. 709 luminance weights; they add up to 1, so a grey keeps its own value.
float Luma(velk::Vector4 v) { return 0.2126f * v.x + 0.7152f * v.y + 0.0722f * v.z; }

/// The colour of a trackball as a tint of luminance 1.
velk::Vector4 Tint(velk::Vector4 ball) {
  // Dividing by the luminance removes the brightness of the colour and keeps its hue: (2, 2, 2)
  // becomes (1, 1, 1), while (1, 0.5, 0.5) has luminance 0.606 and becomes about (1.65, 0.82,
  // 0.82). The strength in `w` passes through unchanged.
  float luma = std::max(Luma(ball), kMinLuma);
  return {ball.x / luma, ball.y / luma, ball.z / luma, ball.w};
}

/// The shader's lift (added, weighted toward the shadows), gamma (an exponent) and gain (a
/// factor); neutral trackballs give 0, 1 and 1.
void PrepareLiftGammaGain(const velk::LiftGammaGain* lgg, velk::Vector4& lift, velk::Vector4& gamma,
                          velk::Vector4& gain) {
  velk::Vector4 neutral{1, 1, 1, 0};
  velk::Vector4 l = Tint(lgg ? lgg->lift : neutral);
  velk::Vector4 g = Tint(lgg ? lgg->gamma : neutral);
  velk::Vector4 k = Tint(lgg ? lgg->gain : neutral);
  // Only a quarter of the tint's distance from 1 is added, and `w` shifts all three channels
  // alike: a white ball with `w` at 0.1 gives 0.1 in each.
  lift = {(l.x - 1.0f) * 0.25f + l.w, (l.y - 1.0f) * 0.25f + l.w, (l.z - 1.0f) * 0.25f + l.w, 0};
  // A white ball with `w` at 1 gives 1 / 2 = 0.5, which brightens values between 0 and 1. The
  // floor of 0.01 caps the exponent at 100 and keeps `w` at -1 from dividing by zero.
  auto exponent = [](float c, float w) { return 1.0f / std::max(c * (1.0f + w), 0.01f); };
  gamma = {exponent(g.x, g.w), exponent(g.y, g.w), exponent(g.z, g.w), 0};
  gain = {k.x * (1.0f + k.w), k.y * (1.0f + k.w), k.z * (1.0f + k.w), 0};
}

/// A factor per luminance range; a neutral trackball gives (1, 1, 1).
velk::Vector4 PrepareRange(velk::Vector4 ball) {
  velk::Vector4 t = Tint(ball);
  // A `w` of 0.5 scales the range by 1.5; at -1 or below the factor stops at 0 instead of turning
  // negative.
  float k = std::max(1.0f + t.w, 0.0f);
  return {t.x * k, t.y * k, t.z * k, 0};
}

/// The CIE daylight locus near D65, moved by temperature and tint, as LMS factors that take the
/// shifted white to D65.
velk::Vector4 ColorBalance(float temperature, float tint) {
  float t1 = temperature / 65.0f;
  float t2 = tint / 65.0f;
  // The two directions have different reach: a temperature of 65 lowers x by 0.05, and -65 raises
  // it by 0.1. A lower x is a bluer white, and dividing by it later warms the picture.
  float x = 0.31271f - t1 * (t1 < 0.0f ? 0.1f : 0.05f);
  // With both inputs at 0, x is 0.31271 and this gives 0.32902, the reference white used below, so
  // the factors come out as 1 up to rounding.
  float y = 2.87f * x - 3.0f * x * x - 0.27509507f + t2 * 0.05f;
  // Goes from chromaticity to XYZ at luminance 1, then to LMS with the CAT02 matrix.
  auto toLms = [](float cx, float cy) {
    float X = cx / cy;
    float Y = 1.0f;
    float Z = (1.0f - cx - cy) / cy;
    return velk::Vector3{0.7328f * X + 0.4296f * Y - 0.1624f * Z,
                         -0.7036f * X + 1.6975f * Y + 0.0061f * Z,
                         0.0030f * X + 0.0136f * Y + 0.9834f * Z};
  };
  velk::Vector3 reference = toLms(0.31271f, 0.32902f);
  velk::Vector3 shifted = toLms(x, y);
  return {reference.x / shifted.x, reference.y / shifted.y, reference.z / shifted.z, 0};
}

// The mixer values are percentages: a red row of (100, 0, 0) becomes (1, 0, 0) and leaves red as
// it was.
velk::Vector4 MixerRow(float r, float g, float b) {
  return {r / 100.0f, g / 100.0f, b / 100.0f, 0};
}

// Alpha is not gamma encoded, so it is copied as it is.
velk::Vector4 Linear(velk::Color c) {
  return {velk::GammaToLinear(c.r), velk::GammaToLinear(c.g), velk::GammaToLinear(c.b), c.a};
}

// A camera helper that shows or hides its camera asks for a new table through a hook of its own
// folder, below this one.
[[maybe_unused]] const bool kCameraHooksInstalled = [] {
  // Raising the flag draws nothing by itself, so several camera switches before the next
  // qualifying frame cost a single bake.
  CameraRender().rebuildColorGrading = [] {
    KColorGradingLutFeature::K_Params()->immediately = true;
  };
  return true;
}();

}  // namespace

void KColorGradingLutParams::Clear() {
  if (KColorGradingLutFeature* owner = feature.Get()) owner->Cleanup();
}

KColorGradingLutParams* KColorGradingLutFeature::K_Params() {
  // All instances of the feature share this object, and the first manual one to reach a qualifying
  // camera consumes the request.
  static velk::Ref<KColorGradingLutParams> params = velk::MakeRef<KColorGradingLutParams>();
  return params.Get();
}

void KColorGradingLutFeature::Create() {
  m_ScriptablePass = velk::MakeRef<KColorGradingLutPass>(
      m_Settings.renderPassEvent, m_Settings.lutBuilderLdrPS.Get(),
      m_Settings.lutBuilderHdrPS.Get(), m_Settings.InternalGradingLut);
  // In manual mode nothing else here asks for the first bake, and until there is one the pass has
  // no table to hand out.
  K_Params()->immediately = true;
}

void KColorGradingLutFeature::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                              velk::RenderingData& data) {
  const auto& camera = data.cameraData;
  if (!m_ScriptablePass || !feature_camera::IsGame(camera) || !feature_camera::IsBase(camera) ||
      !camera.useColorGradingFeature) {
    return;
  }
  // Must stay behind the camera tests: `ShouldRedo` lowers the flag, so asking for a camera that
  // is then skipped would lose the request.
  m_ScriptablePass->_NeedReCalculate =
      feature_camera::ShouldRedo(m_Settings.updateMode, *K_Params());
  // Queued even when no redraw is due, because the pass also has to put the kept table into this
  // frame's data.
  renderer.EnqueuePass(m_ScriptablePass.Get());
}

void KColorGradingLutFeature::Cleanup() {
  if (m_ScriptablePass) m_ScriptablePass->Cleanup();
}

KColorGradingLutPass::KColorGradingLutPass(int passEvent, velk::Shader* ldrBuilder,
                                           velk::Shader* hdrBuilder, std::string internalLutName)
    : m_LutBuilderLdr(render_feature::CreatePassMaterial(ldrBuilder, "")),
      m_LutBuilderHdr(render_feature::CreatePassMaterial(hdrBuilder, "")),
      m_InternalLut(velk::PropertyToID(internalLutName)) {
  SetRenderPassEvent(passEvent);
  SetProfilingName("Color Grading LUT");
  auto* device = velk::GraphicsDevice::Current();
  // Without the packed float format the HDR table falls back to 8 bits per channel, which holds
  // only values from 0 to 1.
  if (device && !device->SupportsRenderTargetFormat(velk::TextureFormat::R11G11B10F)) {
    m_HdrLutFormat = velk::TextureFormat::RGBA8;
  }
}

void KColorGradingLutPass::Execute(velk::ScriptableRenderContext& context,
                                   velk::RenderingData& data) {
  // A table given back by a pipeline switch may already be somebody else's: forget it (it went
  // back to the pool once) and draw a fresh one.
  KRenderFeatrueManager* kept = KRenderFeatrueManager::Instance();
  bool gone = m_ColorLutTarget && !kept->Holds(m_ColorLutTarget.Get());
  if (gone) m_ColorLutTarget.Reset();
  bool hdr = velk::GraphicsSettings::Current()->supportsHDR;
  velk::Material* material = hdr ? m_LutBuilderHdr.Get() : m_LutBuilderLdr.Get();
  // A lost table forces a bake even when nobody asked, since the reset above left nothing to hand
  // out.
  if ((_NeedReCalculate || gone) && material) Bake(context, data);
  data.colorLutTexture = m_ColorLutTarget.Get();
  data.useColorLutTexture = true;
}

void KColorGradingLutPass::Bake(velk::ScriptableRenderContext& context, velk::RenderingData& data) {
  velk::Camera* camera = data.cameraData.camera;
  if (!camera) return;
  auto buffer = velk::CommandBufferPool::Get("Color Grading LUT");
  bool hdr = velk::GraphicsSettings::Current()->supportsHDR;
  velk::Material* material = hdr ? m_LutBuilderHdr.Get() : m_LutBuilderLdr.Get();
  velk::TextureFormat format = hdr ? m_HdrLutFormat : m_LdrLutFormat;
  // The lower bound of 2 keeps `n / (n - 1)` below from dividing by zero; the upper one limits the
  // table to 4096 by 64 texels.
  int size = std::clamp(velk::GraphicsSettings::Current()->colorGradingLutSize, 2, 64);

  KRenderFeatrueManager* kept = KRenderFeatrueManager::Instance();
  // The old table is given up before the new one is taken, so the pass never holds two. A new one
  // is fetched for each bake, as the size or the format may have changed since.
  if (m_ColorLutTarget) kept->Release(m_ColorLutTarget.Get());
  // A cube with `size` steps per channel, unrolled into one row of square slices: size 32 gives
  // 1024 by 32 texels.
  m_ColorLutTarget = velk::RenderTexture::GetTemporary(size * size, size, 0, format);
  m_ColorLutTarget->SetFilterMode(velk::FilterMode::Bilinear);
  m_ColorLutTarget->SetName("_InternalGradingLut");
  // `Execute` asks this manager whether the table is still held, so a table that is not registered
  // would count as gone on the next frame.
  kept->Add(m_ColorLutTarget.Get());

  const auto& ids = Constants();
  const auto* mixer = velk::FindVolumeComponent<velk::ChannelMixer>(*camera);
  const auto* adjustments = velk::FindVolumeComponent<velk::ColorAdjustments>(*camera);
  const auto* lgg = velk::FindVolumeComponent<velk::LiftGammaGain>(*camera);
  const auto* smh = velk::FindVolumeComponent<velk::ShadowsMidtonesHighlights>(*camera);
  const auto* split = velk::FindVolumeComponent<velk::SplitToning>(*camera);
  const auto* tonemapping = velk::FindVolumeComponent<velk::Tonemapping>(*camera);
  const auto* balance = velk::FindVolumeComponent<velk::WhiteBalance>(*camera);
  velk::ChannelMixer neutralMixer;
  velk::ColorAdjustments neutralAdjustments;
  velk::ShadowsMidtonesHighlights neutralRanges;
  velk::SplitToning neutralSplit;
  if (!mixer) mixer = &neutralMixer;
  if (!adjustments) adjustments = &neutralAdjustments;
  if (!smh) smh = &neutralRanges;
  if (!split) split = &neutralSplit;

  float n = static_cast<float>(size);
  // For 32 this is (32, 0.000488, 0.015625, 1.032). The middle two are half a texel across and
  // down. Taking them off a texel centre leaves steps from 0 to 31/32 within a slice, which the
  // last factor stretches so that the final step lands on 1.
  material->SetVector(ids.lutParams, {n, 0.5f / (n * n), 0.5f / n, n / (n - 1.0f)});
  material->SetVector(ids.colorBalance, balance ? ColorBalance(balance->temperature, balance->tint)
                                                : velk::Vector4{1, 1, 1, 0});
  material->SetVector(ids.colorFilter, Linear(adjustments->colorFilter));
  material->SetVector(ids.channelMixerRed,
                      MixerRow(mixer->redOutRedIn, mixer->redOutGreenIn, mixer->redOutBlueIn));
  material->SetVector(ids.channelMixerGreen, MixerRow(mixer->greenOutRedIn, mixer->greenOutGreenIn,
                                                      mixer->greenOutBlueIn));
  material->SetVector(ids.channelMixerBlue,
                      MixerRow(mixer->blueOutRedIn, mixer->blueOutGreenIn, mixer->blueOutBlueIn));
  // Hue goes from degrees to turns, so 180 becomes 0.5. Saturation and contrast are percentages
  // around zero: 0 gives a factor of 1 and -100 gives 0.
  material->SetVector(ids.hueSatCon,
                      {adjustments->hueShift / 360.0f, adjustments->saturation / 100.0f + 1.0f,
                       adjustments->contrast / 100.0f + 1.0f, 0});
  velk::Vector4 lift, gamma, gain;
  PrepareLiftGammaGain(lgg, lift, gamma, gain);
  material->SetVector(ids.lift, lift);
  material->SetVector(ids.gamma, gamma);
  material->SetVector(ids.gain, gain);
  material->SetVector(ids.shadows, PrepareRange(smh->shadows));
  material->SetVector(ids.midtones, PrepareRange(smh->midtones));
  material->SetVector(ids.highlights, PrepareRange(smh->highlights));
  material->SetVector(ids.shaHiLimits, {smh->shadowsStart, smh->shadowsEnd, smh->highlightsStart,
                                        smh->highlightsEnd});
  // Split-toning tints stay as picked: grey 0.5 is neutral.
  material->SetVector(ids.splitShadows, {split->shadows.r, split->shadows.g, split->shadows.b,
                                         split->balance / 100.0f});
  material->SetVector(ids.splitHighlights,
                      {split->highlights.r, split->highlights.g, split->highlights.b, 0});
  // Has to come before the loop below, because the curve textures are created on the first call.
  BakeCurves(*camera);
  for (size_t i = 0; i < _curves.size(); ++i)
    material->SetTexture(ids.curves[i], _curves[i].Get());

  // Keywords stay on the material between bakes, so both are cleared before the current mode
  // switches one on. The LDR builder gets no tonemapping keyword.
  if (hdr) {
    material->DisableKeyword("_TONEMAP_ACES");
    material->DisableKeyword("_TONEMAP_NEUTRAL");
    velk::TonemappingMode mode = tonemapping ? tonemapping->mode : velk::TonemappingMode::None;
    if (mode == velk::TonemappingMode::ACES) material->EnableKeyword("_TONEMAP_ACES");
    if (mode == velk::TonemappingMode::Neutral) material->EnableKeyword("_TONEMAP_NEUTRAL");
  }

  // The builder computes every texel from its position: nothing is sampled from the target.
  buffer->SetRenderTarget(m_ColorLutTarget.Get());
  render_feature::DrawFullScreen(*buffer, material, 0, data.cameraData.view,
                                 data.cameraData.projection);
  // Shaders can also read the table under its global name, besides the reference placed in the
  // frame data.
  buffer->SetGlobalTexture(m_InternalLut, m_ColorLutTarget.Get());
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
  ++_bakes;
}

void KColorGradingLutPass::BakeCurves(const velk::Camera& camera) {
  const auto* curves = velk::FindVolumeComponent<velk::ColorCurves>(camera);
  velk::ColorCurves neutral;
  if (!curves) curves = &neutral;
  const velk::AnimationCurve* sources[8] = {&curves->master,   &curves->red,      &curves->green,
                                            &curves->blue,     &curves->hueVsHue, &curves->hueVsSat,
                                            &curves->lumVsSat, &curves->satVsSat};
  for (size_t i = 0; i < _curves.size(); ++i) {
    // The textures are created once and refilled by later bakes, as their size never changes.
    if (!_curves[i]) {
      _curves[i] = velk::MakeRef<velk::Texture2D>(kCurveTexels, 1, velk::TextureFormat::RGBA8);
      _curves[i]->SetFilterMode(velk::FilterMode::Bilinear);
      _curves[i]->SetWrapMode(velk::TextureWrapMode::Clamp);
    }
    const velk::AnimationCurve& curve = *sources[i];
    // The first four map a value to a value; the others shift around 0.5.
    bool valueCurve = i < 4;
    for (int x = 0; x < kCurveTexels; ++x) {
      // Dividing by 127 rather than 128 puts the first texel at exactly 0 and the last at exactly
      // 1, so both ends of the curve are sampled.
      float t = static_cast<float>(x) / (kCurveTexels - 1);
      // A curve without keys takes its neutral form: a value curve returns its input, so texel 64
      // holds about 0.504, and a shifting curve holds 0.5 throughout.
      float v = curve.Length() == 0 ? (valueCurve ? t : 0.5f) : curve.Evaluate(t);
      // The 8-bit texture stores only 0 to 1, so a curve that overshoots is cut off there.
      v = std::clamp(v, 0.0f, 1.0f);
      _curves[i]->SetPixel(x, 0, {v, v, v, 1});
    }
    _curves[i]->Apply();
  }
}

// Safe to repeat, since each reference is tested before use and empty afterwards. The pass cannot
// bake again after this, as `Execute` needs a builder material; `Create` makes a new pass with new
// ones.
void KColorGradingLutPass::Cleanup() {
  if (m_LutBuilderLdr) m_LutBuilderLdr->Destroy();
  if (m_LutBuilderHdr) m_LutBuilderHdr->Destroy();
  m_LutBuilderLdr.Reset();
  m_LutBuilderHdr.Reset();
  // Without the owner the table went back when the owner ended.
  KRenderFeatrueManager* kept = KRenderFeatrueManager::TryInstance();
  if (m_ColorLutTarget && kept) kept->Release(m_ColorLutTarget.Get());
  m_ColorLutTarget.Reset();
}

}  // namespace Velk::Rendering
