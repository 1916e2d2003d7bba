// The UI's text: a graphic that lays out its string (rich tags, fallback fonts, wrapping,
// auto-size) and draws the distance-field glyphs of the shared atlas, so labels of every font
// batch together. It reports its preferred size to layouts, finds the link under a point and
// offers hooks for labels that build their glyph quads or material otherwise. Owned by its scene
// object.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "engine/text/rich_text.h"
#include "engine/text/text_layout.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace velk {

class Font;

/// Colours of a label's four corners, laid over each glyph.
struct VELK_REFLECT VertexGradient {
  VELK_FIELD Color topLeft{1.0f, 1.0f, 1.0f, 1.0f};
  VELK_FIELD Color topRight{1.0f, 1.0f, 1.0f, 1.0f};
  VELK_FIELD Color bottomLeft{1.0f, 1.0f, 1.0f, 1.0f};
  VELK_FIELD Color bottomRight{1.0f, 1.0f, 1.0f, 1.0f};
};

class VELK_REFLECT TextLabel : public MaskableGraphic, public LayoutElementSource {
 public:
  TextLabel();
  ~TextLabel() override;

  const std::string& GetText() const { return _text; }
  /// Replaces the string; an equal string changes nothing.
  virtual void SetText(std::string_view text);

  /// The set font, or the default font with its fallbacks.
  Font* GetFont() const;
  virtual void SetFont(Font* font);
  float GetFontSize() const { return _fontSize; }
  virtual void SetFontSize(float size);
  TextHorizontalAlignment GetAlignment() const { return _alignment; }
  void SetAlignment(TextHorizontalAlignment alignment);
  TextVerticalAlignment GetVerticalAlignment() const { return _verticalAlignment; }
  void SetVerticalAlignment(TextVerticalAlignment alignment);
  bool GetWordWrapping() const { return _wordWrap; }
  void SetWordWrapping(bool wrap);
  TextOverflow GetOverflow() const { return _overflow; }
  void SetOverflow(TextOverflow overflow);
  bool GetRichText() const { return _richText; }
  void SetRichText(bool rich);
  /// Colour tags are ignored while set (grey labels).
  bool GetOverrideColorTags() const { return _overrideColorTags; }
  void SetOverrideColorTags(bool override);
  /// Extra space between lines, in hundredths of the font size.
  float GetLineSpacing() const { return _lineSpacing; }
  void SetLineSpacing(float spacing);
  float GetCharacterSpacing() const { return _characterSpacing; }
  void SetCharacterSpacing(float spacing);
  /// Left, top, right, bottom.
  Vector4 GetMargins() const { return _margins; }
  void SetMargins(Vector4 margins);
  /// The size is chosen between the minimum and maximum so that the text fits.
  bool GetAutoSize() const { return _autoSize; }
  void SetAutoSize(bool autoSize);
  float GetFontSizeMin() const { return _fontSizeMin; }
  void SetFontSizeMin(float size);
  float GetFontSizeMax() const { return _fontSizeMax; }
  void SetFontSizeMax(float size);
  bool GetEnableVertexGradient() const { return _enableVertexGradient; }
  void SetEnableVertexGradient(bool enable);
  VertexGradient GetColorGradient() const { return _colorGradient; }
  void SetColorGradient(const VertexGradient& gradient);
  /// Thai lines break between the words of the application's dictionary.
  bool GetThaiWordBreaks() const { return _thaiWordBreaks; }
  void SetThaiWordBreaks(bool enable);
  ThaiGlyphCorrection GetThaiGlyphCorrection() const { return _thaiGlyphCorrection; }
  void SetThaiGlyphCorrection(ThaiGlyphCorrection correction);

  /// This label's own copy of the font material, made on first use; setting values on it
  /// affects this label only (and splits it from the others' batch).
  Material* GetFontMaterial();
  /// The material that all labels share.
  static Material* DefaultFontMaterial();
  Material* GetMaterial() const override;
  Texture* GetMainTexture() const override;

  /// The size the text takes with its current settings: one line wide (no wrapping), and as
  /// high as it wraps at the rectangle's width.
  float GetPreferredWidth() const override;
  float GetPreferredHeight() const override;
  float GetMinWidth() const override { return 0.0f; }
  float GetMinHeight() const override { return 0.0f; }
  /// The size `text` would take in a rectangle `width` wide, with this label's settings.
  Vector2 GetPreferredValues(std::string_view text, float width) const;
  /// The size of the drawn lines at the last rebuild.
  Vector2 GetRenderedValues() const;
  /// The font size of the last rebuild (the auto-size's choice).
  float GetRenderedFontSize() const { return _result.fontSize; }

  /// The link under a screen point, or -1; its id is `GetLinkId`.
  int FindIntersectingLink(Vector2 screenPoint) const;
  std::string GetLinkId(int link) const;
  /// The layout of the last rebuild (lines, glyph quads, link areas), in local space.
  VELK_NATIVE const TextLayoutResult& LayoutResult() const { return _result; }
  /// The text without its tags, as the label shows it.
  VELK_NATIVE const StyledText& Styled() const;
  /// Lays the text out now if it changed.
  void ForceMeshUpdate();

 protected:
  void OnPopulateMesh(VertexHelper& mesh) override;
  /// Turns the laid-out glyphs into the mesh; labels with a glyph quad generator of their own
  /// override it.
  virtual void FillGlyphs(VertexHelper& mesh, const TextLayoutResult& layout, Rect rect);
  /// Runs after every rebuild of the mesh (materials that follow the rendered size).
  virtual void OnTextRebuilt() {}
  void Update() override;
  void OnRectTransformDimensionsChange() override;

  TextLayoutSettings Settings() const;
  void SetTextDirty();

  VELK_FIELD std::string _text;
  VELK_FIELD float _fontSize = 36.0f;
  VELK_FIELD TextHorizontalAlignment _alignment = TextHorizontalAlignment::Left;
  VELK_FIELD TextVerticalAlignment _verticalAlignment = TextVerticalAlignment::Top;
  VELK_FIELD bool _wordWrap = true;
  VELK_FIELD TextOverflow _overflow = TextOverflow::Overflow;
  VELK_FIELD bool _richText = true;
  VELK_FIELD bool _overrideColorTags = false;
  VELK_FIELD float _lineSpacing = 0.0f;
  VELK_FIELD float _characterSpacing = 0.0f;
  VELK_FIELD Vector4 _margins;
  VELK_FIELD bool _autoSize = false;
  VELK_FIELD float _fontSizeMin = 18.0f;
  VELK_FIELD float _fontSizeMax = 72.0f;
  VELK_FIELD bool _enableVertexGradient = false;
  VELK_FIELD VertexGradient _colorGradient;
  VELK_FIELD bool _thaiWordBreaks = false;
  VELK_FIELD ThaiGlyphCorrection _thaiGlyphCorrection = ThaiGlyphCorrection::None;

 private:
  void Restyle() const;

  Ref<Font> _font;
  Ref<Material> _ownMaterial;
  mutable StyledText _styled;
  mutable bool _styledDirty = true;
  TextLayoutResult _result;
  mutable float _preferredWidth = -1.0f;
  mutable float _preferredHeight = -1.0f;
  mutable float _preferredHeightAt = -1.0f;
};

}  // namespace velk
