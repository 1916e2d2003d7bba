/*
 * Turns a source folder into published content: scripts, bundle folders and message definitions
 * each become a bundle file in a stage folder and an entry in one shared element list. The
 * manifests of earlier builds are read first, because each new file is compared with them to
 * decide whether it changed and which version it carries. Checks over the whole list follow, and
 * publishing comes last, so a failed check leaves the server and packaged folders as they were.
 * Publishing a season also stores its manifest, which the packaged folder and the next build both
 * read.
 */
#include "content_build.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "assets/patch/patch_manifest.h"
#include "client_config.h"
#include "core/build_settings.h"
#include "core/compression/compression.h"
#include "core/crypto/crypt.h"
#include "core/defines/res_define.h"
#include "core/io/u_file.h"
#include "core/json/json_helper.h"
#include "core/pack/file_packer.h"
#include "engine/base/error.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/bundle_writer.h"
#include "engine/content/document_check.h"
#include "engine/io/file_io.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"
#include "sdk/game_config.h"
#include "vertex_bake.h"

// POSIX leaves the declaration of this variable to the program. RunProgram passes it on, so the
// child sees the same environment as the build.
extern char** environ;

namespace fs = std::filesystem;
using Velk::Res::Patch::PatchElement;
using Velk::Res::Patch::PatchManifest;

namespace {

/// The quality whose season package the client asks for unless it is told another.
constexpr std::string_view kPackageQuality = "Default_HD";

velk::AssetKind KindOf(const fs::path& file) {
  return velk::AssetKindOfFile(file.filename().string());
}

// Changes ASCII letters alone, so the result does not depend on the locale and the bytes of UTF-8
// names pass through untouched.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Templates, scenes and data assets must fit the class tables of the program that loads them: the
// loaders pass over what they do not know, so a mistake would show only at run time, or never.
void CheckDocument(const fs::path& file, const std::string& text) {
  // The extension is lowered for the comparison, so "Menu.PREFAB" is checked like "Menu.prefab".
  // For other file types `check` stays null and the file passes.
  const std::string extension = Lower(file.extension().string());
  bool (*check)(std::string_view, std::string&) = nullptr;
  if (extension == ".prefab") {
    check = &velk::CheckTemplateJson;
  } else if (extension == ".scene") {
    check = &velk::CheckSceneJson;
  } else if (extension == ".asset") {
    check = &velk::CheckDataJson;
  }
  std::string error;
  if (check && !check(text, error)) throw ContentError(file.string() + ": " + error);
}

// Binary mode keeps the bytes exactly as they are on disk, which the hashes and the signature
// depend on. An empty file gives an empty string, not an error.
std::string ReadSource(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(file.string() + ": cannot be read");
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) throw ContentError(file.string() + ": cannot be read");
  return bytes;
}

/// The regular files under `dir`, by relative path in name order (so builds are repeatable).
std::vector<fs::path> FilesUnder(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code error;
  // A missing folder counts as an empty one, which makes source folders such as proto/ and
  // resources/ optional.
  if (!fs::is_directory(dir, error)) return files;
  for (fs::recursive_directory_iterator it(dir, error), end; it != end; it.increment(error)) {
    if (error) throw ContentError(it->path().string() + ": " + error.message());
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), dir));
  }
  // A failed open or step turns the iterator into the end iterator, so the loop simply stops. This
  // test tells such a stop from a finished walk.
  if (error) throw ContentError(dir.string() + ": " + error.message());
  std::sort(files.begin(), files.end());
  return files;
}

// Lists the direct subfolders, none for a missing folder. The sort matters because a directory is
// read in no fixed order, and this order decides the order of the elements in the manifests.
std::vector<fs::path> SubfoldersOf(const fs::path& dir) {
  std::vector<fs::path> folders;
  std::error_code error;
  if (!fs::is_directory(dir, error)) return folders;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  if (error) throw ContentError(dir.string() + ": " + error.message());
  std::sort(folders.begin(), folders.end());
  return folders;
}

/// Whether a folder holds files of its own (a bundle) rather than only folders (a group).
bool HoldsFiles(const fs::path& dir) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error))
    if (entry.is_regular_file()) return true;
  return false;
}

