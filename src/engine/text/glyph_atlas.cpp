/*
 * Renders glyphs as distance fields into one CPU-side page and sends that page to a texture when
 * it has changed. `Glyph` looks in the map first and calls `Render` for a new glyph, which packs
 * it, copies its pixels and marks the page dirty; `GetTexture` then uploads. When the page is
 * full, `Clear` voids all coordinates handed out so far and raises the generation.
 */
#include "engine/text/glyph_atlas.h"

#include <ft2build.h>
#include FT_MODULE_H

#include <algorithm>
#include <cstring>

#include "engine/base/log.h"
#include "engine/gfx/texture.h"
#include "engine/text/font_face.h"

namespace velk {

namespace {

constexpr int kSolidSize = 4;

}  // namespace

GlyphAtlas& GlyphAtlas::Get() {
  static GlyphAtlas atlas;
  return atlas;
}

GlyphAtlas::GlyphAtlas() {
  if (FT_Library library = FreeTypeLibrary()) {
    FT_Int spread = kSpread;
    // Set before any glyph is rendered. The "bsdf" renderer makes fields from bitmaps, "sdf" from
    // outlines. A spread of 4 pixels at 32 per em adds a margin of 0.125 em on each side.
    FT_Property_Set(library, "sdf", "spread", &spread);
    FT_Property_Set(library, "bsdf", "spread", &spread);
  }
  Clear();
}

void GlyphAtlas::Clear() {
  _pixels.assign(size_t(kPageSize) * kPageSize, 0);
  _glyphs.clear();
  _packer.Clear();
  ++_generation;
  _dirty = true;
  int x = 0;
  int y = 0;
  // The page is empty here, so the block always fits.
  _packer.Place(kSolidSize, kSolidSize, x, y);
  for (int row = 0; row < kSolidSize; ++row) {
    std::memset(&_pixels[size_t(y + row) * kPageSize + x], 255, kSolidSize);
  }
  // The middle of the 4 by 4 block, two texels from each edge, so blending with neighbouring
  // texels still reads 255.
  _solidUV = {(x + kSolidSize * 0.5f) / kPageSize, (y + kSolidSize * 0.5f) / kPageSize};
}

const AtlasGlyph& GlyphAtlas::Glyph(Font& font, uint32_t glyphIndex) {
  // The serial fills the upper 32 bits and the glyph the lower. Serials are not reused, unlike the
  // address of a freed font.
  const uint64_t key = (uint64_t(font.GetFace().serial) << 32) | glyphIndex;
  if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;
  // `Render` may clear the map, but it finishes before `emplace` begins, so the glyph lands in the
  // new page's map. Empty results are stored too and not tried again. The reference holds until
  // the next `Clear`.
  return _glyphs.emplace(key, Render(font, glyphIndex)).first->second;
}

AtlasGlyph GlyphAtlas::Render(Font& font, uint32_t glyphIndex) {
  AtlasGlyph glyph;
  FT_Face face = font.GetFace().ft;
  if (!face) return glyph;
  FT_Set_Pixel_Sizes(face, 0, kRenderSize);
  // Without hinting the shape keeps its true proportions at any drawn size; embedded bitmaps are
  // refused because the field needs an outline.
  if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    LogWarning("Font {} has no usable glyph {}", font.GetName(), glyphIndex);
    return glyph;
  }
  FT_GlyphSlot slot = face->glyph;
  // A space has no outline points and stays empty.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return glyph;
  // The bitmap renderer first, then the distance field from it: direct outline fields break on
  // overlapping contours, which many fonts have.
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 ||
      FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) != 0) {
    LogWarning("Font {} could not render glyph {}", font.GetName(), glyphIndex);
    return glyph;
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  const int width = static_cast<int>(bitmap.width);
  const int height = static_cast<int>(bitmap.rows);
  if (width == 0 || height == 0) return glyph;
  int x = 0;
  int y = 0;
  if (!_packer.Place(width, height, x, y)) {
    // A full page starts over; labels see the new generation and fetch their glyphs again.
    LogInfo("The glyph atlas is full ({} glyphs); it starts afresh", _glyphs.size());
    Clear();
    // Fails on a cleared page only for a glyph too large for it.
    if (!_packer.Place(width, height, x, y)) return glyph;
  }
  // FreeType's rows run top down; the texture's bottom up.
  for (int row = 0; row < height; ++row) {
    const uint8_t* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
    // Row 0 of a bitmap 10 rows high goes to row `y + 9`.
    uint8_t* target = &_pixels[size_t(y + height - 1 - row) * kPageSize + x];
    std::memcpy(target, source, width);
  }
  _dirty = true;
  const float em = static_cast<float>(kRenderSize);
  glyph.empty = false;
  glyph.uvMin = {float(x) / kPageSize, float(y) / kPageSize};
  glyph.uvMax = {float(x + width) / kPageSize, float(y + height) / kPageSize};
  // `bitmap_top` is the height of the top row above the baseline: 28 with a height of 36 puts the
  // bottom at -8 pixels, or -0.25 em.
  glyph.offset = {float(slot->bitmap_left) / em, float(slot->bitmap_top - height) / em};
  glyph.size = {float(width) / em, float(height) / em};
  return glyph;
}

// The pixels stay in memory, so a lost texture is refilled without rendering glyphs again. Glyphs
// added after this call show only after the next one.
Texture* GlyphAtlas::GetTexture() {
  if (!_texture || !_texture->IsAlive()) {
    _texture = MakeRef<Texture2D>(kPageSize, kPageSize, TextureFormat::R8);
    _texture->SetName("glyph atlas");
    _texture->SetWrapMode(TextureWrapMode::Clamp);
    _dirty = true;
  }
  if (_dirty) {
    _texture->LoadRawData(_pixels);
    _texture->Apply();
    _dirty = false;
  }
  return _texture.Get();
}

}  // namespace velk
