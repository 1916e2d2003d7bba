/*
 * Stretches the object along x and hands the progress to the material that OnCreate looked up;
 * without a material only the stretch happens.
 */
#include "world/troops/arm/process_line.h"

#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

void ProcessLine::OnCreate() {
  if (auto* renderer = GetSceneObject()->GetComponent<velk::Renderer>())
    _material = renderer->GetMaterial();
}

void ProcessLine::SetLineData(float length, float process) {
  GetTransform()->SetLocalScale({length, 1.0f, 0.5f});
  velk::Material* material = _material.Get();
  if (!material) return;
  // Accuracy 2 and length 5 repeat the texture 10 times.
  material->SetTextureScale("_MainTex", {accuracy * length, 1.0f});
  material->SetFloat("_Progress", process);
}
