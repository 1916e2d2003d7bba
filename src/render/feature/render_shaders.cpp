/*
 * Looks up embedded shaders by name, passing ExpandOwnIncludes to the lookup to replace includes
 * of this library's own files with their text.
 */
#include "render/feature/render_shaders.h"

#include <string>

#include "engine/gfx/embedded_shaders.h"

namespace render_shaders {
namespace detail {
std::span<const velk::EmbeddedShaderFile> EmbeddedShaderFiles();
}  // namespace detail

namespace {

/// The text with this library's own include files put in; the engine's stay for the shader
/// library to resolve.
std::string ExpandOwnIncludes(std::string_view text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack a newline: it then runs to the end of the text, and start moves to
    // text.size() to stop the loop.
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    size_t open = line.find('"');
    size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    // For #include "a.hlsl" the quotes sit at 9 and 16, so the 6 characters between them are
    // looked up. An indented include does not match and is copied unchanged.
    const char* own = line.starts_with("#include") && close != std::string_view::npos
                          ? velk::FindEmbeddedFile(detail::EmbeddedShaderFiles(),
                                                   line.substr(open + 1, close - open - 1))
                          : nullptr;
    if (own) {
      // Recursion also expands own includes nested in the included file.
      out += ExpandOwnIncludes(own);
    } else {
      out += line;
    }
    out += '\n';
  }
  return out;
}

}  // namespace

velk::Shader* Find(std::string_view name) {
  return velk::FindOrParseEmbedded(detail::EmbeddedShaderFiles(), name, ExpandOwnIncludes);
}

}  // namespace render_shaders
