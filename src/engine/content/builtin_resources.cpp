/*
 * Keeps a process-wide table of resources by path, each with a factory and the asset that it last
 * made. Registering stores only the factory; the first load runs it and caches the result, which
 * later loads return until it is swept or its factory is replaced. Files under a registered folder
 * use the same table, with a factory that reads and decodes the file. One mutex guards the table
 * and is released before a factory runs.
 */
#include "engine/content/builtin_resources.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/base/log.h"
#include "engine/content/asset_name.h"
#include "engine/content/bundle_internal.h"
#include "engine/content/data_asset.h"
#include "engine/content/media_assets.h"
#include "engine/content/prefab_asset.h"
#include "engine/content/scene_asset.h"
#include "engine/content/texture_asset.h"

namespace velk {
namespace {

struct Resource {
  std::string path;
  BuiltinResources::Factory factory;
  // Null before the first load, after a sweep and after the factory is replaced. It is one counted
  // reference, which UnloadUnused relies on.
  Ref<Asset> made;
};

Ref<Asset> MakeWhiteTexture() {
  constexpr uint32_t kSide = 4;
  // 4 * 4 pixels of 4 bytes make 64 bytes of 255, alpha included.
  Image image{kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4, 255)};
  return TextureAsset::Create(std::string(kWhiteTexturePath), std::move(image));
}

// Put and Find take no lock: callers hold the mutex, except the constructor, which runs inside the
// static initialization in TheRegistry. A pointer from Find is good only until the next push_back,
// which can move the elements.
struct Registry {
  std::mutex mutex;
  std::vector<Resource> resources;

  Registry() { Put(kWhiteTexturePath, MakeWhiteTexture); }

  void Put(std::string_view path, BuiltinResources::Factory factory) {
    // Find also matches without extension, so the full keys are compared again: with only
    // "ui/a.png" registered, putting "ui/a.jpg" adds a second resource, while "UI/A.PNG" replaces
    // the first.
    if (Resource* existing = Find(path);
        existing && AssetNameKey(existing->path) == AssetNameKey(path)) {
      existing->factory = std::move(factory);
      // Without this, Load would go on returning the asset of the old factory.
      existing->made.Reset();
      return;
    }
    resources.push_back({std::string(path), std::move(factory), nullptr});
  }

  // The full path first, then the path without extension on either side.
  Resource* Find(std::string_view path) {
    std::string key = AssetNameKey(path);
    for (Resource& resource : resources) {
      if (AssetNameKey(resource.path) == key) return &resource;
    }
    // Reached only when no full path matches, and the first registered wins: with "ui/a.jpg"
    // before "ui/a.png", both "ui/a" and "ui/a.ttf" give the JPEG.
    std::string bare = AssetNameKey(StripExtension(path));
    for (Resource& resource : resources) {
      if (AssetNameKey(StripExtension(resource.path)) == bare) return &resource;
    }
    return nullptr;
  }
};

Registry& TheRegistry() {
  // Never freed, so code that runs during static destruction can still use it.
  static Registry* registry = new Registry;
  return *registry;
}

struct ExtensionKind {
  std::string_view extension;
  AssetKind kind;
};

// Written in lower case with the dot, because AssetKindOfFile lowers the file's extension and then
// compares exactly.
constexpr ExtensionKind kExtensionKinds[] = {
    {".png", AssetKind::Texture},   {".jpg", AssetKind::Texture},   {".jpeg", AssetKind::Texture},
    {".shader", AssetKind::Shader}, {".prefab", AssetKind::Prefab}, {".scene", AssetKind::Scene},
    {".asset", AssetKind::Data},    {".txt", AssetKind::Text},      {".json", AssetKind::Text},
    {".lua", AssetKind::Text},      {".wav", AssetKind::Audio},     {".ogg", AssetKind::Audio},
    {".flac", AssetKind::Audio},    {".mp4", AssetKind::Video},     {".glb", AssetKind::Model},
    {".gltf", AssetKind::Model},    {".ttf", AssetKind::Font},      {".otf", AssetKind::Font},
    {".ttc", AssetKind::Font},
};

// One source file as the asset its kind makes; null with a logged reason when it cannot be.
Ref<Asset> ReadSourceFile(const std::string& name, const std::filesystem::path& file,
                          AssetKind kind) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // A file that did not open leaves the stream failed without end of file. An empty file passes
  // and goes on with no bytes.
  if (!in && !in.eof()) {
    LogError("built-in resource {}: {} cannot be read", name, file.string());
    return nullptr;
  }
  std::string error;
  Ref<Asset> asset;
  // Kinds kept as loaded return at once. Decoded kinds leave the asset null on failure, with any
  // reason in error, and share the log line after the switch.
  switch (kind) {
    case AssetKind::Bytes:
    case AssetKind::Text:
      return MakeRef<TextAsset>(name, kind, std::move(bytes));
    case AssetKind::Shader:
      return MakeRef<ShaderAsset>(name, std::move(bytes));
    case AssetKind::Texture: {
      const auto* begin = reinterpret_cast<const std::byte*>(bytes.data());
      std::optional<Image> image = DecodeImage(std::span(begin, bytes.size()), error);
      if (image) asset = TextureAsset::Create(name, std::move(*image));
      break;
    }
    case AssetKind::Data:
      asset = DataAsset::FromJson(name, bytes, error);
      break;
    case AssetKind::Audio: {
      const auto* begin = reinterpret_cast<const std::byte*>(bytes.data());
      std::optional<SoundData> sound = DecodeSound(std::span(begin, bytes.size()), error);
      if (sound) asset = MakeRef<AudioClip>(name, std::move(*sound));
      break;
    }
    case AssetKind::Video:
      return MakeRef<VideoClip>(name, std::move(bytes));
    case AssetKind::Font:
      return MakeRef<FontAsset>(name, std::move(bytes));
    case AssetKind::Prefab:
      asset = PrefabAsset::FromJson(name, bytes, error);
      break;
    case AssetKind::Scene:
      asset = SceneAsset::FromJson(name, bytes, error);
      break;
    case AssetKind::Model: {
      const auto* begin = reinterpret_cast<const std::byte*>(bytes.data());
      asset = detail::DecodeModel(name, std::span(begin, bytes.size()), error);
      break;
    }
  }
  if (!asset) LogError("built-in resource {}: {}", name, error.empty() ? "damaged" : error);
  return asset;
}

}  // namespace

