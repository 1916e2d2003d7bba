// The pieces a camera's frame is built from: pass events, the frame data that passes and
// features read, the context through which passes draw, and the bases of passes and features.
// Passes run in the order of their events (stably: equal events keep the order they were
// enqueued in); each gets `Configure`, then `Execute`, and after the camera `FrameCleanup`.
#pragma once

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/light.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/renderer_crowd.h"
#include "engine/gfx/shader.h"
#include "engine/math/rect.h"
#include "engine/reflect/macros.h"

namespace velk {

class ScriptableRenderer;

/// When a pass runs within a camera's frame.
struct RenderPassEvent {
  static constexpr int kBeforeRendering = 0;
  static constexpr int kBeforeRenderingShadows = 50;
  static constexpr int kAfterRenderingShadows = 100;
  static constexpr int kBeforeRenderingPrePasses = 150;
  static constexpr int kAfterRenderingPrePasses = 200;
  static constexpr int kBeforeRenderingOpaques = 250;
  static constexpr int kAfterRenderingOpaques = 300;
  static constexpr int kBeforeRenderingSkybox = 350;
  static constexpr int kAfterRenderingSkybox = 400;
  static constexpr int kBeforeRenderingTransparents = 450;
  static constexpr int kAfterRenderingTransparents = 500;
  static constexpr int kBeforeRenderingPostProcessing = 550;
  static constexpr int kAfterRenderingPostProcessing = 600;
  static constexpr int kAfterRendering = 1000;
};

/// The camera's part of the frame data, copied from the camera when its frame starts.
struct CameraData {
  Camera* camera = nullptr;
  CameraRenderType renderType = CameraRenderType::Base;
  /// 1 for a game camera.
  int cameraType = 1;
  int featureMask = 0;
  bool useColorGradingFeature = false;
  bool useExternalShadow = false;
  bool shadowProxy = false;
  bool postProcessEnabled = false;
  bool requiresDepthTexture = false;
  bool requiresOpaqueTexture = false;
  AntialiasingMode antialiasing = AntialiasingMode::None;
  AntialiasingQuality antialiasingQuality = AntialiasingQuality::High;
  float renderScale = 1.0f;
  /// Where the camera draws this frame (null: the screen), and the pixel rectangle within it.
  RenderTexture* colorTarget = nullptr;
  RectInt pixelRect;
  Matrix4x4 view;
  Matrix4x4 projection;
  bool isLastInStack = true;
};

struct ShadowData {
  bool supportsMainLightShadows = false;
  bool supportsSoftShadows = false;
  int mainLightShadowmapResolution = 2048;
  float shadowDistance = 50.0f;
};

struct LightData {
  /// Index of the main light in `visibleLights`, or -1.
  int mainLightIndex = -1;
  std::vector<Light*> visibleLights;
};

/// What the cull learned of a renderer it kept: its passes read this back instead of asking the
/// renderer again.
struct VisibleRenderer {
  Renderer* renderer = nullptr;
  Mesh* mesh = nullptr;
  /// The first material and the count of materials.
  Material* material = nullptr;
  int materials = 0;
  int layer = 0;
  uint32_t renderingLayerMask = 0;
  int lightmap = -1;
  int sortingOrder = 0;
  uint32_t blockLayout = 0;
  bool receiveShadows = true;
  Matrix4x4 matrix;
};

/// Members of renderer crowds that the cull kept, in the order it walked them: each one's place
/// in its crowd and its layer, and each crowd named once for the run of its members (a pass
/// that does not draw a crowd passes over its run without reading it).
class CrowdMemberList {
 public:
  using Member = RendererCrowd::Seen;
  struct Run {
    RendererCrowd* crowd = nullptr;
    /// Where the run's members begin; the run ends where the next one begins.
    uint32_t begin = 0;
  };

