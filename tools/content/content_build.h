// Builds one version of a game's content from its source folder. The source folder holds
//   scripts/   Lua modules; "Framework/Release.lua" becomes the script bundle
//              "luabyte/framework/release" with the asset "Release", ciphered with the script key
//   bundles/   one folder per bundle of season 0; its files become entries, their kind taken from
//              the extension. A folder that holds only folders groups bundles: "asset/mapdata3/"
//              is the bundle "asset/mapdata3" (so under seasons/N/)
//   dlc/       one folder per bundle of downloadable content (season 0), fetched on demand by its
//              path "dlc/<name>"
//   seasons/N/ the bundles of season N (1 and above), one folder each
//   proto/     .proto files, compiled into one descriptor set, the bundle "proto" with entry
//              "messages.pb"
//   resources/ the program's built-in resources, shipped as files in the packaged "Resources"
//   packaged/  files that ship as they are at the same place in the packaged folder
// A bundle folder may hold "bundle.json", {"dependencies": [paths], "members": [paths]}: the
// bundles it depends on, and for downloadable content the further elements fetched with it.
// The output folder keeps the trees that successive versions share:
//   app/       the packaged folder: season 0's element files (no downloadable content), named by
//              address, its ciphered manifest and "gameconfig.txt" with the content versions
//   server/    the content server, below the version root "Android/<major>/<minor>":
//              ver/<version>_GameVersion.txt, the version of every season; and per season N
//              sN/<version>/PatchManifest.bytes (the plain manifest in a zip archive under the
//              archive password) and sN/<version>/Default_HD.zip (the season package: a pack file
//              of the elements that changed in this version); DLC/<version>/DLC/<address> for
//              downloadable content that changed
//   manifests/ the last build's manifest of every season, which the next version compares with
// Errors throw `ContentError`, whose text names the file at fault.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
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
  int32_t season = 0;
  bool isDlc = false;
  std::vector<std::string> dependencies;
  std::vector<std::string> members;  ///< for downloadable content: fetched together with it
  std::string source;                ///< the source file or folder it was built from
};

struct ContentBuildOptions {
  std::string sourceDir;
  std::string outDir;
  int32_t version = 1;
  /// The first two parts of the application version that the server tree is kept for.
  std::string appVersion = "1.0";
  /// Publishes the version on the content server only; the packaged folder keeps the version
  /// it holds, as an installed application does.
  bool serverOnly = false;
  /// The .proto compiler, looked up on PATH unless it names a path.
  std::string protoc = "protoc";
  /// Hex digits of the seed that signs the client configuration; empty: the build's development
  /// seed.
  std::string configSigningSeedHex;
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
  /// Where a bundle goes: its season, whether it is downloadable content, and what
  /// "bundle.json" says.
  struct Placement {
    int32_t season = 0;
    bool isDlc = false;
    std::vector<std::string> dependencies;
    std::vector<std::string> members;
    /// The source file or folder, named in errors.
    std::string source;
  };

  static std::string ManifestFileName();
  /// The version root of the server tree.
  std::string ServerRoot() const;
  void ReadPreviousManifests();
  void BuildScripts(std::vector<ContentElement>& elements);
  void BuildBundles(std::vector<ContentElement>& elements);
  void BuildBundleFolder(const std::string& folder, const std::string& manifestPath,
                         Placement placement, std::vector<ContentElement>& elements);
  void BuildProto(std::vector<ContentElement>& elements);
  void WriteElement(const std::string& manifestPath, const velk::BundleWriter& bundle,
                    const Placement& placement, std::vector<ContentElement>& elements);
  /// The built-in resources ship as files; their documents are checked like the bundles'.
  void CheckResources() const;
  void CheckDependencies(const std::vector<ContentElement>& elements) const;
  /// A version number once built stands for its content: a client that holds it never fetches it
  /// again. Building it again is refused unless every element is the same.
  void CheckRepublished(const std::vector<ContentElement>& elements) const;
  void PublishSeason(int32_t season, const std::vector<ContentElement>& elements);
  void PublishPackaged(const std::vector<ContentElement>& elements, int32_t seasonCount);
  /// The game's "clientConfig.lua", signed, as the content server's "clientCfg.txt".
  void PublishClientConfig();
  void Say(std::string_view line) const;

  ContentBuildOptions _options;
  std::string _stageDir;
  /// The last build's manifest of each season, by season number.
  std::map<int32_t, velk::Ref<Velk::Res::Patch::PatchManifest>> _previous;
};