// Looks from the last dot on: "SWORD.PNG" gives ".png" and so Texture, while "a.tar.gz" gives
// ".gz" and so Bytes.
AssetKind AssetKindOfFile(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return AssetKind::Bytes;
  std::string extension(fileName.substr(dot));
  // The unsigned char parameter matters: tolower is undefined for the negative values that
  // non-ASCII bytes can have as char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const ExtensionKind& entry : kExtensionKinds) {
    if (entry.extension == extension) return entry.kind;
  }
  return AssetKind::Bytes;
}

size_t BuiltinResources::RegisterFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return 0;
  std::vector<fs::path> files;
  // An error while advancing ends the walk without throwing; the files found so far are still
  // registered.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  // A stable order, so that two files that differ only by extension resolve the same way always.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string name = fs::relative(file, folder, error).generic_string();
    const AssetKind kind = AssetKindOfFile(name);
    // Captured by value, since the factory outlives this loop. If the folder is relative, so is
    // the file, and it is resolved against the working directory at load time.
    Register(name, [name, file, kind] { return ReadSourceFile(name, file, kind); });
  }
  return files.size();
}

void BuiltinResources::Register(std::string_view path, Factory factory) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.Put(path, std::move(factory));
}

void BuiltinResources::RegisterText(std::string_view path, AssetKind kind, std::string text) {
  std::string name(path);
  // The text is copied on each run, not moved out, because the factory runs again after a sweep.
  Register(path, [name, kind, text = std::move(text)]() -> Ref<Asset> {
    if (kind == AssetKind::Shader) return MakeRef<ShaderAsset>(name, text);
    return MakeRef<TextAsset>(name, kind, text);
  });
}

bool BuiltinResources::Contains(std::string_view path) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.Find(path) != nullptr;
}

// Looks the path up twice, because the vector may have grown while the factory ran unlocked. A
// factory that returns null caches nothing, so the next load runs it again.
Ref<Asset> BuiltinResources::Load(std::string_view path) {
  Registry& registry = TheRegistry();
  Factory factory;
  {
    std::lock_guard lock(registry.mutex);
    Resource* resource = registry.Find(path);
    if (!resource) return nullptr;
    if (resource->made) return resource->made;
    factory = resource->factory;
  }
  // The factory runs unlocked: it may itself load built-in resources.
  Ref<Asset> made = factory ? factory() : nullptr;
  std::lock_guard lock(registry.mutex);
  Resource* resource = registry.Find(path);
  if (!resource) return made;
  // Two threads may both have run the factory; the first result stored wins and both return it, so
  // callers share one object.
  if (!resource->made) resource->made = made;
  return resource->made;
}

std::vector<std::string> BuiltinResources::AllPaths() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::vector<std::string> paths;
  for (const Resource& resource : registry.resources)
    paths.push_back(resource.path);
  return paths;
}

size_t BuiltinResources::UnloadUnused() {
  Registry& registry = TheRegistry();
  std::vector<Ref<Asset>> dropped;
  {
    std::lock_guard lock(registry.mutex);
    for (Resource& resource : registry.resources) {
      // A count of 1 is the registry's own reference. Load needs the same mutex, so it cannot hand
      // out another during the check.
      if (resource.made.Raw() && resource.made.Raw()->RefCount() == 1) {
        dropped.push_back(std::move(resource.made));
        resource.made.Reset();
      }
    }
  }
  // Done after the lock is released, so teardown that calls back into the registry does not
  // deadlock.
  for (Ref<Asset>& asset : dropped)
    asset->Destroy();
  return dropped.size();
}

}  // namespace velk
