// Shader files that a library carries in its own code: the build writes the files of a folder's
// shaders/ into a table (`velk_embed_shaders`), so that they need no files at run time.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velk {

class Shader;

struct EmbeddedShaderFile {
  const char* name;
  const char* text;
};

/// The text of the table's file of that name, or null.
const char* FindEmbeddedFile(std::span<const EmbeddedShaderFile> files, std::string_view name);

/// Shader `name` from the shader library, else parsed from the table's file whose "@shader" line
/// declares it (its text first through `expand`, when given) and registered there. Null for a
/// name that no file declares, and logged for a file that does not read.
Shader* FindOrParseEmbedded(std::span<const EmbeddedShaderFile> files, std::string_view name,
                            std::string (*expand)(std::string_view text) = nullptr);

namespace detail {
/// The engine's own shader files.
std::span<const EmbeddedShaderFile> EmbeddedShaderFiles();
}  // namespace detail

}  // namespace velk
