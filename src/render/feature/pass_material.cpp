/*
 * Builds pass materials and records full-screen draws for the passes that share them.
 */
#include "render/feature/pass_material.h"

#include <string>

#include "core/logging/logger.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/shader.h"

namespace render_feature {

// A null shader is logged and yields an empty reference, so the caller must test the result before
// drawing.
velk::Ref<velk::Material> CreatePassMaterial(velk::Shader* shader, std::string_view passOwner) {
  if (shader) return velk::MakeRef<velk::Material>(shader);
  Logger::LogError("Missing shader. " + std::string(passOwner) +
                   " render pass will not execute. Check for missing reference in the renderer "
                   "resources.");
  return {};
}

void DrawFullScreen(velk::CommandBuffer& buffer, velk::Material* material, int pass,
                    const velk::Matrix4x4& view, const velk::Matrix4x4& projection) {
  buffer.SetViewProjectionMatrices(velk::Matrix4x4::Identity(), velk::Matrix4x4::Identity());
  buffer.DrawMesh(velk::FullScreenTriangle(), velk::Matrix4x4::Identity(), material, 0, pass);
  // Without this, later draws recorded in the same buffer would still use the identity matrices.
  buffer.SetViewProjectionMatrices(view, projection);
}

}  // namespace render_feature
