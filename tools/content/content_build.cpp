#include "content_build.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "assets/patch/patch_manifest.h"
#include "core/build_settings.h"
#include "core/crypto/crypt.h"
#include "core/defines/res_define.h"
#include "core/io/u_file.h"
#include "core/pack/file_packer.h"
#include "engine/base/error.h"
#include "engine/content/bundle_writer.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"

extern char** environ;

namespace fs = std::filesystem;
using Velk::Res::Patch::PatchElement;
using Velk::Res::Patch::PatchManifest;

namespace {

/// The quality whose season package the client asks for unless it is told another.
constexpr std::string_view kPackageQuality = "Default_HD";

struct ExtensionKind {
  std::string_view extension;
  velk::AssetKind kind;
};

constexpr ExtensionKind kExtensionKinds[] = {
    {".png", velk::AssetKind::Texture},   {".jpg", velk::AssetKind::Texture},
    {".jpeg", velk::AssetKind::Texture},  {".shader", velk::AssetKind::Shader},
    {".prefab", velk::AssetKind::Prefab}, {".scene", velk::AssetKind::Scene},
    {".asset", velk::AssetKind::Data},    {".txt", velk::AssetKind::Text},
    {".json", velk::AssetKind::Text},     {".lua", velk::AssetKind::Text},
};

velk::AssetKind KindOf(const fs::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& entry : kExtensionKinds) {
    if (entry.extension == extension) return entry.kind;
  }
  return velk::AssetKind::Bytes;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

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
  if (!fs::is_directory(dir, error)) return files;
  for (fs::recursive_directory_iterator it(dir, error), end; it != end; it.increment(error)) {
    if (error) throw ContentError(it->path().string() + ": " + error.message());
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), dir));
  }
  if (error) throw ContentError(dir.string() + ": " + error.message());
  std::sort(files.begin(), files.end());
  return files;
}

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

/// Runs a program without a shell; true when it exits with status 0.
bool RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void MakeFolder(const fs::path& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw ContentError(dir.string() + ": " + error.message());
}

void CopyInto(const fs::path& from, const fs::path& to) {
  MakeFolder(to.parent_path());
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) throw ContentError(to.string() + ": " + error.message());
}

}  // namespace

ContentBuild::ContentBuild(ContentBuildOptions options) : _options(std::move(options)) {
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

  fs::remove_all(_stageDir, error);
  MakeFolder(_stageDir);
  ReadPreviousManifest();
  std::vector<ContentElement> elements;
  try {
    BuildScripts(elements);
    BuildBundles(elements);
    BuildProto(elements);
    PublishUpdate(elements);
  } catch (...) {
    fs::remove_all(_stageDir, error);
    throw;
  }
  fs::remove_all(_stageDir, error);
  return elements;
}

void ContentBuild::ReadPreviousManifest() {
  _previous = nullptr;
  const std::string file = (fs::path(_options.outDir) / "app" / ManifestFileName()).string();
  if (!UFile::Exist(file)) return;
  const auto bytes = UFile::ReadFile(file);
  if (!bytes) throw ContentError(file + ": cannot be read");
  try {
    _previous = PatchManifest::Deserialize(std::span<const uint8_t>(*bytes), false);
  } catch (const velk::Error& readError) {
    throw ContentError(file + ": " + readError.what());
  }
  if (_previous->ResourceVersion > _options.version) {
    throw ContentError(file + ": already at the later version " +
                       std::to_string(_previous->ResourceVersion));
  }
}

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
    checker->SetGlobal("source", velk::LuaValue(text));
    checker->SetGlobal("chunkName", velk::LuaValue("@" + relative.generic_string()));
    const velk::LuaValueList failure =
        checker->Execute("local _, failure = load(source, chunkName) return failure", "check");
    if (!failure.empty() && !failure[0].IsNil()) {
      throw ContentError((scripts / relative).string() + ": " + failure[0].AsString());
    }
    // An empty chunk stays empty: the loader hands zero bytes to the scripts undeciphered.
    const Crypt::Bytes ciphered =
        text.empty() ? Crypt::Bytes{} : Crypt::AESEncrypt(Crypt::ToBytes(text), key);
    velk::BundleWriter bundle;
    const std::string entry = relative.filename().replace_extension().string();
    const auto* data = reinterpret_cast<const std::byte*>(ciphered.data());
    if (!bundle.Add(entry, velk::AssetKind::Bytes, std::span(data, ciphered.size()))) {
      throw ContentError((scripts / relative).string() + ": not a valid entry name");
    }
    WriteElement("luabyte/" + Lower(name), bundle, elements);
  }
}

void ContentBuild::BuildBundles(std::vector<ContentElement>& elements) {
  for (const auto& folder : SubfoldersOf(fs::path(_options.sourceDir) / "bundles")) {
    velk::BundleWriter bundle;
    for (const auto& relative : FilesUnder(folder)) {
      const std::string bytes = ReadSource(folder / relative);
      if (!bundle.Add(relative.generic_string(), KindOf(relative), bytes)) {
        throw ContentError((folder / relative).string() + ": refused by the bundle");
      }
    }
    if (bundle.EntryCount() == 0) throw ContentError(folder.string() + ": an empty bundle");
    WriteElement(Lower(folder.filename().string()), bundle, elements);
  }
}

