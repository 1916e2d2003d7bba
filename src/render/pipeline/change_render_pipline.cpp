/*
 * Swaps the active pipeline configuration in Start and restores the former one in OnDestroy,
 * through a static stack that all instances share. In both directions the render features are
 * cleaned up before the swap; Reset then renews the render settings, forces a shadow update and
 * runs the installed callback last, when the restored configuration is in place.
 */
#include "render/pipeline/change_render_pipline.h"

#include "common/camera/camera_manager.h"
#include "common/camera/scene_camera_helper.h"
#include "core/logging/logger.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/scene/scene_object.h"
#include "render/camera/camera_fit_hooks.h"
#include "render/feature/k_render_featrue_manager.h"
#include "render/shadow/shadow_mananger.h"

namespace {
void MakeActive(velk::RenderPipelineAsset* asset) {
  // Both the general and the quality setting are changed, so neither still names the former
  // configuration.
  velk::GraphicsSettings::SetRenderPipeline(asset);
  velk::GraphicsSettings::SetQualityRenderPipeline(asset);
}
}  // namespace

void ChangeRenderPipline::Start() {
  cam = GetSceneObject()->GetComponent<velk::Camera>();
  if (!targetAsset) {
    Logger::LogError("当前场景没有挂切换的管线资源，" + GetSceneObject()->GetName());
    return;
  }
  // Must come before MakeActive, after which Active() would return the target instead of the
  // configuration to restore.
  oldStackAssets.emplace_back(velk::GraphicsSettings::Active());
  KRenderFeatrueManager::Instance()->CleanUP();
  MakeActive(targetAsset.Get());
  CameraManager* cameras = CameraManager::TryInstance();
  if (cameras && cameras->IsMainCameraVisible()) {
    // The registry names the world helper only while it is the current mode's helper.
    if (cameras->GetWorldCamHelper()) {
      cameras->GetSceneCameraInfo(cameras->GetCurCameraEnum())->SetCameraVisible(false);
    }
  }
  velk::Camera* camera = cam.Get();
  if (camera) CameraFit().FitCamera(camera->GetSceneObject());
}

void ChangeRenderPipline::OnEnable() { KRenderFeatrueManager::Instance()->ResetRenderSettings(); }

void ChangeRenderPipline::OnDestroy() {
  if (velk::Camera* camera = cam.Get()) SceneCameraHelper::ClearCamera(camera);
  if (oldStackAssets.empty()) return;
  // Moved out before the pop, so this reference keeps the configuration alive while Reset works
  // with the bare pointer.
  velk::Ref<velk::RenderPipelineAsset> last = std::move(oldStackAssets.back());
  oldStackAssets.pop_back();
  if (last && last.Get() != velk::GraphicsSettings::Active()) Reset(last.Get());
}

void ChangeRenderPipline::Reset(velk::RenderPipelineAsset* lastAsset) {
  if (!lastAsset || lastAsset == velk::GraphicsSettings::Active()) return;
  KRenderFeatrueManager::Instance()->CleanUP();
  MakeActive(lastAsset);
  KRenderFeatrueManager::Instance()->ResetRenderSettings();
  ShadowMananger::Instance()->ForceUpdate();
  if (refreshAfterSwitch) refreshAfterSwitch();
}
