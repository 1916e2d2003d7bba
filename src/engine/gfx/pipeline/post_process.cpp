/*
 * Blends the settings of the registered volumes into one stack per camera and draws the result
 * over the picture with full-screen triangles. Volumes enter and leave the manager as they are
 * enabled and disabled, and the manager filters, sorts and blends them anew at each call. The pass
 * evaluates the stack when it executes, then runs motion blur, bloom and the final grading in that
 * order, each step reading what the one before it drew. One property sheet serves all steps, and
 * the camera matrices of the last frame outlive the pass in a function-level static.
 */
#include "engine/gfx/pipeline/post_process.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/gfx/draw_context.h"
#include "engine/gfx/pipeline/render_pipeline.h"

namespace velk {
namespace {

const int kMainTex = PropertyToID("_MainTex");
const int kBloomTex = PropertyToID("_BloomTex");
const int kBloomParams = PropertyToID("_BloomParams");
const int kBloomTint = PropertyToID("_BloomTint");
const int kBlurDirection = PropertyToID("_BlurDirection");
const int kGrading = PropertyToID("_ColorGrading");
const int kColorFilter = PropertyToID("_ColorFilter");
const int kLut = PropertyToID("_InternalLut");
const int kLutParams = PropertyToID("_Lut_Params");
const int kDepthTex = PropertyToID("_DepthTex");
const int kInverseViewProjection = PropertyToID("_InverseViewProjection");
const int kPreviousViewProjection = PropertyToID("_PreviousViewProjection");
const int kMotionBlurParams = PropertyToID("_MotionBlurParams");

/// Each camera's view-projection of its last post-processed frame, for the motion blur.
class PreviousViewProjections {
 public:
  /// The camera's last matrix (`current` on its first frame), and keeps `current` for the next.
  Matrix4x4 Exchange(const Camera& camera, const Matrix4x4& current) {
    // Entries of destroyed cameras go first, so the list does not grow as cameras come and go.
    std::erase_if(_entries, [](const Entry& e) { return !e.camera; });
    for (Entry& entry : _entries) {
      if (entry.camera.Get() != &camera) continue;
      return std::exchange(entry.viewProjection, current);
    }
    // The cast only serves to make the weak reference; the camera is compared, not changed.
    // Returning `current` makes a first frame look like a still camera, which `Execute` does not
    // blur.
    _entries.push_back({Weak<Camera>(const_cast<Camera*>(&camera)), current});
    return current;
  }

 private:
  struct Entry {
    Weak<Camera> camera;
    Matrix4x4 viewProjection;
  };
  std::vector<Entry> _entries;
};

PreviousViewProjections& Previous() {
  static PreviousViewProjections previous;
  return previous;
}

class PostProcessPass final : public ScriptableRenderPass {
 public:
  // The textures are held by `Ref` but the camera weakly, so `Execute` has to ask again whether
  // the camera still exists.
  PostProcessPass(RenderTexture* source, RenderTexture* destination, RectInt rect, Camera& camera)
      : _source(source), _destination(destination), _rect(rect), _camera(&camera) {
    SetRenderPassEvent(RenderPassEvent::kBeforeRenderingPostProcessing);
    SetProfilingName("Post Processing");
  }

