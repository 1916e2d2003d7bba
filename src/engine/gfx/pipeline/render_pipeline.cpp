#include "engine/gfx/pipeline/render_pipeline.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <set>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/culling.h"
#include "engine/gfx/debug_lines.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/frame_draws.h"
#include "engine/gfx/pipeline/draw_order.h"
#include "engine/gfx/pipeline/post_process.h"
#include "engine/gfx/renderer_crowd.h"
#include "engine/scene/frame_loop.h"

namespace velk {
namespace {

Ref<RenderPipelineAsset>& GraphicsSlot() {
  static Ref<RenderPipelineAsset> slot;
  return slot;
}
Ref<RenderPipelineAsset>& QualitySlot() {
  static Ref<RenderPipelineAsset> slot;
  return slot;
}

RenderStats gLastStats;
bool gRendering = false;

const int kMainLightPosition = PropertyToID("velk_MainLightPosition");
const int kMainLightColor = PropertyToID("velk_MainLightColor");
const int kAmbientSky = PropertyToID("velk_AmbientSky");
const int kAmbientEquator = PropertyToID("velk_AmbientEquator");
const int kAmbientGround = PropertyToID("velk_AmbientGround");
const int kFogColor = PropertyToID("velk_FogColor");
const int kFogParams = PropertyToID("velk_FogParams");
const int kTime = PropertyToID("_Time");
const int kShadowMap = PropertyToID("_MainLightShadowmapTexture");
const int kWorldToShadow = PropertyToID("_MainLightWorldToShadow");
const int kShadowParams = PropertyToID("_MainLightShadowParams");
const int kShadowmapSize = PropertyToID("_MainLightShadowmapSize");
const int kShadowBias = PropertyToID("_ShadowBias");
const int kLightDirection = PropertyToID("_LightDirection");
const int kShadowOffsets[4] = {
    PropertyToID("_MainLightShadowOffset0"), PropertyToID("_MainLightShadowOffset1"),
    PropertyToID("_MainLightShadowOffset2"), PropertyToID("_MainLightShadowOffset3")};
const int kCascadeSphere0 = PropertyToID("_CascadeShadowSplitSpheres0");
constexpr const char* kShadowsKeyword = "_MAIN_LIGHT_SHADOWS";
constexpr const char* kSoftShadowsKeyword = "_SHADOWS_SOFT";

bool LayerIn(uint32_t mask, int layer) {
  return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

/// Does a pass of this shader match one of the tags asked for?
int MatchPass(Shader& shader, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    for (int p = 0; p < shader.PassCount(); ++p) {
      const auto& tags = shader.GetPass(p).tags;
      auto it = tags.find("LightMode");
      std::string mode = it == tags.end() ? "SRPDefaultUnlit" : it->second;
      if (mode == name) return p;
    }
  }
  return -1;
}

/// The pass of a shader that a call's tags name, kept for the last shader asked about: the draws
/// of a call share a few shaders.
class PassLookup {
 public:
  explicit PassLookup(const std::vector<std::string>& names) : _names(names) {}
  int For(Shader& shader) {
    if (&shader != _shader) {
      _shader = &shader;
      _pass = MatchPass(shader, _names);
    }
    return _pass;
  }

 private:
  const std::vector<std::string>& _names;
  const Shader* _shader = nullptr;
  int _pass = -1;
};

/// The material a draw is made with in a call and its pass: the call's override material and pass,
/// or the material itself with the pass its shader has for the call's tags. `pass` below 0: the
/// draw is not made in this call.
struct CallPass {
  Material* use = nullptr;
  int pass = -1;
};

CallPass PassFor(const DrawingSettings& drawing, Material* material, PassLookup& lookup) {
  if (drawing.overrideMaterial) {
    return {drawing.overrideMaterial.Get(), drawing.overrideMaterialPassIndex};
  }
  return {material, lookup.For(*material->GetShader())};
}

bool QueueInRange(const FilteringSettings& filtering, int queue) {
  return queue >= filtering.renderQueueRange.lowerBound &&
         queue <= filtering.renderQueueRange.upperBound;
}

/// Squared distance from `eye` to a world matrix's position, read from its elements in place: the
/// position copied out on its own stalled the listing loop on every renderer.
float SquaredDistance(const Matrix4x4& matrix, const Vector3& eye) {
  const float* at = matrix.Data();
  const float dx = at[12] - eye.x;
  const float dy = at[13] - eye.y;
  const float dz = at[14] - eye.z;
  return dx * dx + dy * dy + dz * dz;
}

/// One thing to draw: a renderer's sub-mesh with a material pass.
struct DrawItem {
  Renderer* renderer = nullptr;
  Mesh* mesh = nullptr;
  int subMesh = 0;
  Material* material = nullptr;
  int pass = 0;
  int queue = 0;
  float distance = 0.0f;
  bool receiveShadows = true;
  Matrix4x4 matrix;
  /// The renderer's values (with its lightmap placement when it has one).
  const PropertySheet* values = nullptr;
  int lightmap = -1;
  /// The layout of `values` (0: empty), or `kUnknownLayout` for a sheet made for the draw.
  uint32_t layout = 0;
};

constexpr uint32_t kUnknownLayout = UINT32_MAX;

/// A listed draw's index names a crowd's member (in the list of crowd draws) when this bit is set.
constexpr uint32_t kCrowdDraw = 1u << 31;

/// One thing to draw of a crowd's member: the rest is the crowd's (its material and pass, or the
/// pass's override) or lies in its arrays. The member's transform, layout and block serial are
/// copied here as it is listed, so that finding its instanced run and drawing it read none of
/// the member again, only its transform's world matrix and its kept values.
struct CrowdDraw {
  const Transform* transform = nullptr;
  uint64_t blockSerial = 0;
  uint32_t member = 0;
  uint32_t blockLayout = 0;
  /// The crowd's place in `DrawLists::listedCrowds`.
  uint32_t crowd : 31 = 0;
  uint32_t receiveShadows : 1 = 1;
  int32_t subMesh = 0;
};
static_assert(sizeof(CrowdDraw) == 32, "two listed crowd draws a cache line");

/// Whether a block of one layout joins an instanced draw of a variant (the same for every block
/// of that layout).
struct FitMemo {
  const ShaderVariant* variant;
  uint32_t layout;
  bool fits;
};

}  // namespace

/// The lists a context builds its draws in, kept from frame to frame: a steady frame allocates
/// none of them.
struct DrawLists {
  std::vector<DrawItem> items;
  std::vector<DrawOrder> order;
  /// The listed draws' indexes in drawing order.
  std::vector<uint32_t> sequence;
  DrawOrderScratch sortScratch;
  /// Lightmapped renderers carry their placement in the lightmap as a per-renderer value; the
  /// map itself is shared by every renderer of that index.
  std::deque<PropertySheet> placed;
  std::vector<CrowdDraw> crowdDraws;
  /// The sort keys of `crowdDraws`, one each, and the sets of keys that their crowds share.
  std::vector<SetDraw> crowdKeys;
  std::vector<DrawSet> crowdSets;
  /// The crowds that `crowdDraws` name, each once.
  std::vector<RendererCrowd*> listedCrowds;
  std::vector<Matrix4x4> matrices;
  std::vector<const PropertySheet*> values;
  std::vector<CrowdInstance> members;
  std::vector<FitMemo> memo;
};

namespace {

/// Asks the memory system for a draw item (it spans a few cache lines).
void PrefetchItem(const DrawItem& item) {
  const char* at = reinterpret_cast<const char*>(&item);
  for (size_t offset = 0; offset < sizeof(DrawItem); offset += 64)
    __builtin_prefetch(at + offset);
  __builtin_prefetch(at + sizeof(DrawItem) - 1);
}

/// The per-renderer keywords laid over a draw's material keywords.
const std::vector<std::string>& ExtraKeywords(bool receiveShadows, bool lightmapped) {
  static const std::vector<std::string> kChoices[4] = {
      {}, {"_RECEIVE_SHADOWS_OFF"}, {"LIGHTMAP_ON"}, {"_RECEIVE_SHADOWS_OFF", "LIGHTMAP_ON"}};
  return kChoices[(receiveShadows ? 0 : 1) + (lightmapped ? 2 : 0)];
}

/// Whether the variant reads the value as one for the whole draw (a uniform, texture or buffer).
bool ReadsPerDraw(const ShaderVariant& variant, int id) {
  for (const auto& u : variant.uniforms) {
    if (u.property == id) return true;
  }
  for (const auto& s : variant.samplers) {
    if (s.property == id) return true;
  }
  for (const auto& b : variant.blocks) {
    if (b.property == id) return true;
  }
  return false;
}

/// Whether a renderer's block can join an instanced draw: the variant takes each of its values
/// per instance or does not read it at all. A shadow caster that ignores the colour must not
/// draw every coloured renderer on its own.
bool BlockFitsInstancing(const PropertySheet& block, const ShaderVariant& variant) {
  for (const auto& [id, value] : block.Values()) {
    bool perInstance = false;
    for (const auto& a : variant.instanceAttributes)
      perInstance = perInstance || a.property == id;
    if (!perInstance && ReadsPerDraw(variant, id)) return false;
  }
  return true;
}

/// A pass that runs the camera's command buffers of one event.
class CameraBufferPass final : public ScriptableRenderPass {
 public:
  CameraBufferPass(CameraEvent event, int passEvent) : _when(event) {
    SetRenderPassEvent(passEvent);
    SetProfilingName("Camera Buffers");
  }
  void SetCamera(Camera& camera) { _camera = Weak<Camera>(&camera); }
  void Execute(ScriptableRenderContext& context, RenderingData&) override {
    Camera* camera = _camera.Get();
    if (!camera) return;
    for (CommandBuffer* buffer : camera->GetCommandBuffers(_when)) {
      context.ExecuteCommandBuffer(*buffer);
    }
  }