void ContentBuild::BuildProto(std::vector<ContentElement>& elements) {
  const fs::path protoDir = fs::path(_options.sourceDir) / "proto";
  std::vector<std::string> args = {_options.protoc, "--proto_path=" + protoDir.string(),
                                   "--include_imports"};
  const fs::path descriptorFile = fs::path(_stageDir) / "messages.pb";
  args.push_back("--descriptor_set_out=" + descriptorFile.string());
  size_t protoCount = 0;
  for (const auto& relative : FilesUnder(protoDir)) {
    if (relative.extension() != ".proto") continue;
    args.push_back(relative.generic_string());
    ++protoCount;
  }
  if (protoCount == 0) return;
  Say("compiling " + std::to_string(protoCount) + " message definition file(s)");
  if (!RunProgram(args)) {
    throw ContentError(protoDir.string() + ": the message definitions do not compile");
  }
  velk::BundleWriter bundle;
  bundle.Add("messages.pb", velk::AssetKind::Bytes, ReadSource(descriptorFile));
  std::error_code error;
  fs::remove(descriptorFile, error);
  WriteElement("proto", bundle, elements);
}

void ContentBuild::WriteElement(const std::string& manifestPath, const velk::BundleWriter& bundle,
                                std::vector<ContentElement>& elements) {
  ContentElement element;
  element.path = manifestPath;
  element.addr = UFile::AssetName2AddressPath(manifestPath + "." + std::string(kDefaultVariant));
  const fs::path file = fs::path(_stageDir) / element.addr;
  MakeFolder(file.parent_path());
  const std::vector<std::byte> prefix(Velk::BuildSettings::kBundleOffset, std::byte{0});
  if (!bundle.WriteFile(file.string(), prefix, &element.crc)) {
    throw ContentError(file.string() + ": cannot be written");
  }
  element.md5 = UFile::FileMD5(file.string());
  element.size = UFile::GetFileSize(file.string());
  const PatchElement* previous = _previous ? _previous->Find(manifestPath) : nullptr;
  // A rebuild of the same version keeps in its package what that version changed.
  element.changed = !previous || previous->md5 != element.md5 || previous->ver == _options.version;
  element.version = element.changed ? _options.version : previous->ver;
  Say("built " + manifestPath + (element.changed ? " (changed)" : ""));
  elements.push_back(std::move(element));
}

void ContentBuild::PublishUpdate(const std::vector<ContentElement>& elements) {
  const fs::path out(_options.outDir);
  const std::string version = std::to_string(_options.version);
  const fs::path versionDir = out / "server" / "s0" / version;
  const fs::path changedDir = fs::path(_stageDir) / "changed";
  std::error_code error;
  fs::remove_all(versionDir, error);
  MakeFolder(versionDir);
  MakeFolder(changedDir);
  size_t changed = 0;
  auto manifest = velk::MakeRef<PatchManifest>();
  manifest->ResourceVersion = _options.version;
  for (const auto& element : elements) {
    manifest->ElementList.emplace_back(element.path, element.md5, element.size, element.version,
                                       std::vector<std::string>{}, std::string(kDefaultVariant),
                                       element.crc, false, std::vector<std::string>{});
    if (!element.changed) continue;
    CopyInto(fs::path(_stageDir) / element.addr, changedDir / element.addr);
    ++changed;
  }
  manifest->BuildTables();

  // The season package unpacks into the client's cache folder, where files are named by address.
  const fs::path package = versionDir / (std::string(kPackageQuality) + ".zip");
  try {
    FilePacker::PackFiles(changedDir.string(), package.string(), false);
  } catch (const velk::Error& packError) {
    throw ContentError(package.string() + ": " + packError.what());
  }
  Say("season package s0/" + version + "/" + package.filename().string() + " holds " +
      std::to_string(changed) + " changed element(s)");
  // TODO(core): a password-protected zip writer for the remote manifest, versionDir /
  // ManifestFileName() holding manifest->ToBytes(true) under Velk::BuildSettings::kZipPassword

  const fs::path app = out / "app";
  fs::remove_all(app, error);
  MakeFolder(app);
  for (const auto& element : elements) {
    CopyInto(fs::path(_stageDir) / element.addr, app / element.addr);
  }
  const fs::path manifestFile = app / ManifestFileName();
  try {
    PatchManifest::Serialize(manifestFile.string(), manifest.Get(), false);
  } catch (const velk::Error& writeError) {
    throw ContentError(manifestFile.string() + ": " + writeError.what());
  }
  Say("packaged folder holds " + std::to_string(elements.size()) + " element(s) and " +
      ManifestFileName());
}
