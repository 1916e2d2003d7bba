// The UI's own shaders (the atlas', the panel blur's and the UI effects'), which travel inside the
// kit's library.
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
