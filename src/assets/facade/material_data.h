// The stored form of a material: its shader by name and the values it sets. Content ships a
// material as a data asset of this class, and code loads it by path through
// `ResManager::LoadBuiltinMaterial`, which makes a material of its own from it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"

namespace velk {
class Material;
}  // namespace velk

namespace Velk::Res {

class VELK_REFLECT MaterialData : public velk::Object {
 public:
  /// The shader's name, as `Shader::Find` knows it.
  VELK_FIELD std::string Shader;
  VELK_FIELD std::map<std::string, float> Floats;
  VELK_FIELD std::map<std::string, velk::Color> Colors;
  VELK_FIELD std::map<std::string, velk::Vector4> Vectors;
  VELK_FIELD std::vector<std::string> Keywords;
  /// -1 keeps the shader's queue.
  VELK_FIELD int32_t RenderQueue = -1;

  /// A new material named `name` with these values; null, with `error` set, when the shader is
  /// not known.
  VELK_NATIVE velk::Ref<velk::Material> CreateMaterial(const std::string& name,
                                                       std::string& error) const;
};

}  // namespace Velk::Res
