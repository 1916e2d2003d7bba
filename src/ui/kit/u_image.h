// The kit's image controls. `UImage` shows a sprite picked by name from a sprite atlas and can be
// drawn grey; `USkewImage` moves the corners of its mesh. Both are components of the panel that
// holds them. `UBuiltinMaterial` keeps the shared UI materials loaded from content.
#pragma once

#include <string>

#include "assets/system/asset_reference.h"
#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite_atlas.h"

namespace velk {
class Material;
class VertexHelper;
}  // namespace velk

namespace Velk::UI {

/// The UI materials that every image shares, loaded from content on first use.
class VELK_REFLECT UBuiltinMaterial {
 public:
  static constexpr const char* kDefaultPath = "UIV3/Material/BuiltIn/UIDefault";
  static constexpr const char* kEtc1DefaultPath = "UIV3/Material/BuiltIn/UIDefaultETC1";
  static constexpr const char* kAnimPath = "UIV3/Material/UIImageAnim";

  VELK_PROPERTY static velk::Material* defaultBuiltinGraphicMaterial();
  VELK_PROPERTY static velk::Material* defaultBuiltinETC1GraphicMaterial();
  VELK_PROPERTY static velk::Material* animBuiltinGraphicMaterial();
  /// Lets go of the three materials; a getter loads again once its material is destroyed.
  static void UnLoadBuiltinMaterials();
};

/// Marks every vertex's second texture coordinate for the grey look of the UI material.
/// `gray` is 0 (untouched), 1 (grey) or 2 (grey to be removed once); returns the state after.
uint8_t WriteGrayMark(velk::VertexHelper& mesh, uint8_t gray);

/// Implemented by components that size themselves from the sprite or texture of the image beside
/// them when that image takes its native size.
class INativeSize {
 public:
  virtual void SetNativeSize(float width, float height) = 0;

 protected:
  ~INativeSize() = default;
};

class VELK_REFLECT UImage : public velk::Image {
 public:
  ~UImage() override;

  VELK_PROPERTY VELK_NAME("spriteName") const std::string& GetSpriteName() const {
    return m_SpriteName;
  }
  VELK_PROPERTY VELK_NAME("spriteName") void SetSpriteName(const std::string& name);
  VELK_PROPERTY VELK_NAME("spriteAtlas") velk::SpriteAtlas* GetSpriteAtlas() const;
  VELK_PROPERTY VELK_NAME("spriteAtlas") void SetSpriteAtlas(velk::SpriteAtlas* atlas);

  /// Looks the current name up again unless it is the name the shown sprite came from.
  void RefreshSprite();
  /// A new sprite of the atlas (the image destroys it when it moves on), or null for no name.
  velk::Ref<velk::Sprite> GetAtlasSprite(velk::SpriteAtlas* atlas, const std::string& name);
  /// Loads an atlas by resource path; the current name is looked up in it when it arrives.
  void SetAtlas(const std::string& altasPath);
  void SetGray(bool gray);
  /// The toolkit's native size, then every `INativeSize` on the object gets the sprite's size.
  void SetNativeSize() override;

  VELK_PROPERTY VELK_NAME("material") velk::Material* GetMaterial() const override;
  VELK_PROPERTY VELK_NAME("material") void SetMaterial(velk::Material* material) override {
    velk::Image::SetMaterial(material);
  }
  VELK_PROPERTY VELK_NAME("color") velk::Color GetColor() const { return velk::Image::GetColor(); }
  VELK_PROPERTY VELK_NAME("color") void SetColor(velk::Color color) override {
    velk::Image::SetColor(color);
  }

  VELK_NATIVE uint8_t GrayState() const { return _gray; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnPopulateMesh(velk::VertexHelper& mesh) override;

  VELK_FIELD std::string m_SpriteName;
  VELK_FIELD velk::Ref<velk::SpriteAtlas> m_SpriteAtlas;

 private:
  void DropClonedSprite();
  void OnAtlasLoaded(Velk::Res::AssetOperationHandle* handle);

  std::string _lastSpriteName;
  bool cloneSprite = false;
  velk::Ref<Velk::Res::AssetReference> _imageReference;
  uint8_t _gray = 0;
};

/// An image whose four corners are moved by offsets, for leaning or tapered shapes.
class VELK_REFLECT USkewImage : public UImage {
 public:
  VELK_PROPERTY velk::Vector3 GetOffsetLeftButtom() const { return offsetLeftButtom; }
  VELK_PROPERTY void SetOffsetLeftButtom(velk::Vector3 offset);
  VELK_PROPERTY velk::Vector3 GetOffsetRightButtom() const { return offsetRightButtom; }
  VELK_PROPERTY void SetOffsetRightButtom(velk::Vector3 offset);
  VELK_PROPERTY velk::Vector3 GetOffsetLeftTop() const { return offsetLeftTop; }
  VELK_PROPERTY void SetOffsetLeftTop(velk::Vector3 offset);
  VELK_PROPERTY velk::Vector3 GetOffsetRightTop() const { return offsetRightTop; }
  VELK_PROPERTY void SetOffsetRightTop(velk::Vector3 offset);

 protected:
  void OnPopulateMesh(velk::VertexHelper& mesh) override;

  VELK_FIELD velk::Vector3 offsetLeftButtom;
  VELK_FIELD velk::Vector3 offsetRightButtom;
  VELK_FIELD velk::Vector3 offsetLeftTop;
  VELK_FIELD velk::Vector3 offsetRightTop;

 private:
  void SetOffset(velk::Vector3& field, velk::Vector3 offset);
};

}  // namespace Velk::UI
