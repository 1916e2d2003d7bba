/*
 * Ties a shadow slice to the enabled time of its object, and gives the scripts inert entry points
 * for the same job.
 */
#include "home/drawing/home_per_obj_shadow_auto_register.h"

#include <vector>

#include "engine/gfx/renderer.h"
#include "engine/scene/scene_object.h"
#include "render/shadow/per_object_shadow_job_manager.h"

void HomePerObjShadowAutoRegister::OnEnable() {
  // Gathered once per enable, so a renderer added later joins only at the next one.
  std::vector<velk::Renderer*> renderers =
      GetSceneObject()->GetComponentsInChildren<velk::Renderer>(false);
  PerObjectShadowJobManager::Instance()->RegisterSliceData(std::move(renderers), id,
                                                           doubleResolution);
}

void HomePerObjShadowAutoRegister::OnDisable() {
  // `id` must still be the one used in `OnEnable`.
  PerObjectShadowJobManager::Instance()->RemoveSliceData(id);
}

void HomePerObjShadowHelper::SetCameraOffset(velk::Vector3 /*offset*/) {}

int32_t HomePerObjShadowHelper::RegisterSliceData(velk::Transform* /*trs*/,
                                                  bool /*doubleResolution*/) {
  // Every call gives 0, so the result cannot tell registrations apart.
  return 0;
}

void HomePerObjShadowHelper::ReplaceSliceData(velk::Transform* /*trs*/, int32_t /*id*/,
                                              bool /*doubleResolution*/) {}

void HomePerObjShadowHelper::UnRegisterSliceData(int32_t /*id*/) {}
