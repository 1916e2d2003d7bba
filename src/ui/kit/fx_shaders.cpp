/*
 * Finds a shader by name, giving the engine's find-or-parse helper the list of shader files
 * embedded in this library.
 */
#include "ui/kit/fx_shaders.h"

#include "engine/gfx/embedded_shaders.h"

namespace ui_kit_shaders::detail {
std::span<const velk::EmbeddedShaderFile> EmbeddedShaderFiles();
}  // namespace ui_kit_shaders::detail

namespace Velk::UI::fx_shaders {

velk::Shader* Find(std::string_view name) {
  return velk::FindOrParseEmbedded(ui_kit_shaders::detail::EmbeddedShaderFiles(), name);
}

}  // namespace Velk::UI::fx_shaders