/// The bundle folders below `dir` with their manifest paths: a folder that holds only folders is
/// a group whose name leads the paths of the bundles inside ("asset/mapdata3").
std::vector<std::pair<fs::path, std::string>> BundleFoldersOf(const fs::path& dir,
                                                              const std::string& prefix = "") {
  std::vector<std::pair<fs::path, std::string>> bundles;
  for (const auto& folder : SubfoldersOf(dir)) {
    const std::string path = prefix + Lower(folder.filename().string());
    // A folder with files of its own is one bundle together with its whole subtree, so no further
    // bundles are looked for below it. An empty folder is passed on as a bundle too, so that
    // BuildBundleFolder refuses it instead of it being dropped without a word.
    if (HoldsFiles(folder) || SubfoldersOf(folder).empty()) {
      bundles.emplace_back(folder, path);
      continue;
    }
    // Each level adds one lowered name and a slash to the prefix, so groups can be nested.
    for (auto& inner : BundleFoldersOf(folder, path + "/"))
      bundles.push_back(std::move(inner));
  }
  return bundles;
}

/// Runs a program without a shell; true when it exits with status 0.
bool RunProgram(const std::vector<std::string>& args) {
  // The pointers are borrowed from `args`, which must hold at least the program's name and must
  // outlive the call. The null pointer added at the end marks the end of the list for
  // posix_spawnp.
  std::vector<char*> argv;
  for (const auto& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The result is an error number rather than -1, so anything but 0 means that no child was
  // started and there is nothing to wait for.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  // A program ended by a signal has no exit status, so it counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Creates missing parent folders too. A folder that already exists is no error.
void MakeFolder(const fs::path& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw ContentError(dir.string() + ": " + error.message());
}

// The target's folder is made first because copy_file creates none. A file already at the target
// is replaced.
void CopyInto(const fs::path& from, const fs::path& to) {
  MakeFolder(to.parent_path());
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) throw ContentError(to.string() + ": " + error.message());
}

/// What "bundle.json" in a bundle folder says.
struct BundleSettings {
  std::vector<std::string> dependencies;
  std::vector<std::string> members;
  // Ties each key of the JSON text to the field that takes its value.
  template <class V>
  void VisitFields(V& v) {
    v("dependencies", dependencies);
    v("members", members);
  }
};

constexpr std::string_view kBundleSettingsFile = "bundle.json";

// Manifest paths are made from lowered folder names, so the paths written in a settings file are
// lowered as well. Otherwise "Asset/Hero" would not find the bundle "asset/hero".
std::vector<std::string> LowerAll(std::vector<std::string> paths) {
  for (auto& path : paths)
    path = Lower(path);
  return paths;
}

/// The season number of a folder under seasons/ ("3"); none when it is not one.
std::optional<int32_t> SeasonOfFolder(const fs::path& folder) {
  const std::string name = folder.filename().string();
  int32_t season = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), season);
  // The whole name must be a number of 1 or more. "3" gives 3, "3b" fails because parsing stops at
  // the "b", and "0" and "-1" are too small. Season 0 has no folder here, as its bundles come from
  // bundles/ and dlc/.
  if (name.empty() || error != std::errc() || end != name.data() + name.size() || season < 1) {
    return std::nullopt;
  }
  return season;
}

}  // namespace

ContentBuild::ContentBuild(ContentBuildOptions options) : _options(std::move(options)) {
  // Version 7 is staged in ".stage-7" inside the output folder. This sets just the path; Run
  // creates the folder.
  _stageDir = (fs::path(_options.outDir) / (".stage-" + std::to_string(_options.version))).string();
}

void ContentBuild::Say(std::string_view line) const {
  if (_options.progress) _options.progress(line);
}

