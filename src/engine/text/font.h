// A font face read from an OpenType or TrueType file, with the fonts that stand in for the
// characters it lacks. Labels share fonts; the glyph atlas keeps their distance-field glyphs.
// Fonts that name no folder are looked for among the system's fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {

/// Metrics of a face in em units (1 is the font size).
struct VELK_REFLECT FontMetrics {
  VELK_FIELD float ascender = 0.8f;
  /// Negative: below the baseline.
  VELK_FIELD float descender = -0.2f;
  /// Baseline to baseline.
  VELK_FIELD float lineHeight = 1.2f;
  VELK_FIELD float underlinePosition = -0.1f;
  VELK_FIELD float underlineThickness = 0.05f;
};

class FontAsset;

class VELK_REFLECT Font : public Object {
 public:
  ~Font() override;

  /// The face of a font asset, opened on first use and the same object while the asset lives;
  /// null for a null asset or bytes that are no font (the reason logged).
  static Font* ForAsset(FontAsset* asset);

  /// A face from a file; `faceIndex` picks one face of a collection. Null, with the reason
  /// logged, when the file is missing or is not a font.
  static Ref<Font> FromFile(const std::string& path, int faceIndex = 0);
  /// A face from bytes in memory (a font asset); the bytes are copied.
  VELK_NATIVE static Ref<Font> FromBytes(std::span<const uint8_t> bytes, std::string name,
                                         int faceIndex = 0);
  /// A font by file name without extension ("DejaVuSans", "NotoSansCJK-Regular:SC") from the
  /// system's font folders; after a colon, the first face of a collection whose family name
  /// contains that text. The same object while it is held. Null when it is not found.
  static Ref<Font> Find(std::string_view name);
  /// The default font (DejaVu Sans) with Chinese and Thai fallbacks; null when no font is
  /// installed at all.
  static Font* Default();

  const std::string& GetName() const { return _name; }
  const std::string& GetFamilyName() const { return _family; }
  const FontMetrics& Metrics() const { return _metrics; }

  /// Fonts tried in order for characters this one lacks.
  void AddFallback(Font* font);
  void ClearFallbacks() { _fallbacks.clear(); }
  VELK_NATIVE const std::vector<Ref<Font>>& Fallbacks() const { return _fallbacks; }

  /// The face's glyph for a code point; 0 when it has none.
  VELK_NATIVE uint32_t GlyphIndex(char32_t codePoint) const;
  VELK_NATIVE bool HasCharacter(char32_t codePoint) const { return GlyphIndex(codePoint) != 0; }
  /// This font or the first fallback (depth first) that has the character; this font when none
  /// has it, so that its missing-glyph box shows.
  VELK_NATIVE Font* FontFor(char32_t codePoint);

  /// The face's wrappers, for the shaper and the atlas of this folder.
  struct Face;
  VELK_NATIVE Face& GetFace() const { return *_face; }

 private:
  Font() = default;
  static Ref<Font> Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string name,
                        int faceIndex);
  bool FindInFallbacks(char32_t codePoint, Font*& found, int depth);

  std::unique_ptr<Face> _face;
  std::string _name;
  std::string _family;
  FontMetrics _metrics;
  std::vector<Ref<Font>> _fallbacks;
};

}  // namespace velk
