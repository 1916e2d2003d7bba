// The UI effects' own shaders, which travel inside the library.
#pragma once

#include <string_view>

namespace velk {
class Shader;
}  // namespace velk

namespace Velk::UI::fx_shaders {

/// The shader of that name: from the engine's library, else parsed from this library's own files
/// and registered there. Null (logged when unreadable) for an unknown name.
velk::Shader* Find(std::string_view name);

}  // namespace Velk::UI::fx_shaders