 private:
  Weak<Camera> _camera;
  CameraEvent _when;
};

class DrawObjectsPass final : public ScriptableRenderPass {
 public:
  DrawObjectsPass(bool opaque, int event) {
    SetRenderPassEvent(event);
    SetProfilingName(opaque ? "Draw Opaque Objects" : "Draw Transparent Objects");
    _drawing.sorting = opaque ? SortingCriteria::CommonOpaque : SortingCriteria::CommonTransparent;
    _filtering.renderQueueRange =
        opaque ? RenderQueueRange::Opaque() : RenderQueueRange::Transparent();
  }
  void Execute(ScriptableRenderContext& context, RenderingData& data) override {
    context.DrawRenderers(data.cullResults, _drawing, _filtering);
  }

 private:
  // Made once: the settings' list of pass names would be made anew on every frame.
  DrawingSettings _drawing;
  FilteringSettings _filtering;
};

class SkyboxPass final : public ScriptableRenderPass {
 public:
  SkyboxPass() { SetRenderPassEvent(RenderPassEvent::kBeforeRenderingSkybox); }
  void Execute(ScriptableRenderContext& context, RenderingData& data) override {
    if (data.cameraData.camera) context.DrawSkybox(*data.cameraData.camera);
  }
};

class MainLightShadowPass final : public ScriptableRenderPass {
 public:
  MainLightShadowPass() {
    SetRenderPassEvent(RenderPassEvent::kBeforeRenderingShadows);
    SetProfilingName("Main Light Shadows");
  }
  void Execute(ScriptableRenderContext& context, RenderingData& data) override {
    int index = data.lightData.mainLightIndex;
    Camera* camera = data.cameraData.camera;
    if (index < 0 || !camera) return;
    Light& light = *data.lightData.visibleLights[index];
    int size = data.shadowData.mainLightShadowmapResolution;
    _target = RenderTexture::GetTemporary(size, size, 16, TextureFormat::Depth16);
    auto matrices = ShadowUtils::ComputeDirectionalShadow(*camera, light.Direction(),
                                                          data.shadowData.shadowDistance, size);
    ShadowUtils::RenderMainLightShadows(context, data, light, *_target, matrices,
                                        light.renderingLayerMask);
    bool soft = light.shadows == LightShadows::Soft && data.shadowData.supportsSoftShadows;
    Shader::SetKeyword(kSoftShadowsKeyword, soft);
    Shader::EnableKeyword(kShadowsKeyword);
  }
  void FrameCleanup(CommandBuffer&) override {
    // The map stays bound as a global until the next frame redraws it; the pool keeps it alive.
    if (_target) RenderTexture::ReleaseTemporary(_target.Get());
    _target.Reset();
  }

 private:
  Ref<RenderTexture> _target;
};

/// Copies the camera's colour after the opaques and the sky into "_CameraOpaqueTexture", or its
/// depth after the opaques into "_CameraDepthTexture", for effects that sample the scene.
class CopySceneTexturePass final : public ScriptableRenderPass {
 public:
  CopySceneTexturePass(RenderTexture* source, bool depth) : _source(source), _depth(depth) {
    SetRenderPassEvent(depth ? RenderPassEvent::kAfterRenderingOpaques
                             : RenderPassEvent::kAfterRenderingSkybox);
    SetProfilingName(depth ? "Copy Depth" : "Copy Color");
  }
  void Execute(ScriptableRenderContext& context, RenderingData&) override {
    if (!_source) return;
    int w = _source->Width();
    int h = _source->Height();
    if (_depth) {
      _copy = RenderTexture::GetTemporary(w, h, 0, TextureFormat::Depth24Stencil8);
      GraphicsDevice::Get().BlitDepth(_source->GpuTarget(), _copy->GpuTarget(), w, h);
      Shader::SetGlobalTexture("_CameraDepthTexture", _copy.Get());
    } else {
      _copy = RenderTexture::GetTemporary(w, h, 0, _source->Format());
      DrawContext::Get().Blit(_source.Get(), _copy.Get());
      Shader::SetGlobalTexture("_CameraOpaqueTexture", _copy.Get());
    }
    context.RestoreCameraTarget();
  }
  void FrameCleanup(CommandBuffer&) override {
    if (_copy) RenderTexture::ReleaseTemporary(_copy.Get());
  }

 private:
  Ref<RenderTexture> _source;
  Ref<RenderTexture> _copy;
  bool _depth;
};

class FinalBlitPass final : public ScriptableRenderPass {
 public:
  FinalBlitPass(RenderTexture* source, RenderTexture* destination, RectInt rect)
      : _source(source), _destination(destination), _rect(rect) {
    SetRenderPassEvent(RenderPassEvent::kAfterRendering);
    SetProfilingName("Final Blit");
  }
  void Execute(ScriptableRenderContext&, RenderingData&) override {
    auto& draw = DrawContext::Get();
    if (!_source) return;
    draw.SetRenderTarget(_destination.Get());
    draw.SetViewport(_rect);
    Matrix4x4 view = draw.View();
    Matrix4x4 projection = draw.Projection();
    draw.SetViewProjection(Matrix4x4::Identity(), Matrix4x4::Identity());
    static Ref<Material> copy;
    if (!copy) copy = MakeRef<Material>(Shader::Find("Hidden/Velk/Blit"));
    static Ref<Mesh> triangle;
    if (!triangle) {
      triangle = MakeRef<Mesh>();
      const Vector3 positions[3] = {{-1, -1, 0}, {-1, 3, 0}, {3, -1, 0}};
      const Vector2 uvs[3] = {{0, 0}, {0, 2}, {2, 0}};
      const int indices[3] = {0, 1, 2};
      triangle->SetVertices(positions);
      triangle->SetUVs(0, uvs);
      triangle->SetTriangles(indices);
    }
    PropertySheet values;
    values.SetTexture(PropertyToID("_MainTex"), _source.Get());
    draw.DrawMesh(triangle.Get(), 0, copy.Get(), 0, Matrix4x4::Identity(), &values);
    draw.SetViewProjection(view, projection);
  }

