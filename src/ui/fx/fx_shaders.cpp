/*
 * Finds a shader by asking the engine's library first, then scanning the built-in texts for one
 * that declares the name. A parsed text is registered, so later lookups end at the first step.
 */
#include "ui/fx/fx_shaders.h"

#include <cstddef>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/shader.h"

namespace ui_fx_shaders::detail {
struct BuiltinShaderFile {
  const char* name;
  const char* text;
};
extern const BuiltinShaderFile kBuiltinShaderFiles[];
extern const size_t kBuiltinShaderFileCount;
}  // namespace ui_fx_shaders::detail

namespace Velk::UI::fx_shaders {

namespace {

/// The name on the file's "@shader" line.
std::string_view DeclaredName(std::string_view text) {
  // The name is the first word after the mark, so "@shader Glow" followed by a line end gives
  // "Glow".
  constexpr std::string_view kMark = "@shader";
  size_t at = text.find(kMark);
  if (at == std::string_view::npos) return {};
  size_t begin = text.find_first_not_of(" \t", at + kMark.size());
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_first_of(" \t\r\n", begin);
  return text.substr(begin, end == std::string_view::npos ? text.size() - begin : end - begin);
}

}  // namespace

velk::Shader* Find(std::string_view name) {
  if (velk::Shader* known = velk::ShaderLibrary::Find(name)) return known;
  using ui_fx_shaders::detail::kBuiltinShaderFileCount;
  using ui_fx_shaders::detail::kBuiltinShaderFiles;
  for (size_t i = 0; i < kBuiltinShaderFileCount; ++i) {
    const auto& file = kBuiltinShaderFiles[i];
    if (DeclaredName(file.text) != name) continue;
    try {
      auto shader = velk::Shader::Parse(file.text, file.name);
      // The local reference ends on return, so the raw pointer handed out relies on the library's
      // registration.
      velk::ShaderLibrary::Register(shader.Get());
      return shader.Get();
    } catch (const velk::Error& error) {
      velk::LogError("Shader {} cannot be read: {}", name, error.what());
      // A broken text ends the search and is not registered, so the next request parses and logs
      // it again.
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace Velk::UI::fx_shaders
