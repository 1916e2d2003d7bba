/*
 * Holds one reference to the active pipeline configuration and writes the quality settings
 * straight into it. Init starts the shadow and post-processing managers with the world camera,
 * then takes the configuration; setters that only write to it do nothing until it is held. Two
 * textures are shared between users: depth by a count, the opaque grab by a set of keys.
 */
#include "render/pipeline/render_pipe_line_manager.h"

#include "common/camera/camera_manager.h"
#include "common/effects/effect_player_hooks.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "render/pipeline/post_process_manager.h"
#include "render/shadow/shadow_mananger.h"

namespace {

// Effect players hold the screen grab through a hook of their own folder, below this one.
[[maybe_unused]] const bool kGrabHooksInstalled = [] {
  // Runs during static initialisation. Holding a grab may create the manager, while releasing one
  // goes through TryInstance, so a late release does not create it again.
  EffectPlayerHooks& player = EffectPlayer();
  player.holdGrab = [](int32_t key) { RenderPipeLineManager::Instance()->RegisterNeedGrab(key); };
  player.releaseGrab = [](int32_t key) {
    if (RenderPipeLineManager* pipeline = RenderPipeLineManager::TryInstance()) {
      pipeline->UnregisterNeedGrab(key);
    }
  };
  return true;
}();

}  // namespace

void RenderPipeLineManager::Init() {
  velk::Camera* world = CameraManager::Instance()->GetBigWorldCamera();
  ShadowMananger::Instance()->Init(world, nullptr);
  PostProcessManager::Instance()->Init(world);
  InitRenderPipelineAsset();
}

void RenderPipeLineManager::InitRenderPipelineAsset() {
  if (_bInit) return;
  // Set before the lookup, so a null result is remembered too and not looked up again until
  // Destroy clears the flag.
  _bInit = true;
  _renderPipelineAsset = velk::Ref<velk::RenderPipelineAsset>(velk::GraphicsSettings::Active());
}

void RenderPipeLineManager::Destroy() {
  if (_tornDown) return;
  _tornDown = true;
  _bInit = false;
  // The configuration can outlive this manager, so the grab is switched off in it here, whatever
  // keys are still registered.
  SetGrab(false);
  if (ShadowMananger* shadows = ShadowMananger::TryInstance()) shadows->Destroy();
  if (PostProcessManager* post = PostProcessManager::TryInstance()) post->Destroy();
  OnDestroy();
}

void RenderPipeLineManager::SetShadow(bool enable) {
  DisableShadows(!enable);
  InitRenderPipelineAsset();
  if (!_renderPipelineAsset) return;
  _renderPipelineAsset->supportsMainLightShadows = enable;
  ShadowMananger::Instance()->SetShadowCameraVisible(enable);
}

void RenderPipeLineManager::DisableShadows(bool disable) {
  _bDisableShadow = disable;
  InitRenderPipelineAsset();
}

void RenderPipeLineManager::DisablePipelineReceiveShadows(bool disable) {
  if (!_bDisableShadow) InitRenderPipelineAsset();
}

void RenderPipeLineManager::SetShadowMapResolution(int32_t resolution) {
  if (_renderPipelineAsset) _renderPipelineAsset->mainLightShadowmapResolution = resolution;
}

int32_t RenderPipeLineManager::CurRenderPipelineMainLightShadowmapResolution() const {
  return _renderPipelineAsset ? _renderPipelineAsset->mainLightShadowmapResolution : -1;
}

void RenderPipeLineManager::SetHDR(bool enable) {
  if (_renderPipelineAsset) _renderPipelineAsset->supportsHDR = enable;
}

void RenderPipeLineManager::SetPipelineBatcher(bool enable) {
  if (_renderPipelineAsset) _renderPipelineAsset->useSRPBatcher = enable;
}

void RenderPipeLineManager::SetAA(bool enable) {
  if (_renderPipelineAsset) _renderPipelineAsset->msaaSampleCount = 1;
  SetSMAA(enable);
}

void RenderPipeLineManager::SetAA(int32_t level) {
  if (!_renderPipelineAsset) return;
  // Each case writes both the sample count and SMAA, so nothing is inherited from the level
  // before: going from 3 to 1 gives 2 samples and turns SMAA off again.
  switch (level) {
    case 1:
      _renderPipelineAsset->msaaSampleCount = 2;
      SetSMAA(false);
      break;
    case 2:
      _renderPipelineAsset->msaaSampleCount = 4;
      SetSMAA(false);
      break;
    case 3:
      _renderPipelineAsset->msaaSampleCount = 1;
      SetSMAA(true);
      break;
    default:
      _renderPipelineAsset->msaaSampleCount = 1;
      SetSMAA(false);
      break;
  }
}

void RenderPipeLineManager::SetSMAA(bool enable) {
  // Reaches the cameras listed at this moment; one created later keeps its own settings until the
  // next call.
  for (velk::Camera* camera : velk::Camera::AllCameras()) {
    velk::CameraRenderSettings& settings = camera->Settings();
    if (enable) {
      settings.antialiasing = velk::AntialiasingMode::SubpixelMorphological;
      settings.antialiasingQuality = velk::AntialiasingQuality::Medium;
    } else {
      settings.antialiasing = velk::AntialiasingMode::None;
    }
  }
}

void RenderPipeLineManager::SetDepth(bool enable) {
  _isDepthEnable = enable;
  // Switching depth on is not enough by itself: with no registered user the texture stays off.
  if (_renderPipelineAsset)
    _renderPipelineAsset->supportsCameraDepthTexture = enable && _depthRef > 0;
}

// Two registrations and one release leave a count of 1 and the texture on; the second release
// switches it off. Calls made without a configuration are not counted.
void RenderPipeLineManager::SetDepthRender(bool enable) {
  if (!_renderPipelineAsset) return;
  // An unregister without a register must not hide the next user's registration.
  if (enable) {
    ++_depthRef;
  } else if (_depthRef > 0) {
    --_depthRef;
  }
  _renderPipelineAsset->supportsCameraDepthTexture = _depthRef > 0;
}

void RenderPipeLineManager::RegisterNeedGrab(int32_t hashCode) {
  // Keys form a set, so one release undoes repeated registrations: after 5, 5 and 9, releasing 5
  // leaves 9 and the grab stays on.
  if (!_grabNeed.insert(hashCode).second) return;
  SetGrab(true);
}

void RenderPipeLineManager::UnregisterNeedGrab(int32_t hashCode) {
  if (_grabNeed.erase(hashCode) == 0) return;
  if (_grabNeed.empty()) SetGrab(false);
}

void RenderPipeLineManager::SetGrab(bool enable) {
  if (_renderPipelineAsset) _renderPipelineAsset->supportsCameraOpaqueTexture = enable;
}

void RenderPipeLineManager::SetOptimizedEnable(bool enable) {
  PostProcessManager::Instance()->SetOptimizedEnable(enable);
}