std::vector<ContentElement> ContentBuild::Run() {
  if (_options.version < 1) throw ContentError("the version must be 1 or more");
  const fs::path source(_options.sourceDir);
  std::error_code error;
  if (!fs::is_directory(source, error)) throw ContentError(source.string() + ": not a folder");

  // Leftovers of an interrupted run must go, above all the "changed-s" folders, which
  // PublishSeason packs whole.
  fs::remove_all(_stageDir, error);
  MakeFolder(_stageDir);
  // Has to come before the build steps, since WriteElement looks each element up in `_previous`.
  ReadPreviousManifests();
  std::vector<ContentElement> elements;
  try {
    BuildScripts(elements);
    BuildBundles(elements);
    BuildProto(elements);
    // Up to here files were written to the stage folder alone. The checks stand between building
    // and publishing, so a mistake they find publishes nothing.
    CheckResources();
    CheckDependencies(elements);
    CheckRepublished(elements);
    // Season 0 is published even without elements. A season known from an earlier manifest is
    // published again even if its folder is gone: elements up to season 2 and an old manifest of
    // season 4 give a count of 5, so seasons 0 to 4 each get a manifest.
    int32_t seasonCount = 1;
    for (const auto& element : elements)
      seasonCount = std::max(seasonCount, element.season + 1);
    for (const auto& [season, manifest] : _previous)
      seasonCount = std::max(seasonCount, season + 1);
    for (int32_t season = 0; season < seasonCount; ++season)
      PublishSeason(season, elements);
    // Must follow the loop, because it copies the season 0 manifest that PublishSeason has just
    // stored.
    PublishPackaged(elements, seasonCount);
    PublishClientConfig();
  } catch (...) {
    // The form with an error code is used so that a failed clean-up does not replace the exception
    // being passed on.
    fs::remove_all(_stageDir, error);
    throw;
  }
  fs::remove_all(_stageDir, error);
  return elements;
}

void ContentBuild::ReadPreviousManifests() {
  _previous.clear();
  const fs::path folder = fs::path(_options.outDir) / "manifests";
  std::error_code error;
  // Without a manifests folder `_previous` stays empty, and each element of this build then counts
  // as changed.
  if (!fs::is_directory(folder, error)) return;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const std::string suffix = "_" + ManifestFileName();
    if (!name.starts_with("s") || !name.ends_with(suffix)) continue;
    // Takes what lies between the "s" and the suffix, such as "12" for season 12. The suffix
    // begins with "_" and the name with "s", so the two cannot overlap and the length does not
    // drop below zero. An empty or partly numeric text fails to parse below, and the file is
    // passed over.
    const std::string number = name.substr(1, name.size() - 1 - suffix.size());
    int32_t season = 0;
    auto [end, parseError] = std::from_chars(number.data(), number.data() + number.size(), season);
    if (parseError != std::errc() || end != number.data() + number.size()) continue;
    const std::string file = entry.path().string();
    const auto bytes = UFile::ReadFile(file);
    if (!bytes) throw ContentError(file + ": cannot be read");
    velk::Ref<PatchManifest> manifest;
    try {
      manifest = PatchManifest::Deserialize(std::span<const uint8_t>(*bytes), false);
    } catch (const velk::Error& readError) {
      throw ContentError(file + ": " + readError.what());
    }
    // Versions may not go backwards. An equal version passes here, and CheckRepublished then
    // decides whether the content is still the same.
    if (manifest->ResourceVersion > _options.version) {
      throw ContentError(file + ": already at the later version " +
                         std::to_string(manifest->ResourceVersion));
    }
    _previous[season] = manifest;
  }
}

// The folder for one application version: "1.4" gives server/Android/1/4 below the output folder,
// and "2" gives server/Android/2/0. "1.", ".4" and "1.2.3" are refused.
std::string ContentBuild::ServerRoot() const {
  const size_t dot = _options.appVersion.find('.');
  const std::string major = _options.appVersion.substr(0, dot);
  const std::string minor = dot == std::string::npos ? "0" : _options.appVersion.substr(dot + 1);
  if (major.empty() || minor.empty() || minor.find('.') != std::string::npos) {
    throw ContentError("the application version must be two numbers joined by a dot, not " +
                       _options.appVersion);
  }
  return (fs::path(_options.outDir) / "server" / "Android" / major / minor).string();
}

// One name serves the published archive, the stored copy under manifests/ and the packaged
// manifest. The entry inside the archive takes the name made with `true` instead.
std::string ContentBuild::ManifestFileName() {
  return ResDefine::GetPatchManifestFileName(ResDefine::ResQuality::Default_HD, false);
}

