#include "engine/content/builtin_resources.h"

#include <mutex>

#include "engine/content/asset_name.h"
#include "engine/content/texture_asset.h"

namespace velk {
namespace {

struct Resource {
  std::string path;
  BuiltinResources::Factory factory;
  Ref<Asset> made;
};

Ref<Asset> MakeWhiteTexture() {
  constexpr uint32_t kSide = 4;
  Image image{kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4, 255)};
  return TextureAsset::Create(std::string(kWhiteTexturePath), std::move(image));
}

struct Registry {
  std::mutex mutex;
  std::vector<Resource> resources;

  Registry() { Put(kWhiteTexturePath, MakeWhiteTexture); }

  void Put(std::string_view path, BuiltinResources::Factory factory) {
    if (Resource* existing = Find(path);
        existing && AssetNameKey(existing->path) == AssetNameKey(path)) {
      existing->factory = std::move(factory);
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
    std::string bare = AssetNameKey(StripExtension(path));
    for (Resource& resource : resources) {
      if (AssetNameKey(StripExtension(resource.path)) == bare) return &resource;
    }
    return nullptr;
  }
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

void BuiltinResources::Register(std::string_view path, Factory factory) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.Put(path, std::move(factory));
}

void BuiltinResources::RegisterText(std::string_view path, AssetKind kind, std::string text) {
  std::string name(path);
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
      if (resource.made.Raw() && resource.made.Raw()->RefCount() == 1) {
        dropped.push_back(std::move(resource.made));
        resource.made.Reset();
      }
    }
  }
  for (Ref<Asset>& asset : dropped)
    asset->Destroy();
  return dropped.size();
}

}  // namespace velk
