// Builds one version of a game's content from its source folder. The source folder holds
//   scripts/   Lua modules; "Framework/Release.lua" becomes the script bundle
//              "luabyte/framework/release" with the asset "Release", ciphered with the script key
//   bundles/   one folder per bundle; its files become entries, their kind taken from the extension
//   proto/     .proto files, compiled into one descriptor set, the bundle "proto" with entry
//   "messages.pb"
// The output folder keeps two trees that successive versions share:
//   app/       the packaged folder: every element file, named by its address
//   server/    the content server: s0/<version>/ with the element files that changed since the
//              previous build in app/ and the season package "s0_<version>.zip" (a pack file of
//              them)
// Errors throw `ContentError`, whose text names the file at fault.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "assets/patch/patch_manifest.h"
#include "engine/base/object.h"

namespace velk {
class BundleWriter;
}

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One built element: a bundle file of the content.
struct ContentElement {
  std::string path;  ///< manifest path, lower case
  std::string addr;  ///< file name in the cache folder and on the content server
  std::string md5;
  int64_t size = 0;
  uint32_t crc = 0;      ///< CRC-32 of the bundle behind the file's prefix
  int32_t version = 0;   ///< the content version at which it last changed
  bool changed = false;  ///< differs from the previous build (or is new)
};

struct ContentBuildOptions {
  std::string sourceDir;
  std::string outDir;
  int32_t version = 1;
  /// The .proto compiler, looked up on PATH unless it names a path.
  std::string protoc = "protoc";
  /// Hears one line per step.
  std::function<void(std::string_view)> progress;
};

/// The variant name of every element built here.
inline constexpr std::string_view kDefaultVariant = "qz";

class ContentBuild {
 public:
  explicit ContentBuild(ContentBuildOptions options);

  /// Builds the version; the elements come back in build order.
  std::vector<ContentElement> Run();

 private:
  static std::string ManifestFileName();
  void ReadPreviousManifest();
  void BuildScripts(std::vector<ContentElement>& elements);
  void BuildBundles(std::vector<ContentElement>& elements);
  void BuildProto(std::vector<ContentElement>& elements);
  void WriteElement(const std::string& manifestPath, const velk::BundleWriter& bundle,
                    std::vector<ContentElement>& elements);
  void PublishUpdate(const std::vector<ContentElement>& elements);
  void Say(std::string_view line) const;

  ContentBuildOptions _options;
  std::string _stageDir;
  /// The manifest of the build in the packaged folder, when there is one.
  velk::Ref<Velk::Res::Patch::PatchManifest> _previous;
};
