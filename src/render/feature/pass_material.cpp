#include "render/feature/pass_material.h"

#include <string>

#include "core/logging/logger.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/shader.h"

namespace render_feature {

velk::Ref<velk::Material> CreatePassMaterial(velk::Shader* shader, std::string_view passOwner) {
  if (shader) return velk::MakeRef<velk::Material>(shader);
  Logger::LogError("Missing shader. " + std::string(passOwner) +
                   " render pass will not execute. Check for missing reference in the renderer "
                   "resources.");
  return {};
}

velk::Mesh* FullScreenTriangle() {
  static velk::Ref<velk::Mesh> triangle;
  if (!triangle) {
    triangle = velk::MakeRef<velk::Mesh>();
    const velk::Vector3 positions[3] = {{-1, -1, 0}, {-1, 3, 0}, {3, -1, 0}};
    const velk::Vector2 uvs[3] = {{0, 0}, {0, 2}, {2, 0}};
    const int indices[3] = {0, 1, 2};
    triangle->SetVertices(positions);
    triangle->SetUVs(0, uvs);
    triangle->SetTriangles(indices);
    triangle->SetName("FullScreenTriangle");
  }
  return triangle.Get();
}

void DrawFullScreen(velk::CommandBuffer& buffer, velk::Material* material, int pass,
                    const velk::Matrix4x4& view, const velk::Matrix4x4& projection) {
  buffer.SetViewProjectionMatrices(velk::Matrix4x4::Identity(), velk::Matrix4x4::Identity());
  buffer.DrawMesh(FullScreenTriangle(), velk::Matrix4x4::Identity(), material, 0, pass);
  buffer.SetViewProjectionMatrices(view, projection);
}

}  // namespace render_feature
