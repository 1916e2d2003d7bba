/*
 * Turns a bundle entry and its prepared payload into the asset object for its kind. MakeAsset
 * chooses by kind and moves the payload's contents into the new asset where it can; models go
 * through a decoder that other code installs at run time. A payload without the decoded part its
 * kind needs gives a null reference and a message in the error string.
 */
#include "engine/content/asset.h"

#include <atomic>

#include "engine/content/bundle.h"
#include "engine/content/bundle_internal.h"
#include "engine/content/data_asset.h"
#include "engine/content/media_assets.h"
#include "engine/content/prefab_asset.h"
#include "engine/content/scene_asset.h"

namespace velk {

Bundle* Asset::GetBundle() const { return _bundle.Get(); }

void Asset::SetBundle(Bundle* bundle) { _bundle = bundle; }

std::string_view AssetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Bytes:
      return "bytes";
    case AssetKind::Text:
      return "text";
    case AssetKind::Texture:
      return "texture";
    case AssetKind::Shader:
      return "shader";
    case AssetKind::Prefab:
      return "prefab";
    case AssetKind::Scene:
      return "scene";
    case AssetKind::Data:
      return "data";
    case AssetKind::Audio:
      return "audio";
    case AssetKind::Video:
      return "video";
    case AssetKind::Model:
      return "model";
    case AssetKind::Font:
      return "font";
  }
  // Reached for a value that matches no enumerator, such as a raw number cast to the enum.
  return "?";
}

// Meant for the raw byte, before it is cast to the enum: values from 0 up to one below the count
// pass.
bool IsValidAssetKind(uint8_t value) { return value < kAssetKindCount; }

namespace {
// Atomic, so that one thread may install the decoder while another reads it. Null means none is
// installed.
std::atomic<ModelDecoder> gModelDecoder{nullptr};
}  // namespace

void SetModelDecoder(ModelDecoder decoder) { gModelDecoder.store(decoder); }
ModelDecoder GetModelDecoder() { return gModelDecoder.load(); }

namespace detail {

Ref<Asset> DecodeModel(const std::string& name, std::span<const std::byte> bytes,
                       std::string& error) {
  // The pointer is read once, so the null test and the call see the same decoder even if another
  // is installed in between.
  ModelDecoder decoder = GetModelDecoder();
  if (!decoder) {
    error = "no model importer is installed";
    return nullptr;
  }
  return decoder(name, bytes, error);
}

}  // namespace detail

namespace detail {

// The payload is consumed: its parts may be moved from afterwards, so callers should not reuse it,
// whether or not an asset came back.
Ref<Asset> MakeAsset(const BundleEntry& entry, EntryPayload&& payload, std::string& error) {
  switch (entry.kind) {
    case AssetKind::Bytes:
    case AssetKind::Text:
      return MakeRef<TextAsset>(entry.name, entry.kind, std::move(payload.bytes));
    case AssetKind::Shader:
      return MakeRef<ShaderAsset>(entry.name, std::move(payload.bytes));
    case AssetKind::Texture:
      // The picture has to be decoded before this call; the test guards the dereference below.
      if (!payload.image) {
        error = "no picture was decoded";
        return nullptr;
      }
      return TextureAsset::Create(entry.name, std::move(*payload.image));
    case AssetKind::Data:
      return DataAsset::FromJson(entry.name, payload.bytes, error);
    case AssetKind::Audio:
      if (!payload.sound) {
        error = "no sound was decoded";
        return nullptr;
      }
      return MakeRef<AudioClip>(entry.name, std::move(*payload.sound));
    case AssetKind::Video:
      return MakeRef<VideoClip>(entry.name, std::move(payload.bytes));
    case AssetKind::Font:
      return MakeRef<FontAsset>(entry.name, std::move(payload.bytes));
    case AssetKind::Model: {
      // The decoder gets a view of the payload's bytes, not ownership of them.
      const auto* begin = reinterpret_cast<const std::byte*>(payload.bytes.data());
      return detail::DecodeModel(entry.name, std::span(begin, payload.bytes.size()), error);
    }
    case AssetKind::Prefab:
    case AssetKind::Scene:
      // Both kinds are built from a tree that was read beforehand; the byte count is passed along
      // with it.
      if (!payload.tree) {
        error = "no source tree was read";
        return nullptr;
      }
      if (entry.kind == AssetKind::Prefab) {
        return MakeRef<PrefabAsset>(entry.name, std::move(payload.tree), payload.bytes.size());
      }
      return MakeRef<SceneAsset>(entry.name, std::move(payload.tree), payload.bytes.size());
  }
  // No case matched, so the kind is outside the known set.
  error = "unknown kind";
  return nullptr;
}

}  // namespace detail
}  // namespace velk