 private:
  Ref<RenderTexture> _source;
  Ref<RenderTexture> _destination;
  RectInt _rect;
};

void SetFrameGlobals(const RenderingData& data) {
  auto& globals = Shader::Globals();
  float t = Time::GameTime();
  globals.SetVector(kTime, {t / 20.0f, t, t * 2.0f, t * 3.0f});
  float w = static_cast<float>(std::max(1, data.cameraData.pixelRect.width));
  float h = static_cast<float>(std::max(1, data.cameraData.pixelRect.height));
  static const int kScreenParams = PropertyToID("_ScreenParams");
  globals.SetVector(kScreenParams, {w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h});
  int index = data.lightData.mainLightIndex;
  if (index >= 0) {
    Light* light = data.lightData.visibleLights[index];
    Vector3 towards = -light->Direction();
    globals.SetVector(kMainLightPosition, {towards.x, towards.y, towards.z, 0});
    globals.SetColor(kMainLightColor, light->color * light->intensity);
  } else {
    globals.SetVector(kMainLightPosition, {0, 1, 0, 0});
    globals.SetColor(kMainLightColor, Color::Clear());
  }
  // The four point and spot lights nearest the camera shade besides the main one.
  static const int kExtraCount = PropertyToID("velk_AdditionalLightsCount");
  static const int kExtraPosition = PropertyToID("velk_AdditionalLightsPosition");
  static const int kExtraColor = PropertyToID("velk_AdditionalLightsColor");
  Camera* camera = data.cameraData.camera;
  Vector3 eye =
      camera && camera->GetTransform() ? camera->GetTransform()->GetPosition() : Vector3::Zero();
  static std::vector<Light*> extra;
  extra.clear();
  for (int i = 0; i < static_cast<int>(data.lightData.visibleLights.size()); ++i) {
    Light* light = data.lightData.visibleLights[i];
    if (i != index && light->type != LightType::Directional && light->GetTransform()) {
      extra.push_back(light);
    }
  }
  std::stable_sort(extra.begin(), extra.end(), [&](Light* a, Light* b) {
    return (a->GetTransform()->GetPosition() - eye).SqrMagnitude() <
           (b->GetTransform()->GetPosition() - eye).SqrMagnitude();
  });
  if (extra.size() > 4) extra.resize(4);
  Vector4 positions[4] = {};
  Vector4 colors[4] = {};
  for (size_t i = 0; i < extra.size(); ++i) {
    Vector3 p = extra[i]->GetTransform()->GetPosition();
    positions[i] = {p.x, p.y, p.z, extra[i]->range};
    Color c = extra[i]->color * extra[i]->intensity;
    colors[i] = {c.r, c.g, c.b, 1.0f};
  }
  globals.SetInt(kExtraCount, static_cast<int>(extra.size()));
  globals.SetVectorArray(kExtraPosition, positions);
  globals.SetVectorArray(kExtraColor, colors);
  float k = RenderSettings::ambientIntensity;
  Color sky = RenderSettings::ambientSkyColor * k;
  bool flat = RenderSettings::ambientMode == AmbientMode::Flat;
  globals.SetColor(kAmbientSky, sky);
  globals.SetColor(kAmbientEquator, flat ? sky : RenderSettings::ambientEquatorColor * k);
  globals.SetColor(kAmbientGround, flat ? sky : RenderSettings::ambientGroundColor * k);
  globals.SetColor(kFogColor, RenderSettings::fogColor);
  float mode = RenderSettings::fog ? static_cast<float>(RenderSettings::fogMode) : 0.0f;
  globals.SetVector(kFogParams, {RenderSettings::fogStartDistance, RenderSettings::fogEndDistance,
                                 RenderSettings::fogDensity, mode});
}

/// The camera's viewport in the target it draws into this frame (an overlay's base target).
RectInt PixelRectOf(const Camera& camera, RenderTexture* target) {
  auto& device = GraphicsDevice::Get();
  float w = static_cast<float>(target ? target->Width() : device.Width());
  float h = static_cast<float>(target ? target->Height() : device.Height());
  Rect r = camera.GetRect();
  float x0 = std::clamp(r.x, 0.0f, 1.0f) * w;
  float y0 = std::clamp(r.y, 0.0f, 1.0f) * h;
  float x1 = std::clamp(r.x + r.width, 0.0f, 1.0f) * w;
  float y1 = std::clamp(r.y + r.height, 0.0f, 1.0f) * h;
  return {static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
          static_cast<int>(std::lround(x1 - x0)), static_cast<int>(std::lround(y1 - y0))};
}

float RenderScaleOf(const Camera& camera, const RenderPipelineAsset& asset) {
  const auto& s = camera.Settings();
  float scale = asset.renderScale;
  if (s.useRenderScale && !GraphicsSettings::IsForceGlobalRenderScale())
    scale = s.forceRenderScale ? s.renderScale : scale * s.renderScale;
  return std::clamp(scale, 0.1f, 2.0f);
}

/// Asks the memory system for the transform `generations` above a renderer's own, whose world
/// matrix the cull's read checks too. The links on the way are followed, so each level is asked
/// for a turn after the one below it.
void PrefetchDrawAncestor(const Renderer& renderer, int generations) {
  const Transform* at = renderer.DrawTransform();
  // The held links, not the checked ones: checking a parent reads the parent itself, the very
  // fetch to be started here.
  for (int i = 0; i < generations && at; ++i)
    at = at->HeldParent();
  if (at) at->PrefetchWorld();
}

/// The members of every crowd, walked in order: each one's transform's world matrix is brought up
/// to date (the draws read it there), its distance from the eye worked out as the listing would,
/// and it is culled by its crowd's mesh box carried by that matrix. The transforms are asked for
/// some members ahead, their ancestors one level after another. `casters`: the members that may
/// cast a shadow are listed too.
void CullCrowds(const std::array<Plane, 6>& planes, uint32_t mask, Vector3 eye, bool casters,
                CullingResults& results, RenderStats& stats) {
  constexpr size_t kTransformAhead = 12;
  constexpr size_t kTurnsALevel = 3;
  constexpr size_t kAncestors = 3;
  static_assert(kTransformAhead > kAncestors * kTurnsALevel);
  for (const auto& owned : RendererCrowd::All()) {
    RendererCrowd& crowd = *owned;
    const std::span<RendererCrowd::Member> members = crowd.Members();
    Mesh* mesh = crowd.GetMesh();
    if (members.empty() || IsNull(mesh)) continue;
    const Bounds local = mesh->GetBounds();
    crowd.SetCullEye(eye);
    const size_t count = members.size();
    for (size_t i = 0; i < count; ++i) {
      if (i + kTransformAhead < count) members[i + kTransformAhead].transform->PrefetchWorld();
      for (size_t up = 1; up <= kAncestors; ++up) {
        const size_t at = i + kTransformAhead - up * kTurnsALevel;
        if (at >= count) continue;
        const Transform* above = members[at].transform;
        for (size_t level = 0; level < up && above; ++level)
          above = above->HeldParent();
        if (above) above->PrefetchWorld();
      }
      RendererCrowd::Member& member = members[i];
      if (member.forceOff) continue;
      const Matrix4x4& matrix = member.transform->GetLocalToWorldMatrix();
      const float* at = matrix.Data();
      const float dx = at[12] - eye.x;
      const float dy = at[13] - eye.y;
      const float dz = at[14] - eye.z;
      member.cullDistance = dx * dx + dy * dy + dz * dz;
      const int layer = member.layer;
      const auto index = static_cast<uint32_t>(i);
      if (casters && member.shadowCasting != ShadowCastingMode::Off)
        results.AddCrowdShadowCaster(crowd, index, layer);
      if (!LayerIn(mask, layer)) continue;
      if (member.shadowCasting == ShadowCastingMode::ShadowsOnly) continue;
      if (!GeometryUtility::TestPlanesAABB(planes, Renderer::TransformBounds(local, matrix))) {
        ++stats.culledRenderers;
        continue;
      }
      results.crowdMembers.Add(crowd, index, layer);
    }
  }
}

void Cull(Camera& camera, RenderingData& data, RenderStats& stats) {
  Matrix4x4 vp = data.cameraData.projection * data.cameraData.view;
  auto planes = GeometryUtility::CalculateFrustumPlanes(vp);
  uint32_t mask = camera.GetCullingMask();
  // Reused from camera to camera: a steady frame allocates no list of its own.
  static std::vector<Renderer*> active;
  Renderer::CollectListedRenderers(active);
  auto& results = data.cullResults;
  Light::CollectActiveLights(results.visibleLights);
  // Only a light that casts shadows draws casters every frame; without one, the casters wait
  // for a pass that asks for them.
  const bool casters =
      std::any_of(results.visibleLights.begin(), results.visibleLights.end(),
                  [](const Light* light) { return light->shadows != LightShadows::None; });
  results.ResetShadowCasters(!casters);
  results.renderers.reserve(active.size());
  results.visible.reserve(active.size());
  // The renderers lie all over memory: each is asked for ahead of its turn, its object, transform
  // and materials some turns later, once the renderer itself has arrived, and then its ancestors
  // one level after another, each once the link to it has arrived. A level is given a few turns:
  // a fetch from memory takes longer than a turn of a renderer whose data is at hand.
  constexpr size_t kSelfAhead = 16;
  constexpr size_t kCameraAhead = 12;
  constexpr size_t kTurnsALevel = 3;
  // A soldier's body lies three transforms below the root of its crowd.
  constexpr size_t kAncestors = 3;
  static_assert(kCameraAhead > kAncestors * kTurnsALevel);
  for (size_t i = 0; i < kSelfAhead && i < active.size(); ++i)
    active[i]->PrefetchSelf();
  for (size_t i = 0; i < active.size(); ++i) {
    Renderer* renderer = active[i];
    if (i + kSelfAhead < active.size()) active[i + kSelfAhead]->PrefetchSelf();
    if (i + kCameraAhead < active.size()) active[i + kCameraAhead]->PrefetchForCamera();
    for (size_t up = 1; up <= kAncestors; ++up) {
      const size_t at = i + kCameraAhead - up * kTurnsALevel;
      if (at < active.size()) PrefetchDrawAncestor(*active[at], static_cast<int>(up));
    }
    if (renderer->GetForceRenderingOff()) continue;
    if (casters && renderer->GetShadowCastingMode() != ShadowCastingMode::Off) {
      results.AddShadowCaster(*renderer);
    }
    const int layer = renderer->GetLayer();
    if (!LayerIn(mask, layer)) continue;
    if (renderer->GetShadowCastingMode() == ShadowCastingMode::ShadowsOnly) continue;
    renderer->PrepareForCamera(camera);
    // A renderer with a culling box of its own builds its geometry only once it is seen.
    Bounds ownBox;
    const bool own = renderer->CullBounds(ownBox);
    Mesh* mesh = own ? nullptr : renderer->GetDrawMesh();
    if (!own && !mesh) continue;
    const Matrix4x4 matrix = renderer->DrawMatrix();
    if (!GeometryUtility::TestPlanesAABB(
            planes, own ? ownBox : Renderer::TransformBounds(mesh->GetBounds(), matrix))) {
      ++stats.culledRenderers;
      continue;
    }
    if (!mesh) mesh = renderer->GetDrawMesh();
    if (!mesh) continue;
    results.renderers.push_back(renderer);
    // Filled in place: a whole record built aside and copied in stalled on its matrix.
    VisibleRenderer& seen = results.visible.emplace_back();
    seen.renderer = renderer;
    seen.mesh = mesh;
    seen.material = renderer->GetSharedMaterial(0);
    seen.materials = renderer->MaterialCount();
    seen.layer = layer;
    seen.renderingLayerMask = renderer->GetRenderingLayerMask();
    seen.lightmap = renderer->GetLightmapIndex();
    seen.sortingOrder = renderer->GetSortingOrder();
    seen.blockLayout = renderer->BlockLayout();
    seen.receiveShadows = renderer->GetReceiveShadows();
    seen.matrix = matrix;
  }
  Transform* eye = camera.GetTransform();
  CullCrowds(planes, mask, eye ? eye->GetPosition() : Vector3::Zero(), casters, results, stats);
  data.lightData.visibleLights = data.cullResults.visibleLights;
  Light* main = Light::MainLight();
  auto& lights = data.lightData.visibleLights;
  auto it = std::find(lights.begin(), lights.end(), main);
  data.lightData.mainLightIndex = it == lights.end() ? -1 : static_cast<int>(it - lights.begin());
}

/// Sorts passes by event, keeping the order of equal events (a short list, sorted in place).
void SortPasses(std::vector<Ref<ScriptableRenderPass>>& passes) {
  for (size_t i = 1; i < passes.size(); ++i) {
    for (size_t j = i;
         j > 0 && passes[j]->GetRenderPassEvent() < passes[j - 1]->GetRenderPassEvent(); --j) {
      passes[j].swap(passes[j - 1]);
    }
  }
}

/// The frame data, the pass lists and the built-in passes of one camera's frame, kept from frame
/// to frame so that a steady frame makes none of them anew. A camera drawn from inside another
/// camera's frame (a reflection) takes the next one.
struct CameraFrame {
  CameraFrame() {
    for (int e = 0; e < kCameraEvents; ++e)
      buffers[e] = MakeRef<CameraBufferPass>(static_cast<CameraEvent>(e), kBufferPassEvents[e]);
  }

