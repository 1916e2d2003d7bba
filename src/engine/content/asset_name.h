// How asset and bundle names are compared: ASCII letters without regard to case, backslashes as
// forward slashes. Every lookup of the content layer goes through `AssetNameKey`.
#pragma once

#include <string>
#include <string_view>

namespace velk {

/// The lookup form of a name: ASCII lower case, '\' turned into '/'.
std::string AssetNameKey(std::string_view name);
/// The name without the extension of its last path component ("ui/a.b/c.png" -> "ui/a.b/c").
std::string_view StripExtension(std::string_view name);
/// The last path component ("ui/icons/sword.png" -> "sword.png").
std::string_view FileNameOf(std::string_view name);

}  // namespace velk
