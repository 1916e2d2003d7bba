#include "render/feature/render_shaders.h"

#include <cstddef>
#include <string>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/shader.h"

namespace render_shaders {
namespace detail {
struct BuiltinShaderFile {
  const char* name;
  const char* text;
};
extern const BuiltinShaderFile kBuiltinShaderFiles[];
extern const size_t kBuiltinShaderFileCount;
}  // namespace detail

namespace {

/// The name on the file's "@shader" line.
std::string_view DeclaredName(std::string_view text) {
  size_t at = text.find("@shader");
  if (at == std::string_view::npos) return {};
  size_t begin = text.find_first_not_of(" \t", at + 7);
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_first_of(" \t\r\n", begin);
  return text.substr(begin, end == std::string_view::npos ? text.size() - begin : end - begin);
}

const char* OwnFile(std::string_view name) {
  for (size_t i = 0; i < detail::kBuiltinShaderFileCount; ++i) {
    if (name == detail::kBuiltinShaderFiles[i].name) return detail::kBuiltinShaderFiles[i].text;
  }
  return nullptr;
}

/// The text with this library's own include files put in; the engine's stay for the shader
/// library to resolve.
std::string ExpandOwnIncludes(std::string_view text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    size_t open = line.find('"');
    size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    const char* own = line.starts_with("#include") && close != std::string_view::npos
                          ? OwnFile(line.substr(open + 1, close - open - 1))
                          : nullptr;
    if (own) {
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
  if (velk::Shader* known = velk::ShaderLibrary::Find(name)) return known;
  for (size_t i = 0; i < detail::kBuiltinShaderFileCount; ++i) {
    const auto& file = detail::kBuiltinShaderFiles[i];
    if (DeclaredName(file.text) != name) continue;
    try {
      auto shader = velk::Shader::Parse(ExpandOwnIncludes(file.text), file.name);
      velk::ShaderLibrary::Register(shader.Get());
      return shader.Get();
    } catch (const velk::Error& error) {
      velk::LogError("Shader {} cannot be read: {}", name, error.what());
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace render_shaders