  void Execute(ScriptableRenderContext&, RenderingData& data) override {
    Camera* camera = _camera.Get();
    if (!camera || !_source) return;
    static Ref<Material> material;
    if (!material) material = MakeRef<Material>(Shader::Find("Hidden/Velk/PostProcess"));
    // All early returns come before the view and projection are replaced, so they leave nothing to
    // restore.
    if (!material->GetShader()) return;
    VolumeStack stack = VolumeManager::Instance()->Evaluate(*camera);
    auto& draw = DrawContext::Get();
    // Read before the identity matrices replace them: the motion blur needs their product, and the
    // end of this method puts them back.
    Matrix4x4 view = draw.View();
    Matrix4x4 projection = draw.Projection();
    draw.SetViewProjection(Matrix4x4::Identity(), Matrix4x4::Identity());
    PropertySheet values;
    // The camera's way since its last frame, read from the scene depth.
    const Matrix4x4 viewProjection = projection * view;
    // Exchanged whether or not the blur is active. Otherwise, switching the blur on would smear
    // from the matrix of the last blurred frame instead of the last frame.
    const Matrix4x4 previous = Previous().Exchange(*camera, viewProjection);
    Ref<RenderTexture> blurred;
    Texture* depth = _source->DepthTexture();
    // Equal matrices mean a still camera or its first frame; there is no way to smear along, so
    // the extra texture and draw are spared.
    if (stack.motionBlur.IsActive() && depth && !(previous == viewProjection)) {
      blurred =
          RenderTexture::GetTemporary(_source->Width(), _source->Height(), 0, _source->Format());
      values.SetTexture(kDepthTex, depth);
      values.SetMatrix(kInverseViewProjection, viewProjection.Inverse());
      values.SetMatrix(kPreviousViewProjection, previous);
      values.SetVector(kMotionBlurParams, {std::min(stack.motionBlur.intensity, 1.0f),
                                           std::max(stack.motionBlur.clamp, 0.0f), 0, 0});
      Run(blurred.Get(), {0, 0, _source->Width(), _source->Height()}, material.Get(), 3,
          _source.Get(), values);
    }
    RenderTexture* scene = blurred ? blurred.Get() : _source.Get();
    Ref<RenderTexture> bloom;
    if (stack.bloom.IsActive()) {
      // Bloom works at half size, at least one pixel: 1920 x 1080 gives 960 x 540, and a blur step
      // of 1/960 across, then 1/540 down.
      int w = std::max(1, _source->Width() / 2);
      int h = std::max(1, _source->Height() / 2);
      bloom = RenderTexture::GetTemporary(w, h, 0, _source->Format());
      auto blur = RenderTexture::GetTemporary(w, h, 0, _source->Format());
      values.SetVector(kBloomParams,
                       {stack.bloom.threshold, stack.bloom.intensity, stack.bloom.scatter, 0});
      Run(bloom.Get(), {0, 0, w, h}, material.Get(), 0, scene, values);
      values.SetVector(kBlurDirection, {1.0f / w, 0, 0, 0});
      // Across into `blur`, then down back into `bloom`: neither draw reads the texture it writes,
      // and the result ends in `bloom`, so `blur` can be released at once.
      Run(blur.Get(), {0, 0, w, h}, material.Get(), 1, bloom.Get(), values);
      values.SetVector(kBlurDirection, {0, 1.0f / h, 0, 0});
      Run(bloom.Get(), {0, 0, w, h}, material.Get(), 1, blur.Get(), values);
      RenderTexture::ReleaseTemporary(blur.Get());
    }
    const auto& grading = stack.colorAdjustments;
    // Bound even without bloom: the final draw then gets a black texture and an intensity of 0.
    values.SetTexture(kBloomTex, bloom ? bloom.Get() : Texture::Black());
    values.SetVector(kBloomParams,
                     {stack.bloom.threshold, stack.bloom.IsActive() ? stack.bloom.intensity : 0.0f,
                      stack.bloom.scatter, 0});
    values.SetColor(kBloomTint, stack.bloom.tint);
    // A strip of N slices of N x N: width N * N, height N. A table already holds the colour
    // adjustments (all but exposure); a float table takes colours encoded logarithmically.
    Texture* lut = data.useColorLutTexture ? data.colorLutTexture : nullptr;
    // The height test also keeps `h - 1` above zero. A strip of 1024 x 32 gives the parameters
    // 1/1024, 1/32 and 31.
    bool useLut = !IsNull(lut) && lut->Height() > 1;
    bool grade = grading.IsActive() && !useLut;
    // Exposure is in stops, so 1 doubles the colour and -1 halves it. Contrast 50 becomes the
    // factor 1.5, and saturation -100 becomes 0. With a table in use, all but the exposure stay
    // neutral, so that they are not applied twice.
    values.SetVector(kGrading, {grading.IsActive() ? std::exp2(grading.postExposure) : 1.0f,
                                grade ? 1.0f + grading.contrast / 100.0f : 1.0f,
                                grade ? 1.0f + grading.saturation / 100.0f : 1.0f,
                                grade ? grading.hueShift : 0.0f});
    values.SetColor(kColorFilter, grade ? grading.colorFilter : Color::White());
    if (useLut) {
      float h = static_cast<float>(lut->Height());
      bool logEncoded = lut->Format() == TextureFormat::R11G11B10F ||
                        lut->Format() == TextureFormat::RGBA16F ||
                        lut->Format() == TextureFormat::RGBA32F;
      values.SetTexture(kLut, lut);
      values.SetVector(kLutParams,
                       {1.0f / lut->Width(), 1.0f / h, h - 1.0f, logEncoded ? 2.0f : 1.0f});
    } else {
      // The last parameter is 0 without a table, 1 with a plain one and 2 with a logarithmic one.
      values.SetTexture(kLut, Texture::White());
      values.SetVector(kLutParams, {1, 1, 0, 0});
    }
    Run(_destination.Get(), _rect, material.Get(), 2, scene, values);
    // The final draw reads both textures, so they are released only after it.
    if (bloom) RenderTexture::ReleaseTemporary(bloom.Get());
    if (blurred) RenderTexture::ReleaseTemporary(blurred.Get());
    draw.SetViewProjection(view, projection);
  }

 private:
  // Replaces only the main texture in `values`; whatever earlier steps set stays in the sheet, so
  // each step must set its own values before it calls this.
  static void Run(RenderTexture* target, RectInt rect, Material* material, int pass,
                  Texture* source, PropertySheet& values) {
    auto& draw = DrawContext::Get();
    draw.SetRenderTarget(target);
    draw.SetViewport(rect);
    values.SetTexture(kMainTex, source);
    draw.DrawMesh(FullScreenTriangle(), 0, material, pass, Matrix4x4::Identity(), &values);
  }

