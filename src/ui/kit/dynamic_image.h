// A raw image that shows its picture from the dynamic atlas: the texture of its default sprite, or
// a texture loaded by path, copied into an atlas page and drawn from the placed region, inset by
// one texel. Draws that region as a simple quad, a nine-slice grid (with the default sprite's
// borders) or a filled bar. A component of the panel that holds it; driven by the scripts.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/reflect/macros.h"
#include "engine/ui/image.h"
#include "ui/kit/dynamic_atlas.h"

namespace velk {
class Sprite;
class Texture;
class VertexHelper;
}  // namespace velk

namespace GFrame {

class VELK_REFLECT DynamicImage : public velk::RawImage {
 public:
  enum class VELK_REFLECT Type : int32_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class VELK_REFLECT FillMethod : int32_t { Horizontal = 0, Vertical = 1 };
  enum class VELK_REFLECT OriginHorizontal : int32_t { Left = 0, Right = 1 };
  enum class VELK_REFLECT OriginVertical : int32_t { Bottom = 0, Top = 1 };

  /// Shows the texture at a resource path.
  void SetImage(const std::string& path);
  /// Puts the default sprite's texture into the atlas.
  void SetImage();
  /// Gives back this image's use of its atlas entry.
  void RemoveImage(bool clearRange);
  /// The atlas's answer.
  void OnGetImageCallBack(velk::Texture* tex, velk::Rect rect, std::string name);
  /// Chooses the atlas once.
  VELK_NATIVE void SetGroup(DynamicAtlasGroup group);
  /// Lets go of an atlas that is being dropped: the image shows nothing until it is set again.
  VELK_NATIVE static void OnAtlasDropped(DynamicAtlas* atlas);

  VELK_PROPERTY Type type() const { return m_Type; }
  VELK_PROPERTY void type(Type value);
  VELK_PROPERTY float fillAmount() const { return m_FillAmount; }
  VELK_PROPERTY void fillAmount(float value);
  VELK_PROPERTY FillMethod fillMethod() const { return m_FillMethod; }
  VELK_PROPERTY void fillMethod(FillMethod value);
  VELK_PROPERTY int32_t fillOrigin() const { return m_FillOrigin; }
  VELK_PROPERTY void fillOrigin(int32_t value);
  VELK_PROPERTY velk::Delegate<void()> action() const { return _action; }
  VELK_PROPERTY void action(velk::Delegate<void()> value) { _action = std::move(value); }
  VELK_PROPERTY bool hasBorder() const;
  VELK_NATIVE DynamicAtlas* Atlas() const { return m_Atlas.Get(); }

  VELK_FIELD DynamicAtlasGroup atlasGroup = DynamicAtlasGroup::Size_1024;
  VELK_FIELD velk::Ref<velk::Sprite> defaultSprite;
  VELK_FIELD velk::Color defaultColor{1.0f, 1.0f, 1.0f, 1.0f};
  VELK_FIELD std::string texName;
  VELK_FIELD bool m_FillCenter = true;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnPopulateMesh(velk::VertexHelper& mesh) override;

 private:
  void OnPreDoImage();
  void SetAlphaSign(bool visible);
  void SimpleQuad(velk::VertexHelper& mesh) const;
  void SlicedGrid(velk::VertexHelper& mesh) const;
  void FilledQuad(velk::VertexHelper& mesh) const;
  /// The default sprite's outer UV (x0, y0, x1, y1), all zero without one.
  velk::Vector4 OuterUV() const;
  velk::Vector4 InnerUV() const;
  velk::Vector4 AdjustedBorder(velk::Vector4 border, velk::Rect rect) const;

  int32_t m_Group = 0;
  velk::Weak<DynamicAtlas> m_Atlas;
  velk::Delegate<void()> _action;
  Type m_Type = Type::Simple;
  float m_FillAmount = 1.0f;
  FillMethod m_FillMethod = FillMethod::Vertical;
  int32_t m_FillOrigin = 0;
};

}  // namespace GFrame