void ContentBuild::BuildScripts(std::vector<ContentElement>& elements) {
  const fs::path scripts = fs::path(_options.sourceDir) / "scripts";
  const Crypt::Bytes key = Crypt::FromHex(Velk::BuildSettings::kScriptKeyHex);
  // Scripts are compiled, never run, so that a syntax error names its file at build time.
  auto checker = velk::LuaRuntime::Create();
  for (const auto& relative : FilesUnder(scripts)) {
    if (relative.extension() != ".lua") continue;
    const std::string name = fs::path(relative).replace_extension().generic_string();
    const std::string text = ReadSource(scripts / relative);
    // The text and the name go in as globals instead of being pasted into the check's code, so
    // quotes or brackets in a script cannot upset the check. The "@" tells Lua that the chunk name
    // is a file name, so its error messages show the script's relative path.
    checker->SetGlobal("source", velk::LuaValue(text));
    checker->SetGlobal("chunkName", velk::LuaValue("@" + relative.generic_string()));
    // On success `load` gives a function and no second value, so `failure` is nil. On a syntax
    // error it gives nil and the message, which comes back here as the first result.
    const velk::LuaValueList failure =
        checker->Execute("local _, failure = load(source, chunkName) return failure", "check");
    if (!failure.empty() && !failure[0].IsNil()) {
      throw ContentError((scripts / relative).string() + ": " + failure[0].AsString());
    }
    // An empty chunk stays empty: the loader hands zero bytes to the scripts undeciphered.
    const Crypt::Bytes ciphered =
        text.empty() ? Crypt::Bytes{} : Crypt::AESEncrypt(Crypt::ToBytes(text), key);
    velk::BundleWriter bundle;
    // The entry is the bare file name in its original case, while the element's path keeps the
    // folders and is lowered: "ui/Main.lua" becomes the entry "Main" in "luabyte/ui/main".
    const std::string entry = relative.filename().replace_extension().string();
    const auto* data = reinterpret_cast<const std::byte*>(ciphered.data());
    if (!bundle.Add(entry, velk::AssetKind::Bytes, std::span(data, ciphered.size()))) {
      throw ContentError((scripts / relative).string() + ": not a valid entry name");
    }
    WriteElement("luabyte/" + Lower(name), bundle, {.source = (scripts / relative).string()},
                 elements);
  }
}

void ContentBuild::BuildBundles(std::vector<ContentElement>& elements) {
  const fs::path source(_options.sourceDir);
  for (const auto& [folder, path] : BundleFoldersOf(source / "bundles")) {
    BuildBundleFolder(folder.string(), path, {}, elements);
  }
  // There are no groups under dlc/: each direct subfolder is one bundle with all that lies below
  // it, so dlc/Voice becomes "dlc/voice".
  for (const auto& folder : SubfoldersOf(source / "dlc")) {
    BuildBundleFolder(folder.string(), "dlc/" + Lower(folder.filename().string()),
                      {.season = 0, .isDlc = true}, elements);
  }
  for (const auto& seasonFolder : SubfoldersOf(source / "seasons")) {
    const std::optional<int32_t> season = SeasonOfFolder(seasonFolder);
    if (!season) {
      throw ContentError(seasonFolder.string() + ": season folders are numbered from 1");
    }
    // The season is kept in the placement and not in the path: seasons/2/Hero gives the path
    // "hero" with season 2.
    for (const auto& [folder, path] : BundleFoldersOf(seasonFolder)) {
      BuildBundleFolder(folder.string(), path, {.season = *season}, elements);
    }
  }
}

