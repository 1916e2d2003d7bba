/*
 * Draws a frame by taking each base camera in depth order, drawing it and then the overlays of its
 * stack into the same target, and presenting the result. One camera's turn fills its frame data,
 * gathers the features' passes, chooses a colour target, culls renderers, crowds and lights, sets
 * the shader globals, then sorts the passes by event and runs them. The order matters: features
 * may ask for scene textures before the target is chosen, and the globals need both the culled
 * lights and the target's size. Frame data, pass lists and built-in passes are reused from frame
 * to frame, one set per nesting depth. The pipeline asset slots, the shadow caster lists and the
 * directional shadow matrices that the passes rely on are kept here too.
 */
#include "engine/gfx/pipeline/render_pipeline.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/culling.h"
#include "engine/gfx/debug_lines.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/frame_draws.h"
#include "engine/gfx/pipeline/draw_lists.h"
#include "engine/gfx/pipeline/post_process.h"
#include "engine/gfx/renderer_crowd.h"
#include "engine/scene/frame_loop.h"

namespace velk {
namespace {

// The asset slots are statics inside functions, so each is made on first use, whatever the order
// in which globals are initialised. When both slots are filled, Active and Current take the
// quality slot.
Ref<RenderPipelineAsset>& GraphicsSlot() {
  static Ref<RenderPipelineAsset> slot;
  return slot;
}
Ref<RenderPipelineAsset>& QualitySlot() {
  static Ref<RenderPipelineAsset> slot;
  return slot;
}

// Holds the numbers of the camera that finished last, not a sum over the frame, since
// RenderSingleCamera overwrites it each time. A camera drawn from inside another one is
// overwritten by the outer camera when that one ends.
RenderStats gLastStats;
// Guards RenderFrame alone. RenderCamera does not look at it, so a single camera can still be
// drawn while a frame is under way.
bool gRendering = false;

// These ids are looked up once at start-up, so the code that sets the globals each frame passes
// integers and not names.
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
// The order matches the offsets that RenderMainLightShadows writes: (-x, -y), (+x, -y), (-x, +y),
// (+x, +y).
const int kShadowOffsets[4] = {
    PropertyToID("_MainLightShadowOffset0"), PropertyToID("_MainLightShadowOffset1"),
    PropertyToID("_MainLightShadowOffset2"), PropertyToID("_MainLightShadowOffset3")};
const int kCascadeSphere0 = PropertyToID("_CascadeShadowSplitSpheres0");
// Switched on by MainLightShadowPass once the map is drawn, and off by ListPasses for a camera
// that has neither built-in nor external shadows.
constexpr const char* kShadowsKeyword = "_MAIN_LIGHT_SHADOWS";
constexpr const char* kSoftShadowsKeyword = "_SHADOWS_SOFT";

using detail::LayerIn;

/// A pass that runs the camera's command buffers of one event.
class CameraBufferPass final : public ScriptableRenderPass {
 public:
  CameraBufferPass(CameraEvent event, int passEvent) : _when(event) {
    SetRenderPassEvent(passEvent);
    SetProfilingName("Camera Buffers");
  }
  // The pass outlives the frame, so it holds the camera weakly; ListPasses sets it again each time
  // it lists the pass.
  void SetCamera(Camera& camera) { _camera = Weak<Camera>(&camera); }
  void Execute(ScriptableRenderContext& context, RenderingData&) override {
    Camera* camera = _camera.Get();
    if (!camera) return;
    for (CommandBuffer* buffer : camera->GetCommandBuffers(_when)) {
      context.ExecuteCommandBuffer(*buffer);
    }
  }

 private:
  // May have expired by the time the pass runs; Execute then does nothing.
  Weak<Camera> _camera;
  CameraEvent _when;
};

// One class serves both halves of the scene: the flag picks the sorting and the render queue
// range, and both draw from the same culling results. Layers are not filtered here, because Cull
// has already applied the camera's mask.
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

// Draws the main light's shadow map before the objects that sample it. ListPasses adds it only
// when the light casts shadows and the shadow distance is above zero, so Execute checks no more
// than the index and the camera.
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
    // Taken from the pool on each run and given back in FrameCleanup, which ExecutePasses calls
    // after the last pass has run, so the passes in between can sample it.
    _target = RenderTexture::GetTemporary(size, size, 16, TextureFormat::Depth16);
    auto matrices = ShadowUtils::ComputeDirectionalShadow(*camera, light.Direction(),
                                                          data.shadowData.shadowDistance, size);
    ShadowUtils::RenderMainLightShadows(context, data, light, *_target, matrices,
                                        light.renderingLayerMask);
    // Soft shadows need both the light's setting and the asset's support. The keyword is written
    // either way, so a soft light of an earlier camera does not leave it on.
    bool soft = light.shadows == LightShadows::Soft && data.shadowData.supportsSoftShadows;
    Shader::SetKeyword(kSoftShadowsKeyword, soft);
    Shader::EnableKeyword(kShadowsKeyword);
  }
  void FrameCleanup(CommandBuffer&) override {
    // The map stays bound as a global until the next frame redraws it; the pool keeps it alive.
    if (_target) RenderTexture::ReleaseTemporary(_target.Get());
    // The pass is kept for later frames, so the reference is dropped here: a frame in which
    // Execute returns early must not release the same map twice.
    _target.Reset();
  }

