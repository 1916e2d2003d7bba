/*
 * Shows a named sprite from an atlas, using a material loaded at creation. `SetAtlas` and
 * `SetSprite` may come in either order: both store their part, and `Refresh` draws once the atlas,
 * the name and the renderer are all present. The component holds references to the material and
 * the atlas and releases them on replacement and in `OnDestroy`.
 */
#include "ui/kit/u_sprite_render.h"

#include "assets/facade/res_manager.h"
#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "engine/gfx/material.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/sprite_atlas.h"

USpriteRender::~USpriteRender() = default;

void USpriteRender::OnCreate() {
  velk::SceneObject* object = GetSceneObject();
  _renderer = object->GetComponent<velk::SpriteRenderer>();
  if (!_renderer) _renderer = object->AddComponent<velk::SpriteRenderer>();
  if (_matReference) _matReference->Release();
  _matReference = nullptr;
  ResManager* resources = ResManager::TryInstance();
  if (!resources) return;
  Velk::Res::AssetOperationHandle* handle = nullptr;
  // The reference is kept even when the loaded asset is no material, so `OnDestroy` still releases
  // it; the renderer then keeps the material it had.
  _matReference = resources->LoadSync(kMaterialPath, handle, false, false);
  auto* material = handle ? dynamic_cast<velk::Material*>(handle->AssetObject()) : nullptr;
  if (material && _renderer) _renderer->SetSharedMaterial(material);
}

void USpriteRender::SetAtlas(const std::string& atlas) {
  // Asking for the current name again neither releases nor reloads the atlas.
  if (atlas == _atlasName) return;
  _atlasName = atlas;
  ClearImg();
  ResManager* resources = ResManager::TryInstance();
  if (!resources) {
    Logger::LogError("Sprite render " + GetName() + ": no resource manager to load " + atlas);
    return;
  }
  _imageReference = resources->AsyncLoadAsset(
      atlas, ResManager::LoadCallback(this, &USpriteRender::OnAtlasLoaded));
}

void USpriteRender::OnAtlasLoaded(velk::Object* loaded) {
  // The load is asynchronous and can finish after `OnDestroy`; its result is then ignored.
  if (_isDestroyed) return;
  auto* atlas = dynamic_cast<velk::SpriteAtlas*>(loaded);
  if (!atlas) return;
  spriteAtlas = atlas;
  Refresh();
}

void USpriteRender::SetSprite(const std::string& spriteName) {
  if (spriteName == _spriteName) return;
  _spriteName = spriteName;
  Refresh();
}

void USpriteRender::Refresh() {
  velk::SpriteAtlas* atlas = spriteAtlas.Get();
  velk::SpriteRenderer* renderer = _renderer.Get();
  // Not an error: the atlas may still be loading or the name not yet set, and the setter or
  // callback that supplies the rest calls this again.
  if (!atlas || !renderer || _spriteName.empty()) return;
  velk::Ref<velk::Sprite> sprite = atlas->GetSprite(_spriteName);
  // A name the atlas lacks is logged, and the renderer keeps showing the previous sprite.
  if (!sprite) {
    Logger::LogError(std::string(kMissingSprite) + _spriteName);
    return;
  }
  renderer->SetSprite(sprite.Get());
}

void USpriteRender::ClearImg() {
  if (_imageReference) _imageReference->Release();
  _imageReference = nullptr;
}

void USpriteRender::OnDestroy() {
  // Set before the releases, so a load callback arriving from here on does nothing.
  _isDestroyed = true;
  if (_matReference) _matReference->Release();
  _matReference = nullptr;
  ClearImg();
}
