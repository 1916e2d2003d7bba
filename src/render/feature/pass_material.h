// How a feature's pass builds its material from the shader set in the feature's settings.
#pragma once

#include <string_view>

#include "engine/base/object.h"

namespace velk {
class Material;
class Shader;
}  // namespace velk

namespace render_feature {
/// A material made from `shader`, or null with one logged error naming the type that declares the
/// pass (empty for a pass nested in nothing). A pass whose material is null skips its work.
velk::Ref<velk::Material> CreatePassMaterial(velk::Shader* shader, std::string_view passOwner);
}  // namespace render_feature
