// The distance-field glyphs of every font in one texture, shared by all labels so that text of
// any font batches into one draw. Glyphs are rendered on first use; when the page is full it
// starts afresh and bumps its generation, and labels made under an older one rebuild.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/text/shelf_packer.h"

namespace velk {

class Font;
class Texture;
class Texture2D;

/// Where a glyph lies in the atlas and how it sits on the pen, in em units of its font; the box
/// includes the distance field's margin.
struct AtlasGlyph {
  Vector2 uvMin;
  Vector2 uvMax;
  /// Bottom left of the box relative to the pen on the baseline, and its size.
  Vector2 offset;
  Vector2 size;
  bool empty = true;
};

class GlyphAtlas {
 public:
  /// Pixels per em at which glyphs are rendered, and the field's reach beyond the outline.
  static constexpr int kRenderSize = 32;
  static constexpr int kSpread = 4;
  static constexpr int kPageSize = 2048;

  static GlyphAtlas& Get();

  /// The glyph, rendered now if it is new. Glyphs that cannot be rendered come back empty.
  const AtlasGlyph& Glyph(Font& font, uint32_t glyphIndex);
  /// Texture coordinates of a texel block deep inside every shape (underlines, strikes).
  Vector2 SolidUV() const { return _solidUV; }
  /// The texture; its pixels are sent to the GPU when glyphs were added.
  Texture* GetTexture();
  /// Rises each time the page is cleared; glyph coordinates of an older generation are void.
  uint32_t Generation() const { return _generation; }
  size_t GlyphCount() const { return _glyphs.size(); }
  /// Starts an empty page (also when the current one is full).
  void Clear();

 private:
  GlyphAtlas();
  AtlasGlyph Render(Font& font, uint32_t glyphIndex);

  Ref<Texture2D> _texture;
  std::vector<uint8_t> _pixels;
  std::unordered_map<uint64_t, AtlasGlyph> _glyphs;
  ShelfPacker _packer{kPageSize};
  bool _dirty = true;
  uint32_t _generation = 1;
  Vector2 _solidUV;
};

}  // namespace velk
