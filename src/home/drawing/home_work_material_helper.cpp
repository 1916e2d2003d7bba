/*
 * Passes each change through Init, which swaps a copy of the material into the renderer the first
 * time one is found. The setters then write to that copy, and the material it replaced is held for
 * the way back.
 */
#include "home/drawing/home_work_material_helper.h"

#include "engine/gfx/renderer.h"
#include "engine/scene/scene_object.h"

namespace {

constexpr int kSrcAlpha = 5;
// Each drawn colour is source times alpha plus background times one minus alpha: at alpha 0.25, a
// quarter object and three quarters background.
constexpr int kOneMinusSrcAlpha = 10;

}  // namespace

velk::Material* HomeWorkMaterialHelper::Init() {
  if (!_init) {
    velk::Renderer* renderer = GetSceneObject()->GetComponent<velk::Renderer>();
    velk::Material* own = renderer ? renderer->GetSharedMaterial() : nullptr;
    // Returning before `_init` is set lets a later call try again once a material is there.
    if (!own) return nullptr;
    _orginalMaterila = velk::Ref<velk::Material>(own);
    _material = velk::Material::Copy(*own);
    renderer->SetSharedMaterial(_material.Get());
    _init = true;
  }
  return _material.Get();
}

void HomeWorkMaterialHelper::SetProcess(float process) {
  if (velk::Material* copy = Init()) copy->SetFloat("_Progress", process);
}

void HomeWorkMaterialHelper::SetAlpha(float alpha) {
  if (velk::Material* copy = Init()) copy->SetFloat("_AlphaScale", alpha);
}

void HomeWorkMaterialHelper::SetRenderQueue(int32_t queue) {
  if (velk::Material* copy = Init()) copy->SetRenderQueue(queue);
}

void HomeWorkMaterialHelper::SetMaterialTransparent() {
  velk::Material* copy = Init();
  if (!copy) return;
  copy->SetFloat("_BlendMode", 1.0f);
  copy->SetOverrideTag("RenderType", "Transparent");
  copy->SetInt("_SrcBlend", kSrcAlpha);
  copy->SetInt("_DstBlend", kOneMinusSrcAlpha);
  // Without depth writes, the see-through object doesn't hide things behind it that are drawn
  // later.
  copy->SetInt("_ZWrite", 0);
  copy->SetRenderQueue(kTransparentQueue);
}

void HomeWorkMaterialHelper::SetOrginalMaterial() {
  if (!_orginalMaterila) return;
  if (velk::Renderer* renderer = GetSceneObject()->GetComponent<velk::Renderer>())
    renderer->SetSharedMaterial(_orginalMaterila.Get());
}