  void Clear() {
    _count = 0;
    _runs.clear();
  }
  /// Adds a member of `crowd` (the members of one crowd are added one after another). The cull
  /// adds each member it keeps: the room grows apart, so that adding is a compare and a store.
  void Add(RendererCrowd& crowd, uint32_t member, int32_t layer) {
    if (_runs.empty() || _runs.back().crowd != &crowd) StartRun(crowd);
    if (_count == _members.size()) Grow(_count + 1);
    _members[_count++] = {member, layer};
  }
  /// Room for `most` more members after those added, for a walk that writes the members it keeps
  /// there, a store each, and then says where it stopped (`Added`).
  Member* Room(size_t most) {
    if (_count + most > _members.size()) Grow(_count + most);
    return _members.data() + _count;
  }
  /// The members of `crowd` written into the `Room` up to `end` are added.
  void Added(RendererCrowd& crowd, const Member* end) {
    const auto added = static_cast<size_t>(end - (_members.data() + _count));
    if (added == 0) return;
    if (_runs.empty() || _runs.back().crowd != &crowd) StartRun(crowd);
    _count += added;
  }
  size_t Size() const { return _count; }
  std::span<const Run> Runs() const { return _runs; }
  std::span<const Member> MembersOf(size_t run) const {
    const size_t end = run + 1 < _runs.size() ? _runs[run + 1].begin : _count;
    return std::span<const Member>(_members).subspan(_runs[run].begin, end - _runs[run].begin);
  }

 private:
  [[gnu::noinline]] void StartRun(RendererCrowd& crowd) {
    _runs.push_back({&crowd, static_cast<uint32_t>(_count)});
  }
  [[gnu::noinline]] void Grow(size_t atLeast) {
    _members.resize(std::max({size_t{64}, _members.size() * 2, atLeast}));
  }

  /// The members added, in the first `_count` places.
  std::vector<Member> _members;
  size_t _count = 0;
  std::vector<Run> _runs;
};

/// What the camera sees: renderers that pass its layer mask and frustum, and the lights.
struct CullingResults {
  std::vector<Renderer*> renderers;
  /// The cull's record of each of `renderers`, in the same order (a pass that edits `renderers`
  /// leaves the records of the entries it changed unused).
  std::vector<VisibleRenderer> visible;
  std::vector<Light*> visibleLights;
  /// The members of crowds that the camera sees. They are drawn at their world matrices as the
  /// cull worked them out (kept in their crowds).
  CrowdMemberList crowdMembers;

  /// Every active renderer that may cast a shadow, whether or not the camera sees it, and the
  /// same for the members of crowds. A cull that finds no light casting shadows leaves them to
  /// be listed when first asked for (by a pass that draws casters of its own choosing).
  const std::vector<Renderer*>& ShadowCasters() const;
  const CrowdMemberList& CrowdShadowCasters() const;
  /// False while the casters are left to be listed when first asked for.
  bool ShadowCastersListed() const { return !_castersDeferred; }
  /// Empties both caster lists. `deferred`: they are listed when first asked for.
  void ResetShadowCasters(bool deferred);
  /// For the cull, which lists the casters as it walks the renderers and crowd members.
  void AddShadowCaster(Renderer& renderer) { _shadowCasters.push_back(&renderer); }
  void AddCrowdShadowCaster(RendererCrowd& crowd, uint32_t member, int32_t layer) {
    _crowdShadowCasters.Add(crowd, member, layer);
  }
  /// The box around the shadow casters of a light; false when it has none.
  bool GetShadowCasterBounds(int lightIndex, Bounds& bounds) const;

 private:
  /// Lists the casters that a deferred cull left out, as the cull would have.
  void ListDeferredShadowCasters() const;

  mutable bool _castersDeferred = false;
  mutable std::vector<Renderer*> _shadowCasters;
  mutable CrowdMemberList _crowdShadowCasters;
};

struct RenderingData {
  CullingResults cullResults;
  CameraData cameraData;
  LightData lightData;
  ShadowData shadowData;
  /// Filled by a colour-grading feature for the final pass.
  Texture* colorLutTexture = nullptr;
  bool useColorLutTexture = false;
  bool postProcessingEnabled = false;
  bool supportsDynamicBatching = true;
};

struct RenderQueueRange {
  int lowerBound = 0;
  int upperBound = 5000;
  static RenderQueueRange Opaque() { return {0, RenderQueue::kGeometryLast}; }
  static RenderQueueRange Transparent() { return {RenderQueue::kGeometryLast + 1, 5000}; }
  static RenderQueueRange All() { return {0, 5000}; }
};

struct FilteringSettings {
  RenderQueueRange renderQueueRange = RenderQueueRange::All();
  uint32_t layerMask = 0xFFFFFFFFu;
  uint32_t renderingLayerMask = 0xFFFFFFFFu;
};

enum class SortingCriteria : uint8_t { None, CommonOpaque, CommonTransparent };

struct DrawingSettings {
  /// The "LightMode" tags of the passes to draw; a pass without the tag counts as
  /// "SRPDefaultUnlit".
  std::vector<std::string> passNames{"Forward", "SRPDefaultUnlit"};
  SortingCriteria sorting = SortingCriteria::CommonOpaque;
  Ref<Material> overrideMaterial;
  int overrideMaterialPassIndex = 0;
  bool enableInstancing = true;
  /// Draw only renderers that cast shadows (for caster passes).
  bool shadowCastersOnly = false;
};

/// Counts of one camera frame, for tests and statistics.
struct RenderStats {
  int drawnRenderers = 0;
  int batches = 0;
  int culledRenderers = 0;
};

/// The lists a context builds its draws in (defined by the pipeline).
struct DrawLists;

/// The context a pass draws through. Command buffers run at once, in the order given.
class ScriptableRenderContext {
 public:
  /// With lists of its own.
  explicit ScriptableRenderContext(RenderingData& data);
  /// With lists that its owner keeps from frame to frame.
  ScriptableRenderContext(RenderingData& data, DrawLists& lists);
  ~ScriptableRenderContext();
  ScriptableRenderContext(const ScriptableRenderContext&) = delete;
  ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

