#include "render/feature/pass_material.h"

#include <string>

#include "core/logging/logger.h"
#include "engine/gfx/material.h"
#include "engine/gfx/shader.h"

namespace render_feature {

velk::Ref<velk::Material> CreatePassMaterial(velk::Shader* shader, std::string_view passOwner) {
  if (shader) return velk::MakeRef<velk::Material>(shader);
  Logger::LogError("Missing shader. " + std::string(passOwner) +
                   " render pass will not execute. Check for missing reference in the renderer "
                   "resources.");
  return {};
}

}  // namespace render_feature
