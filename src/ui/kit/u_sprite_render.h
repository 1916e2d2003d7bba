// Shows one sprite of an atlas on a sprite renderer in the scene (not on a canvas), chosen by
// atlas path and sprite name from the scripts, with the UI sprite material. A component of the
// object it draws on; it holds at most one atlas and one material reference and releases both
// when it is destroyed.
#pragma once

#include <string>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class SpriteAtlas;
class SpriteRenderer;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class VELK_REFLECT USpriteRender : public velk::Component {
 public:
  static constexpr const char* kMaterialPath = "uiv3/material/m_ui_spriterenderer";
  static constexpr const char* kMissingSprite = "当前设置的图片不存在 ";

  ~USpriteRender() override;

  /// Loads the atlas at `atlas`; the same path again does nothing.
  void SetAtlas(const std::string& atlas);
  void SetSprite(const std::string& spriteName);

  VELK_NATIVE velk::SpriteRenderer* Renderer() const { return _renderer.Get(); }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void OnAtlasLoaded(velk::Object* loaded);
  void ClearImg();
  void Refresh();

  velk::Weak<velk::SpriteAtlas> spriteAtlas;
  velk::Ref<Velk::Res::AssetReference> _imageReference;
  velk::Ref<Velk::Res::AssetReference> _matReference;
  bool _isDestroyed = false;
  velk::Weak<velk::SpriteRenderer> _renderer;
  std::string _spriteName;
  std::string _atlasName;
};