  /// Empties the frame data for a new frame; its lists keep their room.
  void Reset() {
    auto& cull = data.cullResults;
    cull.renderers.clear();
    cull.visible.clear();
    cull.ResetShadowCasters(false);
    cull.crowdMembers.Clear();
    cull.visibleLights.clear();
    CullingResults kept = std::move(cull);
    std::vector<Light*> lights = std::move(data.lightData.visibleLights);
    lights.clear();
    data = RenderingData{};
    data.cullResults = std::move(kept);
    data.lightData.visibleLights = std::move(lights);
    featurePasses.Passes().clear();
    renderer.Passes().clear();
    renderer.SetCameraColorTarget(nullptr);
  }

  static constexpr int kCameraEvents = static_cast<int>(CameraEvent::AfterEverything) + 1;
  /// Where each event's command buffers run among the passes.
  static constexpr int kBufferPassEvents[kCameraEvents] = {
      RenderPassEvent::kBeforeRendering,
      RenderPassEvent::kAfterRenderingShadows,
      RenderPassEvent::kBeforeRenderingOpaques,
      RenderPassEvent::kAfterRenderingOpaques,
      RenderPassEvent::kBeforeRenderingSkybox,
      RenderPassEvent::kAfterRenderingSkybox,
      RenderPassEvent::kBeforeRenderingTransparents,
      RenderPassEvent::kAfterRenderingTransparents,
      RenderPassEvent::kBeforeRenderingPostProcessing,
      RenderPassEvent::kAfterRenderingPostProcessing,
      RenderPassEvent::kAfterRendering + 1,
  };