// Goes over the same file list twice. The first pass handles the bake recipes and notes the files
// they replace; the second adds what is left and reads the settings. The settings must be in
// `placement` before WriteElement copies it into the element.
void ContentBuild::BuildBundleFolder(const std::string& folderName, const std::string& manifestPath,
                                     Placement placement, std::vector<ContentElement>& elements) {
  const fs::path folder(folderName);
  placement.source = folderName;
  velk::BundleWriter bundle;
  const std::vector<fs::path> files = FilesUnder(folder);
  // A bake recipe stands for its model: the bake's files go into the bundle in place of both.
  std::vector<fs::path> baked;
  for (const auto& relative : files) {
    if (!relative.generic_string().ends_with(kBakeRecipeSuffix)) continue;
    const fs::path recipe = folder / relative;
    // The model named by the recipe is looked for relative to the recipe's own folder.
    const fs::path model =
        relative.parent_path() / BakeModelFile(ReadSource(recipe), recipe.string());
    const std::string bytes = ReadSource(folder / model);
    Say("baking " + recipe.string());
    for (const BakedEntry& entry :
         BakeVertexAnimation(recipe.string(), ReadSource(recipe),
                             std::as_bytes(std::span(bytes.data(), bytes.size())))) {
      // Baked entries take the recipe's folder: a recipe in "fx/" puts its entries under "fx/" in
      // the bundle.
      const fs::path name = relative.parent_path() / entry.name;
      if (!bundle.Add(name.generic_string(), KindOf(name), entry.bytes)) {
        throw ContentError(recipe.string() + ": " + entry.name + " refused by the bundle");
      }
    }
    baked.push_back(relative);
    // The second pass compares paths by their text, so the model's path needs the plain form that
    // the file list has. "fx/../models/tree" would not match there, but "models/tree" does.
    baked.push_back(model.lexically_normal());
  }
  for (const auto& relative : files) {
    if (std::find(baked.begin(), baked.end(), relative) != baked.end()) continue;
    const std::string bytes = ReadSource(folder / relative);
    // This matches at the top of the bundle folder alone. A deeper file has a relative path such
    // as "sub/bundle.json" and goes into the bundle as content.
    if (relative == kBundleSettingsFile) {
      try {
        auto settings = Velk::Utility::JsonHelper::ObjectFromJson<BundleSettings>(bytes);
        placement.dependencies = LowerAll(std::move(settings.dependencies));
        placement.members = LowerAll(std::move(settings.members));
      } catch (const velk::Error& error) {
        throw ContentError((folder / relative).string() + ": " + error.what());
      }
      continue;
    }
    CheckDocument(folder / relative, bytes);
    if (!bundle.Add(relative.generic_string(), KindOf(relative), bytes)) {
      throw ContentError((folder / relative).string() + ": refused by the bundle");
    }
  }
  // A folder with nothing but its settings file ends here too, because the settings add no entry.
  if (bundle.EntryCount() == 0) throw ContentError(folder.string() + ": an empty bundle");
  // The list already holds the scripts and the bundles built before, whatever their season, and
  // CheckDependencies finds bundles by path alone, so a path may occur once. Lowering counts as
  // well: the folders "Hero" and "hero" clash.
  for (const auto& element : elements) {
    if (element.path == manifestPath) {
      throw ContentError(folder.string() + ": a second bundle named " + manifestPath);
    }
  }
  WriteElement(manifestPath, bundle, placement, elements);
}

void ContentBuild::BuildProto(std::vector<ContentElement>& elements) {
  const fs::path protoDir = fs::path(_options.sourceDir) / "proto";
  // With --include_imports the descriptor set also holds the files that the definitions import, so
  // it can be read without any others.
  std::vector<std::string> args = {_options.protoc, "--proto_path=" + protoDir.string(),
                                   "--include_imports"};
  const fs::path descriptorFile = fs::path(_stageDir) / "messages.pb";
  args.push_back("--descriptor_set_out=" + descriptorFile.string());
  size_t protoCount = 0;
  for (const auto& relative : FilesUnder(protoDir)) {
    if (relative.extension() != ".proto") continue;
    // Given relative to the folder in --proto_path, which is how protoc resolves these names and
    // how they appear in the descriptor set.
    args.push_back(relative.generic_string());
    ++protoCount;
  }
  // Without definitions protoc is not started, and the build has no "proto" element.
  if (protoCount == 0) return;
  Say("compiling " + std::to_string(protoCount) + " message definition file(s)");
  if (!RunProgram(args)) {
    throw ContentError(protoDir.string() + ": the message definitions do not compile");
  }
  velk::BundleWriter bundle;
  bundle.Add("messages.pb", velk::AssetKind::Bytes, ReadSource(descriptorFile));
  std::error_code error;
  fs::remove(descriptorFile, error);
  WriteElement("proto", bundle, {.source = protoDir.string()}, elements);
}

