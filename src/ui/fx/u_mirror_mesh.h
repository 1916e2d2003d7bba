// Draws half (or a quarter) of a symmetric picture as the whole: when the graphic on the same
// object rebuilds its mesh, the source is squeezed into the left half, the bottom half or the
// bottom-left quarter of the rectangle and mirrored copies fill the rest. A tiled image flips the
// texture coordinates of every other tile instead. Filled images are not supported. A component
// of the UI element, set in the editor or by `ApplyGraphicMirrorStyle`.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/rect.h"
#include "engine/reflect/macros.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/vertex_helper.h"

namespace velk {
class Image;
class RectTransform;
class SceneObject;
}  // namespace velk

namespace Velk::UI::Effects {

class VELK_REFLECT UMirrorMesh : public velk::BaseMeshEffect {
 public:
  enum class VELK_REFLECT MirrorType : int32_t { Horizontal = 0, Vertical = 1, Quarter = 2 };

  VELK_NATIVE static constexpr const char* kFilledError =
      "不支持Filled 类型的为镜像，遇到请还原下原图 ";

  VELK_PROPERTY MirrorType GetMirrorType() const { return m_MirrorType; }
  VELK_PROPERTY void SetMirrorType(MirrorType type);
  VELK_PROPERTY bool GetIsReversed() const { return m_IsReversed; }
  VELK_PROPERTY void SetIsReversed(bool reversed);
  velk::RectTransform* GetRectTransform();

  /// Sizes the rectangle so that the drawn part keeps the texture's size.
  void SetNativeSize(float textureWidth, float textureHeight);
  VELK_NATIVE void ModifyMesh(velk::VertexHelper& vh) override;

  /// 0 removes the component, 1 to 3 add it as horizontal, vertical or quarter.
  static void ApplyGraphicMirrorStyle(int32_t style, velk::SceneObject* target);

  /// The sprite's borders (left, bottom, right, top) in rectangle units, shrunk to fit it.
  VELK_NATIVE static velk::Vector4 GetAdjustedBorders(velk::Vector4 border, const velk::Rect& rect);
  /// Drops the triangles with two coinciding corners: each is overwritten by the last live one.
  VELK_NATIVE static void SliceExcludeVerts(std::vector<velk::UIVertex>& verts);

 private:
  using Verts = std::vector<velk::UIVertex>;

  void DrawSimple(Verts& verts, const velk::Rect& rect) const;
  void DrawSliced(Verts& verts, const velk::Rect& rect, const velk::Image& image) const;
  void DrawTiled(Verts& verts, const velk::Rect& rect, const velk::Image& image) const;
  void SimpleScale(Verts& verts, const velk::Rect& rect, size_t count) const;
  void SlicedScale(Verts& verts, const velk::Rect& rect, velk::Vector4 border) const;
  void Mirror(Verts& verts, const velk::Rect& rect, size_t count) const;
  void MirrorVerts(Verts& verts, const velk::Rect& rect, size_t count, bool horizontal,
                   bool canReverse) const;

  VELK_FIELD MirrorType m_MirrorType = MirrorType::Horizontal;
  VELK_FIELD bool m_IsReversed = false;
  velk::Weak<velk::RectTransform> m_RectTransform;
};

}  // namespace Velk::UI::Effects
