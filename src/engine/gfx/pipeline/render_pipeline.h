// The forward pipeline: its settings object (swappable at run time), the frame loop over cameras
// and the events around it. `RenderPipeline::RenderFrame` draws every enabled base camera in depth
// order, each with its overlay stack, then presents.
#pragma once

#include <string>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"

namespace velk {

/// The pipeline's settings and its renderer features. Settings are read every frame.
class VELK_REFLECT RenderPipelineAsset : public Object {
 public:
  VELK_FIELD bool supportsMainLightShadows = true;
  VELK_FIELD int mainLightShadowmapResolution = 2048;
  VELK_FIELD float shadowDistance = 50.0f;
  VELK_FIELD bool supportsSoftShadows = true;
  VELK_FIELD bool supportsHDR = false;
  /// 1 (off), 2 or 4 samples a pixel for base cameras.
  VELK_FIELD int msaaSampleCount = 1;
  VELK_FIELD bool useSRPBatcher = true;
  VELK_FIELD bool supportsCameraDepthTexture = false;
  VELK_FIELD bool supportsCameraOpaqueTexture = false;
  VELK_FIELD float renderScale = 1.0f;
  /// Slices (and texels a side) of the colour-grading table that grading features bake.
  VELK_FIELD int colorGradingLutSize = 32;

  /// The name the game knows the configuration by (its asset's file name).
  const std::string& GetName() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  const std::vector<Ref<ScriptableRendererFeature>>& Features() const { return _features; }
  void AddFeature(ScriptableRendererFeature* feature);
  void RemoveFeature(ScriptableRendererFeature* feature);
  /// Runs `Cleanup` of every created feature.
  void CleanupFeatures();

 private:
  VELK_FIELD std::string _name;
  std::vector<Ref<ScriptableRendererFeature>> _features;
};

/// Which settings object is active: the quality level's when it has one, else the graphics one.
struct VELK_REFLECT GraphicsSettings {
  static RenderPipelineAsset* GetRenderPipeline();
  static void SetRenderPipeline(RenderPipelineAsset* asset);
  static RenderPipelineAsset* GetQualityRenderPipeline();
  static void SetQualityRenderPipeline(RenderPipelineAsset* asset);
  /// The one in use (made with defaults when none was set).
  static RenderPipelineAsset* Current();
  /// The one in use, or null when none was set.
  static RenderPipelineAsset* Active();

  /// Switches kept across settings objects. Bloom off leaves bloom out on every camera,
  /// whatever its volumes say; the forced global scale draws every camera at the settings'
  /// `renderScale`, whatever scale of its own it asks for.
  static void SetBloomEnabled(bool enabled);
  static bool IsBloomEnabled();
  static void SetForceGlobalRenderScale(bool force);
  static bool IsForceGlobalRenderScale();
};

class VELK_REFLECT RenderPipeline {
 public:
  /// Draws every camera, then presents. Instanced draws queued for the frame are dropped after.
  static void RenderFrame();
  /// Draws one base camera (and its stack), or an overlay alone, now.
  static void RenderCamera(Camera& camera);
  /// Hooks `RenderFrame` on the frame loop's phase after `LateUpdate`.
  static void InstallFrameHook();

  /// Raised around frames and cameras, on the main thread.
  VELK_NATIVE static MulticastDelegate<void()>& BeginFrameRendering();
  VELK_NATIVE static MulticastDelegate<void()>& EndFrameRendering();
  /// Raised when a camera's frame starts (its target and matrices current) and when it ends; the
  /// context runs command buffers for that camera.
  VELK_NATIVE static MulticastDelegate<void(ScriptableRenderContext*, Camera*)>&
  BeginCameraRendering();
  VELK_NATIVE static MulticastDelegate<void(ScriptableRenderContext*, Camera*)>&
  EndCameraRendering();

  /// The statistics of the last camera drawn.
  VELK_NATIVE static const RenderStats& LastStats();
};

/// Matrices of a directional light's shadow map that covers a camera up to a distance.
struct DirectionalShadowMatrices {
  Matrix4x4 view;
  Matrix4x4 projection;
  /// World to shadow-map texture space ([0, 1] on every axis).
  Matrix4x4 worldToShadow;
  /// The sphere the map covers (centre, radius in w).
  Vector4 splitSphere;
};

struct ShadowUtils {
  static DirectionalShadowMatrices ComputeDirectionalShadow(const Camera& camera,
                                                            Vector3 lightDirection, float distance,
                                                            int resolution);
  /// The same for one slice of the view, from `sliceNear` to `sliceFar` along it (a cascade).
  static DirectionalShadowMatrices ComputeDirectionalShadowSlice(const Camera& camera,
                                                                 Vector3 lightDirection,
                                                                 float sliceNear, float sliceFar,
                                                                 int resolution);
  /// Draws the shadow casters of a light into a depth target with its matrices and sets the
  /// shadow globals ("_MainLightShadowmapTexture", "_MainLightWorldToShadow" ...).
  static void RenderMainLightShadows(ScriptableRenderContext& context, RenderingData& data,
                                     Light& light, RenderTexture& target,
                                     const DirectionalShadowMatrices& matrices,
                                     uint32_t renderingLayerMask);
};

}  // namespace velk