void ContentBuild::WriteElement(const std::string& manifestPath, const velk::BundleWriter& bundle,
                                const Placement& placement, std::vector<ContentElement>& elements) {
  ContentElement element;
  element.path = manifestPath;
  // The address names the file in the stage folder, the packages and the packaged folder, while
  // the manifest lists the element by its path.
  element.addr = UFile::AssetName2AddressPath(manifestPath + "." + std::string(kDefaultVariant));
  element.season = placement.season;
  element.isDlc = placement.isDlc;
  element.dependencies = placement.dependencies;
  element.members = placement.members;
  element.source = placement.source;
  const fs::path file = fs::path(_stageDir) / element.addr;
  MakeFolder(file.parent_path());
  // The bundle's data is preceded by this many zero bytes. The MD5 and the size below are taken
  // from the finished file, so they include them.
  const std::vector<std::byte> prefix(Velk::BuildSettings::kBundleOffset, std::byte{0});
  if (!bundle.WriteFile(file.string(), prefix, &element.crc)) {
    throw ContentError(file.string() + ": cannot be written");
  }
  element.md5 = UFile::FileMD5(file.string());
  element.size = UFile::GetFileSize(file.string());
  // The comparison stays within one season. A bundle moved from season 1 to season 2 finds no
  // earlier entry there and counts as changed.
  const auto previousSeason = _previous.find(element.season);
  const PatchElement* previous =
      previousSeason == _previous.end() ? nullptr : previousSeason->second->Find(manifestPath);
  // A rebuild of the same version keeps in its package what that version changed.
  element.changed = !previous || previous->md5 != element.md5 || previous->ver == _options.version;
  // An unchanged element keeps the version it last changed in. In a build of version 9, an element
  // with the same MD5 and an earlier version of 6 stays at 6, while a new or different one gets 9.
  // `previous` is not null in the second case, because a missing entry always counts as changed.
  element.version = element.changed ? _options.version : previous->ver;
  Say("built " + manifestPath + (element.changed ? " (changed)" : ""));
  elements.push_back(std::move(element));
}

// Resources are copied to the packaged folder as loose files and do not pass through
// BuildBundleFolder, so their documents are checked here.
void ContentBuild::CheckResources() const {
  const fs::path resources = fs::path(_options.sourceDir) / "resources";
  for (const auto& file : FilesUnder(resources))
    CheckDocument(resources / file, ReadSource(resources / file));
}

// Has an effect when an earlier manifest already carries the version being built. Such a build may
// run again, but only with the same content: each element must be in its season's old manifest
// with the same MD5, and none may be missing.
void ContentBuild::CheckRepublished(const std::vector<ContentElement>& elements) const {
  bool published = false;
  for (const auto& [season, manifest] : _previous)
    published = published || manifest->ResourceVersion == _options.version;
  if (!published) return;
  const std::string refused = "version " + std::to_string(_options.version) +
                              " is already published with other content, which clients that hold "
                              "it keep; build a new version number: ";
  std::map<int32_t, size_t> counts;
  for (const auto& element : elements) {
    ++counts[element.season];
    const auto previous = _previous.find(element.season);
    const PatchElement* before =
        previous == _previous.end() ? nullptr : previous->second->Find(element.path);
    if (!before) throw ContentError(refused + element.source + " is new");
    if (before->md5 != element.md5) throw ContentError(refused + element.source + " changed");
  }
  // The loop above showed that each new element is in the old manifest, so comparing the counts is
  // enough to find a loss: 5 old elements against 4 new ones mean that one is gone. For a season
  // with no elements left, `counts[season]` gives 0.
  for (const auto& [season, manifest] : _previous) {
    if (counts[season] != manifest->ElementList.size()) {
      throw ContentError(refused + "season " + std::to_string(season) + " lost an element");
    }
  }
}

