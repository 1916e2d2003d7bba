/*
 * Makes a fresh material on each call from the stored shader name and values, so one asset can
 * serve many callers that each change their own copy.
 */
#include "assets/facade/material_data.h"

#include "engine/gfx/material.h"
#include "engine/gfx/shader.h"

namespace Velk::Res {

velk::Ref<velk::Material> MaterialData::CreateMaterial(const std::string& name,
                                                       std::string& error) const {
  velk::Shader* shader = velk::Shader::Find(Shader);
  // Checked before anything is made. `error` is written on this path only, so text a caller put
  // there beforehand survives a success.
  if (!shader) {
    error = "the shader \"" + Shader + "\" is not known";
    return nullptr;
  }
  auto material = velk::MakeRef<velk::Material>(shader);
  material->SetName(name);
  for (const auto& [property, value] : Floats)
    material->SetFloat(property, value);
  for (const auto& [property, value] : Colors)
    material->SetColor(property, value);
  for (const auto& [property, value] : Vectors)
    material->SetVector(property, value);
  for (const std::string& keyword : Keywords)
    material->EnableKeyword(keyword);
  material->SetRenderQueue(RenderQueue);
  return material;
}

}  // namespace Velk::Res