  Ref<RenderTexture> _source;
  Ref<RenderTexture> _destination;
  RectInt _rect;
  Weak<Camera> _camera;
};

}  // namespace

// Exact comparison with the defaults: a component left at them counts as inactive even when
// `active` is set.
bool ColorAdjustments::IsActive() const {
  return active && (postExposure != 0.0f || contrast != 0.0f || saturation != 0.0f ||
                    hueShift != 0.0f || !(colorFilter == Color::White()));
}

VolumeProfile* Volume::GetOrCreateProfile() {
  if (!_profile) _profile = MakeRef<VolumeProfile>();
  return _profile.Get();
}

void Volume::OnEnable() { VolumeManager::Instance()->Register(this); }
void Volume::OnDisable() { VolumeManager::Instance()->Unregister(this); }

VolumeManager* VolumeManager::Instance() {
  static VolumeManager manager;
  return &manager;
}

void VolumeManager::Register(Volume* volume) {
  // Removing first keeps a volume from being listed twice. Registering again moves it to the end,
  // which matters among equal priorities.
  Unregister(volume);
  _volumes.emplace_back(volume);
  // Raised after the volume is in the list, so a listener that asks for the volumes can already
  // find it.
  _registered(volume);
}

void VolumeManager::Unregister(Volume* volume) {
  std::erase_if(_volumes, [volume](const Weak<Volume>& v) { return !v || v.Get() == volume; });
}

std::vector<Volume*> VolumeManager::VolumesFor(const Camera& camera) const {
  std::vector<Volume*> out;
  uint32_t mask = camera.Settings().volumeLayerMask;
  for (const auto& weak : _volumes) {
    Volume* volume = weak.Get();
    if (!volume || !volume->IsActiveAndEnabled() || !volume->GetProfile()) continue;
    SceneObject* object = volume->GetSceneObject();
    // A volume without a scene object is taken to be on layer 0.
    int layer = object ? object->GetLayer() : 0;
    if ((mask & (1u << layer)) == 0) continue;
    out.push_back(volume);
  }
  // Stable, so volumes of equal priority stay in the order they were registered, and the later one
  // is blended on top.
  std::stable_sort(out.begin(), out.end(),
                   [](Volume* a, Volume* b) { return a->priority < b->priority; });
  return out;
}

// Starts from the defaults and moves each value towards each volume's by its weight. Bloom
// intensity 0, then a volume of 1 at weight 1, then one of 3 at weight 0.5, gives 1 and then 2.
VolumeStack VolumeManager::Evaluate(const Camera& camera) const {
  VolumeStack stack;
  for (Volume* volume : VolumesFor(camera)) {
    float w = std::clamp(volume->weight, 0.0f, 1.0f);
    auto* profile = volume->GetProfile();
    // Tests the `active` flag, not `IsActive()`: a volume with intensity 0 must still take part,
    // so that a higher priority can fade out the bloom of a lower one.
    if (auto* bloom = profile->Get<Bloom>(); bloom && bloom->active) {
      stack.bloom.intensity += (bloom->intensity - stack.bloom.intensity) * w;
      stack.bloom.threshold += (bloom->threshold - stack.bloom.threshold) * w;
      stack.bloom.scatter += (bloom->scatter - stack.bloom.scatter) * w;
      stack.bloom.tint = Color::LerpUnclamped(stack.bloom.tint, bloom->tint, w);
    }
    if (auto* c = profile->Get<ColorAdjustments>(); c && c->active) {
      auto& s = stack.colorAdjustments;
      s.postExposure += (c->postExposure - s.postExposure) * w;
      s.contrast += (c->contrast - s.contrast) * w;
      s.saturation += (c->saturation - s.saturation) * w;
      s.hueShift += (c->hueShift - s.hueShift) * w;
      s.colorFilter = Color::LerpUnclamped(s.colorFilter, c->colorFilter, w);
    }
    if (auto* blur = profile->Get<MotionBlur>(); blur && blur->active) {
      stack.motionBlur.intensity += (blur->intensity - stack.motionBlur.intensity) * w;
      stack.motionBlur.clamp += (blur->clamp - stack.motionBlur.clamp) * w;
    }
  }
  // Zero intensity makes the stack's bloom inactive, so both `HasActiveEffects` and the pass skip
  // it.
  if (!GraphicsSettings::IsBloomEnabled()) stack.bloom.intensity = 0.0f;
  return stack;
}

bool VolumeManager::HasActiveEffects(const Camera& camera) const {
  VolumeStack stack = Evaluate(camera);
  return stack.bloom.IsActive() || stack.colorAdjustments.IsActive() || stack.motionBlur.IsActive();
}

Ref<ScriptableRenderPass> MakePostProcessPass(RenderTexture* source, RenderTexture* destination,
                                              RectInt rect, Camera& camera) {
  return Ref<ScriptableRenderPass>(new PostProcessPass(source, destination, rect, camera));
}

}  // namespace velk
