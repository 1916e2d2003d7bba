// What the features' passes share: how a pass builds its material from the shader set in the
// feature's settings, and the full-screen draw that full-target passes make.
#pragma once

#include <string_view>

#include "engine/base/object.h"
#include "engine/math/matrix4x4.h"

namespace velk {
class CommandBuffer;
class Material;
class Shader;
}  // namespace velk

namespace render_feature {
/// A material made from `shader`, or null with one logged error naming the type that declares the
/// pass (empty for a pass nested in nothing). A pass whose material is null skips its work.
velk::Ref<velk::Material> CreatePassMaterial(velk::Shader* shader, std::string_view passOwner);

/// Records a draw of the full-screen triangle into the current target with identity matrices;
/// the camera's matrices are set again afterwards.
void DrawFullScreen(velk::CommandBuffer& buffer, velk::Material* material, int pass,
                    const velk::Matrix4x4& view, const velk::Matrix4x4& projection);
}  // namespace render_feature
