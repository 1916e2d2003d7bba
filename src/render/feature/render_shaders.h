// The shaders that the game's rendering features ship with: read from the library's own copies on
// first use and registered with the shader library, so that `Shader::Find` sees them too.
#pragma once

#include <string_view>

namespace velk {
class Shader;
}  // namespace velk

namespace render_shaders {
/// The built-in shader of that name, or null when this library has none (or it does not read).
/// A shader library cleared by a content restart gets it again on the next call.
velk::Shader* Find(std::string_view name);
}  // namespace render_shaders