// Needs the complete list, because a bundle may depend on one that was built after it.
void ContentBuild::CheckDependencies(const std::vector<ContentElement>& elements) const {
  auto find = [&](const std::string& path) -> const ContentElement* {
    for (const auto& element : elements) {
      if (element.path == path) return &element;
    }
    return nullptr;
  };
  for (const auto& element : elements) {
    const std::string settings = (fs::path(element.source) / kBundleSettingsFile).string();
    for (const auto& dependency : element.dependencies) {
      const ContentElement* found = find(dependency);
      if (!found) {
        throw ContentError(settings + ": depends on the unknown bundle " + dependency);
      }
      // Bundles are looked up season 0 first, so a season can use season 0 but not the reverse.
      if (found->season != 0 && found->season != element.season) {
        throw ContentError(settings + ": depends on " + dependency + " of another season");
      }
    }
    for (const auto& member : element.members) {
      const ContentElement* found = find(member);
      // Members are allowed on downloadable bundles alone, and each must be downloadable itself. A
      // plain bundle that lists a member fails on the first test, whatever the member is.
      if (!element.isDlc || !found || !found->isDlc) {
        throw ContentError(settings + ": member " + member +
                           " is not downloadable content of a downloadable bundle");
      }
    }
  }
}

void ContentBuild::PublishSeason(int32_t season, const std::vector<ContentElement>& elements) {
  const std::string version = std::to_string(_options.version);
  const std::string key = "s" + std::to_string(season);
  const fs::path root(ServerRoot());
  const fs::path versionDir = root / key / version;
  const fs::path changedDir = fs::path(_stageDir) / ("changed-" + key);
  std::error_code error;
  // Starting from an empty folder keeps a package of an earlier build of this version from staying
  // behind when this build writes none.
  fs::remove_all(versionDir, error);
  MakeFolder(versionDir);
  size_t changed = 0;
  auto manifest = velk::MakeRef<PatchManifest>();
  manifest->ResourceVersion = _options.version;
  for (const auto& element : elements) {
    if (element.season != season) continue;
    // Unchanged elements are listed too, with their older versions, so the manifest describes the
    // whole season. Just the files copied below are limited to the changes.
    manifest->ElementList.emplace_back(element.path, element.md5, element.size, element.version,
                                       element.dependencies, std::string(kDefaultVariant),
                                       element.crc, element.isDlc, element.members);
    if (!element.changed) continue;
    if (element.isDlc) {
      // Downloadable content is fetched file by file, below the version it changed in.
      CopyInto(fs::path(_stageDir) / element.addr, root / "DLC" / version / "DLC" / element.addr);
      continue;
    }
    // The changed files get a folder of their own because PackFiles is given a folder, not a list
    // of files.
    CopyInto(fs::path(_stageDir) / element.addr, changedDir / element.addr);
    ++changed;
  }
  manifest->BuildTables();

  // A season without changes gets a manifest but no package. Changed downloadable content does not
  // count, as it was copied separately above.
  if (changed > 0) {
    // The season package unpacks into the client's cache folder, where files are named by
    // address.
    const fs::path package = versionDir / (std::string(kPackageQuality) + ".zip");
    try {
      FilePacker::PackFiles(changedDir.string(), package.string(), false);
    } catch (const velk::Error& packError) {
      throw ContentError(package.string() + ": " + packError.what());
    }
  }
  Say("season package " + key + "/" + version + " holds " + std::to_string(changed) +
      " changed element(s)");

  const fs::path remote = versionDir / ManifestFileName();
  const std::vector<uint8_t> json = manifest->ToBytes(true);
  try {
    const Compression::Bytes archive = Compression::ZipBytes(
        {{ResDefine::GetPatchManifestFileName(ResDefine::ResQuality::Default_HD, true), json}},
        Velk::BuildSettings::kZipPassword);
    UFile::CreateFile(remote.string(), archive);
    // This copy lies outside the server folder. The next build reads it in ReadPreviousManifests
    // to find out what changed, and PublishPackaged takes season 0's copy for the packaged folder.
    // It is written after the archive, so a failed archive does not replace the earlier record.
    PatchManifest::Serialize(
        (fs::path(_options.outDir) / "manifests" / (key + "_" + ManifestFileName())).string(),
        manifest.Get(), false);
  } catch (const velk::Error& writeError) {
    throw ContentError(remote.string() + ": " + writeError.what());
  }
}