 private:
  Ref<RenderTexture> _target;
};

/// Copies the camera's colour after the opaques and the sky into "_CameraOpaqueTexture", or its
/// depth after the opaques into "_CameraDepthTexture", for effects that sample the scene.
class CopySceneTexturePass final : public ScriptableRenderPass {
 public:
  // ListPasses makes a new one for each frame that needs it, so the source is fixed at
  // construction and the copy starts out null.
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
      // The depth copy uses the depth format itself with no extra depth bits, while the colour
      // copy below takes the source's own format, so an HDR scene is copied as HDR.
      _copy = RenderTexture::GetTemporary(w, h, 0, TextureFormat::Depth24Stencil8);
      GraphicsDevice::Get().BlitDepth(_source->GpuTarget(), _copy->GpuTarget(), w, h);
      Shader::SetGlobalTexture("_CameraDepthTexture", _copy.Get());
    } else {
      _copy = RenderTexture::GetTemporary(w, h, 0, _source->Format());
      DrawContext::Get().Blit(_source.Get(), _copy.Get());
      Shader::SetGlobalTexture("_CameraOpaqueTexture", _copy.Get());
    }
    // The copy may leave another target bound, so the camera's own is set again before anything
    // else draws.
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

// Brings the camera's own target to the final one when no post-processing pass does so. The
// viewport is the camera's rectangle in the destination, so a scaled image is stretched to its
// full size there: 960 by 540 pixels fill a 1920 by 1080 rectangle.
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
    // The view and projection are shared state of the draw context, so they are saved here and put
    // back after the triangle is drawn.
    Matrix4x4 view = draw.View();
    Matrix4x4 projection = draw.Projection();
    // With identity matrices the triangle's vertices are not moved by the camera.
    draw.SetViewProjection(Matrix4x4::Identity(), Matrix4x4::Identity());
    // Made on the first blit and shared by all later ones. The source texture goes in through the
    // property sheet, so the shared material is never changed.
    static Ref<Material> copy;
    if (!copy) copy = MakeRef<Material>(Shader::Find("Hidden/Velk/Blit"));
    PropertySheet values;
    values.SetTexture(PropertyToID("_MainTex"), _source.Get());
    draw.DrawMesh(FullScreenTriangle(), 0, copy.Get(), 0, Matrix4x4::Identity(), &values);
    draw.SetViewProjection(view, projection);
  }

 private:
  Ref<RenderTexture> _source;
  Ref<RenderTexture> _destination;
  RectInt _rect;
};

