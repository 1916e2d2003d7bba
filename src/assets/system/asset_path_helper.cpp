/*
 * Builds the paths under which the asset system looks for files and brings resource paths into one
 * form. Both load path functions go through `Inside`, which turns a path that would leave its
 * folder into an empty string, so callers must check for that before opening a file.
 */
#include "assets/system/asset_path_helper.h"

#include "core/text/u_string.h"
#include "engine/io/file_io.h"
#include "engine/io/stores.h"

namespace Velk::Res {

namespace {

constexpr const char* kSandbox = "Sandbox";

std::string Inside(const std::string& folder, const std::string& path) {
  return velk::ResolveInside(folder, path).value_or(std::string());
}

}  // namespace

std::string AssetPathHelper::MakeStreamingLoadPath(const std::string& path) {
  return Inside(velk::Stores::PackagedFolder(), path);
}

std::string AssetPathHelper::SandboxFolder() {
  return velk::Stores::PersistentFolder() + "/" + kSandbox;
}

std::string AssetPathHelper::MakePersistentLoadPath(const std::string& path) {
  return Inside(SandboxFolder(), path);
}

std::string AssetPathHelper::ConvertResourcePathToManifestPath(const std::string& location) {
  return UString::ToLowerFast(location);
}

std::string AssetPathHelper::ConvertLocationToManifestPath(const std::string& location) {
  return UString::ToLowerFast(location);
}

std::string AssetPathHelper::GetRegularPath(const std::string& path) {
  std::string regular = path;
  for (char& c : regular) {
    if (c == '\\') c = '/';
  }
  return regular;
}

// The path is normalised first, so both kinds of slash split it: "a\b\c.txt" becomes "a/b/c.txt"
// and gives "a/b". A file directly under the root, such as "/c.txt", gives an empty string too,
// because the slash is at index 0.
std::string AssetPathHelper::GetDirectory(const std::string& filePath) {
  std::string regular = GetRegularPath(filePath);
  const size_t slash = regular.rfind('/');
  return slash == std::string::npos ? std::string() : regular.substr(0, slash);
}

}  // namespace Velk::Res
