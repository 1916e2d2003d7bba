/*
 * Finds shaders in a table of embedded texts, either by the table's file name or by the name that
 * the text itself declares. The shader library is asked first, and a newly parsed shader is
 * registered there for later lookups.
 */
#include "engine/gfx/embedded_shaders.h"

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/shader.h"

namespace velk {
namespace {

/// The first word on the file's "@shader" line.
std::string_view DeclaredName(std::string_view text) {
  constexpr std::string_view kMark = "@shader";
  size_t at = text.find(kMark);
  if (at == std::string_view::npos) return {};
  // Newlines are not skipped, so a mark with nothing after it on its line gives an empty name, not
  // the next line's first word.
  size_t begin = text.find_first_not_of(" \t", at + kMark.size());
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_first_of(" \t\r\n", begin);
  return text.substr(begin, end == std::string_view::npos ? text.size() - begin : end - begin);
}

}  // namespace

const char* FindEmbeddedFile(std::span<const EmbeddedShaderFile> files, std::string_view name) {
  for (const EmbeddedShaderFile& file : files) {
    if (name == file.name) return file.text;
  }
  return nullptr;
}

Shader* FindOrParseEmbedded(std::span<const EmbeddedShaderFile> files, std::string_view name,
                            std::string (*expand)(std::string_view text)) {
  if (Shader* known = ShaderLibrary::Find(name)) return known;
  for (const EmbeddedShaderFile& file : files) {
    if (DeclaredName(file.text) != name) continue;
    try {
      const std::string expanded = expand ? expand(file.text) : std::string();
      auto shader = Shader::Parse(expand ? expanded : std::string_view(file.text), file.name);
      ShaderLibrary::Register(shader.Get());
      return shader.Get();
    } catch (const Error& error) {
      LogError("Shader {} cannot be read: {}", name, error.what());
      // The search ends at the first file that declares the name, even if it fails.
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace velk