// Reads the pixel rectangle and the main light's index, so it must run after ChooseColorTarget and
// Cull. The globals stay set until the next camera's call.
void SetFrameGlobals(const RenderingData& data) {
  auto& globals = Shader::Globals();
  float t = Time::GameTime();
  // At 10 seconds of game time the vector is (0.5, 10, 20, 30).
  globals.SetVector(kTime, {t / 20.0f, t, t * 2.0f, t * 3.0f});
  // At least 1, because the reciprocals below divide by it. For a scaled camera this is the size
  // of its own target and not of the screen: 1920 wide at scale 0.5 gives 960.
  float w = static_cast<float>(std::max(1, data.cameraData.pixelRect.width));
  float h = static_cast<float>(std::max(1, data.cameraData.pixelRect.height));
  static const int kScreenParams = PropertyToID("_ScreenParams");
  globals.SetVector(kScreenParams, {w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h});
  int index = data.lightData.mainLightIndex;
  if (index >= 0) {
    Light* light = data.lightData.visibleLights[index];
    // Shaders get the direction towards the light, the reverse of the way it shines. The zero in w
    // marks a direction and not a point.
    Vector3 towards = -light->Direction();
    globals.SetVector(kMainLightPosition, {towards.x, towards.y, towards.z, 0});
    globals.SetColor(kMainLightColor, light->color * light->intensity);
  } else {
    // Without a main light the globals are still written, or the previous camera's light would go
    // on shading this one.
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
  // Reused to spare an allocation per camera; it is emptied first, as it still holds the last
  // camera's lights.
  static std::vector<Light*> extra;
  extra.clear();
  for (int i = 0; i < static_cast<int>(data.lightData.visibleLights.size()); ++i) {
    Light* light = data.lightData.visibleLights[i];
    // The main light is skipped by its index, so it is not shaded twice. Other directional lights
    // are left out, and a light without a transform has no position to sort by.
    if (i != index && light->type != LightType::Directional && light->GetTransform()) {
      extra.push_back(light);
    }
  }
  // Squared distances give the same order as true ones without a square root. The sort is stable,
  // so two lights equally far away keep their places and do not swap from frame to frame.
  std::stable_sort(extra.begin(), extra.end(), [&](Light* a, Light* b) {
    return (a->GetTransform()->GetPosition() - eye).SqrMagnitude() <
           (b->GetTransform()->GetPosition() - eye).SqrMagnitude();
  });
  if (extra.size() > 4) extra.resize(4);
  // All four entries are uploaded each time. Those past the count are zero, so no light of an
  // earlier camera stays behind in them.
  Vector4 positions[4] = {};
  Vector4 colors[4] = {};
  for (size_t i = 0; i < extra.size(); ++i) {
    Vector3 p = extra[i]->GetTransform()->GetPosition();
    // The light's range travels in w.
    positions[i] = {p.x, p.y, p.z, extra[i]->range};
    Color c = extra[i]->color * extra[i]->intensity;
    colors[i] = {c.r, c.g, c.b, 1.0f};
  }
  globals.SetInt(kExtraCount, static_cast<int>(extra.size()));
  globals.SetVectorArray(kExtraPosition, positions);
  globals.SetVectorArray(kExtraColor, colors);
  float k = RenderSettings::ambientIntensity;
  Color sky = RenderSettings::ambientSkyColor * k;
  // In flat mode the sky colour fills all three bands, so the shader needs no branch of its own
  // for it.
  bool flat = RenderSettings::ambientMode == AmbientMode::Flat;
  globals.SetColor(kAmbientSky, sky);
  globals.SetColor(kAmbientEquator, flat ? sky : RenderSettings::ambientEquatorColor * k);
  globals.SetColor(kAmbientGround, flat ? sky : RenderSettings::ambientGroundColor * k);
  globals.SetColor(kFogColor, RenderSettings::fogColor);
  // Zero in w tells the shader that fog is off; otherwise it carries the fog mode as a number.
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
  // Both edges are clamped before the size is taken from them, so a rectangle that leaves the
  // target is cut and not shifted. With x 0.5 and width 0.75 on a target 1920 wide, the edges are
  // 960 and 1920, and the width is 960.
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

/// Keeps, of the members of a crowd listed from `first` up to `end` for a run that crosses a
/// plane, those whose own box the frustum sees (`local`, the crowd's mesh box, carried by each
/// one's world matrix), in order from `first` on; counts the others culled and returns where
/// the kept ones end.
[[gnu::noinline]] CrowdMemberList::Member* KeepSeen(const RendererCrowd& crowd,
                                                    CrowdMemberList::Member* first,
                                                    const CrowdMemberList::Member* end,
                                                    const FrustumBoxTest& frustum,
                                                    const Bounds& local, int& culled) {
  // Writing never runs ahead of reading, so the list can be packed in place. For A, B, C with B
  // out of view, C moves into B's slot, the end returned is first + 2, and culled grows by one.
  CrowdMemberList::Member* kept = first;
  for (const CrowdMemberList::Member* at = first; at != end; ++at) {
    if (!frustum.Sees(local, crowd.World(at->member))) {
      ++culled;
      continue;
    }
    *kept++ = *at;
  }
  return kept;
}

/// The members of every crowd, walked in order a run of them at a time: each one's world matrix is
/// worked out into the crowd (the draws read it there) and its distance from the eye as the
/// listing would, and those that the camera would draw are listed; then the run's boxes are
/// placed against the frustum together, and only the members of a run that crosses a plane are
/// tested one by one, by their crowd's mesh box carried by their matrix. `casters`: the members
/// that may cast a shadow are listed too.
void CullCrowds(const std::array<Plane, 6>& planes, uint32_t mask, Vector3 eye, bool casters,
                CullingResults& results, RenderStats& stats) {
  // A run's members and matrices stay in the nearest cache between its two walks.
  constexpr size_t kRun = 32;
  const FrustumBoxTest frustum(planes);
  for (const auto& owned : RendererCrowd::All()) {
    RendererCrowd& crowd = *owned;
    const std::span<RendererCrowd::Member> members = crowd.Members();
    Mesh* mesh = crowd.GetMesh();
    // A crowd with no members or no mesh has nothing to draw and no box to test.
    if (members.empty() || IsNull(mesh)) continue;
    const Bounds local = mesh->GetBounds();
    // The eye is given to the crowd before the runs, which measure distances from the same point.
    crowd.SetCullEye(eye);
    crowd.CheckFolds();
    const size_t count = members.size();
    for (size_t first = 0; first < count; first += kRun) {
      // The last run may be short: 70 members make runs of 32, 32 and 6.
      const size_t end = std::min(first + kRun, count);
      CarriedBoxes boxes(local);
      // Room is asked for the whole run, as all its members may turn out to be drawn. Only those
      // before the end passed to Added below are kept, so rejected entries cost nothing.
      CrowdMemberList::Member* const room = results.crowdMembers.Room(end - first);
      CrowdMemberList::Member* seen = crowd.UpdateWorlds(first, end, eye, mask, boxes, room);
      // Casters are listed before the frustum test and whatever the camera's mask says, because a
      // member out of view can still throw its shadow into it.
      if (casters) {
        for (size_t i = first; i < end; ++i) {
          const RendererCrowd::Member& member = members[i];
          if (member.forceOff || member.shadowCasting == ShadowCastingMode::Off) continue;
          results.AddCrowdShadowCaster(crowd, static_cast<uint32_t>(i), member.layer);
        }
      }
      int culled = 0;
      // One test settles most of the work when a run lies wholly inside or outside. For 32 members
      // wholly outside, 32 are counted as culled without a test of their own; a crossing run falls
      // back to KeepSeen.
      switch (frustum.Place(boxes)) {
        case FrustumBoxTest::Side::Inside:
          break;
        case FrustumBoxTest::Side::Crossing:
          seen = KeepSeen(crowd, room, seen, frustum, local, culled);
          break;
        case FrustumBoxTest::Side::Outside:
          // Every member that the camera would draw is culled, and none is added.
          culled = static_cast<int>(seen - room);
          seen = room;
          break;
      }
      stats.culledRenderers += culled;
      results.crowdMembers.Added(crowd, seen);
    }
  }
}

// Fills the culling results and the light data for one camera. It needs the view and projection
// from FillCameraData, and the lists must have been emptied by CameraFrame::Reset, since visible
// entries are appended.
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
  // With no light that casts shadows the listing is put off, and ShadowCasters or
  // CrowdShadowCasters makes the lists if something asks for them.
  results.ResetShadowCasters(!casters);
  results.renderers.reserve(active.size());
  results.visible.reserve(active.size());
  for (Renderer* renderer : active) {
    if (renderer->GetForceRenderingOff()) continue;
    // Comes before the layer and frustum tests: a renderer that the camera does not draw may still
    // cast a shadow that it sees.
    if (casters && renderer->GetShadowCastingMode() != ShadowCastingMode::Off) {
      results.AddShadowCaster(*renderer);
    }
    const int layer = renderer->GetLayer();
    if (!LayerIn(mask, layer)) continue;
    // Such a renderer has been listed as a caster above and is not drawn itself.
    if (renderer->GetShadowCastingMode() == ShadowCastingMode::ShadowsOnly) continue;
    // Runs before the bounds, mesh and matrix are read, so that whatever it changes for this
    // camera is already in them.
    renderer->PrepareForCamera(camera);
    // A renderer with a culling box of its own builds its geometry only once it is seen.
    Bounds ownBox;
    const bool own = renderer->CullBounds(ownBox);
    Mesh* mesh = own ? nullptr : renderer->GetDrawMesh();
    if (!own && !mesh) continue;
    const Matrix4x4 matrix = renderer->DrawMatrix();
    // A box of its own is passed as it is, while a mesh's box is first carried by the draw matrix.
    if (!GeometryUtility::TestPlanesAABB(
            planes, own ? ownBox : Renderer::TransformBounds(mesh->GetBounds(), matrix))) {
      ++stats.culledRenderers;
      continue;
    }
    // Still null here for a renderer with its own box: this is where its geometry is first asked
    // for, after the frustum test. If there is none, it is left out without counting as culled.
    if (!mesh) mesh = renderer->GetDrawMesh();
    if (!mesh) continue;
    // This list and the visible records grow together, so the same index names the same renderer
    // in both.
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
  // Copied and not moved: the culling results keep their own list, which GetShadowCasterBounds
  // checks its light index against.
  data.lightData.visibleLights = data.cullResults.visibleLights;
  Light* main = Light::MainLight();
  auto& lights = data.lightData.visibleLights;
  auto it = std::find(lights.begin(), lights.end(), main);
  // The index refers to the light data's list. It is -1 when there is no main light or it is not
  // among the active ones, and readers test for that before they index.
  data.lightData.mainLightIndex = it == lights.end() ? -1 : static_cast<int>(it - lights.begin());
}

/// Sorts passes by event, keeping the order of equal events (a short list, sorted in place).
void SortPasses(std::vector<Ref<ScriptableRenderPass>>& passes) {
  // A pass moves left only past a strictly later event, which keeps equal ones in order: events
  // 300, 200a, 200b become 200a, 200b, 300. ListPasses relies on this to put features first.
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
    // One pass for each camera event, made in advance. They are listed only in frames where the
    // camera has buffers for their event.
    for (int e = 0; e < kCameraEvents; ++e)
      buffers[e] = MakeRef<CameraBufferPass>(static_cast<CameraEvent>(e), kBufferPassEvents[e]);
  }

  /// Empties the frame data for a new frame; its lists keep their room.
  void Reset() {
    auto& cull = data.cullResults;
    cull.renderers.clear();
    cull.visible.clear();
    // Not deferred until Cull decides, so asking for casters before the cull gives empty lists and
    // does not walk the scene.
    cull.ResetShadowCasters(false);
    cull.crowdMembers.Clear();
    cull.visibleLights.clear();
    // The lists are moved out, the rest of the data is replaced by fresh defaults, and the lists
    // are moved back. Plain assignment of a new RenderingData would throw their storage away on
    // every frame.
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

  // Indexes the passes and the event table below, so AfterEverything must stay the last camera
  // event, and a new event needs its entry in the table at the same position.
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
  // Indexed by the camera event's number.
  Ref<CameraBufferPass> buffers[kCameraEvents];
};

// How many cameras are being drawn inside one another: raised by EnterCameraFrame and lowered when
// RenderSingleCamera leaves, also by an exception.
int gCameraDepth = 0;

/// The frame state for the camera about to draw, at the current nesting depth.
CameraFrame& EnterCameraFrame() {
  // Each frame is held by pointer, so it keeps its address when a nested camera makes the list
  // grow, and the outer camera's reference stays good.
  static std::vector<std::unique_ptr<CameraFrame>> frames;
  const auto depth = static_cast<size_t>(gCameraDepth);
  if (frames.size() <= depth) frames.resize(depth + 1);
  if (!frames[depth]) frames[depth] = std::make_unique<CameraFrame>();
  // Raised while this frame is in use, so a camera drawn from inside it gets the next one and does
  // not empty this one's lists.
  ++gCameraDepth;
  frames[depth]->Reset();
  return *frames[depth];
}

/// The camera's settings, matrices and shadow settings for this frame.
void FillCameraData(RenderingData& data, Camera& camera, const RenderPipelineAsset& asset,
                    RectInt finalRect, bool isBase, bool isLast) {
  // Runs before the features add their passes, so they see the camera's settings and can still
  // change the requests for scene textures.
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
  // Either the camera or the asset can ask for the copy; a feature may also ask later.
  cd.requiresDepthTexture = settings.requiresDepthTexture || asset.supportsCameraDepthTexture;
  cd.requiresOpaqueTexture = settings.requiresColorTexture || asset.supportsCameraOpaqueTexture;
  cd.view = camera.GetWorldToCameraMatrix();
  // The aspect comes from the final rectangle and not from the scaled target, whose rounded size
  // could distort the image slightly. An empty rectangle counts as square, which avoids a division
  // by zero.
  cd.projection = camera.GetProjectionMatrix(
      finalRect.height > 0 ? static_cast<float>(finalRect.width) / finalRect.height : 1.0f);
  cd.isLastInStack = isLast;
  // An overlay draws straight into the target shared with its base, so it has no scale of its own.
  cd.renderScale = isBase ? RenderScaleOf(camera, asset) : 1.0f;
  data.shadowData.supportsMainLightShadows = asset.supportsMainLightShadows;
  data.shadowData.supportsSoftShadows = asset.supportsSoftShadows;
  // At least 16, so the shadow map has a usable size even if the asset says zero.
  data.shadowData.mainLightShadowmapResolution = std::max(16, asset.mainLightShadowmapResolution);
  data.shadowData.shadowDistance = asset.shadowDistance;
}

/// Features choose their passes before the frame's targets are made, so that a pass that samples
/// the scene's depth or colour can ask for it.
void AddFeaturePasses(const RenderPipelineAsset& asset, ScriptableRenderer& featurePasses,
                      RenderingData& data) {
  for (const auto& feature : asset.Features()) {
    if (!feature || !feature->IsActive()) continue;
    // A feature that throws is logged and the next one goes on. Passes that it had added before
    // the error stay in the list.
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
  // A small tolerance, so a scale that differs from 1 by rounding alone does not cost an extra
  // target and blit.
  bool scaled = std::abs(cd.renderScale - 1.0f) > 1e-3f;
  bool sceneTextures = cd.requiresOpaqueTexture || cd.requiresDepthTexture;
  int samples = isBase ? std::max(1, asset.msaaSampleCount) : 1;
  // Needs postProcessEnabled and the features' requests to be settled already. Overlays never get
  // a target of their own, since they draw over what is in the final one.
  if (isBase && (scaled || cd.postProcessEnabled || sceneTextures || samples > 1)) {
    // A 1920 by 1080 rectangle at scale 0.5 gives 960 by 540; the minimum of 1 keeps a tiny or
    // empty rectangle from asking for a texture without pixels.
    int w = std::max(1, static_cast<int>(std::lround(finalRect.width * cd.renderScale)));
    int h = std::max(1, static_cast<int>(std::lround(finalRect.height * cd.renderScale)));
    Ref<RenderTexture> intermediate = RenderTexture::GetTemporary(
        w, h, 24, asset.supportsHDR ? TextureFormat::RGBA16F : TextureFormat::RGBA8, samples);
    cd.colorTarget = intermediate.Get();
    // The own target is filled from its corner, whatever the camera's place on the screen; the
    // final pass puts the image into finalRect.
    cd.pixelRect = {0, 0, w, h};
    // The camera data holds only a raw pointer to it, so the caller must keep this reference while
    // the passes run and then release it to the pool.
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
  // The list takes a reference of its own, so passes made here with new live until the list is
  // cleared, while the built-in ones live on in the frame.
  auto add = [&](ScriptableRenderPass* pass) { passes.emplace_back(pass); };
  auto buffers = [&](CameraEvent event) {
    // An event without buffers gets no pass, which spares a target restore and setup for nothing.
    if (camera.GetCommandBuffers(event).empty()) return;
    CameraBufferPass* pass = frame.buffers[static_cast<int>(event)].Get();
    pass->SetCamera(camera);
    add(pass);
  };
  buffers(CameraEvent::BeforeRendering);
  // The order of the terms matters: the light is read from the list only after the index is known
  // not to be negative.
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
  // Without an own target there is nothing to copy from. Listed ahead of the camera's buffers of
  // the same event, so those can already sample the copy.
  if (intermediate && cd.requiresDepthTexture) add(new CopySceneTexturePass(intermediate, true));
  buffers(CameraEvent::AfterForwardOpaque);
  buffers(CameraEvent::BeforeSkybox);
  // Listed for base cameras only: an overlay's sky would cover what the base has drawn.
  if (camera.GetClearFlags() == CameraClearFlags::Skybox && isBase) add(frame.skybox.Get());
  if (intermediate && cd.requiresOpaqueTexture) add(new CopySceneTexturePass(intermediate, false));
  buffers(CameraEvent::AfterSkybox);
  buffers(CameraEvent::BeforeForwardAlpha);
  add(frame.transparent.Get());
  buffers(CameraEvent::AfterForwardAlpha);
  buffers(CameraEvent::BeforeImageEffects);
  // An own target must reach the final one by exactly one of the two passes. A camera that draws
  // straight into the final target needs neither.
  if (intermediate) {
    if (cd.postProcessEnabled) {
      passes.push_back(MakePostProcessPass(intermediate, finalTarget, finalRect, camera));
    } else {
      add(new FinalBlitPass(intermediate, finalTarget, finalRect));
    }
  }
  buffers(CameraEvent::AfterImageEffects);
  auto& features = frame.featurePasses.Passes();
  // Put in front so that the stable sort leaves a feature's pass ahead of the built-in one at an
  // equal event.
  passes.insert(passes.begin(), features.begin(), features.end());
  // Its event lies one past kAfterRendering, so these buffers run after the final blit.
  buffers(CameraEvent::AfterEverything);
  SortPasses(passes);
}

/// Sets up and runs every pass, then lets each clean up; a pass that throws is logged and the
/// frame goes on.
void ExecutePasses(ScriptableRenderContext& context, RenderingData& data,
                   const std::vector<Ref<ScriptableRenderPass>>& passes) {
  auto& draw = DrawContext::Get();
  const CameraData& cd = data.cameraData;
  // One pooled buffer is shared by the setup, configure and cleanup steps of every pass.
  auto cleanup = CommandBufferPool::Get("Frame Cleanup");
  for (const auto& pass : passes) {
    try {
      // Undoes whatever target or matrices the previous pass left, so each pass starts from the
      // camera's own.
      context.RestoreCameraTarget();
      pass->OnCameraSetup(*cleanup, data);
      pass->Configure(*cleanup, data);
      // What the pass recorded while setting up must take effect before it draws; the clear keeps
      // it from running again with the next pass.
      cleanup->Execute({cd.colorTarget, &cd.view, &cd.projection});
      cleanup->Clear();
      // Set after the recorded commands have run, so the target that the pass configured is the
      // one in force when it executes.
      if (RenderTexture* own = pass->ConfiguredTarget()) draw.SetRenderTarget(own);
      pass->Execute(context, data);
    } catch (const std::exception& error) {
      LogError("Render pass {} failed: {}", pass->GetProfilingName(), error.what());
    }
  }
  // A second walk, so that textures made by one pass stay available to all the later ones. A pass
  // that failed above is cleaned up as well.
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

// Draws one camera from setup to its end event. The base flag allows an own target, the sky and
// the clearing of colour; the last flag allows post-processing. Both describe the camera's place
// in its stack.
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
  // Held to the end of the camera, because the camera data, the renderer and the passes name the
  // texture while they draw.
  Ref<RenderTexture> intermediate = ChooseColorTarget(cd, *asset, finalTarget, finalRect, isBase);
  context.RestoreCameraTarget();
  // Raised before the cull, so objects that a listener moves or enables are culled as they stand
  // now. A listener may also draw another camera here, which takes its own frame.
  RenderPipeline::BeginCameraRendering()(&context, &camera);
  Cull(camera, data, context.Stats());
  SetFrameGlobals(data);

  // Set after the target is chosen and before the passes run, so a feature's pass finds the
  // texture that the scene is really drawn into.
  frame.renderer.SetCameraColorTarget(cd.colorTarget);
  ListPasses(frame, camera, intermediate.Get(), finalTarget, finalRect, isBase);

  // A listener may have bound another target, and the clear below must hit this camera's.
  context.RestoreCameraTarget();
  // An overlay never clears colour, or the base's image would be lost. It always clears depth, so
  // that it draws on top of the base. A base camera set to Nothing clears neither.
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

// Draws a base camera and then its enabled overlays, in the order of its stack. An entry that is
// gone, disabled or no longer an overlay is passed over.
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
  // The base counts as last only when no overlay follows. With two overlays the flags run false,
  // false, true.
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

// Features stay in the list after this, and EnsureCreated makes their resources again the next
// time they are used.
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
// May return null, as it makes nothing; Current is the one that falls back to a default.
RenderPipelineAsset* GraphicsSettings::Active() {
  return QualitySlot() ? QualitySlot().Get() : GraphicsSlot().Get();
}

RenderPipelineAsset* GraphicsSettings::Current() {
  if (QualitySlot()) return QualitySlot().Get();
  // With neither slot filled, a default asset is made and kept in the graphics slot, so drawing
  // always has one and later calls, also GetRenderPipeline, return the same one.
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

// Each event is made on first use, so code can subscribe before anything has been drawn.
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

// Draws one camera at once, outside the order of the frame and without presenting. An overlay
// asked for on its own is drawn alone and counts as last; a base camera brings its stack.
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
  // Thrown before the flag is set and the guard object exists, so the refused inner call leaves
  // the outer frame's flag alone.
  if (gRendering) throw StateError("RenderFrame called while a frame is being drawn");
  gRendering = true;
  // Clears the flag and recycles the frame's draws even if a listener throws; otherwise every
  // later frame would be refused.
  struct Done {
    ~Done() {
      gRendering = false;
      RecycleFrameDraws();
    }
  } done;
  DrawContext::Get().BeginFrame();
  DebugLines::SubmitForFrame();
  BeginFrameRendering()();
  // Not re-entered (see the guard above): one list serves every frame.
  static std::vector<Camera*> cameras;
  Camera::CollectAllCameras(cameras);
  // An insertion sort that keeps cameras of equal depth in the order they were collected. Depths
  // 1, 0, 1 become 0, 1, 1 with the two ones in their old order.
  for (size_t i = 1; i < cameras.size(); ++i) {
    for (size_t j = i; j > 0 && cameras[j]->GetDepth() < cameras[j - 1]->GetDepth(); --j)
      std::swap(cameras[j], cameras[j - 1]);
  }
  for (Camera* camera : cameras) {
    // Overlays are drawn by the stack of their base; one that is in no stack is not drawn here.
    if (camera->GetRenderType() != CameraRenderType::Base) continue;
    // A camera that fails is logged, and the others still draw and the frame is still presented.
    try {
      RenderStack(*camera);
    } catch (const std::exception& error) {
      LogError("Camera {} failed to draw: {}", camera->GetName(), error.what());
    }
  }
  EndFrameRendering()();
  // Advanced once per frame, after the last camera has drawn and not once per camera.
  Renderer::AdvanceVisibleClock();
  device->SetRenderTarget(0);
  device->Present();
}

void RenderPipeline::InstallFrameHook() {
  // The frame loop's hooks belong to the scene world, which a reset starts afresh: a flag kept
  // for the process would leave a new world drawing nothing.
  auto& hook = FrameLoop::Hook(FramePhase::AfterLateUpdate);
  const Delegate<void()> render(&RenderPipeline::RenderFrame);
  // Installing twice is harmless: the hook is added only if it is not there yet, so a frame is not
  // drawn twice.
  if (!hook.Contains(render)) hook.Add(render);
}

void ScriptableRendererFeature::EnsureCreated() {
  if (_created) return;
  // Set before Create runs, so a Create that throws is not tried again on each frame, only after a
  // Dispose.
  _created = true;
  Create();
}

void ScriptableRendererFeature::Dispose() {
  // Cleanup runs once for each creation, so disposing twice or before first use does nothing.
  if (!_created) return;
  _created = false;
  Cleanup();
}

void ScriptableRenderer::EnqueuePass(ScriptableRenderPass* pass) {
  if (pass) _passes.emplace_back(pass);
}

// Lists the casters on the first request when the cull put that off. A caller cannot tell the two
// cases apart, and later calls cost nothing more.
const std::vector<Renderer*>& CullingResults::ShadowCasters() const {
  if (_castersDeferred) ListDeferredShadowCasters();
  return _shadowCasters;
}

const CrowdMemberList& CullingResults::CrowdShadowCasters() const {
  if (_castersDeferred) ListDeferredShadowCasters();
  return _crowdShadowCasters;
}

// Empties both lists and says how they will be filled: by the cull itself when false, by the first
// reader when true.
void CullingResults::ResetShadowCasters(bool deferred) {
  _shadowCasters.clear();
  _crowdShadowCasters.Clear();
  _castersDeferred = deferred;
}

void CullingResults::ListDeferredShadowCasters() const {
  // Cleared first, so one walk fills both lists and asking for the second does not add everything
  // again.
  _castersDeferred = false;
  // The same casters the cull lists, in its order; the crowds hold the world matrices the cull
  // worked out.
  static std::vector<Renderer*> listed;
  Renderer::CollectListedRenderers(listed);
  for (Renderer* renderer : listed) {
    // The tests here must stay the same as those in Cull and CullCrowds, or the shadows would
    // depend on which path listed the casters.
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

// Returns one world box around all listed casters; the light index is only checked for range. With
// a bad index or no caster it returns false and leaves the caller's bounds untouched.
bool CullingResults::GetShadowCasterBounds(int lightIndex, Bounds& bounds) const {
  if (lightIndex < 0 || lightIndex >= static_cast<int>(visibleLights.size())) return false;
  bool any = false;
  auto add = [&](const Bounds& b) {
    // The first box is taken whole, because growing the caller's old value would keep whatever it
    // held before.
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
      // Checked before the matrix is read, so an index past the crowd's present size is skipped.
      if (caster.member >= crowd.Size()) continue;
      add(Renderer::TransformBounds(crowd.GetMesh()->GetBounds(), crowd.World(caster.member)));
    }
  }
  return any;
}

// One slice covers everything from the near plane to the shadow distance.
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
  // The slice ends at the shadow distance or at the far plane, whichever is nearer. The small
  // minimum keeps the sphere's radius, and so the texel size, above zero.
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
  // The distance from the slice's middle to a far corner; the near corners are no farther. At 60
  // degrees, aspect 16:9, near 0.3 and far 50, the half sizes are about 28.9 and 51.3, the half
  // depth is 24.85, and the radius is about 63.9. It does not change when the camera moves or
  // turns, so neither does the texel size.
  float radius = std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight +
                           (farPlane - middle) * (farPlane - middle));
  Vector3 direction = lightDirection.Normalized();
  // A light that shines almost straight up or down is nearly parallel to the up vector, which
  // would leave the rotation undefined, so forward serves as up there.
  Quaternion rotation = Quaternion::LookRotation(
      direction, std::abs(direction.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
  // Snap the centre to whole texels in light space so the map does not shimmer as the camera
  // moves.
  Matrix4x4 lightToWorld = Matrix4x4::TRS({}, rotation, Vector3::One());
  Matrix4x4 worldToLight = lightToWorld.Inverse();
  Vector3 local = worldToLight.MultiplyPoint(center);
  // With radius 64 and 2048 texels, a texel is 0.0625 units wide. A centre at 10.10 or 10.12 in
  // light space then snaps to 10.0625 both times, so the map stays still until the camera has
  // moved a full texel.
  float texel = 2.0f * radius / static_cast<float>(std::max(resolution, 1));
  local.x = std::floor(local.x / texel) * texel;
  local.y = std::floor(local.y / texel) * texel;
  center = lightToWorld.MultiplyPoint(local);
  // Moves the light's eye back beyond the sphere, so that casters between it and the view are
  // drawn too. At radius 64 it stands 178 units from the centre, which covers 114 units in front
  // of the sphere, and the far plane at 242 just reaches its back.
  float back = radius * 2.0f + 50.0f;
  Vector3 position = center - direction * back;
  Matrix4x4 pose = Matrix4x4::TRS(position, rotation, Vector3::One());
  // The pose looks along positive z, while the projection expects what lies ahead at negative z,
  // hence the flip.
  out.view = Matrix4x4::Scale({1, 1, -1}) * pose.Inverse();
  out.projection = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.01f, back + radius);
  // Scales first and then shifts, which takes clip coordinates from -1..1 to the 0..1 of a
  // texture: -1 becomes 0, 0 becomes 0.5 and 1 stays 1. Depth is mapped the same way.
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
  // Only depth is cleared, to 1, the farthest value, so a texel that no caster covers counts as
  // lit.
  draw.Clear(false, true, Color::Clear(), 1.0f);
  draw.SetViewProjection(matrices.view, matrices.projection);
  auto& globals = Shader::Globals();
  Vector3 towards = -light.Direction().Normalized();
  globals.SetVector(kLightDirection, {towards.x, towards.y, towards.z, 0});
  // The size of a texel in world units, from the sphere's radius in w. Both biases grow with it,
  // since a coarser map needs a larger offset: at 0.0625, a shadow bias of 0.05 becomes 0.03125
  // and a normal bias of 0.4 becomes 0.0375.
  float texel = 2.0f * matrices.splitSphere.w / static_cast<float>(target.Width());
  globals.SetVector(
      kShadowBias, {light.shadowBias * texel * 10.0f, light.shadowNormalBias * texel * 1.5f, 0, 0});
  // Built once, as the list of pass names would otherwise be allocated for every map.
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
  // The light's own mask decides which layers cast, not the camera's, and the opaque range below
  // leaves transparent objects out of the map.
  filtering.layerMask = light.cullingMask;
  filtering.renderingLayerMask = renderingLayerMask;
  filtering.renderQueueRange = RenderQueueRange::Opaque();
  context.DrawRenderers(data.cullResults, drawing, filtering);

  float w = static_cast<float>(target.Width());
  float h = static_cast<float>(target.Height());
  // Bound only after the casters are drawn, together with the matrix that belongs to it; the two
  // must always come from the same call.
  globals.SetTexture(kShadowMap, &target);
  globals.SetMatrix(kWorldToShadow, matrices.worldToShadow);
  bool soft = light.shadows == LightShadows::Soft;
  globals.SetVector(kShadowParams, {light.shadowStrength, soft ? 1.0f : 0.0f, 0, 0});
  // The size and its reciprocals, so a shader can step from texel to texel without dividing.
  globals.SetVector(kShadowmapSize, {1.0f / w, 1.0f / h, w, h});
  globals.SetVector(kCascadeSphere0, matrices.splitSphere);
  // Half a texel in texture coordinates, about 0.000244 for a map of 2048. The four offsets put
  // one sample in each diagonal direction around a point.
  const float ox = 0.5f / w;
  const float oy = 0.5f / h;
  const Vector4 offsets[4] = {{-ox, -oy, 0, 0}, {ox, -oy, 0, 0}, {-ox, oy, 0, 0}, {ox, oy, 0, 0}};
  for (int i = 0; i < 4; ++i)
    globals.SetVector(kShadowOffsets[i], offsets[i]);
  // Drawing the map replaced the target and both matrices, so the camera's are set again for
  // whatever draws next.
  context.RestoreCameraTarget();
}

}  // namespace velk
