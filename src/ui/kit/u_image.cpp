/*
 * Draws atlas sprites by name, with an optional grey mark and shifted corners, over materials
 * shared between images. A new name or a newly loaded atlas leads to `RefreshSprite`, which
 * destroys the old clone, fetches a new one and remembers the name. Building the mesh then writes
 * the grey state into the vertices, after which `USkewImage` shifts the corners. The shared
 * materials sit in static slots that load on demand and are let go through a shell hook.
 */
#include "ui/kit/u_image.h"

#include "assets/facade/res_manager.h"
#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_reference.h"
#include "assets/system/asset_system.h"
#include "core/defines/game_define.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/vertex_helper.h"
#include "shell/world_hooks.h"

namespace Velk::UI {
namespace {

using velk::Material;
using velk::Ref;
using velk::Weak;

// `material` is weak and does not keep the asset alive; `reference` holds the load and is what
// gets released.
struct BuiltinSlot {
  const char* path;
  Weak<Material> material;
  Ref<Velk::Res::AssetReference> reference;
};

// A function-local static is built on the first call, so the slots are ready even for a caller
// that runs during static initialisation. `index` must be 0 to 2.
BuiltinSlot& Slot(int index) {
  static BuiltinSlot slots[] = {{UBuiltinMaterial::kDefaultPath, {}, {}},
                                {UBuiltinMaterial::kEtc1DefaultPath, {}, {}},
                                {UBuiltinMaterial::kAnimPath, {}, {}}};
  return slots[index];
}

Material* LoadBuiltin(int index) {
  BuiltinSlot& slot = Slot(index);
  if (slot.material) return slot.material.Get();
  auto* resources = ResManager::TryInstance();
  if (!resources) return nullptr;
  // Content without the material draws with the toolkit's own UI material; a load would only
  // log the missing asset on every call.
  if (!Velk::Res::AssetSystem::CheckAssetExist(slot.path)) return nullptr;
  // A load that gave no material is tried again; the reference it left goes first, so that the
  // material's loader can still expire.
  if (slot.reference) slot.reference->Release();
  Velk::Res::AssetOperationHandle* handle = nullptr;
  slot.reference = resources->LoadSync(slot.path, handle);
  velk::Object* loaded = handle ? handle->AssetObject() : nullptr;
  // A missing asset leaves the slot empty, so that the next call tries again.
  if (!loaded) return nullptr;
  // An asset of another type leaves the slot empty, so the caller gets null and the next call
  // loads again.
  slot.material = dynamic_cast<Material*>(loaded);
  if (!slot.material) velk::LogError("Built-in UI material {} is not a material", slot.path);
  return slot.material.Get();
}

// The shell lets go of the shared materials at its end and on a content update through a hook of
// its own folder, below this one.
[[maybe_unused]] const bool kShellHooksInstalled = [] {
  WorldHooks().unloadBuiltinUiMaterials = [] { UBuiltinMaterial::UnLoadBuiltinMaterials(); };
  return true;
}();

}  // namespace

velk::Material* UBuiltinMaterial::defaultBuiltinGraphicMaterial() { return LoadBuiltin(0); }
velk::Material* UBuiltinMaterial::defaultBuiltinETC1GraphicMaterial() { return LoadBuiltin(1); }
velk::Material* UBuiltinMaterial::animBuiltinGraphicMaterial() { return LoadBuiltin(2); }

// The weak `material` is left alone: while something else keeps it alive, the getters go on
// returning it and load nothing.
void UBuiltinMaterial::UnLoadBuiltinMaterials() {
  for (int i = 0; i < 3; ++i) {
    BuiltinSlot& slot = Slot(i);
    if (slot.reference) slot.reference->Release();
    slot.reference = nullptr;
  }
}

uint8_t WriteGrayMark(velk::VertexHelper& mesh, uint8_t gray) {
  if (gray == 0) return 0;
  const velk::Vector2 mark = gray == 1 ? GameDefine::UIGrayUV1 : velk::Vector2{};
  for (velk::UIVertex& vertex : mesh.Vertices())
    vertex.uv1 = {mark.x, mark.y, 0.0f, 0.0f};
  // 1 stays 1 and 2 becomes 0, so grey is written on every rebuild, while its removal writes zeros
  // once and later meshes are left alone.
  return gray & 1;
}

UImage::~UImage() = default;

void UImage::SetSpriteName(const std::string& name) {
  if (name == m_SpriteName) return;
  m_SpriteName = name;
  RefreshSprite();
}

// Only stores the atlas; the shown sprite stays until `RefreshSprite` sees a different name or
// `OnAtlasLoaded` forces a lookup.
void UImage::SetSpriteAtlas(velk::SpriteAtlas* atlas) {
  if (atlas == m_SpriteAtlas.Get()) return;
  m_SpriteAtlas = Ref<velk::SpriteAtlas>(atlas);
  SetMaterialDirty();
}

velk::SpriteAtlas* UImage::GetSpriteAtlas() const { return m_SpriteAtlas.Get(); }

// `cloneSprite` marks the shown sprite as one handed out by `GetAtlasSprite`, which this image
// must destroy itself. With the flag down nothing is touched, so a second call does nothing.
void UImage::DropClonedSprite() {
  if (!cloneSprite) return;
  cloneSprite = false;
  if (velk::Sprite* shown = GetSprite()) {
    shown->Destroy();
    SetSprite(nullptr);
  }
}

void UImage::RefreshSprite() {
  if (_lastSpriteName == m_SpriteName) return;
  // Comes before the lookup, because `GetAtlasSprite` raises `cloneSprite` for the new sprite;
  // done after it, this would clear the flag and the new sprite would not be destroyed later.
  DropClonedSprite();
  if (m_SpriteAtlas) {
    Ref<velk::Sprite> sprite = GetAtlasSprite(m_SpriteAtlas.Get(), m_SpriteName);
    SetSprite(sprite.Get());
  } else {
    SetSprite(nullptr);
  }
  // Remembered even when the lookup failed, so a missing sprite is not searched for and logged
  // again on each refresh.
  _lastSpriteName = m_SpriteName;
}

velk::Ref<velk::Sprite> UImage::GetAtlasSprite(velk::SpriteAtlas* atlas, const std::string& name) {
  if (name.empty() || !atlas) return nullptr;
  Ref<velk::Sprite> sprite = atlas->GetSprite(name);
  if (!sprite) {
    velk::LogError("Sprite atlas has no sprite named {}", name);
    return nullptr;
  }
  cloneSprite = true;
  return sprite;
}

void UImage::SetAtlas(const std::string& altasPath) {
  if (!_imageReference) {
    _imageReference = velk::MakeRef<Velk::Res::AssetReference>(
        Velk::Res::AssetReference::Completion(this, &UImage::OnAtlasLoaded));
  } else {
    // The one reference serves every load, so the previous atlas is released before the path
    // changes.
    _imageReference->Release();
  }
  _imageReference->SetResourcesPath(altasPath);
  _imageReference->LoadAssetAsync();
}

void UImage::OnAtlasLoaded(Velk::Res::AssetOperationHandle* handle) {
  if (!handle || !handle->IsDone()) return;
  SetSpriteAtlas(dynamic_cast<velk::SpriteAtlas*>(handle->AssetObject()));
  // With an unchanged name `RefreshSprite` would return early and never look it up in the new
  // atlas.
  _lastSpriteName.clear();
  RefreshSprite();
}

void UImage::SetGray(bool gray) {
  _gray = gray ? 1 : 2;
  SetVerticesDirty();
}

void UImage::SetNativeSize() {
  velk::Image::SetNativeSize();
  velk::Sprite* sprite = GetActiveSprite();
  velk::SceneObject* object = GetSceneObject();
  if (!sprite || !object) return;
  const float ppu = GetPixelsPerUnit();
  const velk::Rect rect = sprite->GetRect();
  // The size is divided by the pixels per unit: a 200 by 100 sprite at 2 reports 100 by 50.
  for (INativeSize* sized : object->GetComponents<INativeSize>())
    sized->SetNativeSize(rect.width / ppu, rect.height / ppu);
}

velk::Material* UImage::GetMaterial() const {
  if (_material) return _material.Get();
  // Sprites here carry their alpha in the texture itself, so the alpha-split material of
  // separate-alpha textures is never the default. Content without the built-in UI material
  // draws with the toolkit's own UI material, which greys the same way.
  if (velk::Material* builtin = UBuiltinMaterial::defaultBuiltinGraphicMaterial()) return builtin;
  return velk::Image::GetMaterial();
}

void UImage::OnCreate() {
  velk::Image::OnCreate();
  RefreshSprite();
}

void UImage::OnDestroy() {
  velk::Image::OnDestroy();
  DropClonedSprite();
  if (_imageReference) _imageReference->Release();
  _imageReference = nullptr;
}

void UImage::OnPopulateMesh(velk::VertexHelper& mesh) {
  if (!GetActiveSprite()) {
    // `_gray` is left as it is, so a pending removal of grey waits for the next mesh that has a
    // sprite.
    mesh.Clear();
    return;
  }
  velk::Image::OnPopulateMesh(mesh);
  _gray = WriteGrayMark(mesh, _gray);
}

void USkewImage::SetOffset(velk::Vector3& field, velk::Vector3 offset) {
  field = offset;
  SetLayoutDirty();
  SetVerticesDirty();
  SetMaterialDirty();
}

void USkewImage::SetOffsetLeftButtom(velk::Vector3 offset) { SetOffset(offsetLeftButtom, offset); }
void USkewImage::SetOffsetRightButtom(velk::Vector3 offset) {
  SetOffset(offsetRightButtom, offset);
}
void USkewImage::SetOffsetLeftTop(velk::Vector3 offset) { SetOffset(offsetLeftTop, offset); }
void USkewImage::SetOffsetRightTop(velk::Vector3 offset) { SetOffset(offsetRightTop, offset); }

void USkewImage::OnPopulateMesh(velk::VertexHelper& mesh) {
  UImage::OnPopulateMesh(mesh);
  std::vector<velk::UIVertex>& vertices = mesh.Vertices();
  for (size_t i = 0; i < vertices.size(); ++i) {
    // Goes by vertex order: 0 is left bottom, 1 left top, 2 right top, 3 right bottom. The base
    // mesh must be built first, since it supplies the corners to move.
    const velk::Vector3 offset = i == 0   ? offsetLeftButtom
                                 : i == 1 ? offsetLeftTop
                                 : i == 2 ? offsetRightTop
                                          : offsetRightButtom;
    vertices[i].position = vertices[i].position + offset;
  }
}

}  // namespace Velk::UI