  void ExecuteCommandBuffer(CommandBuffer& buffer);
  void DrawRenderers(const CullingResults& culling, const DrawingSettings& drawing,
                     const FilteringSettings& filtering);
  void DrawSkybox(Camera& camera);
  /// Kept for symmetry with deferred submission; work is already done.
  void Submit() {}
  /// Makes the camera's target, viewport and matrices current again.
  void RestoreCameraTarget();
  RenderStats& Stats() { return _stats; }

 private:
  RenderingData& _data;
  std::unique_ptr<DrawLists> _ownLists;
  DrawLists* _lists;
  RenderStats _stats;
};

class VELK_REFLECT ScriptableRenderPass : public Object {
 public:
  int GetRenderPassEvent() const { return _event; }
  void SetRenderPassEvent(int event) { _event = event; }
  const std::string& GetProfilingName() const { return _name; }
  void SetProfilingName(std::string name) { _name = std::move(name); }

  /// Once per camera before `Configure` (per-camera set-up).
  VELK_NATIVE virtual void OnCameraSetup(CommandBuffer& buffer, RenderingData& data) {}
  /// Per-frame targets of the pass.
  VELK_NATIVE virtual void Configure(CommandBuffer& buffer, RenderingData& data) {}
  VELK_NATIVE virtual void Execute(ScriptableRenderContext& context, RenderingData& data) = 0;
  /// After the camera's frame: per-frame targets given back, globals reset.
  virtual void FrameCleanup(CommandBuffer& buffer) {}

  /// A target of its own for the pass (the camera's target when not set).
  void ConfigureTarget(RenderTexture* color) { _target = Ref<RenderTexture>(color); }
  RenderTexture* ConfiguredTarget() const { return _target.Get(); }
  void ResetTarget() { _target.Reset(); }

 private:
  int _event = RenderPassEvent::kAfterRenderingOpaques;
  std::string _name;
  Ref<RenderTexture> _target;
};

/// An extension of the pipeline: made once (`Create`), then asked once per camera per frame to
/// enqueue its passes.
class VELK_REFLECT ScriptableRendererFeature : public Object {
 public:
  bool IsActive() const { return _active; }
  void SetActive(bool active) { _active = active; }
  const std::string& GetName() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  virtual void Create() = 0;
  VELK_NATIVE virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& data) = 0;
  /// When the feature leaves the pipeline (or the pipeline changes).
  virtual void Cleanup() {}

  VELK_NATIVE void EnsureCreated();
  VELK_NATIVE void Dispose();

 private:
  bool _active = true;
  bool _created = false;
  std::string _name;
};

/// The forward renderer of one camera frame: features enqueue passes here.
class ScriptableRenderer {
 public:
  void EnqueuePass(ScriptableRenderPass* pass);
  /// The camera's colour target this frame (null: the screen).
  RenderTexture* CameraColorTarget() const { return _colorTarget; }

  VELK_NATIVE std::vector<Ref<ScriptableRenderPass>>& Passes() { return _passes; }
  VELK_NATIVE void SetCameraColorTarget(RenderTexture* target) { _colorTarget = target; }

 private:
  std::vector<Ref<ScriptableRenderPass>> _passes;
  RenderTexture* _colorTarget = nullptr;
};

}  // namespace velk