  RenderingData data;
  DrawLists lists;
  ScriptableRenderer featurePasses;
  ScriptableRenderer renderer;
  Ref<DrawObjectsPass> opaque =
      MakeRef<DrawObjectsPass>(true, RenderPassEvent::kBeforeRenderingOpaques);
  Ref<DrawObjectsPass> transparent =
      MakeRef<DrawObjectsPass>(false, RenderPassEvent::kBeforeRenderingTransparents);
  Ref<SkyboxPass> skybox = MakeRef<SkyboxPass>();
  Ref<MainLightShadowPass> shadows = MakeRef<MainLightShadowPass>();
  Ref<CameraBufferPass> buffers[kCameraEvents];
};

int gCameraDepth = 0;

/// The frame state for the camera about to draw, at the current nesting depth.
CameraFrame& EnterCameraFrame() {
  static std::vector<std::unique_ptr<CameraFrame>> frames;
  const auto depth = static_cast<size_t>(gCameraDepth);
  if (frames.size() <= depth) frames.resize(depth + 1);
  if (!frames[depth]) frames[depth] = std::make_unique<CameraFrame>();
  ++gCameraDepth;
  frames[depth]->Reset();
  return *frames[depth];
}

/// The camera's settings, matrices and shadow settings for this frame.
void FillCameraData(RenderingData& data, Camera& camera, const RenderPipelineAsset& asset,
                    RectInt finalRect, bool isBase, bool isLast) {
  auto& cd = data.cameraData;
  const auto& settings = camera.Settings();
  cd.camera = &camera;
  cd.renderType = isBase ? CameraRenderType::Base : CameraRenderType::Overlay;
  cd.featureMask = settings.featureMask;
  cd.useColorGradingFeature = settings.useColorGradingFeature;
  cd.useExternalShadow = settings.useExternalShadow;
  cd.shadowProxy = settings.shadowProxy;
  cd.antialiasing = settings.antialiasing;
  cd.antialiasingQuality = settings.antialiasingQuality;
  cd.requiresDepthTexture = settings.requiresDepthTexture || asset.supportsCameraDepthTexture;
  cd.requiresOpaqueTexture = settings.requiresColorTexture || asset.supportsCameraOpaqueTexture;
  cd.view = camera.GetWorldToCameraMatrix();
  cd.projection = camera.GetProjectionMatrix(
      finalRect.height > 0 ? static_cast<float>(finalRect.width) / finalRect.height : 1.0f);
  cd.isLastInStack = isLast;
  cd.renderScale = isBase ? RenderScaleOf(camera, asset) : 1.0f;
  data.shadowData.supportsMainLightShadows = asset.supportsMainLightShadows;
  data.shadowData.supportsSoftShadows = asset.supportsSoftShadows;
  data.shadowData.mainLightShadowmapResolution = std::max(16, asset.mainLightShadowmapResolution);
  data.shadowData.shadowDistance = asset.shadowDistance;
}

/// Features choose their passes before the frame's targets are made, so that a pass that samples
/// the scene's depth or colour can ask for it.
void AddFeaturePasses(const RenderPipelineAsset& asset, ScriptableRenderer& featurePasses,
                      RenderingData& data) {
  for (const auto& feature : asset.Features()) {
    if (!feature || !feature->IsActive()) continue;
    try {
      feature->EnsureCreated();
      feature->AddRenderPasses(featurePasses, data);
    } catch (const std::exception& error) {
      LogError("Renderer feature {} failed to add its passes: {}", feature->GetName(),
               error.what());
    }
  }
}

/// Scaled, post-processed, multisampled or scene-sampled frames draw into a target of their own
/// first; others draw straight into the final target. The own target, or null.
Ref<RenderTexture> ChooseColorTarget(CameraData& cd, const RenderPipelineAsset& asset,
                                     RenderTexture* finalTarget, RectInt finalRect, bool isBase) {
  bool scaled = std::abs(cd.renderScale - 1.0f) > 1e-3f;
  bool sceneTextures = cd.requiresOpaqueTexture || cd.requiresDepthTexture;
  int samples = isBase ? std::max(1, asset.msaaSampleCount) : 1;
  if (isBase && (scaled || cd.postProcessEnabled || sceneTextures || samples > 1)) {
    int w = std::max(1, static_cast<int>(std::lround(finalRect.width * cd.renderScale)));
    int h = std::max(1, static_cast<int>(std::lround(finalRect.height * cd.renderScale)));
    Ref<RenderTexture> intermediate = RenderTexture::GetTemporary(
        w, h, 24, asset.supportsHDR ? TextureFormat::RGBA16F : TextureFormat::RGBA8, samples);
    cd.colorTarget = intermediate.Get();
    cd.pixelRect = {0, 0, w, h};
    return intermediate;
  }
  cd.colorTarget = finalTarget;
  cd.pixelRect = finalRect;
  return {};
}

/// The camera's passes in event order: the built-in ones, its command buffers at their events,
/// and the features' passes, which run before the built-in ones of the same event (the built-in
/// passes sit at the "before" events of what they draw, and a feature's pass at that event must
/// come first).
void ListPasses(CameraFrame& frame, Camera& camera, RenderTexture* intermediate,
                RenderTexture* finalTarget, RectInt finalRect, bool isBase) {
  RenderingData& data = frame.data;
  const CameraData& cd = data.cameraData;
  const auto& settings = camera.Settings();
  auto& passes = frame.renderer.Passes();
  auto add = [&](ScriptableRenderPass* pass) { passes.emplace_back(pass); };
  auto buffers = [&](CameraEvent event) {
    if (camera.GetCommandBuffers(event).empty()) return;
    CameraBufferPass* pass = frame.buffers[static_cast<int>(event)].Get();
    pass->SetCamera(camera);
    add(pass);
  };
  buffers(CameraEvent::BeforeRendering);
  bool builtInShadows =
      isBase && !cd.useExternalShadow && settings.renderShadows &&
      data.shadowData.supportsMainLightShadows && data.lightData.mainLightIndex >= 0 &&
      data.lightData.visibleLights[data.lightData.mainLightIndex]->shadows != LightShadows::None &&
      data.shadowData.shadowDistance > 0.0f;
  if (builtInShadows) {
    add(frame.shadows.Get());
  } else if (!cd.useExternalShadow) {
    Shader::DisableKeyword(kShadowsKeyword);
  }
  buffers(CameraEvent::AfterShadows);
  buffers(CameraEvent::BeforeForwardOpaque);
  add(frame.opaque.Get());
  if (intermediate && cd.requiresDepthTexture) add(new CopySceneTexturePass(intermediate, true));
  buffers(CameraEvent::AfterForwardOpaque);
  buffers(CameraEvent::BeforeSkybox);
  if (camera.GetClearFlags() == CameraClearFlags::Skybox && isBase) add(frame.skybox.Get());
  if (intermediate && cd.requiresOpaqueTexture) add(new CopySceneTexturePass(intermediate, false));
  buffers(CameraEvent::AfterSkybox);
  buffers(CameraEvent::BeforeForwardAlpha);
  add(frame.transparent.Get());
  buffers(CameraEvent::AfterForwardAlpha);
  buffers(CameraEvent::BeforeImageEffects);
  if (intermediate) {
    if (cd.postProcessEnabled) {
      passes.push_back(MakePostProcessPass(intermediate, finalTarget, finalRect, camera));
    } else {
      add(new FinalBlitPass(intermediate, finalTarget, finalRect));
    }
  }
  buffers(CameraEvent::AfterImageEffects);
  auto& features = frame.featurePasses.Passes();
  passes.insert(passes.begin(), features.begin(), features.end());
  buffers(CameraEvent::AfterEverything);
  SortPasses(passes);
}

/// Sets up and runs every pass, then lets each clean up; a pass that throws is logged and the
/// frame goes on.
void ExecutePasses(ScriptableRenderContext& context, RenderingData& data,
                   const std::vector<Ref<ScriptableRenderPass>>& passes) {
  auto& draw = DrawContext::Get();
  const CameraData& cd = data.cameraData;
  auto cleanup = CommandBufferPool::Get("Frame Cleanup");
  for (const auto& pass : passes) {
    try {
      context.RestoreCameraTarget();
      pass->OnCameraSetup(*cleanup, data);
      pass->Configure(*cleanup, data);
      cleanup->Execute({cd.colorTarget, &cd.view, &cd.projection});
      cleanup->Clear();
      if (RenderTexture* own = pass->ConfiguredTarget()) draw.SetRenderTarget(own);
      pass->Execute(context, data);
    } catch (const std::exception& error) {
      LogError("Render pass {} failed: {}", pass->GetProfilingName(), error.what());
    }
  }
  for (const auto& pass : passes) {
    try {
      pass->FrameCleanup(*cleanup);
    } catch (const std::exception& error) {
      LogError("Render pass {} failed to clean up: {}", pass->GetProfilingName(), error.what());
    }
  }
  cleanup->Execute({cd.colorTarget, &cd.view, &cd.projection});
  CommandBufferPool::Release(cleanup.Get());
}

void RenderSingleCamera(Camera& camera, RenderTexture* finalTarget, bool isBase, bool isLast) {
  auto* asset = GraphicsSettings::Current();
  CameraFrame& frame = EnterCameraFrame();
  // The frame's lists name crowds: none ends while the camera draws.
  RendererCrowd::BeginUse();
  // The lists keep their room, not their passes: a pass that left the pipeline goes now.
  struct Leave {
    CameraFrame& frame;
    ~Leave() {
      frame.renderer.Passes().clear();
      frame.featurePasses.Passes().clear();
      --gCameraDepth;
      RendererCrowd::EndUse();
    }
  } leave{frame};
  RenderingData& data = frame.data;
  ScriptableRenderContext context(data, frame.lists);
  auto& cd = data.cameraData;
  const RectInt finalRect = PixelRectOf(camera, finalTarget);
  FillCameraData(data, camera, *asset, finalRect, isBase, isLast);
  AddFeaturePasses(*asset, frame.featurePasses, data);

  // A camera that takes the colour-grading table needs the final pass that applies it.
  const auto& settings = camera.Settings();
  cd.postProcessEnabled =
      isLast &&
      ((settings.renderPostProcessing && VolumeManager::Instance()->HasActiveEffects(camera)) ||
       cd.useColorGradingFeature);
  data.postProcessingEnabled = cd.postProcessEnabled;
  Ref<RenderTexture> intermediate = ChooseColorTarget(cd, *asset, finalTarget, finalRect, isBase);
  context.RestoreCameraTarget();
  RenderPipeline::BeginCameraRendering()(&context, &camera);
  Cull(camera, data, context.Stats());
  SetFrameGlobals(data);

  frame.renderer.SetCameraColorTarget(cd.colorTarget);
  ListPasses(frame, camera, intermediate.Get(), finalTarget, finalRect, isBase);

  context.RestoreCameraTarget();
  bool clearColor = isBase && (camera.GetClearFlags() == CameraClearFlags::Skybox ||
                               camera.GetClearFlags() == CameraClearFlags::SolidColor);
  bool clearDepth = camera.GetClearFlags() != CameraClearFlags::Nothing || !isBase;
  DrawContext::Get().Clear(clearColor, clearDepth, camera.GetBackgroundColor());
  ExecutePasses(context, data, frame.renderer.Passes());
  ReleaseNamedTemporaries();
  if (intermediate) RenderTexture::ReleaseTemporary(intermediate.Get());
  gLastStats = context.Stats();
  RenderPipeline::EndCameraRendering()(&context, &camera);
}

void RenderStack(Camera& base) {
  // The overlays are listed before the base draws; the lists are kept per nesting depth.
  static std::vector<std::vector<Weak<Camera>>> lists;
  static size_t depth = 0;
  if (lists.size() <= depth) lists.resize(depth + 1);
  std::vector<Weak<Camera>>& overlays = lists[depth];
  overlays.clear();
  for (const auto& weak : base.GetStack()) {
    Camera* overlay = weak.Get();
    if (overlay && overlay->IsActiveAndEnabled() &&
        overlay->GetRenderType() == CameraRenderType::Overlay) {
      overlays.push_back(weak);
    }
  }
  ++depth;
  struct Leave {
    ~Leave() { --depth; }
  } leave;
  RenderTexture* target = base.GetTargetTexture();
  const size_t count = overlays.size();
  RenderSingleCamera(base, target, true, count == 0);
  for (size_t i = 0; i < count; ++i) {
    if (Camera* overlay = overlays[i].Get())
      RenderSingleCamera(*overlay, target, false, i + 1 == count);
  }
}

}  // namespace

void RenderPipelineAsset::AddFeature(ScriptableRendererFeature* feature) {
  if (feature) _features.emplace_back(feature);
}

void RenderPipelineAsset::RemoveFeature(ScriptableRendererFeature* feature) {
  std::erase_if(_features, [&](const auto& f) { return f.Raw() == feature; });
  if (feature) feature->Dispose();
}

void RenderPipelineAsset::CleanupFeatures() {
  for (const auto& feature : _features) {
    if (feature) feature->Dispose();
  }
}

RenderPipelineAsset* GraphicsSettings::GetRenderPipeline() { return GraphicsSlot().Get(); }
void GraphicsSettings::SetRenderPipeline(RenderPipelineAsset* asset) {
  GraphicsSlot() = Ref<RenderPipelineAsset>(asset);
}
RenderPipelineAsset* GraphicsSettings::GetQualityRenderPipeline() { return QualitySlot().Get(); }
void GraphicsSettings::SetQualityRenderPipeline(RenderPipelineAsset* asset) {
  QualitySlot() = Ref<RenderPipelineAsset>(asset);
}
RenderPipelineAsset* GraphicsSettings::Active() {
  return QualitySlot() ? QualitySlot().Get() : GraphicsSlot().Get();
}

RenderPipelineAsset* GraphicsSettings::Current() {
  if (QualitySlot()) return QualitySlot().Get();
  if (!GraphicsSlot()) GraphicsSlot() = MakeRef<RenderPipelineAsset>();
  return GraphicsSlot().Get();
}

namespace {
bool gBloomEnabled = true;
bool gForceGlobalRenderScale = false;
}  // namespace

void GraphicsSettings::SetBloomEnabled(bool enabled) { gBloomEnabled = enabled; }
bool GraphicsSettings::IsBloomEnabled() { return gBloomEnabled; }
void GraphicsSettings::SetForceGlobalRenderScale(bool force) { gForceGlobalRenderScale = force; }
bool GraphicsSettings::IsForceGlobalRenderScale() { return gForceGlobalRenderScale; }

MulticastDelegate<void()>& RenderPipeline::BeginFrameRendering() {
  static MulticastDelegate<void()> event;
  return event;
}
MulticastDelegate<void()>& RenderPipeline::EndFrameRendering() {
  static MulticastDelegate<void()> event;
  return event;
}
MulticastDelegate<void(ScriptableRenderContext*, Camera*)>& RenderPipeline::BeginCameraRendering() {
  static MulticastDelegate<void(ScriptableRenderContext*, Camera*)> event;
  return event;
}
MulticastDelegate<void(ScriptableRenderContext*, Camera*)>& RenderPipeline::EndCameraRendering() {
  static MulticastDelegate<void(ScriptableRenderContext*, Camera*)> event;
  return event;
}

const RenderStats& RenderPipeline::LastStats() { return gLastStats; }

void RenderPipeline::RenderCamera(Camera& camera) {
  if (!GraphicsDevice::Current()) return;
  if (camera.GetRenderType() == CameraRenderType::Overlay) {
    RenderSingleCamera(camera, camera.GetTargetTexture(), false, true);
  } else {
    RenderStack(camera);
  }
}

void RenderPipeline::RenderFrame() {
  auto* device = GraphicsDevice::Current();
  if (!device) return;
  if (gRendering) throw StateError("RenderFrame called while a frame is being drawn");
  gRendering = true;
  struct Done {
    ~Done() {
      gRendering = false;
      FrameDraws().clear();
    }
  } done;
  DrawContext::Get().BeginFrame();
  DebugLines::SubmitForFrame();
  BeginFrameRendering()();
  // Not re-entered (see the guard above): one list serves every frame.
  static std::vector<Camera*> cameras;
  Camera::CollectAllCameras(cameras);
  for (size_t i = 1; i < cameras.size(); ++i) {
    for (size_t j = i; j > 0 && cameras[j]->GetDepth() < cameras[j - 1]->GetDepth(); --j)
      std::swap(cameras[j], cameras[j - 1]);
  }
  for (Camera* camera : cameras) {
    if (camera->GetRenderType() != CameraRenderType::Base) continue;
    try {
      RenderStack(*camera);
    } catch (const std::exception& error) {
      LogError("Camera {} failed to draw: {}", camera->GetName(), error.what());
    }
  }
  EndFrameRendering()();
  Renderer::AdvanceVisibleClock();
  device->SetRenderTarget(0);
  device->Present();
}

void RenderPipeline::InstallFrameHook() {
  // The frame loop's hooks belong to the scene world, which a reset starts afresh: a flag kept
  // for the process would leave a new world drawing nothing.
  auto& hook = FrameLoop::Hook(FramePhase::AfterLateUpdate);
  const Delegate<void()> render(&RenderPipeline::RenderFrame);
  if (!hook.Contains(render)) hook.Add(render);
}

void ScriptableRendererFeature::EnsureCreated() {
  if (_created) return;
  _created = true;
  Create();
}

void ScriptableRendererFeature::Dispose() {
  if (!_created) return;
  _created = false;
  Cleanup();
}

void ScriptableRenderer::EnqueuePass(ScriptableRenderPass* pass) {
  if (pass) _passes.emplace_back(pass);
}

const std::vector<Renderer*>& CullingResults::ShadowCasters() const {
  if (_castersDeferred) ListDeferredShadowCasters();
  return _shadowCasters;
}

const CrowdMemberList& CullingResults::CrowdShadowCasters() const {
  if (_castersDeferred) ListDeferredShadowCasters();
  return _crowdShadowCasters;
}

void CullingResults::ResetShadowCasters(bool deferred) {
  _shadowCasters.clear();
  _crowdShadowCasters.Clear();
  _castersDeferred = deferred;
}

void CullingResults::ListDeferredShadowCasters() const {
  _castersDeferred = false;
  // The same casters the cull lists, in its order; the crowd members' transforms hold the world
  // matrices the cull brought up to date.
  static std::vector<Renderer*> listed;
  Renderer::CollectListedRenderers(listed);
  for (Renderer* renderer : listed) {
    if (renderer->GetForceRenderingOff()) continue;
    if (renderer->GetShadowCastingMode() != ShadowCastingMode::Off)
      _shadowCasters.push_back(renderer);
  }
  for (const auto& owned : RendererCrowd::All()) {
    RendererCrowd& crowd = *owned;
    const std::span<RendererCrowd::Member> members = crowd.Members();
    if (members.empty() || IsNull(crowd.GetMesh())) continue;
    for (size_t i = 0; i < members.size(); ++i) {
      const RendererCrowd::Member& member = members[i];
      if (member.forceOff || member.shadowCasting == ShadowCastingMode::Off) continue;
      _crowdShadowCasters.Add(crowd, static_cast<uint32_t>(i), member.layer);
    }
  }
}

bool CullingResults::GetShadowCasterBounds(int lightIndex, Bounds& bounds) const {
  if (lightIndex < 0 || lightIndex >= static_cast<int>(visibleLights.size())) return false;
  bool any = false;
  auto add = [&](const Bounds& b) {
    if (!any) {
      bounds = b;
      any = true;
    } else {
      bounds.Encapsulate(b);
    }
  };
  for (Renderer* caster : ShadowCasters()) {
    if (!caster || !caster->GetDrawMesh()) continue;
    add(caster->GetBounds());
  }
  const CrowdMemberList& crowdCasters = CrowdShadowCasters();
  for (size_t run = 0; run < crowdCasters.Runs().size(); ++run) {
    const RendererCrowd& crowd = *crowdCasters.Runs()[run].crowd;
    if (IsNull(crowd.GetMesh())) continue;
    for (const CrowdMemberList::Member& caster : crowdCasters.MembersOf(run)) {
      if (caster.member >= crowd.Size()) continue;
      add(Renderer::TransformBounds(
          crowd.GetMesh()->GetBounds(),
          crowd.Members()[caster.member].transform->KeptLocalToWorldMatrix()));
    }
  }
  return any;
}

ScriptableRenderContext::ScriptableRenderContext(RenderingData& data)
    : _data(data), _ownLists(std::make_unique<DrawLists>()), _lists(_ownLists.get()) {}

ScriptableRenderContext::ScriptableRenderContext(RenderingData& data, DrawLists& lists)
    : _data(data), _lists(&lists) {}

ScriptableRenderContext::~ScriptableRenderContext() = default;

void ScriptableRenderContext::ExecuteCommandBuffer(CommandBuffer& buffer) {
  const auto& cd = _data.cameraData;
  buffer.Execute({cd.colorTarget, &cd.view, &cd.projection});
}

void ScriptableRenderContext::RestoreCameraTarget() {
  auto& draw = DrawContext::Get();
  const auto& cd = _data.cameraData;
  draw.SetRenderTarget(cd.colorTarget);
  draw.SetViewport(cd.pixelRect);
  draw.SetViewProjection(cd.view, cd.projection);
}

void ScriptableRenderContext::DrawSkybox(Camera& camera) {
  Material* sky = RenderSettings::skybox.Get();
  if (!sky) return;
  static Ref<Mesh> cube;
  if (!cube) cube = Mesh::CreateCube(1.0f);
  Transform* transform = camera.GetTransform();
  Vector3 at = transform ? transform->GetPosition() : Vector3::Zero();
  float size = camera.GetFarClipPlane() * 0.5f;
  DrawContext::Get().DrawMesh(cube.Get(), 0, sky, 0,
                              Matrix4x4::TRS(at, Quaternion::Identity(), {size, size, size}));
}

void ScriptableRenderContext::DrawRenderers(const CullingResults& culling,
                                            const DrawingSettings& drawing,
                                            const FilteringSettings& filtering) {
  auto& draw = DrawContext::Get();
  Camera* camera = _data.cameraData.camera;
  Vector3 eye =
      camera && camera->GetTransform() ? camera->GetTransform()->GetPosition() : Vector3::Zero();
  std::vector<DrawItem>& items = _lists->items;
  std::vector<DrawOrder>& order = _lists->order;
  items.clear();
  order.clear();
  std::deque<PropertySheet>& placed = _lists->placed;
  placed.clear();
  static const int kLightmapST = PropertyToID("velk_LightmapST");
  static const int kLightmap = PropertyToID("velk_Lightmap");
  const auto& lightmaps = LightmapSettings::lightmaps;
  const auto& source = drawing.shadowCastersOnly ? culling.ShadowCasters() : culling.renderers;
  PassLookup passes(drawing.passNames);
  // The cull's records hold what it already asked of each renderer it kept.
  const bool recorded =
      !drawing.shadowCastersOnly && culling.visible.size() == culling.renderers.size();
  // Without records (the shadow casters) every renderer is read here, cold: each is asked for
  // ahead of its turn, as the cull does.
  constexpr size_t kSelfAhead = 16;
  constexpr size_t kCameraAhead = 8;
  for (size_t r = 0; r < source.size(); ++r) {
    if (!recorded) {
      if (r + kSelfAhead < source.size() && source[r + kSelfAhead])
        source[r + kSelfAhead]->PrefetchSelf();
      if (r + kCameraAhead < source.size() && source[r + kCameraAhead])
        source[r + kCameraAhead]->PrefetchForCamera();
    }
    Renderer* renderer = source[r];
    if (!renderer) continue;
    const VisibleRenderer* seen =
        recorded && culling.visible[r].renderer == renderer ? &culling.visible[r] : nullptr;
    if (!LayerIn(filtering.layerMask, seen ? seen->layer : renderer->GetLayer())) continue;
    const uint32_t renderingLayers =
        seen ? seen->renderingLayerMask : renderer->GetRenderingLayerMask();
    if ((renderingLayers & filtering.renderingLayerMask) == 0) continue;
    if (drawing.shadowCastersOnly && renderer->GetShadowCastingMode() == ShadowCastingMode::Off) {
      continue;
    }
    int materials = seen ? seen->materials : renderer->MaterialCount();
    if (materials == 0) continue;
    Mesh* mesh = seen ? seen->mesh : renderer->GetDrawMesh();
    if (!mesh) continue;
    const PropertySheet* values = &renderer->PropertyValues();
    uint32_t layout = seen ? seen->blockLayout : renderer->BlockLayout();
    int lightmap = seen ? seen->lightmap : renderer->GetLightmapIndex();
    bool placedValues = false;
    bool positioned = false;
    Matrix4x4 matrix;
    float distance = 0.0f;
    int subMeshes = std::max(mesh->SubMeshCount(), materials);
    for (int s = 0; s < subMeshes; ++s) {
      const int slot = std::min(s, materials - 1);
      Material* material = seen && slot == 0 ? seen->material : renderer->GetSharedMaterial(slot);
      if (IsNull(material) || IsNull(material->GetShader())) continue;
      const int queue = material->GetRenderQueue();
      if (!QueueInRange(filtering, queue)) continue;
      const auto [use, pass] = PassFor(drawing, material, passes);
      if (pass < 0) continue;
      // Only renderers that draw in this call pay for their matrix and lightmap values.
      if (!positioned) {
        positioned = true;
        matrix = seen ? seen->matrix : renderer->DrawMatrix();
        distance = SquaredDistance(matrix, eye);
      }
      if (!placedValues) {
        placedValues = true;
        if (lightmap >= 0 && lightmap < static_cast<int>(lightmaps.size()) && lightmaps[lightmap]) {
          placed.push_back(*values);
          placed.back().SetVector(kLightmapST, renderer->GetLightmapScaleOffset());
          values = &placed.back();
          layout = kUnknownLayout;
        } else {
          lightmap = -1;
        }
      }
      const int sortingOrder = seen ? seen->sortingOrder : renderer->GetSortingOrder();
      const bool receiveShadows = seen ? seen->receiveShadows : renderer->GetReceiveShadows();
      order.push_back(
          {queue, drawing.sorting == SortingCriteria::CommonTransparent ? sortingOrder : lightmap,
           use, mesh, distance, static_cast<uint32_t>(items.size())});
      // Filled in place: a whole item built aside and copied in stalled on its matrix.
      DrawItem& item = items.emplace_back();
      item.renderer = renderer;
      item.mesh = mesh;
      item.subMesh = std::min(s, mesh->SubMeshCount() - 1);
      item.material = use;
      item.pass = pass;
      item.queue = queue;
      item.distance = distance;
      item.receiveShadows = receiveShadows;
      item.matrix = matrix;
      item.values = values;
      item.lightmap = lightmap;
      item.layout = layout;
    }
  }
  // A crowd's members come from its arrays: what the crowd shares is worked out once a crowd.
  std::vector<CrowdDraw>& crowdDraws = _lists->crowdDraws;
  crowdDraws.clear();
  std::vector<SetDraw>& crowdKeys = _lists->crowdKeys;
  crowdKeys.clear();
  std::vector<DrawSet>& crowdSets = _lists->crowdSets;
  crowdSets.clear();
  std::vector<RendererCrowd*>& listedCrowds = _lists->listedCrowds;
  listedCrowds.clear();
  const bool byGroup = drawing.sorting == SortingCriteria::CommonTransparent;
  const CrowdMemberList& crowdSource =
      drawing.shadowCastersOnly ? culling.CrowdShadowCasters() : culling.crowdMembers;
  const int visibleClock = Renderer::VisibleClock();
  for (size_t run = 0; run < crowdSource.Runs().size(); ++run) {
    RendererCrowd& crowd = *crowdSource.Runs()[run].crowd;
    Material* material = crowd.GetMaterial();
    Mesh* mesh = crowd.GetMesh();
    if (IsNull(material) || IsNull(material->GetShader()) || IsNull(mesh)) continue;
    const int crowdQueue = material->GetRenderQueue();
    if (!QueueInRange(filtering, crowdQueue)) continue;
    const auto [crowdUse, crowdPass] = PassFor(drawing, material, passes);
    if (crowdPass < 0) continue;
    const int crowdSubMeshes = std::max(mesh->SubMeshCount(), 1);
    const int crowdLastSubMesh = mesh->SubMeshCount() - 1;
    // The cull's distances serve when it stood where this camera stands (not for a cull made
    // for another camera, or one made since from elsewhere).
    const bool crowdDistances = crowd.CulledFrom(eye);
    // A list names a crowd once for each run of its members, mostly in one run.
    const auto listed = std::find(listedCrowds.begin(), listedCrowds.end(), &crowd);
    const auto crowdIndex = static_cast<uint32_t>(listed - listedCrowds.begin());
    if (listed == listedCrowds.end()) listedCrowds.push_back(&crowd);
    // The run's draws share every key but the group (a transparent member's sorting order):
    // one set for each group, looked up again only when the group changes.
    const auto runSets = static_cast<uint32_t>(crowdSets.size());
    uint32_t set = UINT32_MAX;
    auto setOf = [&](int group) {
      if (set != UINT32_MAX && crowdSets[set].group == group) return set;
      for (set = runSets; set < crowdSets.size(); ++set) {
        if (crowdSets[set].group == group) return set;
      }
      crowdSets.push_back({crowdQueue, group, crowdUse, mesh});
      return set;
    };
    for (const CrowdMemberList::Member& ref : crowdSource.MembersOf(run)) {
      // A member that left since the cull is not drawn; the one that took its place may be
      // drawn twice in this frame.
      if (ref.member >= crowd.Size()) continue;
      if (!LayerIn(filtering.layerMask, ref.layer)) continue;
      RendererCrowd::Member& member = crowd.Members()[ref.member];
      if ((member.renderingLayerMask & filtering.renderingLayerMask) == 0) continue;
      if (drawing.shadowCastersOnly && member.shadowCasting == ShadowCastingMode::Off) continue;
      float distance = member.cullDistance;
      if (!crowdDistances) {
        distance = SquaredDistance(member.transform->KeptLocalToWorldMatrix(), eye);
      }
      const uint32_t keys = setOf(byGroup ? member.sortingOrder : -1);
      for (int s = 0; s < crowdSubMeshes; ++s) {
        crowdKeys.push_back({keys, distance});
        crowdDraws.push_back({member.transform, member.blockSerial, ref.member, member.blockLayout,
                              crowdIndex, member.receiveShadows, std::min(s, crowdLastSubMesh)});
      }
      // Every listed draw is drawn below, alone or in a run: the member is marked while its
      // line is at hand rather than looked up again after its draw.
      member.visibleFrame = visibleClock;
    }
  }

  // The keys are sorted, not the items: they are small, and the item's index keeps equal keys in
  // the order they were listed. `group` is the lightmap for opaques and the sorting order for
  // transparents.
  std::vector<uint32_t>& sequence = _lists->sequence;
  if (drawing.sorting != SortingCriteria::None) {
    SortDrawIndexes(order, crowdSets, crowdKeys, kCrowdDraw, byGroup, _lists->sortScratch,
                    sequence);
  } else {
    sequence.resize(order.size() + crowdKeys.size());
    for (size_t i = 0; i < order.size(); ++i)
      sequence[i] = order[i].index;
    for (size_t k = 0; k < crowdKeys.size(); ++k)
      sequence[order.size() + k] = kCrowdDraw | static_cast<uint32_t>(k);
  }

  // Runs of equal mesh, sub-mesh, material and pass become one instanced draw when the shader
  // takes instances and each block holds only per-instance values.
  std::vector<Matrix4x4>& matrices = _lists->matrices;
  std::vector<const PropertySheet*>& values = _lists->values;
  // Whether a block fits is the same for every block of one layout: it is decided once per
  // variant and layout, without reading the other blocks.
  std::vector<FitMemo>& memo = _lists->memo;
  memo.clear();
  // The values are asked for only when their layout is new: a crowd's member lies apart from its
  // renderer.
  auto fitsLayout = [&](uint32_t layout, auto&& values, const ShaderVariant& variant) {
    if (layout == 0) return true;
    if (layout == kUnknownLayout) return BlockFitsInstancing(values(), variant);
    for (const FitMemo& known : memo) {
      if (known.variant == &variant && known.layout == layout) return known.fits;
    }
    const bool fit = BlockFitsInstancing(values(), variant);
    memo.push_back({&variant, layout, fit});
    return fit;
  };
  auto fits = [&](const DrawItem& item, const ShaderVariant& variant) {
    return fitsLayout(
        item.layout, [&]() -> const PropertySheet& { return *item.values; }, variant);
  };
  // A run of a crowd's members: as a run of single renderers, with each member's matrix read from
  // its transform and its values from the crowd's arrays. Returns where the run ends.
  std::vector<CrowdInstance>& members = _lists->members;
  // A crowd's draws in one call share its pass, found again as the listing found it.
  const RendererCrowd* passFoundFor = nullptr;
  int foundPass = -1;
  auto drawCrowdRun = [&](size_t i) {
    const CrowdDraw& first = crowdDraws[sequence[i] & ~kCrowdDraw];
    RendererCrowd& crowd = *listedCrowds[first.crowd];
    const std::span<RendererCrowd::Member> all = crowd.Members();
    // A crowd's draws in one call share its material (or the override), so a run's are equal.
    Material* material =
        drawing.overrideMaterial ? drawing.overrideMaterial.Get() : crowd.GetMaterial();
    if (&crowd != passFoundFor) {
      passFoundFor = &crowd;
      foundPass = drawing.overrideMaterial
                      ? drawing.overrideMaterialPassIndex
                      : MatchPass(*crowd.GetMaterial()->GetShader(), drawing.passNames);
    }
    const int pass = foundPass;
    Mesh* mesh = crowd.GetMesh();
    Shader* shader = material->GetShader();
    const auto& extra = ExtraKeywords(first.receiveShadows, false);
    draw.SetExtraKeywords(extra);
    const bool instancing = drawing.enableInstancing && shader->SupportsInstancing();
    const ShaderVariant* variant =
        instancing ? shader->GetVariant(pass, material->Keywords(), extra, true) : nullptr;
    size_t end = i + 1;
    members.clear();
    members.push_back({first.member, first.blockSerial, first.transform});
    auto valuesOf = [](const RendererCrowd::Member& member) {
      return [&member]() -> const PropertySheet& { return member.renderer->PropertyValues(); };
    };
    if (variant && fitsLayout(first.blockLayout, valuesOf(all[first.member]), *variant)) {
      constexpr size_t kAhead = 8;
      while (end < sequence.size() && end - i < Graphics::kMaxInstancesPerDraw) {
        if (end + kAhead < sequence.size() && (sequence[end + kAhead] & kCrowdDraw) != 0)
          __builtin_prefetch(&crowdDraws[sequence[end + kAhead] & ~kCrowdDraw]);
        if ((sequence[end] & kCrowdDraw) == 0) break;
        const CrowdDraw& next = crowdDraws[sequence[end] & ~kCrowdDraw];
        if (next.crowd != first.crowd || next.subMesh != first.subMesh ||
            next.receiveShadows != first.receiveShadows) {
          break;
        }
        if (!fitsLayout(next.blockLayout, valuesOf(all[next.member]), *variant)) break;
        members.push_back({next.member, next.blockSerial, next.transform});
        ++end;
      }
    }
    if (members.size() > 1) {
      draw.DrawCrowdInstanced(mesh, first.subMesh, material, pass, crowd, members);
    } else {
      draw.DrawMesh(mesh, first.subMesh, material, pass, first.transform->KeptLocalToWorldMatrix(),
                    &all[first.member].renderer->PropertyValues());
    }
    _stats.drawnRenderers += static_cast<int>(members.size());
    ++_stats.batches;
    return end;
  };
  for (size_t i = 0; i < sequence.size();) {
    if ((sequence[i] & kCrowdDraw) != 0) {
      i = drawCrowdRun(i);
      continue;
    }
    const DrawItem& first = items[sequence[i]];
    size_t end = i + 1;
    Shader* shader = first.material->GetShader();
    bool instancing = drawing.enableInstancing && shader->SupportsInstancing();
    const auto& extra = ExtraKeywords(first.receiveShadows, first.lightmap >= 0);
    draw.SetExtraKeywords(extra);
    const ShaderVariant* variant =
        instancing ? shader->GetVariant(first.pass, first.material->Keywords(), extra, true)
                   : nullptr;
    // A run's items are gathered as it is found. They lie in the order they were listed, not
    // drawn, so each is asked for some turns ahead, and what the draw reads and writes of its
    // renderer a few turns after that.
    matrices.clear();
    values.clear();
    if (variant && fits(first, *variant)) {
      matrices.push_back(first.matrix);
      values.push_back(first.values);
      constexpr size_t kItemAhead = 16;
      constexpr size_t kRendererAhead = 8;
      while (end < sequence.size() && end - i < Graphics::kMaxInstancesPerDraw) {
        if (end + kItemAhead < sequence.size() && (sequence[end + kItemAhead] & kCrowdDraw) == 0)
          PrefetchItem(items[sequence[end + kItemAhead]]);
        if (end + kRendererAhead < sequence.size() &&
            (sequence[end + kRendererAhead] & kCrowdDraw) == 0)
          items[sequence[end + kRendererAhead]].renderer->PrefetchForDraw();
        if ((sequence[end] & kCrowdDraw) != 0) break;
        const DrawItem& next = items[sequence[end]];
        if (next.mesh != first.mesh || next.subMesh != first.subMesh ||
            next.material != first.material || next.pass != first.pass ||
            next.receiveShadows != first.receiveShadows || next.lightmap != first.lightmap ||
            !fits(next, *variant)) {
          break;
        }
        matrices.push_back(next.matrix);
        values.push_back(next.values);
        next.renderer->MarkVisible();
        ++end;
      }
    }
    PropertySheet shared;
    if (first.lightmap >= 0) shared.SetTexture(kLightmap, lightmaps[first.lightmap].Get());
    if (end - i > 1) {
      draw.DrawMeshInstanced(first.mesh, first.subMesh, first.material, first.pass,
                             {matrices, values, &shared});
    } else if (first.lightmap >= 0) {
      shared.Merge(*first.values);
      draw.DrawMesh(first.mesh, first.subMesh, first.material, first.pass, first.matrix, &shared);
    } else {
      draw.DrawMesh(first.mesh, first.subMesh, first.material, first.pass, first.matrix,
                    first.values);
    }
    first.renderer->MarkVisible();
    _stats.drawnRenderers += static_cast<int>(end - i);
    ++_stats.batches;
    i = end;
  }
  draw.SetExtraKeywords({});

  // Draws queued for the frame by code.
  uint32_t cameraMask = camera ? camera->GetCullingMask() : 0xFFFFFFFFu;
  for (const auto& queued : FrameDraws()) {
    // A material without a shader draws nothing: it may have lost it since the draw was queued.
    if (!queued.material || IsNull(queued.material->GetShader()) || !queued.mesh) continue;
    if (!LayerIn(filtering.layerMask & cameraMask, queued.layer)) continue;
    if (drawing.shadowCastersOnly && !queued.castShadows) continue;
    if (!QueueInRange(filtering, queued.material->GetRenderQueue())) continue;
    const auto [use, pass] = PassFor(drawing, queued.material.Get(), passes);
    if (pass < 0) continue;
    draw.SetExtraKeywords(ExtraKeywords(queued.receiveShadows, false));
    if (queued.arguments) {
      draw.DrawMeshIndirect(queued.mesh.Get(), queued.subMesh, use, pass, queued.arguments.Get(),
                            static_cast<uint32_t>(queued.argumentsOffset), &queued.block);
    } else {
      draw.DrawMeshInstanced(queued.mesh.Get(), queued.subMesh, use, pass,
                             {queued.matrices, {}, &queued.block});
    }
    ++_stats.batches;
  }
  draw.SetExtraKeywords({});
}

DirectionalShadowMatrices ShadowUtils::ComputeDirectionalShadow(const Camera& camera,
                                                                Vector3 lightDirection,
                                                                float distance, int resolution) {
  return ComputeDirectionalShadowSlice(camera, lightDirection, camera.GetNearClipPlane(), distance,
                                       resolution);
}

DirectionalShadowMatrices ShadowUtils::ComputeDirectionalShadowSlice(
    const Camera& camera, Vector3 lightDirection, float sliceNear, float sliceFar, int resolution) {
  DirectionalShadowMatrices out;
  Transform* transform = camera.GetTransform();
  Vector3 eye = transform ? transform->GetPosition() : Vector3::Zero();
  Vector3 forward = transform ? transform->GetForward() : Vector3::Forward();
  float farPlane = std::max(std::min(camera.GetFarClipPlane(), sliceFar), 1e-3f);
  float nearPlane = std::clamp(sliceNear, 0.0f, farPlane);
  // A sphere around the view slice from the near plane to the shadow distance.
  float halfHeight =
      camera.GetOrthographic()
          ? camera.GetOrthographicSize()
          : std::tan(camera.GetFieldOfView() * 0.5f * 3.14159265f / 180.0f) * farPlane;
  float halfWidth = halfHeight * camera.GetAspect();
  float middle = (nearPlane + farPlane) * 0.5f;
  Vector3 center = eye + forward * middle;
  float radius = std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight +
                           (farPlane - middle) * (farPlane - middle));
  Vector3 direction = lightDirection.Normalized();
  Quaternion rotation = Quaternion::LookRotation(
      direction, std::abs(direction.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
  // Snap the centre to whole texels in light space so the map does not shimmer as the camera
  // moves.
  Matrix4x4 lightToWorld = Matrix4x4::TRS({}, rotation, Vector3::One());
  Matrix4x4 worldToLight = lightToWorld.Inverse();
  Vector3 local = worldToLight.MultiplyPoint(center);
  float texel = 2.0f * radius / static_cast<float>(std::max(resolution, 1));
  local.x = std::floor(local.x / texel) * texel;
  local.y = std::floor(local.y / texel) * texel;
  center = lightToWorld.MultiplyPoint(local);
  float back = radius * 2.0f + 50.0f;
  Vector3 position = center - direction * back;
  Matrix4x4 pose = Matrix4x4::TRS(position, rotation, Vector3::One());
  out.view = Matrix4x4::Scale({1, 1, -1}) * pose.Inverse();
  out.projection = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.01f, back + radius);
  Matrix4x4 toTexture =
      Matrix4x4::Translate({0.5f, 0.5f, 0.5f}) * Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
  out.worldToShadow = toTexture * out.projection * out.view;
  out.splitSphere = {center.x, center.y, center.z, radius};
  return out;
}

void ShadowUtils::RenderMainLightShadows(ScriptableRenderContext& context, RenderingData& data,
                                         Light& light, RenderTexture& target,
                                         const DirectionalShadowMatrices& matrices,
                                         uint32_t renderingLayerMask) {
  auto& draw = DrawContext::Get();
  draw.SetRenderTarget(&target);
  draw.Clear(false, true, Color::Clear(), 1.0f);
  draw.SetViewProjection(matrices.view, matrices.projection);
  auto& globals = Shader::Globals();
  Vector3 towards = -light.Direction().Normalized();
  globals.SetVector(kLightDirection, {towards.x, towards.y, towards.z, 0});
  float texel = 2.0f * matrices.splitSphere.w / static_cast<float>(target.Width());
  globals.SetVector(
      kShadowBias, {light.shadowBias * texel * 10.0f, light.shadowNormalBias * texel * 1.5f, 0, 0});
  static const DrawingSettings drawing = [] {
    DrawingSettings casters;
    casters.passNames = {"ShadowCaster"};
    casters.shadowCastersOnly = true;
    // Sorted as opaques, so that equal casters lie together and instance: the listed order
    // interleaves meshes and materials, and a depth-only map does not depend on the order.
    casters.sorting = SortingCriteria::CommonOpaque;
    return casters;
  }();
  FilteringSettings filtering;
  filtering.layerMask = light.cullingMask;
  filtering.renderingLayerMask = renderingLayerMask;
  filtering.renderQueueRange = RenderQueueRange::Opaque();
  context.DrawRenderers(data.cullResults, drawing, filtering);

  float w = static_cast<float>(target.Width());
  float h = static_cast<float>(target.Height());
  globals.SetTexture(kShadowMap, &target);
  globals.SetMatrix(kWorldToShadow, matrices.worldToShadow);
  bool soft = light.shadows == LightShadows::Soft;
  globals.SetVector(kShadowParams, {light.shadowStrength, soft ? 1.0f : 0.0f, 0, 0});
  globals.SetVector(kShadowmapSize, {1.0f / w, 1.0f / h, w, h});
  globals.SetVector(kCascadeSphere0, matrices.splitSphere);
  const float ox = 0.5f / w;
  const float oy = 0.5f / h;
  const Vector4 offsets[4] = {{-ox, -oy, 0, 0}, {ox, -oy, 0, 0}, {-ox, oy, 0, 0}, {ox, oy, 0, 0}};
  for (int i = 0; i < 4; ++i)
    globals.SetVector(kShadowOffsets[i], offsets[i]);
  context.RestoreCameraTarget();
}

}  // namespace velk