void ContentBuild::PublishClientConfig() {
  const fs::path source = fs::path(_options.sourceDir) / "clientConfig.lua";
  std::error_code error;
  // The configuration is optional. Without its source nothing is written, and a clientCfg.txt from
  // an earlier build stays in place.
  if (!fs::is_regular_file(source, error)) return;
  const std::string seed = _options.configSigningSeedHex.empty()
                               ? std::string(DefaultClientConfigSeedHex())
                               : _options.configSigningSeedHex;
  // Lies directly in server/, above the folders made by ServerRoot, so one file serves the
  // different application versions.
  const fs::path target = fs::path(_options.outDir) / "server" / "clientCfg.txt";
  MakeFolder(target.parent_path());
  try {
    velk::WriteFileReplacing(target.string(), SignClientConfig(ReadSource(source), seed));
  } catch (const velk::Error& writeError) {
    throw ContentError(target.string() + ": " + writeError.what());
  }
  Say("signed client configuration clientCfg.txt");
}

void ContentBuild::PublishPackaged(const std::vector<ContentElement>& elements,
                                   int32_t seasonCount) {
  const fs::path out(_options.outDir);
  const std::string version = std::to_string(_options.version);
  std::string versionList;
  // Writes the same version once for each season, joined by commas: version 7 with three seasons
  // gives "7,7,7" in "7_GameVersion.txt".
  for (int32_t season = 0; season < seasonCount; ++season)
    versionList += (season == 0 ? "" : ",") + version;
  const fs::path versionFile = fs::path(ServerRoot()) / "ver" / (version + "_GameVersion.txt");
  try {
    UFile::CreateFile(versionFile.string(), versionList);
  } catch (const velk::Error& writeError) {
    throw ContentError(versionFile.string() + ": " + writeError.what());
  }

  // The version list above belongs to the server, so it is written before this return. From here
  // on everything concerns the packaged folder, which a server-only build leaves untouched.
  if (_options.serverOnly) {
    Say("the packaged folder keeps its version");
    return;
  }
  const fs::path app = out / "app";
  std::error_code error;
  // The folder is emptied so that elements and resources removed from the source since the last
  // build do not stay in it.
  fs::remove_all(app, error);
  MakeFolder(app);
  size_t packaged = 0;
  for (const auto& element : elements) {
    if (element.season != 0 || element.isDlc) continue;
    // Copied whether changed or not, unlike in the season packages, since the packaged folder has
    // to hold the full content of season 0.
    CopyInto(fs::path(_stageDir) / element.addr, app / element.addr);
    ++packaged;
  }
  // The program's built-in resources ship as they are, beside the elements, and so do the
  // files that the program reads from the packaged folder by path (the opening video).
  const fs::path resources = fs::path(_options.sourceDir) / "resources";
  for (const auto& file : FilesUnder(resources))
    CopyInto(resources / file, app / "Resources" / file);
  const fs::path packagedFiles = fs::path(_options.sourceDir) / "packaged";
  for (const auto& file : FilesUnder(packagedFiles))
    CopyInto(packagedFiles / file, app / file);
  // The packaged manifest is season 0's, downloadable content included.
  const fs::path seasonZero = out / "manifests" / ("s0_" + ManifestFileName());
  const fs::path manifestFile = app / ManifestFileName();
  CopyInto(seasonZero, manifestFile);

  // The packaged configuration holds the versions of the packaged content; seasons above 0 are
  // not packaged and start at version 0.
  GameConfig config = GameConfig::BuiltInDefault();
  config.ResourceVersion = _options.version;
  config.SeasonVersion.assign(static_cast<size_t>(seasonCount), 0);
  // Index 0 exists because Run starts the season count at 1. Version 7 with three seasons gives 7,
  // 0, 0.
  config.SeasonVersion[0] = _options.version;
  const fs::path configFile = app / "gameconfig.txt";
  try {
    UFile::CreateFile(configFile.string(), config.ToJson());
  } catch (const velk::Error& writeError) {
    throw ContentError(configFile.string() + ": " + writeError.what());
  }
  Say("packaged folder holds " + std::to_string(packaged) + " element(s), " + ManifestFileName() +
      " and gameconfig.txt");
}
